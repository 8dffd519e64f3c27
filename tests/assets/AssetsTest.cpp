// SPDX-License-Identifier: MIT
// The game's data as the build made it: TDBrixfall.dat, the image pack and
// the description they carry, read the way the game reads them.

#include "Art.h"
#include "Description.h"
#include "ImageFiles.h"
#include "Screen.h"

#include "build/BuildSettings.h"
#include "platform/audio/audio_file.h"
#include "platform/audio/audio_module.h"
#include "resources/ByteArrayInputStream.h"
#include "resources/DescriptionReader.h"
#include "resources/ImageDecoder.h"
#include "resources/ResourceFileHeader.h"

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.hpp>
#include <png.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace brix::assets;

namespace {

using Bytes = std::vector<uint8_t>;

// A path that cannot be opened gives an empty vector instead of an error, so a caller notices it
// only through its own check of the size or contents.
Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Reads four bytes, lowest first: 10 02 00 00 (hex) gives 0x210 = 528. The caller must make sure
// at + 3 is inside b. The top byte is widened to uint32_t before its shift because a value of 128
// or more would otherwise reach the sign bit of an int.
uint32_t le32(const Bytes& b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// The same for highest byte first, the order of the image pack's numbers: 00 00 01 02 gives 258.
uint32_t be32(const Bytes& b, size_t at)
{
    return (static_cast<uint32_t>(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}

// The container data file as the game opens it; the directory's names are
// listed from the documented layout, since the game only ever asks by name.
struct DataFile {
    std::map<std::string, Bytes> items;
    std::map<int32_t, std::string> texts;

    // The header object supplies the contents, while the names come from walking the raw bytes: a
    // length s at offset 4, s bytes from offset 8, the entry count at 8 + s and the first entry at
    // 12 + s. With s = 20 the count is at 28 and the directory starts at 32.
    explicit DataFile(const std::string& path)
    {
        const Bytes file = readFile(path);
        const lang::Ref<brix::ResourceFileHeader> header = lang::make<brix::ResourceFileHeader>(lang::String(path.c_str()));
        for (int32_t id : { 101, 102 })
            texts[id] = std::string(header->getString(id).view());
        const uint32_t s = le32(file, 4);
        const uint32_t n = le32(file, 8 + s);
        size_t at = 12 + s;
        for (uint32_t i = 0; i < n; ++i) {
            const size_t l = file[at];
            const std::string name(reinterpret_cast<const char*>(&file[at + 1]), l);
            const lang::Ref<brix::FileItem> item = header->getItem(lang::String(name.c_str()));
            // A gtest ASSERT cannot be used in a constructor, so a failed lookup is recorded and
            // the name left out of the map. A test that needs the item then fails when items.at()
            // throws.
            EXPECT_TRUE(item) << name;
            // The bytes are copied because item and header are released here, while the tests go
            // on reading the map.
            if (item)
                items[name] = Bytes(item->getData(), item->getData() + item->getSize());
            // An entry is one length byte, the name and eight more bytes that this walk does not
            // need. For "icon" the step is 9 + 4 = 13.
            at += 9 + l;
        }
    }
};

// Loaded on the first call and then shared read-only by the tests. A failed expectation in the
// constructor is reported against whichever test made that first call.
const DataFile& data()
{
    static const DataFile file(BRIX_DATA_FILE);
    return file;
}

// The fields are not in file order: the text holds images, sounds, layout numbers and then texts,
// and readDescription must read them in that order.
struct Lists {
    std::vector<std::string> images, sounds, texts;
    std::vector<int> layout;
};

// The four lists, read by the game's own description reader.
Lists readDescription(const Bytes& text)
{
    brix::DescriptionReader reader(lang::make<brix::ByteArrayInputStream>(text.data(), static_cast<int32_t>(text.size())));
    Lists lists;
    // A list is its count followed by that many words. A wrong token is reported but the loop goes
    // on, so one bad count can cause a series of failures in the lists after it.
    auto names = [&](std::vector<std::string>& into) {
        const int n = reader.readNumber();
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(reader.tokenizer().nextToken(), brix::StreamTokenizer::TT_WORD) << "entry " << i;
            into.push_back(std::string(reader.tokenizer().sval.view()));
        }
    };
    names(lists.images);
    names(lists.sounds);
    const int n = reader.readNumber();
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(reader.tokenizer().nextToken(), brix::StreamTokenizer::TT_NUMBER) << "layout number " << i;
        // The tokenizer delivers numbers as double. Comparing with trunc makes a value such as
        // 12.5 fail instead of quietly becoming 12.
        const double value = reader.tokenizer().nval;
        EXPECT_EQ(value, std::trunc(value)) << "layout number " << i;
        lists.layout.push_back(static_cast<int>(value));
    }
    names(lists.texts);
    // Reads one token beyond the last list, where nothing but the end should be left. A count
    // lower than the real number of entries would leave words here.
    reader.tokenizer().nextToken();
    EXPECT_TRUE(reader.atEnd()) << "text after the last list";
    return lists;
}

// Turns a list entry into the name of its item by dropping the leading markers: "*+bonus.ogg"
// becomes "bonus.ogg" and "@backdrop" becomes "backdrop". The star has to be tested first, since
// it stands before the other marker. At most one of each kind is removed, and an empty name stays
// empty.
std::string itemOf(std::string name)
{
    if (!name.empty() && name[0] == '*')
        name.erase(0, 1);
    if (!name.empty() && (name[0] == '+' || name[0] == '@'))
        name.erase(0, 1);
    return name;
}

} // namespace

TEST(Description, ParsesByTheGameRulesWithEveryCountTheLayoutWalkNeeds)
{
    // at() throws when the item is absent, which gtest reports as a failure of this test.
    const Bytes& text = data().items.at("datfile");
    // A comment runs to a carriage return: every line must end in one.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare line feed at byte " << i;
        }
    }
    const Lists lists = readDescription(text);
    // The counts are exact because entries are found by position: one number more or less in the
    // layout would shift the indices behind it.
    EXPECT_EQ(lists.images.size(), 62u);
    EXPECT_EQ(lists.sounds.size(), 25u);
    EXPECT_EQ(lists.layout.size(), 1033u);
    // This one is an ASSERT because the next line indexes entry 8.
    ASSERT_GT(lists.texts.size(), 8u);
    EXPECT_FALSE(lists.texts[8].empty()) << "text 8 makes the high-score clear button";

    const Screen& s = screen();
    const std::vector<int>& l = lists.layout;
    // The layout opens with the board's geometry, and the order of these five values is part of
    // the check.
    EXPECT_EQ((std::vector<int>(l.begin(), l.begin() + 5)),
        (std::vector<int> { s.board.rows, s.board.columns, s.board.cellSize, s.board.boardLeft, s.board.rowZeroTop }));
    EXPECT_EQ(l[LayoutIndex::pageCount], instructionPages);
    EXPECT_EQ(l[LayoutIndex::link + 5], 1) << "the link button is enabled";
    EXPECT_EQ(l[LayoutIndex::titleColours], 4);
    // The options dialog's tracks, read where the dialog reads them (45 numbers before its position).
    const int options = static_cast<int>(l.size()) - 8 - 45;
    // The block is located from the end of the list. With 1033 numbers it starts at 1033 - 8 - 45
    // = 980, so the two tracks are numbers 1021 and 1023 and the last eight numbers start at 1025.
    EXPECT_EQ(l[static_cast<size_t>(options + 41)], s.effectsTrackX);
    EXPECT_EQ(l[static_cast<size_t>(options + 43)], s.musicTrackX);
    EXPECT_EQ(lists.images[0], "@backdrop");
    EXPECT_EQ(lists.sounds[21], "*+bonus.ogg");

    for (const std::string& name : lists.images) {
        // Empty entries and those ending in .bin have no item to look up in the data file. The
        // sound list below has no such exceptions.
        if (name.empty() || name.ends_with(".bin"))
            continue;
        EXPECT_TRUE(data().items.count(itemOf(name))) << name;
    }
    for (const std::string& name : lists.sounds)
        EXPECT_TRUE(data().items.count(itemOf(name))) << name;
}

