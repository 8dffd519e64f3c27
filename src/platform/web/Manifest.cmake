# SPDX-License-Identifier: MIT
# files.json: what the page loads before the game starts, with each file's
# size, so that its loading bar knows the bytes to come. A language's files
# name their language: the page loads those of the player's language alone,
# and leaves out a file the language's pack replaces.
#   cmake -DWEB_DIR=<folder> -P Manifest.cmake
cmake_minimum_required(VERSION 3.25)
file(GLOB fonts RELATIVE ${WEB_DIR} ${WEB_DIR}/fonts/*.ttf)
file(GLOB_RECURSE catalogues RELATIVE ${WEB_DIR} ${WEB_DIR}/locale/*.mo)
list(SORT catalogues)
set(entries)
file(GLOB packs RELATIVE ${WEB_DIR} ${WEB_DIR}/TDBrixfall.*.dat)
list(SORT packs)
foreach(name brixfall.wasm TDBrixfall.dat instructions.bin ${fonts} ${packs} ${catalogues})
  file(SIZE ${WEB_DIR}/${name} size)
  set(language "")
  if(name MATCHES "^TDBrixfall\\.(.+)\\.dat$")
    set(language ", \"language\": \"${CMAKE_MATCH_1}\"")
    # A pack with its own instruction pages: the English ones are not read.
    file(STRINGS ${WEB_DIR}/${name} pages REGEX "instructions\\.bin" LIMIT_COUNT 1)
    if(pages)
      string(APPEND language ", \"replaces\": \"instructions.bin\"")
    endif()
  elseif(name MATCHES "^locale/([^/]+)/")
    set(language ", \"language\": \"${CMAKE_MATCH_1}\"")
  endif()
  list(APPEND entries "  {\"name\": \"${name}\", \"size\": ${size}${language}}")
endforeach()
list(JOIN entries ",\n" body)
file(WRITE ${WEB_DIR}/files.json "[\n${body}\n]\n")
