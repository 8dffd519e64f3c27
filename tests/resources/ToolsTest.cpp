// SPDX-License-Identifier: MIT
// The command-line tools, run as a user runs them. imgconv is checked
// against ImageMagick: files that convert writes must decode to what convert
// itself decodes from them. Transparent pixels are compared by their alpha
// alone (our GIF decoder makes them transparent black).

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <vector>

namespace {

// Runs the imgconv and restool programs through the shell and judges them by exit status, standard
// output and the files they leave. For the conversion test, convert makes each image and decodes
// it to raw RGBA, imgconv turns the same image into a PNG, and readPngRgba loads that PNG so the
// two pixel buffers can be compared byte by byte. The restool test is one chain: the data file it
// packs first is what it lists and extracts from later. Paths go into the command lines unquoted,
// so the temporary directory's path must hold no spaces or shell characters.
bool haveConvert() { return std::system("command -v convert >/dev/null 2>&1") == 0; }

// A command line of words joined by spaces (appended one by one: GCC 12
// reports a false out-of-bounds copy for long chains of string +).
std::string commandLine(std::initializer_list<std::string_view> words)
{
    std::string line;
    for (std::string_view word : words) {
        // The space goes in front of a word once the line has text, so { "a", "b" } gives "a b"
        // with no space at either end.
        if (!line.empty())
            line += ' ';
        line += word;
    }
    return line;
}

// The exit status of a command.
int run(const std::string& command)
{
    // system returns a wait status, not an exit code, so it has to be decoded. A shell that did
    // not end by exiting gives -1, which no real exit status (0 to 255) can equal.
    const int status = std::system((command + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The exit status and standard output of a command.
int capture(const std::string& command, std::string& output)
{
    // Cleared before the pipe is opened, so a failed start leaves an empty text and not the
    // caller's old one.
    output.clear();
    std::FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[256];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, count);
    // pclose waits for the command and returns its wait status. It comes after the loop has read
    // to the end, since closing earlier could break the pipe under a command still writing.
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The iterators do not convert to uint8_t, so the braces pick the range constructor: one element
// per character, with no terminator.
std::vector<uint8_t> bytesOf(std::string_view text) { return { text.begin(), text.end() }; }

// The RGBA bytes of a PNG, read with libpng alone.
std::vector<uint8_t> readPngRgba(const std::string& path, int& width, int& height)
{
    // libpng's simplified reader wants the structure zeroed and its version set before the first
    // call.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return {};
    // Set between the two read calls: the first fills in the file's own format, and this replaces
    // it so that the second converts to 8-bit RGBA. PNG_IMAGE_SIZE depends on the format and must
    // follow; a 50x40 image then takes 8000 bytes.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return {};
    // Set on success alone. After a failed read the caller keeps its zeros and gets an empty
    // vector, which its size check reports as 0x0.
    width = int(image.width);
    height = int(image.height);
    return pixels;
}

} // namespace

TEST(ImgconvTest, DecodesWhatImageMagickWritesAsImageMagickDoes)
{
    if (!haveConvert())
        GTEST_SKIP() << "ImageMagick's convert is not installed";

    struct Case {
        const char* file;
        const char* makeArguments; // convert arguments before the output name
        // The largest difference accepted per channel. Dropping the low byte of a 16-bit sample
        // 0x12FF gives 0x12 while rounding gives 0x13, hence 1 for the 16-bit cases and 0 for the
        // others.
        int tolerance;
    };
    const Case cases[] = {
        { "noise.gif", "-size 160x120 xc: -seed 5 +noise Random -colors 256", 0 }, // a full code table, over and over
        { "transparent.gif", "-size 40x30 xc:red -fill blue -draw 'circle 20,15 20,5' -transparent red", 0 },
        { "interlaced.gif", "-size 64x48 -seed 3 plasma:fractal -colors 64 -interlace GIF", 0 },
        { "two-colour.gif", "-size 33x17 pattern:checkerboard -monochrome", 0 },
        { "rgb.png", "-size 50x40 -seed 4 plasma:fractal PNG24:", 0 },
        { "rgba.png", "-size 50x40 gradient:'rgba(255,0,0,1)-rgba(0,0,255,0.2)' PNG32:", 0 },
        { "palette-trns.png", "-size 40x30 xc:red -fill blue -draw 'circle 20,15 20,5' -transparent red PNG8:", 0 },
        { "gray.png", "-size 50x40 gradient: -define png:color-type=0 -depth 8", 0 },
        { "gray-alpha.png", "-size 50x40 gradient: -alpha set -channel A -evaluate set 40% +channel -define png:color-type=4 -depth 8", 0 },
        { "interlaced.png", "-size 50x40 -seed 4 plasma:fractal -interlace PNG PNG24:", 0 },
        // 16-bit samples lose their low byte here, where convert rounds them.
        { "rgb16.png", "-size 50x40 -seed 4 plasma:fractal -depth 16 PNG48:", 1 },
        { "rgba16.png", "-size 50x40 gradient:'rgba(255,0,0,1)-rgba(0,0,255,0.2)' -depth 16 PNG64:", 1 },
        { "photo.jpg", "-size 64x48 -seed 3 plasma:fractal -quality 85", 0 },
        { "gray.jpg", "-size 64x48 gradient: -colorspace gray -quality 90", 0 },
        { "progressive.jpg", "-size 64x48 -seed 3 plasma:fractal -interlace JPEG -quality 80", 0 },
    };

    brixtest::TemporaryDirectory directory;
    for (const Case& c : cases) {
        // Names the case in every failure below. An ASSERT leaves the whole test, so the cases
        // after it do not run.
        SCOPED_TRACE(c.file);
        const std::string in = directory.file(c.file);
        const std::string arguments = c.makeArguments;
        // A format prefix must touch the file name: "PNG24:" and "/tmp/x/rgb.png" become
        // "PNG24:/tmp/x/rgb.png". Arguments with another ending need the space.
        const std::string make = "convert " + arguments + (arguments.ends_with(":") ? "" : " ") + in; // "PNG24:" prefixes the name
        ASSERT_EQ(run(make), 0) << make;

        const std::string reference = directory.file(std::string(c.file) + ".rgba");
        // The RGBA: output is bare pixels without a header, four bytes each, row by row, the same
        // layout readPngRgba returns.
        ASSERT_EQ(run("convert " + in + " -depth 8 RGBA:" + reference), 0);
        const std::vector<uint8_t> expected = brixtest::readFile(reference);

        const std::string out = directory.file(std::string(c.file) + ".out.png");
        ASSERT_EQ(run(commandLine({ BRIX_IMGCONV, in, out })), 0);
        int width = 0;
        int height = 0;
        const std::vector<uint8_t> got = readPngRgba(out, width, height);
        // Must hold before the loop, which indexes both buffers by the size of one. The 33x17
        // case, for example, needs 2244 bytes on each side.
        ASSERT_EQ(got.size(), expected.size()) << width << "x" << height;

        int differences = 0;
        for (size_t i = 0; i < got.size(); i += 4) {
            // Skipped only when both sides are fully transparent. If just one alpha is 0, the
            // pixel is compared in full.
            if (got[i + 3] == 0 && expected[i + 3] == 0)
                continue;
            // The increment stands last in the condition, so each mismatch is counted but only the
            // first three, at counts 0, 1 and 2, are printed.
            for (size_t k = 0; k < 4; ++k)
                if (std::abs(int(got[i + k]) - int(expected[i + k])) > c.tolerance && differences++ < 3)
                    ADD_FAILURE() << "pixel " << i / 4 << " channel " << k << ": " << int(got[i + k]) << " against " << int(expected[i + k]);
        }
        EXPECT_EQ(differences, 0);
    }
}

TEST(ImgconvTest, RefusesWhatDoesNotDecode)
{
    brixtest::TemporaryDirectory directory;
    const std::string in = directory.file("text.gif");
    // "GIF88a" is neither of the two GIF signatures, GIF87a and GIF89a, though the file name
    // claims the format.
    brixtest::writeFile(in, { 'G', 'I', 'F', '8', '8', 'a', 'x', 'y' });
    EXPECT_NE(run(commandLine({ BRIX_IMGCONV, in, directory.file("out.png") })), 0);
    // A refused input must not leave an output file behind either.
    EXPECT_FALSE(std::filesystem::exists(directory.file("out.png")));
}

TEST(RestoolTest, PacksListsAndExtracts)
{
    brixtest::TemporaryDirectory directory;
    const std::filesystem::path items = directory.path() / "items";
    // An empty subdirectory among the items: pack accepts it, and the listing below has no line
    // for it.
    std::filesystem::create_directories(items / "sub");
    brixtest::writeFile((items / "logo").string(), { 1, 2, 3 });
    brixtest::writeFile((items / "datfile").string(), bytesOf("2 \"a\" b"));
    brixtest::writeFile((items / "empty").string(), {});
    const std::string texts = directory.file("texts.txt");
    // Covers the text format in one file: a comment line, both line endings, an empty line, a
    // space or a tab after the number, the escapes \n and \\, and a negative number without any
    // text.
    brixtest::writeFile(texts, bytesOf("# titles\r\n102 Brixfall\r\n\n101\tClear the\\nscores? a\\\\b\n-7\n"));

    const std::string tool = BRIX_RESTOOL;
    const std::string data = directory.file("out.dat");
    ASSERT_EQ(run(tool + " pack " + data + " " + items.string() + " " + texts), 0);

    std::string listing;
    ASSERT_EQ(capture(tool + " list " + data, listing), 0);
    // Items come out by name, not in the order they were written above, while texts keep the order
    // of their file (102, 101, -7). Line breaks and backslashes are escaped again, so each text
    // stays on one line.
    EXPECT_EQ(listing,
        "item\tdatfile\t7\n"
        "item\tempty\t0\n"
        "item\tlogo\t3\n"
        "text\t102\tBrixfall\n"
        "text\t101\tClear the\\nscores? a\\\\b\n"
        "text\t-7\t\n");

    const std::string out = directory.file("logo.out");
    ASSERT_EQ(run(tool + " extract " + data + " logo " + out), 0);
    EXPECT_EQ(brixtest::readFile(out), (std::vector<uint8_t> { 1, 2, 3 }));
    // Item names are case-sensitive. Status 1 reports a request that failed, here and for the
    // absent file, while 2 answers a pack command with too few arguments.
    EXPECT_EQ(run(tool + " extract " + data + " Logo " + out), 1);
    EXPECT_EQ(run(tool + " list " + directory.file("absent.dat")), 1);
    EXPECT_EQ(run(tool + " pack " + data), 2);

    // In turn: a line without a number, an unknown escape, and the number 5 used twice. Each must
    // make the whole pack fail.
    for (const char* bad : { "x text\n", "5 \\q\n", "5 a\n5 b\n" }) {
        brixtest::writeFile(texts, bytesOf(bad));
        EXPECT_EQ(run(tool + " pack " + directory.file("bad.dat") + " " + items.string() + " " + texts), 1) << bad;
    }
    EXPECT_FALSE(std::filesystem::exists(directory.file("bad.dat")));
}
