// SPDX-License-Identifier: MIT
// Faces found by fontconfig.
#include "platform/drawing/font_lookup.h"

#include <fontconfig/fontconfig.h>

namespace platform {

namespace {

// Asks fontconfig for the file that fits a family and style, for the list of scalable faces, and
// for the smoothing setting. Each public function first goes through this check, whose static
// result is computed once, so a failed start stays failed for the whole run. It then builds a
// request pattern, runs it, and destroys the patterns and sets it obtained. readMatch copies what
// it needs into a FaceMatch in between, so no result points into a destroyed pattern.
bool fontconfigReady()
{
    // fontconfig keeps its configuration, reachable from its globals, to the
    // end of the process. It is not handed back with FcFini at exit: other
    // libraries of the process use fontconfig too (libdecor's title bars on
    // Wayland), and FcFini under their feet aborts the exit on an assertion.
    static const bool ready = FcInit() == FcTrue;
    return ready;
}

// Returns false with out untouched when the pattern names no file. A missing index, family,
// embolden or matrix leaves the caller's value in place. The pattern owns the strings it hands
// out, so path and family are copied before the caller destroys it.
bool readMatch(FcPattern* font, FaceMatch& out)
{
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file)
        return false;
    out.path = reinterpret_cast<const char*>(file);
    int index = 0;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch)
        out.index = index;
    FcChar8* family = nullptr;
    if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch && family)
        out.family = reinterpret_cast<const char*>(family);
    FcBool embolden = FcFalse;
    if (FcPatternGetBool(font, FC_EMBOLDEN, 0, &embolden) == FcResultMatch)
        out.embolden = embolden == FcTrue;
    FcMatrix* matrix = nullptr;
    if (FcPatternGetMatrix(font, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix) {
        out.hasMatrix = true;
        out.matrix = { matrix->xx, matrix->xy, matrix->yx, matrix->yy };
    }
    // These values stand when the pattern lacks the property, which gives neither bold nor italic.
    // A demibold face stays below the bold threshold, while an oblique one counts as italic.
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(font, FC_SLANT, 0, &slant);
    out.bold = weight >= FC_WEIGHT_BOLD;
    out.italic = slant != FC_SLANT_ROMAN;
    return true;
}

} // namespace

bool matchFace(const std::string& family, bool bold, bool italic, FaceMatch& out)
{
    if (!fontconfigReady())
        return false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    if (!family.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // The configuration's rules have to run before the library's defaults fill the remaining gaps,
    // and FcFontMatch expects both steps done. It returns a new pattern, so the request can be
    // destroyed before the answer is read.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!font)
        return false;
    const bool found = readMatch(font, out);
    FcPatternDestroy(font);
    return found;
}

std::vector<FaceMatch> anyScalableFaces()
{
    std::vector<FaceMatch> faces;
    if (!fontconfigReady())
        return faces;
    FcPattern* pattern = FcPatternCreate();
    // The listed patterns carry just these properties, so readMatch finds no embolden or matrix
    // and those fields keep their defaults.
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_WEIGHT, FC_SLANT, nullptr);
    if (pattern && objects) {
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
            for (int i = 0; i < set->nfont; ++i) {
                FaceMatch m;
                if (readMatch(set->fonts[i], m))
                    faces.push_back(m);
            }
            FcFontSetDestroy(set);
        }
    }
    if (objects)
        FcObjectSetDestroy(objects);
    if (pattern)
        FcPatternDestroy(pattern);
    return faces;
}

bool smoothingWanted()
{
    // Every failure in this function answers true, the same as a matched font without the setting.
    if (!fontconfigReady())
        return true;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return true;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcBool antialias = FcTrue;
    // The user's settings usually sit in rules that apply to the matched
    // font, so ask the match, not the request.
    if (FcPattern* font = FcFontMatch(nullptr, pattern, &result)) {
        if (FcPatternGetBool(font, FC_ANTIALIAS, 0, &antialias) != FcResultMatch)
            antialias = FcTrue;
        FcPatternDestroy(font);
    }
    FcPatternDestroy(pattern);
    return antialias == FcTrue;
}

} // namespace platform
