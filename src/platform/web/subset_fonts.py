#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# The fonts the page ships: Liberation Sans cut down to the letters the game
# and its languages show and a player types (Latin-1, Latin Extended-A,
# Cyrillic, general punctuation, a few signs), hinting, kerning and metrics
# kept, so the game draws every kept letter as with the whole font. A font
# changed so may not keep the reserved name "Liberation" (its licence, the
# SIL Open Font License): the cut faces are named "Brixfall Sans"; their
# copyright and licence notices stay in them.
#
# Usage: subset_fonts.py <folder of LiberationSans-*.ttf> <output folder>
import sys
from fontTools import subset
from fontTools.ttLib import TTFont

UNICODES = [*range(0x20, 0x7F), *range(0xA0, 0x180), *range(0x400, 0x500), *range(0x2000, 0x2070),
            0x20AC, 0x2116, 0x2122]
NEW_FAMILY = 'Brixfall Sans'

source, target = sys.argv[1], sys.argv[2]
for style in ('Regular', 'Bold'):
    font = TTFont(f'{source}/LiberationSans-{style}.ttf')
    options = subset.Options()
    options.layout_features = ['*']
    options.name_IDs = ['*']
    options.name_languages = ['*']
    options.glyph_names = True
    options.notdef_outline = True
    options.legacy_kern = True
    options.drop_tables += ['FFTM']  # the font editor's time stamps
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=UNICODES)
    subsetter.subset(font)
    # 1, 16 family; 4 full name; 3 unique id; 6 PostScript name; 7 the
    # trademark of the name given up.
    for record in list(font['name'].names):
        if record.nameID in (1, 16):
            record.string = NEW_FAMILY
        elif record.nameID == 4:
            record.string = f'{NEW_FAMILY} {style}' if style != 'Regular' else NEW_FAMILY
        elif record.nameID == 3:
            record.string = f'{NEW_FAMILY} {style} (cut from Liberation Sans)'
        elif record.nameID == 6:
            record.string = f'BrixfallSans-{style}'
        elif record.nameID == 7:
            font['name'].names.remove(record)
    font.save(f'{target}/BrixfallSans-{style}.ttf')