TEST(Description, GeometryFitsTheScreenAndTheDialogs)
{
    const Geometry g = screen().board;
    // The bonus pattern must fill whole rows, with no cell left over or lacking.
    EXPECT_EQ(g.bonusRows() * g.columns, patternCells);
    // Row zero is the lowest and rows count upwards. rowZeroTop is already a top edge, hence rows
    // - 1: ten rows of 32 with row zero at 400 put the top row at 400 - 288 = 112.
    EXPECT_EQ(g.rowZeroTop - (g.rows - 1) * g.cellSize, g.boardTop()) << "the top row starts at the container's top";
    EXPECT_LE(g.boardTop() + g.containerHeight(), 480);
    EXPECT_LE(g.boardLeft + g.boardWidth(), 640);
    const Screen& s = screen();
    EXPECT_LE(s.scoresClose.pos.x + s.scoresClose.frame.width, g.boardWidth());
    // The clear button, starting at x 10, must end before the close button begins, or the two
    // would overlap.
    EXPECT_LE(10 + s.scoresClearFrame.width, s.scoresClose.pos.x);
    EXPECT_LE(355 + s.scoresOk.frame.height, g.dialogHeight());
    // The thumb's left edge has sliderTravel positions, the last at track + travel - 1. A track at
    // 100 with travel 101 and a thumb 12 wide therefore reaches to 212.
    EXPECT_LE(s.effectsTrackX + s.sliderTravel - 1 + s.thumbSize.width, s.optionsBackdrop().width);
}

