// SPDX-License-Identifier: MIT
// The loader's rules for finding images: "+" items, files beside the
// program, "@" names a setting may redirect, and image packs.

#include "TempSettings.h"

#include "app/AssetLoader.h"
#include "build/BuildSettings.h"
#include "resources/ResourceFile.h"
#include "resources/ResourceFileWriter.h"
#include "shell/User.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace brix;

namespace {

// A GIF of width x 1 red pixels (a two-colour palette, one LZW clear code,
// index 0 for every pixel, the end code).
std::vector<uint8_t> redGif(int width)
{
    std::vector<uint8_t> gif = { 'G', 'I', 'F', '8', '9', 'a', static_cast<uint8_t>(width), 0, 1, 0, 0x80, 0, 0,
        0xFF, 0, 0, 0, 0, 0, ',', 0, 0, 0, 0, static_cast<uint8_t>(width), 0, 1, 0, 0, 2 };
    const std::vector<uint8_t> data = width == 1 ? std::vector<uint8_t> { 0x44, 0x01 } : std::vector<uint8_t> { 0x04, 0x0A };
    gif.push_back(static_cast<uint8_t>(data.size()));
    gif.insert(gif.end(), data.begin(), data.end());
    gif.push_back(0);
    gif.push_back(';');
    return gif;
}

void put32(std::vector<uint8_t>& out, int32_t value)
{
    const auto v = static_cast<uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

class AssetLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = lang::String(settings_.home().c_str());
        previous_ = currentResourceFile;
        ResourceFileWriter writer;
        writer.addItem("pic", redGif(1));
        std::string error;
        ASSERT_TRUE(writer.writeTo((settings_.home() / "items.dat").string(), error)) << error;
        currentResourceFile = lang::make<ResourceFile>(lang::String((settings_.home() / "items.dat").c_str()));
    }
    void TearDown() override { currentResourceFile = previous_; }

    void writeFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream(settings_.home() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // A pack of the given entries, scrambled with the constant; total as given or the real size.
    void writePack(const std::string& name, const std::vector<std::vector<uint8_t>>& entries, uint8_t scramble,
        int32_t count = -1, int32_t total = -1)
    {
        std::vector<uint8_t> body;
        for (const auto& entry : entries) {
            put32(body, static_cast<int32_t>(entry.size()));
            for (uint8_t byte : entry)
                body.push_back(byte ^ scramble);
        }
        std::vector<uint8_t> pack;
        put32(pack, count >= 0 ? count : static_cast<int32_t>(entries.size()));
        put32(pack, total >= 0 ? total : static_cast<int32_t>(body.size() + 8));
        pack.insert(pack.end(), body.begin(), body.end());
        writeFile(name, pack);
    }

    std::vector<lang::Ref<Image>> readPack(const std::string& name, uint8_t scramble)
    {
        std::vector<lang::Ref<Image>> images;
        appendImagePack(inDirectory(dir_, name.c_str()), scramble, cancelled_, images);
        return images;
    }

    test::TempSettings settings_;
    lang::String dir_;
    lang::Ref<ResourceFile> previous_;
    std::atomic<bool> cancelled_ { false };
};

} // namespace

TEST_F(AssetLoaderTest, NamesFindItemsFilesAndSettings)
{
    ASSERT_TRUE(Image(redGif(2).data(), redGif(2).size()).isLoaded()) << "the fixture decodes";
    writeFile("wide.gif", redGif(2));

    EXPECT_EQ(loadNamedImage("+pic", dir_, nullptr)->getWidth(), 1);
    EXPECT_EQ(loadNamedImage("wide.gif", dir_, nullptr)->getWidth(), 2);
    EXPECT_FALSE(loadNamedImage("missing.gif", dir_, nullptr)->isLoaded());

    // "@pic": the item, unless the setting "pic" names something that loads.
    User& user = *settings_.user();
    EXPECT_EQ(loadNamedImage("@pic", dir_, &user)->getWidth(), 1);
    user.setString("pic", "wide.gif");
    EXPECT_EQ(loadNamedImage("@pic", dir_, &user)->getWidth(), 2);
    user.setString("pic", "nowhere.gif");
    const lang::Ref<Image> fallback = loadNamedImage("@pic", dir_, &user);
    EXPECT_TRUE(fallback->isLoaded());
    EXPECT_EQ(fallback->getWidth(), 1);
    EXPECT_EQ(loadNamedImage("@pic", dir_, nullptr)->getWidth(), 1);

    EXPECT_EQ(inDirectory("/a/b/", "c"), "/a/b/c");
    EXPECT_EQ(inDirectory("/a/b", "c"), "/a/b/c");
}

