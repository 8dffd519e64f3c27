# SPDX-License-Identifier: MIT
# Debian i386 (32-bit x86, no SSE2 assumed): cmake --preset i386.
# Its programs run natively on an x86-64 kernel.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(brix_cross_triplet i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