TEST(Texts, TitleAndClearQuestion)
{
    EXPECT_EQ(data().texts.at(102), "Brixfall");
    // The wording of this text is free; it just must not be empty.
    EXPECT_FALSE(data().texts.at(101).empty());
}

TEST(Images, EveryImageDecodesToTheSizeItsRecordExpects)
{
    const Screen& s = screen();
    const Geometry& g = s.board;
    // A width or height of 0 means that the size is not fixed. Columns and rows give the grid of
    // frames the picture is cut into.
    struct Expect {
        const char* item;
        int width, height;
        int columns, rows;
        bool transparent;
    };
    // Most sizes are computed from the screen record, so changing a frame there without redrawing
    // its picture fails here. Strips are frame size times frame count: digits stand 15 side by
    // side, blocks one below the other.
    const Expect expected[] = {
        { "backdrop", 640, 480, 1, 1, false },
        { "board", g.boardWidth(), g.containerHeight(), 1, 1, false },
        { "blocks", g.cellSize, g.cellSize * blockFrames, 1, blockFrames, true },
        { "hover", g.cellSize, g.cellSize, 1, 1, true },
        { "flyaway", 0, 0, 5, 7, true },
        { "digits", s.digitCell.width * 15, s.digitCell.height, 15, 1, true },
        { "digits-large", s.bigDigitCell.width * 15, s.bigDigitCell.height, 15, 1, true },
        { "digits-small", s.smallDigitCell.width * 15, s.smallDigitCell.height, 15, 1, true },
        { "glow", s.glowFrame.width * 4, s.glowFrame.height * 2, 4, 2, true },
        { "paintflash", s.paintFlashFrame.width * 3, s.paintFlashFrame.height * 2, 3, 2, true },
        { "button-start", s.mainButtonFrame.width * 3, s.mainButtonFrame.height, 3, 1, true },
        { "button-quit", s.mainButtonFrame.width * 3, s.mainButtonFrame.height, 3, 1, true },
        { "title-play", s.titlePlay.frame.width, s.titlePlay.frame.height * 2, 1, 2, true },
        { "scores-clear", 125, 88, 1, 2, true },
        { "scores-close", 125, 88, 1, 2, true },
        { "options", g.boardWidth(), g.dialogHeight(), 1, 1, true },
        { "options-level", s.levelButtonFrame.width * 2, s.levelButtonFrame.height * 3, 2, 3, true },
        { "options-check", s.checkMarkSize.width, s.checkMarkSize.height, 1, 1, true },
        { "quit-exit", s.quitExit.frame.width, s.quitExit.frame.height * 3, 1, 3, true },
        { "help-next", s.helpNext.frame.width, s.helpNext.frame.height * 3, 1, 3, true },
        { "bezel", s.bezel.size.width, s.bezel.size.height, 1, 1, true },
        { "strip", s.incomingStrip.size.width, s.incomingStrip.size.height, 1, 1, true },
        { "icon", iconSize, iconSize, 1, 1, true },
    };
    for (const Expect& e : expected) {
        const Bytes& bytes = data().items.at(e.item);
        const brix::DecodedImage image = brix::decodeImage(bytes.data(), bytes.size());
        ASSERT_TRUE(image.isLoaded()) << e.item;
        if (e.width) {
            EXPECT_EQ(image.width, e.width) << e.item;
        }
        if (e.height) {
            EXPECT_EQ(image.height, e.height) << e.item;
        }
        // A remainder would mean frames of unequal size: 322 pixels in 5 columns leave 2 over. For
        // "flyaway" this is the only check on the size.
        EXPECT_EQ(image.width % e.columns, 0) << e.item;
        EXPECT_EQ(image.height % e.rows, 0) << e.item;
        EXPECT_EQ(image.transparent, e.transparent) << e.item;
    }
    // Every image item decodes, whatever its format.
    for (const auto& [name, bytes] : data().items) {
        // Images are recognised by having no dot in their name: "hover" is a picture, "hover.wav"
        // a sound. The description has no dot either and is excluded by name.
        const bool image = name.find('.') == std::string::npos && name != "datfile";
        if (image) {
            EXPECT_TRUE(brix::decodeImage(bytes.data(), bytes.size()).isLoaded()) << name;
        }
    }
}

