# SPDX-License-Identifier: MIT
# Every dependency is a Debian package (scripts/install-deps) found here once;
# for the browser, the same libraries built from Debian's sources
# (scripts/build-web).
if(EMSCRIPTEN)
  # The game's threads are the browser's workers, sharing one memory: every
  # object is built for it.
  add_compile_options(-pthread)
  add_link_options(-pthread)
endif()
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(OPENMPT REQUIRED IMPORTED_TARGET libopenmpt)
if(EMSCRIPTEN)
  # The browser build links the static libraries scripts/build-web made,
  # with what they link in turn.
  foreach(lib SDL2 FREETYPE SNDFILE OPENMPT)
    set_property(TARGET PkgConfig::${lib} APPEND PROPERTY INTERFACE_LINK_OPTIONS ${${lib}_STATIC_LDFLAGS})
  endforeach()
else()
  pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
  # Asked of the X server directly: whether it renders for clients (DRI), and
  # whether a window manager runs; and pictures sent to it in shared memory.
  pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
  pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb xcb-shm xcb-render)
endif()
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(ZLIB REQUIRED)

if(BRIX_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(BRIX_BUILD_BENCH)
  find_package(benchmark REQUIRED)
  pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
  find_package(GIF REQUIRED)
endif()
