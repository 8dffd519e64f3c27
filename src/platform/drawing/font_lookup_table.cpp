// SPDX-License-Identifier: MIT
// Faces from a fixed table: the fonts shipped beside the program (in the
// browser, written to /fonts by the page). The game asks for Arial only,
// whose metrics Liberation Sans has; it alone is shipped, regular and bold,
// cut down to the letters the game can show and renamed as its licence asks
// of a changed font (Brixfall Sans), to keep the page small, and stands in
// for every family. Italic is drawn slanted.
#include "platform/drawing/font_lookup.h"

namespace platform {

namespace {

constexpr const char* regularFile = "/fonts/BrixfallSans-Regular.ttf";
constexpr const char* boldFile = "/fonts/BrixfallSans-Bold.ttf";

FaceMatch faceOf(bool bold, bool italic)
{
    FaceMatch m;
    m.path = bold ? boldFile : regularFile;
    m.family = "Brixfall Sans";
    m.bold = bold;
    if (italic) {
        // As fontconfig synthesises an oblique face: a shear of 0.2.
        m.hasMatrix = true;
        m.matrix = { 1, 0.2, 0, 1 };
    }
    return m;
}

} // namespace

bool matchFace(const std::string&, bool bold, bool italic, FaceMatch& out)
{
    out = faceOf(bold, italic);
    return true;
}

std::vector<FaceMatch> anyScalableFaces() { return { faceOf(false, false) }; }

bool smoothingWanted() { return true; }

} // namespace platform
