// SPDX-License-Identifier: MIT
// Faces from a fixed table: the Liberation fonts shipped beside the program
// (in the browser, written to /fonts by the page). Liberation Sans, Serif
// and Mono have the metrics of Arial, Times New Roman and Courier New.
#include "platform/drawing/font_lookup.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace platform {

namespace {

constexpr std::string_view folder = "/fonts/";

struct Family {
    std::string_view stem;  // file names: <stem>-Regular.ttf, -Bold, -Italic, -BoldItalic
    std::string_view name;  // as FreeType and fontconfig name it
    std::array<std::string_view, 5> aliases;
};

constexpr std::array<Family, 3> families { {
    { "LiberationSans", "Liberation Sans", { "arial", "helvetica", "sans-serif", "sans", "liberation sans" } },
    { "LiberationSerif", "Liberation Serif", { "times new roman", "times", "serif", "liberation serif", "" } },
    { "LiberationMono", "Liberation Mono", { "courier new", "courier", "monospace", "mono", "liberation mono" } },
} };

std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

FaceMatch faceOf(const Family& family, bool bold, bool italic)
{
    FaceMatch m;
    const std::string_view style = bold ? (italic ? "-BoldItalic.ttf" : "-Bold.ttf") : (italic ? "-Italic.ttf" : "-Regular.ttf");
    m.path = std::string(folder) + std::string(family.stem) + std::string(style);
    m.family = family.name;
    m.bold = bold;
    m.italic = italic;
    return m;
}

} // namespace

bool matchFace(const std::string& family, bool bold, bool italic, FaceMatch& out)
{
    // An unknown family gets the sans face, as fontconfig's default would give.
    const std::string asked = lowered(family);
    const auto known = std::find_if(families.begin(), families.end(), [&](const Family& f) {
        return !asked.empty() && std::find(f.aliases.begin(), f.aliases.end(), asked) != f.aliases.end();
    });
    out = faceOf(known == families.end() ? families.front() : *known, bold, italic);
    return true;
}

std::vector<FaceMatch> anyScalableFaces()
{
    std::vector<FaceMatch> faces;
    for (const Family& family : families)
        faces.push_back(faceOf(family, false, false));
    return faces;
}

bool smoothingWanted() { return true; }

} // namespace platform