// The labels of the options dialog are light on a dark backdrop; where a
// slider thumb can stand (any volume) the backdrop holds only its groove.
TEST(Images, NoOptionsLabelLiesWhereASliderThumbCanStand)
{
    const Screen& s = screen();
    const Bytes& bytes = data().items.at("options");
    const brix::DecodedImage image = brix::decodeImage(bytes.data(), bytes.size());
    ASSERT_TRUE(image.isLoaded());
    const struct {
        int trackX, y;
    } sliders[] = { { s.effectsTrackX, s.effectsY }, { s.musicTrackX, s.musicY } };
    for (const auto& slider : sliders) {
        int light = 0;
        for (int y = slider.y; y < slider.y + s.thumbSize.height; ++y) {
            // Covers the whole area the thumb can sweep, from its left edge at the first position
            // to its right edge at the last.
            for (int x = slider.trackX; x < slider.trackX + s.sliderTravel - 1 + s.thumbSize.width; ++x) {
                const uint32_t p = image.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)];
                // A pixel counts as light when red and green both exceed 120; blue is ignored.
                // 0xFF80A000 (128 and 160) counts, 0xFF2040FF (32 and 64) does not.
                light += ((p >> 16) & 0xFF) > 120 && ((p >> 8) & 0xFF) > 120;
            }
        }
        EXPECT_EQ(light, 0) << "slider at y " << slider.y;
    }
}

TEST(Images, EachFormatTheGameReadsIsUsed)
{
    const auto& items = data().items;
    // The length is passed in because a signature is compared as raw bytes, and the size test
    // keeps memcmp inside the item.
    auto starts = [&](const char* item, const char* magic, size_t n) {
        const Bytes& b = items.at(item);
        return b.size() > n && std::memcmp(b.data(), magic, n) == 0;
    };
    EXPECT_TRUE(starts("digits", "GIF89a", 6));
    EXPECT_TRUE(starts("backdrop", "\xFF\xD8\xFF", 3));
    EXPECT_TRUE(starts("blocks", "\x89PNG", 4));
    // The hover highlight is a paletted PNG with a tRNS chunk: colour type 3 in IHDR.
    const Bytes& hover = items.at("hover");
    // Offset 25 is 8 bytes of signature, 8 of chunk length and type, 4 each of width and height,
    // and 1 of bit depth.
    EXPECT_EQ(hover[25], 3);
    EXPECT_NE(std::search(hover.begin(), hover.end(), std::begin("tRNS"), std::begin("tRNS") + 4), hover.end());
}

// The desktop's icons: square at their size, the blocks on a clear ground.
TEST(Images, TheProgramIconComesAtEveryDesktopSize)
{
    for (int size : iconSizes) {
        const std::string path = std::string(BRIX_ICON_DIR) + "/brixfall-" + std::to_string(size) + ".png";
        const Bytes bytes = readFile(path);
        const brix::DecodedImage image = brix::decodeImage(bytes.data(), bytes.size());
        ASSERT_TRUE(image.isLoaded()) << path;
        EXPECT_EQ(image.width, size) << path;
        EXPECT_EQ(image.height, size) << path;
        auto alpha = [&](int x, int y) { return image.pixels[static_cast<size_t>(y) * size + x] >> 24; };
        EXPECT_LT(alpha(0, size - 1), 128u) << path; // the rounded corner of a block at most
        // A point a quarter across and three quarters down, (12, 36) at size 48, must be fully
        // opaque, so an empty picture cannot pass.
        EXPECT_EQ(alpha(size / 4, size * 3 / 4), 255u) << path;
    }
    // At the size the game itself uses, the desktop file and the item in the data file must be the
    // same bytes.
    EXPECT_EQ(readFile(std::string(BRIX_ICON_DIR) + "/brixfall-" + std::to_string(iconSize) + ".png"),
        data().items.at("icon"));
}