TEST_F(AssetLoaderTest, AChosenPictureIsAnAbsolutePathOrANameInThePlayersOwnDataFolderFirst)
{
    const std::filesystem::path own = settings_.home() / "share" / "brixfall";
    std::filesystem::create_directories(own);
    std::filesystem::create_directories(settings_.home() / "other");
    const char* previous = std::getenv("XDG_DATA_HOME");
    const std::string saved = previous ? previous : "";
    ::setenv("XDG_DATA_HOME", (settings_.home() / "share").c_str(), 1);
    writeFile("game.gif", redGif(2));
    writeFile("share/brixfall/both.gif", redGif(2));
    writeFile("both.gif", redGif(1));
    writeFile("other/wide.gif", redGif(2));
    const std::string data = settings_.home().string();

    EXPECT_EQ(chosenPicturePath("/srv/pictures/x.png", data), "/srv/pictures/x.png");
    EXPECT_EQ(chosenPicturePath("both.gif", data), (own / "both.gif").string()) << "the player's own folder first";
    EXPECT_EQ(chosenPicturePath("game.gif", data), data + "/game.gif") << "then beside the game's data";

    User& user = *settings_.user();
    user.setString("pic", (settings_.home() / "other" / "wide.gif").c_str());
    EXPECT_EQ(loadNamedImage("@pic", dir_, &user)->getWidth(), 2) << "an absolute path is not joined to the data folder";

    // Missing, not a file, not a picture: said once per setting (the item
    // standing in is checked above).
    writeFile("text.gif", { 'n', 'o' });
    const std::string fifo = (settings_.home() / "fifo.gif").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);   // an open for reading would wait for a writer
    const struct {
        const char* key;
        std::string chosen;
        const char* reason;
    } unusable[] = {
        { "gone", "/nonexistent/x.gif", "No such file or directory" },
        { "folder", data, "not a regular file" },
        { "fifo", fifo, "not a regular file" },
        { "text", "text.gif", "not a GIF, PNG or JPEG picture the game can read" },
    };
    for (const auto& c : unusable) {
        user.setString(c.key, c.chosen.c_str());
        ::testing::internal::CaptureStderr();
        const lang::String name = lang::String::concat(lang::String("@"), c.key);
        loadNamedImage(name, dir_, &user);
        loadNamedImage(name, dir_, &user);
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_NE(said.find("brixfall: "), std::string::npos) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "once: " << said;
    }
    if (previous)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

TEST_F(AssetLoaderTest, APackGivesItsImagesInOrder)
{
    writePack("pages.bin", { redGif(1), {}, redGif(2) }, 0xA7);
    const auto images = readPack("pages.bin", 0xA7);
    ASSERT_EQ(images.size(), 3u);
    ASSERT_TRUE(images[0] && images[0]->isLoaded());
    EXPECT_EQ(images[0]->getWidth(), 1);
    EXPECT_EQ(images[1], nullptr) << "an entry of length 0 is no image";
    ASSERT_TRUE(images[2]);
    EXPECT_EQ(images[2]->getWidth(), 2);

    // The wrong constant gives images that do not decode, in their places.
    const auto scrambled = readPack("pages.bin", 0x11);
    ASSERT_EQ(scrambled.size(), 3u);
    EXPECT_FALSE(scrambled[0]->isLoaded());
}

