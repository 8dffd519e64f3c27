# SPDX-License-Identifier: MIT
# configure_file at build time, for a file the build itself wrote (a
# translated manual page): its @NAME@ become the values given with -D.
#   cmake -DIN=<file> -DOUT=<file> -DNAME=value... -P ConfigureFile.cmake
cmake_minimum_required(VERSION 3.25)
configure_file(${IN} ${OUT} @ONLY)
