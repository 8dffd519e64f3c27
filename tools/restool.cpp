// SPDX-License-Identifier: MIT
// restool: lists, extracts and packs container data files.

#include "resources/ResourceFileHeader.h"
#include "resources/ResourceFileWriter.h"
#include "runtime/Exception.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Runs one of three commands, chosen by the first argument and the exact argument count. Listing
// and extracting open an existing container and read from it, while packing gathers texts and
// files in a writer and produces the container only after all of them were accepted. Helpers
// report trouble through an error string, which the commands turn into a message and status 1,
// leaving status 2 to the command line check. The escaping used for listing is the reverse of what
// the text parser undoes.
const char* const usage = R"(usage: restool list FILE
       restool extract FILE NAME OUT
       restool pack OUT DIR TEXTS

list     prints every item of the data file FILE as "item<TAB>NAME<TAB>SIZE",
         then every numbered text as "text<TAB>ID<TAB>TEXT" (escaped as below).
extract  writes the bytes of the item NAME of FILE to the file OUT.
pack     writes the data file OUT from every regular file directly inside DIR
         (each an item named after the file, in name order) and the numbered
         texts of the text file TEXTS.

TEXTS holds one text per line: the number, one space or tab, then the text
to the end of the line. Empty lines and lines starting with "#" are skipped;
a carriage return before the line feed is dropped. In a text, "\n" stands
for a line break and "\\" for a backslash. A text holds at most 254 bytes,
an item name at most 255.

Exit status: 0 on success, 1 when a file cannot be read or written, 2 for a
wrong command line.
)";

// Returns the exit status as well as printing, so a command can report and leave in a single
// return statement.
int fail(const std::string& message)
{
    std::fprintf(stderr, "restool: %s\n", message.c_str());
    return 1;
}

