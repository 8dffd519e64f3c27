// SPDX-License-Identifier: MIT
#include "platform/drawing/font.h"
#include "platform/drawing/font_lookup.h"

#include "platform/drawing/utf8.h"
#include "platform/system/locale.h"
#include "platform/system/regular_file.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>

namespace platform {

namespace {

// FreeType faces are not safe to use from two threads at once, and finding a
// face is cheap next to what we ask of it; one lock around every call into
// either keeps both simple. Text drawing takes it only on a glyph cache miss.
std::mutex& engineMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Made once and kept to the end of the process on purpose: fonts in static
// caches may be released during exit, after any library object would be gone.
FT_Library library()
{
    static FT_Library instance = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0)
            made = nullptr;
        return made;
    }();
    return instance;
}

int roundedScale(long value, int size, int unitsPerEm)
{
    if (unitsPerEm <= 0)
        return 0;
    const double scaled = static_cast<double>(value) * size / unitsPerEm;
    return static_cast<int>(std::lround(scaled));
}

int clampedSize(int size)
{
    if (size <= 0)
        return 16;
    return std::min(size, 1000);
}

// A font file mapped once for every face made from it. FreeType maps the
// file anew for each face it opens by path, and each such mapping counts the
// pages it touched again in the process's resident set; the game opens the
// same face at several sizes.
class FontFile {
public:
    FontFile(void* bytes, size_t size)
        : bytes_(bytes)
        , size_(size)
    {
    }
    ~FontFile() { ::munmap(bytes_, size_); }
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;

    const FT_Byte* bytes() const { return static_cast<const FT_Byte*>(bytes_); }
    FT_Long size() const { return static_cast<FT_Long>(size_); }

    // Under the engine lock; null when the file cannot be mapped (FreeType
    // then opens it by path, and says why it cannot), or when it is no
    // regular file (`notRegular`: FreeType's open would wait for ever on a
    // FIFO).
    static std::shared_ptr<const FontFile> map(const std::string& path, bool& notRegular)
    {
        // Weak, so that a file no face uses any more is unmapped.
        static auto* mapped = new std::map<std::string, std::weak_ptr<const FontFile>>(); // kept to exit, see library()
        if (auto found = mapped->find(path); found != mapped->end()) {
            if (auto file = found->second.lock())
                return file;
        }
        const RegularFile opened = RegularFile::open(path);
        notRegular = opened.failure() == RegularFile::Failure::notRegular;
        if (!opened.isOpen())
            return nullptr;
        struct stat status {};
        void* bytes = MAP_FAILED;
        if (::fstat(opened.fd(), &status) == 0 && status.st_size > 0)
            bytes = ::mmap(nullptr, static_cast<size_t>(status.st_size), PROT_READ, MAP_PRIVATE, opened.fd(), 0);
        if (bytes == MAP_FAILED)
            return nullptr;
        auto file = std::make_shared<const FontFile>(bytes, static_cast<size_t>(status.st_size));
        std::erase_if(*mapped, [](const auto& entry) { return entry.second.expired(); });
        (*mapped)[path] = file;
        return file;
    }

private:
    void* bytes_;
    size_t size_;
};

// A face file that is not a regular file is said once a run.
void tellNotRegular(const std::string& path)
{
    static std::set<std::string> told;   // under the engine lock
    if (told.insert(path).second)
        std::fprintf(stderr, "brixfall: %s\n",
            translateFilled(N_("%s is not a regular file; another font is used"), { path }).c_str());
}

} // namespace

struct Font::Face {
    FT_Face face = nullptr;
    std::shared_ptr<const FontFile> file;   // the bytes the face reads, when mapped here
    bool embolden = false;
    bool transform = false;
    FT_Matrix matrix {};
    bool bold = false;
    bool italic = false;
    std::array<FT_UInt, 256> glyphIndex {};  // Latin-1

    ~Face()
    {
        // Before the bytes it reads go.
        if (face)
            FT_Done_Face(face);
    }