TEST_F(AssetLoaderTest, ADamagedPackAddsWhatItCanAndNoMore)
{
    // count 3 with total 11: less than four bytes an entry.
    writePack("short.bin", { redGif(1), redGif(1), redGif(1) }, 0, 3, 11);
    EXPECT_TRUE(readPack("short.bin", 0).empty());
    writePack("zero.bin", { redGif(1) }, 0, 0);
    EXPECT_TRUE(readPack("zero.bin", 0).empty());
    writePack("huge.bin", { redGif(1) }, 0, 1, maxImagePackSize + 1);
    EXPECT_TRUE(readPack("huge.bin", 0).empty());
    EXPECT_TRUE(readPack("absent.bin", 0).empty());

    // An entry that runs past the total ends the pack there.
    const int32_t firstOnly = static_cast<int32_t>(8 + 4 + redGif(1).size() + 4 + 2);
    writePack("cut.bin", { redGif(1), redGif(2) }, 0, 2, firstOnly);
    EXPECT_EQ(readPack("cut.bin", 0).size(), 1u);

    // A file cut short in an entry's bytes adds nothing for that entry.
    writePack("truncated.bin", { redGif(1), redGif(2) }, 0);
    {
        std::ifstream in(settings_.home() / "truncated.bin", std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        bytes.resize(bytes.size() - 5);
        std::ofstream(settings_.home() / "truncated.bin", std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    EXPECT_EQ(readPack("truncated.bin", 0).size(), 1u);

    cancelled_ = true;
    writePack("pages.bin", { redGif(1), redGif(2) }, 0);
    EXPECT_TRUE(readPack("pages.bin", 0).empty()) << "a cancelled load stops before the next entry";
}

// The list is decoded on several threads and still comes back in the
// description's order, packs spread in their places.
TEST_F(AssetLoaderTest, TheImageListKeepsItsOrder)
{
    writeFile("wide.gif", redGif(2));
    writePack("pages.bin", { redGif(2), {}, redGif(1) }, build::packScramble);
    std::vector<const char*> names;
    std::vector<int> widths; // 0: no image
    for (int round = 0; round < 8; ++round) {
        for (const auto& [name, expected] : std::vector<std::pair<const char*, std::vector<int>>> {
                 { "+pic", { 1 } }, { "*pages.bin", { 2, 0, 1 } }, { "", { 0 } }, { "wide.gif", { 2 } } }) {
            names.push_back(name);
            widths.insert(widths.end(), expected.begin(), expected.end());
        }
    }
    lang::StringArray list(static_cast<int>(names.size()));
    std::vector<lang::Ref<lang::String>> strings; // the array holds no references
    for (size_t i = 0; i < names.size(); ++i) {
        strings.push_back(lang::make<lang::String>(names[i]));
        list.set(static_cast<int>(i), strings.back().get());
    }

    const auto images = loadImages(list, dir_, nullptr, build::packScramble, cancelled_);
    ASSERT_EQ(images.size(), widths.size());
    for (size_t i = 0; i < widths.size(); ++i)
        EXPECT_EQ(images[i] ? images[i]->getWidth() : 0, widths[i]) << "image " << i;

    cancelled_ = true;
    EXPECT_TRUE(loadImages(list, dir_, nullptr, build::packScramble, cancelled_).empty());
}

// A listed item of the data file is decoded for its size, then kept aside
// until its pixels are looked at; they come back as they were. A file
// elsewhere, or pixels that may have been written, stay in memory.
TEST_F(AssetLoaderTest, AListedItemWaitsAsideForItsFirstDrawing)
{
    writeFile("wide.gif", redGif(2));
    lang::String plus("+pic");
    lang::String file("wide.gif");
    lang::StringArray list(2);
    list.set(0, &plus);
    list.set(1, &file);
    const auto images = loadImages(list, dir_, nullptr, build::packScramble, cancelled_);
    ASSERT_EQ(images.size(), 2u);
    Image& item = *images[0];
    EXPECT_TRUE(item.isAside());
    EXPECT_TRUE(item.isLoaded());
    EXPECT_EQ(item.getWidth(), 1);
    EXPECT_FALSE(images[1]->isAside());

    const ARGB red = Image(redGif(1).data(), redGif(1).size()).getPixels()[0];
    ASSERT_NE(item.getPixels(), nullptr);
    EXPECT_EQ(item.getPixels()[0], red);
    EXPECT_FALSE(item.isAside());

    EXPECT_TRUE(item.putAside());
    EXPECT_EQ(item.surface().pixels[0], red);
    item.clearRect(0, 0, 1, 1);
    EXPECT_FALSE(item.putAside()) << "written pixels have no item to come back from";
    EXPECT_EQ(item.getPixels()[0], 0u);

    Image again(plus);
    ASSERT_TRUE(again.putAside());
    again.flush();
    EXPECT_FALSE(again.isLoaded()) << "a flush still frees it";

    // A pack's page has no item of its own: it comes back from its bytes.
    writePack("pages.bin", { redGif(2) }, 0x5A);
    const auto pages = readPack("pages.bin", 0x5A);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0]->isAside());
    ASSERT_NE(pages[0]->getPixels(), nullptr);
    EXPECT_EQ(pages[0]->getPixels()[1], red);
}
