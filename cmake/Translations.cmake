# SPDX-License-Identifier: MIT
# The game's languages: po/LINGUAS names them; each has po/<code>.po.
file(STRINGS ${PROJECT_SOURCE_DIR}/po/LINGUAS BRIX_LINGUAS REGEX "^[^#]")
list(TRANSFORM BRIX_LINGUAS STRIP)
list(JOIN BRIX_LINGUAS " " BRIX_LINGUAS_TEXT)

find_program(BRIX_XGETTEXT xgettext REQUIRED)
find_program(BRIX_MSGFMT msgfmt REQUIRED)
find_program(BRIX_MSGMERGE msgmerge REQUIRED)
find_program(BRIX_MSGCAT msgcat REQUIRED)
# The manual page and the manual are translated by po4a, from their own
# catalogues (po/doc/<code>.po).
find_program(BRIX_PO4A po4a REQUIRED)

# The compiled catalogues sit beside the program as an installed game has
# them under share/locale.
set(BRIX_LOCALE_DIR ${CMAKE_BINARY_DIR}/bin/locale)
set(BRIX_POT ${CMAKE_BINARY_DIR}/po/brixfall.pot)
set(BRIX_DOC_POT ${CMAKE_BINARY_DIR}/po/doc/brixfall-doc.pot)