    // Hinted outlines in both modes, so that the two renderings share their shapes' grid.
    static FT_Int32 loadFlags(bool antialiased)
    {
        return FT_LOAD_NO_BITMAP | (antialiased ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
    }

    FT_UInt indexOf(char32_t c) const { return c < 256 ? glyphIndex[c] : FT_Get_Char_Index(face, c); }

    // Under the engine lock.
    bool load(char32_t c, bool antialiased) const
    {
        if (FT_Load_Glyph(face, indexOf(c), loadFlags(antialiased)) != 0)
            return false;
        if (embolden && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
            FT_GlyphSlot_Embolden(face->glyph);
        return true;
    }
};

Font::Font(const FontRequest& request)
    : request_(request)
{
    request_.size = clampedSize(request.size);
    std::lock_guard<std::mutex> guard(engineMutex());
    openFace();
    computeMetrics();
}

Font::~Font()
{
    for (auto& slot : glyphs_)
        delete slot.load(std::memory_order_acquire);
    for (auto& [c, entry] : others_) {
        for (auto& slot : entry->glyphs)
            delete slot.load(std::memory_order_acquire);
    }
    if (face_) {
        std::lock_guard<std::mutex> guard(engineMutex());
        face_.reset();
    }
}

void Font::openFace()
{
    FT_Library lib = library();
    if (!lib)
        return;
    auto tryOpen = [&](const FaceMatch& m) -> bool {
        FT_Face face = nullptr;
        bool notRegular = false;
        std::shared_ptr<const FontFile> file = FontFile::map(m.path, notRegular);
        if (notRegular) {
            tellNotRegular(m.path);
            return false;
        }
        const FT_Error opened = file ? FT_New_Memory_Face(lib, file->bytes(), file->size(), m.index, &face)
                                     : FT_New_Face(lib, m.path.c_str(), m.index, &face);
        if (opened != 0)
            return false;
        if (!FT_IS_SCALABLE(face) || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(request_.size)) != 0) {
            FT_Done_Face(face);
            return false;
        }
        auto made = std::make_unique<Face>();
        made->face = face;
        made->file = std::move(file);
        made->embolden = m.embolden;
        if (m.hasMatrix && (m.matrix.xx != 1 || m.matrix.xy != 0 || m.matrix.yx != 0 || m.matrix.yy != 1)) {
            made->transform = true;
            made->matrix.xx = static_cast<FT_Fixed>(m.matrix.xx * 65536.0);
            made->matrix.xy = static_cast<FT_Fixed>(m.matrix.xy * 65536.0);
            made->matrix.yx = static_cast<FT_Fixed>(m.matrix.yx * 65536.0);
            made->matrix.yy = static_cast<FT_Fixed>(m.matrix.yy * 65536.0);
            FT_Set_Transform(face, &made->matrix, nullptr);
        }
        made->bold = m.embolden || m.bold || (face->style_flags & FT_STYLE_FLAG_BOLD);
        made->italic = made->transform || m.italic || (face->style_flags & FT_STYLE_FLAG_ITALIC);
        for (int c = 0; c < 256; ++c)
            made->glyphIndex[c] = FT_Get_Char_Index(face, static_cast<FT_ULong>(c));
        face_ = std::move(made);
        path_ = m.path;
        family_ = m.family.empty() && face->family_name ? face->family_name : m.family;
        return true;
    };

    FaceMatch m;
    if (matchFace(request_.face, request_.bold, request_.italic, m) && tryOpen(m))
        return;
    if (matchFace("sans-serif", request_.bold, request_.italic, m) && tryOpen(m))
        return;
    for (const FaceMatch& any : anyScalableFaces())
        if (tryOpen(any))
            return;
}

void Font::computeMetrics()
{
    const int size = request_.size;
    metrics_.weight = request_.bold ? 700 : 400;
    metrics_.italic = request_.italic;
    metrics_.underlined = request_.underline;

    if (!face_) {
        // No face at all: Arial's proportions, so that layouts still come out sensible.
        metrics_.ascent = static_cast<int>(std::lround(size * 0.905));
        metrics_.descent = static_cast<int>(std::lround(size * 0.212));
        metrics_.height = metrics_.ascent + metrics_.descent;
        metrics_.internalLeading = metrics_.height - size;
        metrics_.averageCharWidth = (size + 1) / 2;
        metrics_.maxCharWidth = size;
        advances_.fill((size + 1) / 2);
        underlineThickness_ = std::max(1, size / 14);
        underlineTop_ = std::max(1, size / 10);
        return;
    }

    FT_Face face = face_->face;
    const int upem = face->units_per_EM;
    long ascender = face->ascender;
    long descender = -face->descender;
    long lineGap = face->height - (face->ascender - face->descender);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    if (hhea) {
        ascender = hhea->Ascender;
        descender = -hhea->Descender;
        lineGap = hhea->Line_Gap;
    }
    long cellAscent = ascender;
    long cellDescent = descender;
    // The cell is the Windows ascent and descent of the OS/2 table, which is
    // what makes a metric-compatible face measure like the face it replaces.
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        cellAscent = os2->usWinAscent;
        cellDescent = os2->usWinDescent;
    }
    metrics_.ascent = roundedScale(cellAscent, size, upem);
    metrics_.descent = roundedScale(cellDescent, size, upem);
    metrics_.height = metrics_.ascent + metrics_.descent;
    metrics_.internalLeading = metrics_.height - size;
    metrics_.externalLeading
        = std::max(0, roundedScale(ascender + descender + lineGap - cellAscent - cellDescent, size, upem));
    metrics_.maxCharWidth = roundedScale(face->bbox.xMax - face->bbox.xMin, size, upem);

