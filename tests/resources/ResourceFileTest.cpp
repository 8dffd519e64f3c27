// SPDX-License-Identifier: MIT
#include "resources/ByteArrayInputStream.h"
#include "resources/ItemBytes.h"
#include "resources/ResourceFile.h"
#include "resources/ResourceFileWriter.h"
#include "runtime/Exception.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <span>
#include <utility>
#include <string>

using namespace brix;
using brixtest::Bytes;
using brixtest::TemporaryDirectory;

namespace {

// Exercises reading and writing of resource files: the fixture writes a byte image into a
// temporary directory, opens it as a ResourceFile, and the tests compare the items and texts it
// yields. dataFile and numberedText put images together from raw fields, so that lengths, counts
// and offsets can disagree with the bytes that follow them. Other tests go through
// currentResourceFile, which heads a chain of open files, or build their images with
// ResourceFileWriter. That pointer is shared by the whole process, so tests that use it rely on
// finding it null and on the fixture clearing it again.
std::string textOf(const ResourceItem& item)
{
    // The size is passed on because an item is raw bytes: it may hold zeros and need not end in
    // one.
    return std::string(reinterpret_cast<const char*>(item.getData()), size_t(item.getSize()));
}

// One numbered text: id, length byte M, then M bytes (the caller gives them,
// terminator included, so a test can cut or stretch them).
Bytes& numberedText(Bytes& block, int32_t id, int length, std::string_view bytes)
{
    // The length is written as given and not checked against bytes. A record takes 5 + M bytes
    // when the two agree.
    return block.word32(id).byte(length).text(bytes);
}

// A data file of the given text block and directory bytes.
std::vector<uint8_t> dataFile(const Bytes& texts, int64_t count, const Bytes& directory)
{
    // The block length is taken from texts, but count is the caller's and may not match the
    // directory. With no texts the count sits at offset 8 and the directory starts at 12.
    return Bytes().text("BXRF").word32(int64_t(texts.size())).raw(texts).word32(count).raw(directory);
}

// The current resource file is process-wide; each test leaves it as it found it.
class ResourceFileTest : public ::testing::Test {
protected:
    // The body runs before directory_ is destroyed, and also when an ASSERT has ended the test
    // early, so the global is cleared while the temporary directory still exists.
    ~ResourceFileTest() override { currentResourceFile = nullptr; }

    // Writes the bytes under name and opens that path. A second call with the same name writes
    // over the first file, so a test that needs several files at once must name them apart.
    lang::Ref<ResourceFile> open(const std::vector<uint8_t>& bytes, const char* name = "data.dat")
    {
        const std::string path = directory_.file(name);
        brixtest::writeFile(path, bytes);
        return lang::make<ResourceFile>(lang::String(path.c_str()));
    }

    TemporaryDirectory directory_;
};

// Returns the message of the exception that opening path raises, or "opened" when it raises none,
// so either outcome can be compared with one EXPECT_EQ.
std::string openFailure(const std::string& path)
{
    try {
        lang::make<ResourceFile>(lang::String(path.c_str()));
    } catch (lang::Exception* raised) {
        // The exception arrives as a bare pointer and adopt takes it over. Its message is copied
        // into a std::string before error goes out of scope.
        auto error = lang::adopt(raised);
        return std::string(error->message().view());
    }
    return "opened";
}

} // namespace

TEST_F(ResourceFileTest, EmptyFileFindsNothing)
{
    // Twelve bytes in all: the mark, a text block length of 0 and a count of 0. An absent item is
    // null and an absent text is empty; neither is an error.
    auto file = open(dataFile(Bytes(), 0, Bytes()));
    EXPECT_TRUE(file->isDataFile());
    EXPECT_FALSE(file->findItem("a"));
    EXPECT_EQ(file->getString(102), "");
}

TEST_F(ResourceFileTest, ItemsAreReadFreshAndNamesAreCaseSensitive)
{
    Bytes directory;
    // An entry is the name's length byte, the name, then offset and size. Offsets count from the
    // start of the file: 12 bytes of header and 20 of directory are padded to 100, so a is the
    // three bytes at 100 to 102 and b is an empty item at 103, where "tail" begins.
    directory.byte(1).text("a").word32(100).word32(3);
    directory.byte(1).text("b").word32(103).word32(0);
    Bytes file(Bytes().raw(dataFile(Bytes(), 2, directory)));
    file.padTo(100).text("xyz").text("tail");
    auto resources = open(file);

    auto a = resources->findItem("a");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->isInstanceOf("FileItem"));
    EXPECT_EQ(textOf(*a), "xyz");
    auto again = resources->findItem("a");
    EXPECT_NE(again.get(), a.get()); // each request gets its own copy
    EXPECT_EQ(textOf(*again), "xyz");

    auto b = resources->findItem("b");
    // An item of size 0 is still found, which sets it apart from a missing one.
    ASSERT_TRUE(b);
    EXPECT_EQ(b->getSize(), 0);
    EXPECT_FALSE(resources->findItem("A"));
    EXPECT_FALSE(resources->findItem(""));
}

