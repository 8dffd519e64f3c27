# SPDX-License-Identifier: MIT
# The browser build: the program as brixfall.js and brixfall.wasm, with the
# page written here (index.html, page.js), the data a native build's asset
# builder made (BRIX_NATIVE_DATA_DIR), the manual, the Liberation fonts and
# the translations,
# gathered into BRIX_WEB_DIR: a folder any static host serves, given the two
# headers scripts/serve-web sends.
set(BRIX_NATIVE_DATA_DIR "${PROJECT_SOURCE_DIR}/build/default/bin" CACHE PATH
  "Where a native build left TDBrixfall.dat, instructions.bin and the manual")
set(BRIX_WEB_DIR "${PROJECT_SOURCE_DIR}/build/web" CACHE PATH "The folder the page is gathered into")
set(BRIX_WEB_FONT_DIR "/usr/share/fonts/truetype/liberation2" CACHE PATH "The Liberation fonts (fonts-liberation2)")

set_target_properties(brixfall PROPERTIES SUFFIX ".js")
# What SDL's audio asks of the runtime: resuming the audio context on the
# first click or key, and its callback. Given in a file, as the names' "$"
# would not survive the shell.
file(WRITE ${CMAKE_BINARY_DIR}/library-functions.json "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
target_link_options(brixfall PRIVATE
  # main runs on a worker, so the game's own loop and threads run unchanged
  # and the page's thread stays free for the page.
  -sPROXY_TO_PTHREAD=1
  -sPTHREAD_POOL_SIZE=8
  -sINITIAL_MEMORY=268435456
  -sENVIRONMENT=web,worker
  -sEXIT_RUNTIME=0
  -lidbfs.js
  -sFORCE_FILESYSTEM=1
  "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','addRunDependency','removeRunDependency']"
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/library-functions.json
  -sMINIFY_HTML=0)

set(brix_page_sources ${CMAKE_CURRENT_LIST_DIR}/index.html ${CMAKE_CURRENT_LIST_DIR}/page.js)
set(brix_web_data
  ${BRIX_NATIVE_DATA_DIR}/TDBrixfall.dat ${BRIX_NATIVE_DATA_DIR}/instructions.bin
  ${BRIX_NATIVE_DATA_DIR}/${BRIX_MANUAL_NAME})
# Each language's manual is served beside the page and fetched only when
# opened (files.json, what the page loads, does not list it).
foreach(language IN LISTS BRIX_LINGUAS)
  list(APPEND brix_web_data ${BRIX_NATIVE_DATA_DIR}/TDBrixfall.${language}.dat
    ${BRIX_NATIVE_DATA_DIR}/Brixfall.${language}.html)
endforeach()
# The faces the game draws with (the table in font_lookup_table.cpp), cut
# down to the letters it can show: a quarter of the bytes. Debian's Python
# has fontTools (python3-fonttools).
set(BRIX_FONT_PYTHON "/usr/bin/python3" CACHE FILEPATH "A Python with fontTools, for cutting the fonts down")
set(brix_web_fonts ${BRIX_WEB_FONT_DIR}/LiberationSans-Regular.ttf ${BRIX_WEB_FONT_DIR}/LiberationSans-Bold.ttf)
set(brix_font_script ${CMAKE_CURRENT_LIST_DIR}/subset_fonts.py)

add_custom_target(web_page ALL
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${BRIX_WEB_DIR}/fonts
  COMMAND ${CMAKE_COMMAND} -E make_directory ${BRIX_WEB_DIR}/fonts
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:brixfall> $<TARGET_FILE_DIR:brixfall>/brixfall.wasm
          $<TARGET_FILE_DIR:brixfall>/brixfall.worker.js ${brix_page_sources} ${brix_web_data} ${BRIX_WEB_DIR}/
  COMMAND ${BRIX_FONT_PYTHON} ${brix_font_script} ${BRIX_WEB_FONT_DIR} ${BRIX_WEB_DIR}/fonts
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${BRIX_LOCALE_DIR} ${BRIX_WEB_DIR}/locale
  COMMAND ${CMAKE_COMMAND} -DWEB_DIR=${BRIX_WEB_DIR} -P ${CMAKE_CURRENT_LIST_DIR}/Manifest.cmake
  DEPENDS brixfall translations ${brix_page_sources} ${brix_web_data} ${brix_web_fonts} ${brix_font_script}
  COMMENT "Gathering the page into ${BRIX_WEB_DIR}"
  VERBATIM)