    for (int c = 0; c < 256; ++c) {
        advances_[c] = 0;
        if (face_->load(static_cast<char32_t>(c), true))
            advances_[c] = static_cast<int>((face->glyph->advance.x + 32) >> 6);
    }
    if (os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0)
        metrics_.averageCharWidth = roundedScale(os2->xAvgCharWidth, size, upem);
    else
        metrics_.averageCharWidth = advances_['x'];

    // FreeType gives the centre of the underline stroke; we keep its top row.
    const double thickness = static_cast<double>(face->underline_thickness) * size / upem;
    underlineThickness_ = std::max(1, static_cast<int>(std::lround(thickness)));
    const double centre = -static_cast<double>(face->underline_position) * size / upem;
    underlineTop_ = std::max(1, static_cast<int>(std::lround(centre - underlineThickness_ / 2.0)));
}

bool Font::isBold() const { return face_ ? face_->bold : request_.bold; }

bool Font::isItalic() const { return face_ ? face_->italic : request_.italic; }

int Font::textWidth(std::string_view text) const
{
    int width = 0;
    for (size_t position = 0; position < text.size();) {
        const auto byte = static_cast<unsigned char>(text[position]);
        if (byte < 0x80) {
            width += advances_[byte];
            ++position;
        } else {
            width += advance(nextCharacter(text, position));
        }
    }
    return width;
}

Font::Other& Font::other(char32_t c) const
{
    std::lock_guard<std::mutex> guard(othersMutex_);
    auto& entry = others_[c];
    if (!entry) {
        entry = std::make_unique<Other>();
        if (face_) {
            std::lock_guard<std::mutex> engine(engineMutex());
            if (face_->load(c, true))
                entry->advance = static_cast<int>((face_->face->glyph->advance.x + 32) >> 6);
        } else {
            entry->advance = advances_['x'];
        }
    }
    return *entry;
}