TEST(ImagePack, HoldsTheInstructionPagesScrambledWithTheBuildConstant)
{
    const Bytes pack = readFile(BRIX_IMAGE_PACK);
    // The header is two numbers of four bytes, the page count and the size of the whole pack, so
    // anything shorter cannot be read.
    ASSERT_GE(pack.size(), 8u);
    const uint32_t count = be32(pack, 0);
    EXPECT_EQ(count, static_cast<uint32_t>(instructionPages));
    EXPECT_EQ(be32(pack, 4), pack.size());
    size_t at = 8;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t length = be32(pack, at);
        at += 4;
        // Checked before the page is copied, since a wrong length would carry the copy past the
        // end of the pack.
        ASSERT_LE(at + length, pack.size());
        Bytes page(pack.begin() + static_cast<long>(at), pack.begin() + static_cast<long>(at + length));
        // XOR with the same byte undoes itself. Only page contents are scrambled, not the header
        // or the lengths, and the work is done on a copy.
        for (uint8_t& b : page)
            b ^= brix::build::packScramble;
        EXPECT_EQ(std::memcmp(page.data(), "\x89PNG", 4), 0) << "page " << i;
        const brix::DecodedImage image = brix::decodeImage(page.data(), page.size());
        EXPECT_EQ(image.width, screen().helpPage().width);
        EXPECT_EQ(image.height, screen().helpPage().height);
        at += length;
    }
    // The pages must fill the pack exactly: two pages of 100 and 50 bytes would end at 8 + 104 +
    // 54 = 166.
    EXPECT_EQ(at, pack.size());
}

namespace {

// The state behind one open sound. libsndfile hands its address back to the callbacks, so it and
// the bytes it points to must live until sf_close.
struct MemoryFile {
    const Bytes* bytes;
    sf_count_t position = 0;
};

// Lets libsndfile read from memory. The callbacks are plain C function pointers, so the lambdas
// capture nothing and find their MemoryFile through the last argument.
SF_VIRTUAL_IO memoryIo()
{
    SF_VIRTUAL_IO io {};
    io.get_filelen = [](void* u) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(u)->bytes->size()); };
    // SEEK_SET falls to the base of 0. In a file of 1000 bytes, SEEK_END with an offset of -10
    // gives 990.
    io.seek = [](sf_count_t offset, int whence, void* u) {
        auto* f = static_cast<MemoryFile*>(u);
        const sf_count_t base = whence == SEEK_CUR ? f->position
            : whence == SEEK_END                   ? static_cast<sf_count_t>(f->bytes->size())
                                                   : 0;
        f->position = base + offset;
        return f->position;
    };
    io.read = [](void* ptr, sf_count_t count, void* u) {
        auto* f = static_cast<MemoryFile*>(u);
        // Hands out no more than is left: at position 990 of 1000 a request for 64 gives 10. Past
        // the end the difference is negative and becomes 0, which the library takes as end of
        // file.
        const sf_count_t n = std::max<sf_count_t>(0,
            std::min(count, static_cast<sf_count_t>(f->bytes->size()) - f->position));
        std::memcpy(ptr, f->bytes->data() + f->position, static_cast<size_t>(n));
        f->position += n;
        return n;
    };
    io.write = [](const void*, sf_count_t, void*) -> sf_count_t { return 0; };
    io.tell = [](void* u) { return static_cast<MemoryFile*>(u)->position; };
    return io;
}

// Peak and rms are linear amplitudes with 1.0 as full scale; db() converts them.
struct Level {
    double peak = 0;
    double rms = 0;
    double seconds = 0;
};

