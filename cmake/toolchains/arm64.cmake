# SPDX-License-Identifier: MIT
# Debian arm64: cmake --preset arm64. Its programs (the tests, and the asset
# builder during the build) run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(brix_cross_triplet aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
find_program(BRIX_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${BRIX_QEMU_AARCH64})