const GlyphImage& Font::glyph(char32_t c, bool antialiased) const
{
    auto& slot = c < 256 ? glyphs_[(antialiased ? 256 : 0) + c] : other(c).glyphs[antialiased ? 1 : 0];
    if (const GlyphImage* cached = slot.load(std::memory_order_acquire))
        return *cached;
    const GlyphImage* made = render(c, antialiased);
    const GlyphImage* expected = nullptr;
    if (!slot.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) {
        delete made; // another thread rendered it first
        return *expected;
    }
    return *made;
}

const GlyphImage* Font::render(char32_t c, bool antialiased) const
{
    auto image = std::make_unique<GlyphImage>();
    if (!face_)
        return image.release();
    std::lock_guard<std::mutex> guard(engineMutex());
    FT_Face face = face_->face;
    if (!face_->load(c, antialiased))
        return image.release();
    if (FT_Render_Glyph(face->glyph, antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0)
        return image.release();
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    const int width = static_cast<int>(bitmap.width);
    const int height = static_cast<int>(bitmap.rows);
    if (width <= 0 || height <= 0 || !bitmap.buffer)
        return image.release();
    image->left = face->glyph->bitmap_left;
    image->top = face->glyph->bitmap_top;
    image->width = width;
    image->height = height;
    image->coverage.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = bitmap.pitch >= 0 ? bitmap.buffer + static_cast<long>(y) * bitmap.pitch
                                                     : bitmap.buffer + static_cast<long>(height - 1 - y) * -bitmap.pitch;
        uint8_t* out = image->coverage.data() + static_cast<size_t>(y) * width;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            for (int x = 0; x < width; ++x)
                out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            const int levels = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
            for (int x = 0; x < width; ++x)
                out[x] = static_cast<uint8_t>(levels == 255 ? row[x] : row[x] * 255 / levels);
        }
    }
    return image.release();
}

bool Font::glyphOutline(char32_t c, GlyphOutline& out) const
{
    if (!face_)
        return false;
    const GlyphImage& image = glyph(c, true);
    out = GlyphOutline {};
    out.cellIncX = advance(c);
    if (image.width == 0 || image.height == 0) {
        // Like a blank glyph of the system: a one-pixel box and no bitmap.
        out.blackBoxX = 1;
        out.blackBoxY = 1;
        return true;
    }
    out.blackBoxX = image.width;
    out.blackBoxY = image.height;
    out.originX = image.left;
    out.originY = image.top;
    out.pitch = (image.width + 3) & ~3;
    out.levels.assign(static_cast<size_t>(out.pitch) * image.height, 0);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const int coverage = image.coverage[static_cast<size_t>(y) * image.width + x];
            out.levels[static_cast<size_t>(y) * out.pitch + x] = static_cast<uint8_t>((coverage * 64 + 127) / 255);
        }
    return true;
}

std::shared_ptr<const Font> Font::open(const FontRequest& request)
{
    using Key = std::tuple<std::string, int, bool, bool, bool>;
    static std::mutex cacheMutex;
    static auto* cache = new std::map<Key, std::shared_ptr<const Font>>(); // kept to exit, see library()
    const Key key { request.face, clampedSize(request.size), request.bold, request.italic, request.underline };
    std::lock_guard<std::mutex> guard(cacheMutex);
    if (auto found = cache->find(key); found != cache->end())
        return found->second;
    // Fonts are few (a handful per screen); drop the ones nobody holds once
    // the cache grows, so that a caller making many sizes cannot pile them up.
    if (cache->size() >= 64)
        std::erase_if(*cache, [](const auto& entry) { return entry.second.use_count() == 1; });
    std::shared_ptr<const Font> made(new Font(request));
    cache->emplace(key, made);
    return made;
}

std::shared_ptr<const Font> Font::systemFont()
{
    static const std::shared_ptr<const Font> font = open({ "sans-serif", 13, true, false, false });
    return font;
}

bool fontSmoothingEnabled()
{
    static const bool enabled = [] {
        std::lock_guard<std::mutex> guard(engineMutex());
        return smoothingWanted();
    }();
    return enabled;
}

} // namespace platform
