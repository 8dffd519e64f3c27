# SPDX-License-Identifier: MIT
# A cross build with Debian's cross compilers (crossbuild-essential-<arch>)
# against the multiarch libraries of the target (the -dev packages :<arch>).
# The including file sets CMAKE_SYSTEM_PROCESSOR and brix_cross_triplet.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${brix_cross_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${brix_cross_triplet}-g++)
# Debian's wrapper looks in the target's multiarch folders only.
set(PKG_CONFIG_EXECUTABLE ${brix_cross_triplet}-pkg-config CACHE FILEPATH "pkg-config for the target")
# The libraries live in the target's multiarch folders of the host's /usr,
# which CMake searches on its own once the compiler has named that folder.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