// Keeps each listed name or text on one line. Backslashes are doubled so the result can be
// reversed: a line break becomes \n, while a real backslash followed by the letter n becomes \\n.
// Tabs and carriage returns pass through unchanged.
std::string escape(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

// Opens the data file itself, without the search the game does.
lang::Ref<brix::ResourceFileHeader> openDataFile(const std::string& path, std::string& error)
{
    try {
        return lang::make<brix::ResourceFileHeader>(lang::String(path.c_str()));
    } catch (lang::Exception* raised) {
        // The exception arrives as a raw pointer, so it is put under a reference here, and its
        // message is copied out before that reference goes out of scope. The null result is what
        // tells the caller to read the error string.
        auto exception = lang::adopt(raised);
        error = std::string(exception->message().view());
        return nullptr;
    }
}

int list(const std::string& path)
{
    std::string error;
    auto header = openDataFile(path, error);
    if (!header)
        return fail(error);
    for (const auto& entry : header->entries())
        std::printf("item\t%s\t%d\n", escape(entry.name.view()).c_str(), entry.size);
    header->forEachText([](int32_t id, const lang::String& text) {
        std::printf("text\t%d\t%s\n", id, escape(text.view()).c_str());
        return true;
    });
    return 0;
}

int extract(const std::string& path, const std::string& name, const std::string& outPath)
{
    std::string error;
    auto header = openDataFile(path, error);
    if (!header)
        return fail(error);
    // The item is looked up before the output is opened, so a mistyped name does not truncate an
    // existing file.
    auto item = header->getItem(lang::String(name.c_str()));
    if (!item)
        return fail(path + ": no item named " + name);
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    // An empty item skips the write and still leaves an empty output file, because opening has
    // already created or truncated it.
    if (item->getSize() > 0)
        out.write(reinterpret_cast<const char*>(item->getData()), item->getSize());
    // Closing flushes buffered bytes and records a failure in the stream state, so the one test
    // after it covers opening, writing and flushing.
    out.close();
    if (!out)
        return fail("cannot write " + outPath);
    return 0;
}

// Adds each text to the writer as soon as its line is parsed. On failure the earlier lines have
// already been added, so the caller has to give up the writer, as pack does.
bool parseTexts(const std::string& path, brix::ResourceFileWriter& writer, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    // The number counts skipped lines too, so the position in a message matches what an editor
    // shows.
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = path + ":" + std::to_string(number) + ": ";
        // This comes before the empty-line test, so a blank line with a carriage return is skipped
        // as well.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        // Only the first separator is consumed, so a second space belongs to the text. With no
        // separator the whole line is the number and the text is empty.
        const size_t gap = line.find_first_of(" \t");
        const std::string idText = line.substr(0, gap);
        char* end = nullptr;
        errno = 0;
        const long long id = std::strtoll(idText.c_str(), &end, 10);
        // The tests catch a line that starts with a separator, trailing characters as in "12x", a
        // value too large for long long, and one outside 32 bits. 2147483648 converts without
        // error, for instance, and is refused by the last comparison.
        if (idText.empty() || *end != '\0' || errno != 0 || id < INT32_MIN || id > INT32_MAX) {
            error = where + "expected a number, then a space and the text";
            return false;
        }
        std::string text;
        const std::string raw = gap == std::string::npos ? std::string() : line.substr(gap + 1);
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '\\') {
                text += raw[i];
                continue;
            }
            // A backslash at the very end reads as a zero character here and so falls into the
            // unknown escape error.
            const char next = i + 1 < raw.size() ? raw[i + 1] : '\0';
            if (next == 'n')
                text += '\n';
            else if (next == '\\')
                text += '\\';
            else {
                error = where + "unknown escape (only \\n and \\\\ are known)";
                return false;
            }
            // Steps over the character after the backslash, so a doubled backslash before n gives
            // one backslash and a plain n, not a line break.
            ++i;
        }
        if (!writer.addText(static_cast<int32_t>(id), text)) {
            // The writer gives one false for both refusals, so the length tells them apart. It is
            // measured after unescaping: \n counts as one byte.
            error = where + (text.size() > brix::ResourceFileWriter::maxTextLength ? "text longer than 254 bytes" : "number used twice");
            return false;
        }
    }
    return true;
}

int pack(const std::string& outPath, const std::string& directory, const std::string& textsPath)
{
    namespace fs = std::filesystem;
    brix::ResourceFileWriter writer;
    std::string error;
    if (!parseTexts(textsPath, writer, error))
        return fail(error);

    std::vector<fs::path> files;
    std::error_code code;
    // Errors from opening or advancing the iterator go into code instead of being thrown. They end
    // the loop, so code must be tested afterwards, or a partial listing would be packed.
    for (fs::directory_iterator it(directory, code), end; !code && it != end; it.increment(code))
        if (it->is_regular_file())
            files.push_back(it->path());
    if (code)
        return fail("cannot list " + directory + ": " + code.message());
    // Directory order is unspecified. Sorting makes the same folder give the same item order
    // everywhere.
    std::sort(files.begin(), files.end());

    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> bytes { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
        if (in.bad())
            return fail("cannot read " + file.string());
        // Only the last path component is stored, so items do not depend on where DIR lies.
        const std::string name = file.filename().string();
        if (!writer.addItem(name, bytes))
            return fail(file.string() + ": name longer than 255 bytes");
    }
    if (!writer.writeTo(outPath, error))
        return fail(error);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(usage, stdout);
        return 0;
    }
    // The count includes the command word, hence 2 for list and 4 for the others. A known command
    // with a wrong count falls through to the usage text.
    if (args.size() == 2 && args[0] == "list")
        return list(args[1]);
    if (args.size() == 4 && args[0] == "extract")
        return extract(args[1], args[2], args[3]);
    if (args.size() == 4 && args[0] == "pack")
        return pack(args[1], args[2], args[3]);
    std::fputs(usage, stderr);
    return 2;
}