TEST_F(ResourceFileTest, NumberedTexts)
{
    Bytes texts;
    // The explicit view length keeps the terminator, which a plain literal would lose on its way
    // into a string_view.
    numberedText(texts, 7, 4, std::string_view("abc\0", 4));
    numberedText(texts, 9, 0, "");                          // M = 0: the empty text
    numberedText(texts, 7, 2, std::string_view("z\0", 2));   // a repeated id: the first wins
    // Eight characters for a length of 9: the terminator is what is missing.
    numberedText(texts, 102, 9, "Brixfall");                 // runs past the block: cut at its end
    auto resources = open(dataFile(texts, 0, Bytes()));
    EXPECT_EQ(resources->getString(7), "abc");
    EXPECT_EQ(resources->getString(8), "");
    EXPECT_EQ(resources->getString(9), "");
    EXPECT_EQ(resources->getString(102), "Brixfall");

    std::vector<std::pair<int32_t, std::string>> listed;
    // getString stops at the first match, but the walk hands over both entries for id 7 and the
    // empty text too, in file order.
    resources->header()->forEachText([&](int32_t id, const lang::String& text) {
        listed.emplace_back(id, std::string(text.view()));
        return true;
    });
    const std::vector<std::pair<int32_t, std::string>> expected = { { 7, "abc" }, { 9, "" }, { 7, "z" }, { 102, "Brixfall" } };
    EXPECT_EQ(listed, expected);
}

// The first record fills 7 bytes (4 for the id, 1 for the length, 2 of text) and leaves 5 for the
// second. An empty text is read when more bytes follow it, as id 9 is in NumberedTexts.
TEST_F(ResourceFileTest, TextsNeedSixBytesToBeSeen)
{
    Bytes texts;
    numberedText(texts, 5, 2, std::string_view("q\0", 2));
    numberedText(texts, 6, 0, ""); // only five bytes left: not read
    auto resources = open(dataFile(texts, 0, Bytes()));
    EXPECT_EQ(resources->getString(5), "q");
    EXPECT_EQ(resources->getString(6), "");
}

TEST_F(ResourceFileTest, ANameGivenTwiceIsItsLaterEntry)
{
    // Found by fuzzing: with enough entries for the directory to grow, the
    // earlier entry of a repeated name could win.
    Bytes directory;
    // The size doubles as a marker for the entry that won: the last odd index is 119 and the last
    // even one 118. At ten bytes an entry the file has 1212 bytes, so these sizes at offset 0 lie
    // within it.
    for (int i = 0; i < 120; ++i)
        directory.byte(1).text(i % 2 ? "a" : "b").word32(0).word32(i);
    auto resources = open(Bytes().raw(dataFile(Bytes(), 120, directory)).padTo(200));
    EXPECT_EQ(resources->findItem("a")->getSize(), 119);
    EXPECT_EQ(resources->findItem("b")->getSize(), 118);
}

TEST_F(ResourceFileTest, DamagedFilesOpenWithWhatCanBeRead)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool findsA;
    };
    Bytes good;
    // a covers the first four bytes of the file, which every image here has, so whether it is
    // found depends on the directory alone.
    good.byte(1).text("a").word32(0).word32(4);
    Bytes directory;
    // The bad entries follow a good one, and each must be dropped without losing a. For d, offset
    // plus size is 0xFFFFFFFE, which is -2 in signed 32 bits and would pass a plain comparison
    // with the file size. The last entry promises 200 name bytes and has 5.
    directory.raw(good).byte(1).text("b").word32(1).word32(0x7FFFFFF0);   // far past the end
    directory.byte(1).text("c").word32(-5).word32(1);                    // before the start
    directory.byte(1).text("d").word32(0x7FFFFFFF).word32(0x7FFFFFFF);    // would overflow
    directory.byte(200).text("short");                                    // cut inside its name
    // The huge count promises far more than the ten directory bytes present, so reading has to
    // stop at the end of the file. The image without a count ends after eight bytes and still
    // opens.
    const Case cases[] = {
        { "absurd entries", dataFile(Bytes(), 5, directory), true },
        { "a count far above the entries", dataFile(Bytes(), 0x7FFFFFFF, good), true },
        { "a negative count", dataFile(Bytes(), -1, good), false },
        { "no count at all", Bytes().text("BXRF").word32(0), false },
        { "a text block longer than the file", Bytes().text("BXRF").word32(1000).word32(5).byte(6), false },
    };
    for (const Case& c : cases) {
        auto resources = open(c.bytes);
        EXPECT_EQ(bool(resources->findItem("a")), c.findsA) << c.what;
        for (const char* name : { "b", "c", "d", "short" })
            EXPECT_FALSE(resources->findItem(name)) << c.what << " " << name;
    }
    // The block claims 1000 bytes and the text claims 6, yet two are there; they are returned
    // rather than dropped.
    auto truncated = open(Bytes().text("BXRF").word32(1000).word32(5).byte(6).text("hi"));
    EXPECT_EQ(truncated->getString(5), "hi");
}

