# SPDX-License-Identifier: MIT
# Settings of a build that the game and its data must agree on. They reach
# the code through one generated header, build/BuildSettings.h.
set(BRIX_PACK_SCRAMBLE "0xA7" CACHE STRING
  "One-byte constant every byte of an image pack is combined with (exclusive or)")
set(BRIX_MANUAL_NAME "Brixfall.html" CACHE STRING "File name of the game's manual page")
# Distributions keep a package's documents in a folder named as the package
# is, in lower case (GNUInstallDirs would take the project's name as it is).
if(NOT CMAKE_INSTALL_DOCDIR)
  set(CMAKE_INSTALL_DOCDIR "share/doc/brixfall")
endif()
include(GNUInstallDirs)
# A build configured before that kept the old folder's address.
if(BRIX_VISIT_URL MATCHES "/share/doc/Brixfall/")
  set(BRIX_VISIT_URL "" CACHE STRING "" FORCE)
endif()
set(BRIX_VISIT_URL "" CACHE STRING
  "Default address of the link button (setting VISITURL); empty: the installed manual, wherever the prefix puts it")
if(NOT BRIX_VISIT_URL)
  set(BRIX_VISIT_URL "file://${CMAKE_INSTALL_FULL_DOCDIR}/${BRIX_MANUAL_NAME}")
endif()
# Where the manual stands from the installed data folder, for an installation
# moved to another prefix than the one configured.
file(RELATIVE_PATH BRIX_MANUAL_FROM_DATA ${CMAKE_INSTALL_FULL_DATADIR}/brixfall
  ${CMAKE_INSTALL_FULL_DOCDIR}/${BRIX_MANUAL_NAME})

configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildSettings.h.in ${CMAKE_BINARY_DIR}/generated/build/BuildSettings.h @ONLY)
add_library(brix_build_settings INTERFACE)
target_include_directories(brix_build_settings INTERFACE ${CMAKE_BINARY_DIR}/generated)
add_library(brix::build_settings ALIAS brix_build_settings)

# What the asset builder (tools/) writes, and the tests read.
set(BRIX_DATA_FILE ${CMAKE_BINARY_DIR}/bin/TDBrixfall.dat)
set(BRIX_IMAGE_PACK ${CMAKE_BINARY_DIR}/bin/instructions.bin)
set(BRIX_MANUAL ${CMAKE_BINARY_DIR}/bin/${BRIX_MANUAL_NAME})
# The manual with a placeholder for the version, which is translated.
set(BRIX_MANUAL_TEMPLATE ${CMAKE_BINARY_DIR}/assets/${BRIX_MANUAL_NAME}.in)
set(BRIX_CONTACT_SHEET ${CMAKE_BINARY_DIR}/assets/contact-sheet.png)
set(BRIX_ICON_DIR ${CMAKE_BINARY_DIR}/assets/icons)

# How the build runs the tools it made (the asset builder): under the cross
# build's emulator when there is one, and, in a sanitizer build, with the
# leak checker told about the memory system libraries keep to the end
# (tests/lsan.supp), which is not the tool's own.
set(BRIX_RUN_TOOL ${CMAKE_COMMAND} -E env
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
  ${CMAKE_CROSSCOMPILING_EMULATOR})