// Takes interleaved samples and measures the channels together. Only the duration separates them:
// 88200 samples in 2 channels at 22050 Hz are 2 seconds. Without samples the levels are 0.
Level measure(const std::vector<float>& samples, int channels, int rate)
{
    Level level;
    double sum = 0;
    for (float v : samples) {
        level.peak = std::max(level.peak, static_cast<double>(std::fabs(v)));
        sum += static_cast<double>(v) * v;
    }
    level.rms = samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
    level.seconds = static_cast<double>(samples.size()) / channels / rate;
    return level;
}

// Amplitude to decibels: 1 gives 0, 0.5 about -6 and 0.1 gives -20. Silence is set to -200 because
// its logarithm would be minus infinity.
double db(double v) { return v > 0 ? 20 * std::log10(v) : -200; }

} // namespace

TEST(Sounds, EveryEffectDecodesAndIsNeitherSilentNorClipped)
{
    const Lists lists = readDescription(data().items.at("datfile"));
    for (size_t i = 0; i < lists.sounds.size(); ++i) {
        const std::string name = itemOf(lists.sounds[i]);
        // Modules are not sample files and libsndfile is not asked to open them; their levels are
        // measured in the Music test.
        if (name.ends_with(".mod") || name.ends_with(".xm"))
            continue;
        const Bytes& bytes = data().items.at(name);
        MemoryFile file { &bytes };
        SF_VIRTUAL_IO io = memoryIo();
        // libsndfile expects the format field to be zero when opening for reading, and fills in
        // the rest.
        SF_INFO info {};
        SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
        ASSERT_NE(sf, nullptr) << name << ": " << sf_strerror(nullptr);
        std::vector<float> samples(static_cast<size_t>(info.frames * info.channels));
        // The count is in frames, so this call writes frames times channels floats, the size given
        // to the vector.
        sf_readf_float(sf, samples.data(), info.frames);
        sf_close(sf);
        const Level level = measure(samples, info.channels, info.samplerate);
        // As amplitudes, the peak may reach about 0.71 and the rms must be at least about 0.0056.
        EXPECT_LE(db(level.peak), -3.0) << name << " peaks too high";
        EXPECT_GE(db(level.rms), -45.0) << name << " is (nearly) silent";
        EXPECT_GT(level.seconds, 0.02) << name;
    }
}

TEST(Sounds, TheHoverLoopJoinsWithoutAJump)
{
    const Bytes& bytes = data().items.at("hover.wav");
    MemoryFile file { &bytes };
    SF_VIRTUAL_IO io = memoryIo();
    SF_INFO info {};
    SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
    ASSERT_NE(sf, nullptr);
    std::vector<float> s(static_cast<size_t>(info.frames));
    sf_readf_float(sf, s.data(), info.frames);
    sf_close(sf);
    // The step from the last sample to the first is no larger than steps inside the loop.
    float largest = 0;
    // The largest step between neighbouring samples is the measure of what the sound does anyway.
    // A bigger step at the seam would be heard as a click on each repeat.
    for (size_t i = 1; i < s.size(); ++i)
        largest = std::max(largest, std::fabs(s[i] - s[i - 1]));
    EXPECT_LE(std::fabs(s.front() - s.back()), largest * 1.05f);
}

TEST(Music, ModulesPlayWithOpenmptQuieterThanTheEffects)
{
    for (const char* name : { "meadow.mod", "harbour.xm" }) {
        const Bytes& bytes = data().items.at(name);
        openmpt::module song(bytes);
        EXPECT_GT(song.get_duration_seconds(), 45.0) << name;
        EXPECT_GE(song.get_num_channels(), 4) << name;
        // -1 makes libopenmpt repeat the song without end; by default it stops after one pass and
        // returns fewer frames than asked.
        song.set_repeat_count(-1);
        // 40 seconds of stereo at 22050 Hz: 1,764,000 floats, or 882,000 frames.
        std::vector<float> samples(22050 * 2 * 40);
        const size_t frames = song.read_interleaved_stereo(22050, samples.size() / 2, samples.data());
        ASSERT_EQ(frames, samples.size() / 2) << name << " must keep playing past its end (it loops)";
        const Level level = measure(samples, 2, 22050);
        EXPECT_LE(db(level.peak), -3.0) << name;
        // Together with the next line this keeps the rms between about 0.016 and 0.1: quieter than
        // the effects, yet still audible.
        EXPECT_LT(db(level.rms), -20.0) << name << " should sit below the effects";
        EXPECT_GT(db(level.rms), -36.0) << name;
    }
}