// Opening needs the eight bytes of mark and text block length. Six bytes, a negative length and a
// missing file all end in the same message with the path.
TEST_F(ResourceFileTest, UnreadableHeaderFailsTheOpen)
{
    const std::string shortFile = directory_.file("short.dat");
    brixtest::writeFile(shortFile, { 'B', 'X', 'R', 'F', 0, 0 });
    EXPECT_EQ(openFailure(shortFile), "Error Opening " + shortFile);

    const std::string negative = directory_.file("negative.dat");
    brixtest::writeFile(negative, Bytes().text("BXRF").word32(-1).word32(0));
    EXPECT_EQ(openFailure(negative), "Error Opening " + negative);

    const std::string missing = directory_.file("missing.dat");
    EXPECT_EQ(openFailure(missing), "Error Opening " + missing);
}

TEST_F(ResourceFileTest, LibrariesFindNothingAndPassLookupsOn)
{
    // No file is written for these names: with either ending the open succeeds without one.
    for (const char* name : { "x.dll", "x.DLL" }) {
        auto library = lang::make<ResourceFile>(lang::String(name));
        EXPECT_FALSE(library->isDataFile()) << name;
        EXPECT_FALSE(library->findItem("a"));
        EXPECT_EQ(library->getString(102), "");
    }

    Bytes directory;
    directory.byte(1).text("a").word32(0).word32(4);
    const std::string path = directory_.file("x.Dll"); // not a library spelling: a data file
    brixtest::writeFile(path, dataFile(Bytes(), 1, directory));
    // The library becomes the head and the data file is linked behind it, so finding a from the
    // head shows that the lookup moves on to next().
    openResourceFile("x.dll");
    ResourceFile* data = openResourceFile(lang::String(path.c_str()));
    EXPECT_TRUE(data->isDataFile());
    EXPECT_EQ(currentResourceFile->next(), data);
    auto item = currentResourceFile->findItem("a");
    ASSERT_TRUE(item);
    EXPECT_EQ(textOf(*item), "BXRF");
    EXPECT_EQ(loadString(1), ""); // texts come from the head only
}

TEST_F(ResourceFileTest, DataFilesAreSearchedInTheDataDirectories)
{
    std::filesystem::create_directories(directory_.path() / "share" / "brixfall");
    Bytes texts;
    numberedText(texts, 102, 5, std::string_view("Game\0", 5));
    brixtest::writeFile((directory_.path() / "share" / "brixfall" / "found.dat").string(), dataFile(texts, 0, Bytes()));

    // setenv may invalidate the string getenv points to, so the value is copied first. Afterwards
    // saved just tells set from unset.
    const char* saved = std::getenv("XDG_DATA_DIRS");
    const std::string keep = saved ? saved : "";
    // The search has to get past two empty entries and a directory that does not exist before it
    // reaches share, where it looks inside brixfall.
    const std::string dirs = "::" + (directory_.path() / "nothing").string() + ":" + (directory_.path() / "share").string();
    setenv("XDG_DATA_DIRS", dirs.c_str(), 1);
    auto found = lang::make<ResourceFile>("found.dat");
    // Restored before the expectation, since the environment belongs to the whole process. A
    // variable that was unset is removed again, because set to empty is a different state.
    if (saved)
        setenv("XDG_DATA_DIRS", keep.c_str(), 1);
    else
        unsetenv("XDG_DATA_DIRS");
    EXPECT_EQ(found->getString(102), "Game");
}

