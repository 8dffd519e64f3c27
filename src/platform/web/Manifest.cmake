# SPDX-License-Identifier: MIT
# files.json: what the page loads before the game starts, with each file's
# size, so that its loading bar knows the bytes to come.
#   cmake -DWEB_DIR=<folder> -P Manifest.cmake
cmake_minimum_required(VERSION 3.25)
file(GLOB fonts RELATIVE ${WEB_DIR} ${WEB_DIR}/fonts/*.ttf)
file(GLOB_RECURSE catalogues RELATIVE ${WEB_DIR} ${WEB_DIR}/locale/*.mo)
list(SORT catalogues)
set(entries)
foreach(name brixfall.wasm TDBrixfall.dat instructions.bin ${fonts} ${catalogues})
  file(SIZE ${WEB_DIR}/${name} size)
  list(APPEND entries "  {\"name\": \"${name}\", \"size\": ${size}}")
endforeach()
list(JOIN entries ",\n" body)
file(WRITE ${WEB_DIR}/files.json "[\n${body}\n]\n")