TEST(Build, IsDeterministic)
{
    const std::string folder = testing::TempDir() + "/brix-assets-again";
    std::filesystem::create_directories(folder);
    const std::string dataFile = folder + "/TDBrixfall.dat";
    const std::string pack = folder + "/instructions.bin";
    // The quotes keep a path with spaces together as one argument.
    const std::string command = std::string("\"") + BRIX_ASSETS_TOOL + "\" --data \"" + dataFile + "\" --pack \"" + pack
        + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Compared inside EXPECT_TRUE so that a failure prints the message and not the contents of two
    // files.
    EXPECT_TRUE(readFile(dataFile) == readFile(BRIX_DATA_FILE)) << "the data file differs between two runs";
    EXPECT_TRUE(readFile(pack) == readFile(BRIX_IMAGE_PACK)) << "the image pack differs between two runs";
    std::filesystem::remove_all(folder);
}

TEST(GifWriter, RoundTripsThroughTheGameDecoderExactly)
{
    // Noise fills the LZW table many times over (each fill starts it again);
    // stripes give long runs; a third of the cases has few colours. Index 0
    // of every 17th colour is clear.
    for (int variant = 0; variant < 3; ++variant) {
        brix::assets::Pixels p(301, 157);
        // A fixed seed for each variant gives the same picture on each run. It must not be 0,
        // because the xorshift steps below would then produce nothing but zeros.
        uint32_t s = 12345u + static_cast<uint32_t>(variant);
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                s ^= s << 13;
                s ^= s >> 17;
                s ^= s << 5;
                // Variant 0 is noise of up to 200 values, variant 1 slanted stripes in runs of up
                // to 7 pixels, variant 2 noise of three values. All stay within the 256 palette
                // entries a GIF frame can have.
                const uint32_t c = variant == 0 ? s % 200 : variant == 1 ? static_cast<uint32_t>((x / 7 + y / 5) % 250)
                                                                         : s % 3;
                // Multiples of 17 become fully clear, with zero colour too, because the comparison
                // below covers whole pixels. Otherwise the factors spread c over the channels: c =
                // 1 gives 0xFF255B0D. As they are odd, different values of c keep different
                // colours.
                p.at(x, y) = c % 17 == 0 ? 0u : 0xFF000000u | ((c * 37) & 255) << 16 | ((c * 91) & 255) << 8 | ((c * 13) & 255);
            }
        }
        const Bytes gif = brix::assets::encodeGif(p, 0xFF000000);
        const brix::DecodedImage image = brix::decodeImage(gif.data(), gif.size());
        ASSERT_TRUE(image.isLoaded()) << "variant " << variant;
        EXPECT_TRUE(image.transparent);
        // GIF compression is lossless, so no tolerance is needed once the colours fit the palette.
        EXPECT_TRUE(image.pixels == p.argb) << "variant " << variant;
    }
}

TEST(Sounds, TheGameAudioLoadersTakeEverySound)
{
    // As the game loads them: modules by their ending, everything else through the sound decoder.
    const Lists lists = readDescription(data().items.at("datfile"));
    for (const std::string& entry : lists.sounds) {
        const std::string name = itemOf(entry);
        const Bytes& bytes = data().items.at(name);
        if (name.ends_with(".mod") || name.ends_with(".xm") || name.ends_with(".s3m")) {
            auto song = platform::ModulePlayer::load(bytes.data(), bytes.size());
            ASSERT_NE(song, nullptr) << name;
            // Room for 4096 stereo frames of two samples each; render() counts in frames, so it is
            // asked for 4096 and must return that many.
            std::vector<int16_t> frames(2 * 4096);
            EXPECT_EQ(song->render(22050, frames.data(), 4096), 4096) << name;
            continue;
        }
        auto decoder = platform::SoundDecoder::openMemory(bytes.data(), bytes.size());
        ASSERT_NE(decoder, nullptr) << name;
        platform::PcmSound pcm;
        // Decoding to the end matters here, since opening a sound proves little more than that its
        // header is readable.
        EXPECT_TRUE(platform::decodeWhole(*decoder, 22050, 60, pcm)) << name;
        EXPECT_GT(pcm.frames, 0) << name;
    }
}