TEST_F(ResourceFileTest, NamedStreamsAndBytesUseTheCurrentFile)
{
    ByteArrayInputStream before("+logo"); // no current file yet: an empty stream
    EXPECT_EQ(before.read(), -1);

    Bytes directory;
    // Both items lie over the file's mark: logo is "BX" and +a is "RF", so the first byte read
    // tells which one was found.
    directory.byte(4).text("logo").word32(0).word32(2);
    directory.byte(2).text("+a").word32(2).word32(2);
    currentResourceFile = open(dataFile(Bytes(), 2, directory));

    ByteArrayInputStream logo("+logo");
    EXPECT_EQ(logo.size(), 2);
    EXPECT_EQ(logo.read(), 'B');
    ByteArrayInputStream plusA("++a"); // only one "+" is dropped
    EXPECT_EQ(plusA.read(), 'R');
    ByteArrayInputStream absent("+nothing");
    EXPECT_EQ(absent.read(), -1);

    std::vector<uint8_t> bytes;
    EXPECT_TRUE(readNamedBytes("+logo", bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t> { 'B', 'X' }));
    // The two bytes from the call before must be gone after a failed one.
    EXPECT_FALSE(readNamedBytes("+nothing", bytes));
    EXPECT_TRUE(bytes.empty());

    const std::string plain = directory_.file("plain.bin");
    brixtest::writeFile(plain, std::vector<uint8_t>(20000, 7)); // more than the first buffer
    EXPECT_TRUE(readNamedBytes(lang::String(plain.c_str()), bytes));
    EXPECT_EQ(bytes, std::vector<uint8_t>(20000, 7));
    // A missing path and a directory give false here, not an exception.
    EXPECT_FALSE(readNamedBytes(lang::String(directory_.file("absent").c_str()), bytes));
    EXPECT_FALSE(readNamedBytes(lang::String(directory_.path().c_str()), bytes));
}

TEST_F(ResourceFileTest, WriterOutputReadsBack)
{
    ResourceFileWriter writer;
    EXPECT_TRUE(writer.addText(101, "Clear the scores?"));
    EXPECT_TRUE(writer.addText(102, "Brixfall"));
    EXPECT_FALSE(writer.addText(102, "again"));
    // The length byte counts the terminator: 254 characters make 255, which fits, and 255 would
    // make 256. A name has a length byte as well, hence the refusal of 256 characters below.
    EXPECT_FALSE(writer.addText(1, std::string(255, 'x')));
    EXPECT_TRUE(writer.addText(2, std::string(254, 'x')));
    const std::vector<uint8_t> logo = { 1, 2, 3 };
    EXPECT_TRUE(writer.addItem("logo", logo));
    EXPECT_TRUE(writer.addItem("Logo", {}));
    EXPECT_FALSE(writer.addItem("logo", logo));
    EXPECT_FALSE(writer.addItem(std::string(256, 'n'), logo));

    const std::string path = directory_.file("written.dat");
    std::string error;
    ASSERT_TRUE(writer.writeTo(path, error)) << error;
    // Nothing may be left under the .tmp name once writing has succeeded.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    auto resources = lang::make<ResourceFile>(lang::String(path.c_str()));
    EXPECT_EQ(resources->getString(101), "Clear the scores?");
    EXPECT_EQ(resources->getString(102), "Brixfall");
    EXPECT_EQ(resources->getString(2), std::string(254, 'x').c_str());
    auto item = resources->findItem("logo");
    ASSERT_TRUE(item);
    EXPECT_EQ(std::vector<uint8_t>(item->getData(), item->getData() + item->getSize()), logo);
    ASSERT_TRUE(resources->findItem("Logo"));
    EXPECT_EQ(resources->findItem("Logo")->getSize(), 0);
    // The refused additions left no entry, and logo, added first, comes first.
    ASSERT_EQ(resources->header()->entries().size(), 2u);
    EXPECT_EQ(resources->header()->entries()[0].name, "logo");

    // A failed write is reported by the return value and a message in error, not by an exception.
    EXPECT_FALSE(writer.writeTo(directory_.file("no/such/dir/x.dat"), error));
    EXPECT_FALSE(error.empty());
}

TEST_F(ResourceFileTest, OverridePacksStandInForItemsOfTheSameName)
{
    ResourceFileWriter main;
    main.addText(102, "Brixfall");
    // strlen leaves out the terminator, so each item is exactly its characters.
    for (const auto& [name, bytes] : { std::pair { "title", "en" }, std::pair { "blocks", "any" } })
        main.addItem(name, std::span(reinterpret_cast<const uint8_t*>(bytes), std::strlen(bytes)));
    ResourceFileWriter german;
    german.addItem("title", std::span(reinterpret_cast<const uint8_t*>("de"), 2));
    ResourceFileWriter later;
    later.addItem("title", std::span(reinterpret_cast<const uint8_t*>("de-2"), 4));
    // The data takes the default name data.dat; the packs get names of their own because all three
    // lie in one directory.
    auto file = open(main.toBytes());
    file->addOverride(open(german.toBytes(), "data.de.dat"));
    EXPECT_EQ(textOf(*file->findItem("title")), "de");
    EXPECT_EQ(textOf(*file->findItem("blocks")), "any") << "what the pack lacks comes from the data";
    EXPECT_FALSE(file->findItem("missing"));
    // findOverride looks in the packs alone, so an item that just the data has is not found.
    EXPECT_FALSE(file->findOverride("blocks"));
    EXPECT_EQ(file->getString(102), "Brixfall") << "texts stay the data's";
    file->addOverride(open(later.toBytes(), "data.de2.dat"));
    EXPECT_EQ(textOf(*file->findItem("title")), "de-2") << "the pack added last wins";
}
