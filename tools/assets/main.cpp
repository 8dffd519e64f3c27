// SPDX-License-Identifier: MIT
// brix-assets: draws, synthesises, composes and packs everything the game
// shows and plays. Run by the build; the same sources give the same bytes.
//
//   brix-assets --data bin/TDBrixfall.dat --pack bin/instructions.bin
//               --manual bin/Brixfall.html --sheet assets/contact-sheet.png
//               [--icons folder]    the program's icon at every desktop size,
//                                   as brixfall-<size>.png
//               [--dump folder]     also write every item as a plain file
//               [--manual-template file]  the manual with "@PROJECT_VERSION@"
//                                   for the version, which the translations
//                                   are made from
//
//   brix-assets --language CODE --locale-dir DIR --language-pack bin/TDBrixfall.CODE.dat
//               [--sheet assets/contact-sheet-CODE.png]
//               the pictures with words in that language (its catalogue in
//               DIR/CODE/LC_MESSAGES/brixfall.mo), those that differ from
//               the English ones, as the items of a pack the game loads over
//               the data; the instruction pages as its item instructions.bin

#include "Art.h"
#include "DataFile.h"
#include "Description.h"
#include "Manual.h"
#include "Music.h"
#include "Screen.h"
#include "Sounds.h"

#include "build/BuildSettings.h"
#include "platform/system/locale.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

using namespace brix::assets;

namespace {

struct Options {
    std::string data;
    std::string pack;
    std::string manual;
    std::string manualTemplate;
    std::string sheet;
    std::string icons;
    std::string dump;
    std::string language;
    std::string localeDir;
    std::string languagePack;
};

Options parse(int argc, char** argv)
{
    Options o;
    const std::map<std::string, std::string*> flags { { "--data", &o.data }, { "--pack", &o.pack },
        { "--manual", &o.manual }, { "--manual-template", &o.manualTemplate }, { "--sheet", &o.sheet }, { "--icons", &o.icons }, { "--dump", &o.dump },
        { "--language", &o.language }, { "--locale-dir", &o.localeDir }, { "--language-pack", &o.languagePack } };
    for (int i = 1; i < argc; ++i) {
        auto it = flags.find(argv[i]);
        if (it == flags.end() || i + 1 >= argc)
            throw std::invalid_argument(std::string("unknown or incomplete option ") + argv[i]);
        *it->second = argv[++i];
    }
    if (!o.language.empty() && (o.localeDir.empty() || o.languagePack.empty()))
        throw std::invalid_argument("--language needs --locale-dir and --language-pack");
    if (o.data.empty() && o.language.empty())
        throw std::invalid_argument("--data is required");
    return o;
}

std::vector<uint8_t> bytesOf(const std::string& text) { return { text.begin(), text.end() }; }

// The pictures with words of one language: every picture that comes out
// different from its English self, and the instruction pages when any of
// them does.
void writeLanguagePack(const Options& options, const Screen& s)
{
    // English first, whatever the builder's own environment asks for.
    platform::initLanguage("en");
    const ArtSet english = makeArt(s);
    if (platform::initLanguage(options.language, options.localeDir) != options.language)
        throw std::invalid_argument("no catalogue for " + options.language + " in " + options.localeDir);
    const ArtSet translated = makeArt(s);

    std::vector<Item> items;
    for (size_t i = 0; i < translated.images.size(); ++i) {
        if (translated.images[i].bytes != english.images[i].bytes)
            items.push_back({ translated.images[i].name, translated.images[i].bytes });
    }
    bool pagesDiffer = false;
    std::vector<std::vector<uint8_t>> pages;
    for (size_t i = 0; i < translated.pages.size(); ++i) {
        pagesDiffer = pagesDiffer || translated.pages[i].bytes != english.pages[i].bytes;
        pages.push_back(translated.pages[i].bytes);
    }
    if (pagesDiffer)
        items.push_back({ "instructions.bin", imagePackBytes(pages, brix::build::packScramble) });
    writeFileAtomically(options.languagePack, dataFileBytes({}, items));
    if (!options.sheet.empty())
        writeFileAtomically(options.sheet, contactSheet(translated));
}

} // namespace

int main(int argc, char** argv)
{
    try {
        const Options options = parse(argc, argv);
        const Screen& s = screen();
        if (!options.language.empty()) {
            writeLanguagePack(options, s);
            return 0;
        }
        // The data file's pictures are English, whatever the environment says.
        platform::initLanguage("en");
        const Description description = gameDescription(s);

        std::vector<Item> items;
        items.push_back({ "datfile", bytesOf(writeDescription(description)) });

        const ArtSet art = makeArt(s);
        for (const Picture& p : art.images)
            items.push_back({ p.name, p.bytes });

        for (const Effect& e : makeEffects())
            items.push_back({ e.name, encodeWav(e.signal, 1, static_cast<int>(effectRate)) });
        items.push_back({ "meadow.mod", writeMod(meadowSong()) });
        items.push_back({ "harbour.xm", writeXm(harbourSong()) });
        items.push_back({ "bonus.ogg", encodeVorbis(bonusTune(effectRate), 2, static_cast<int>(effectRate), 0.45) });

        // Every "+" name of the description must be an item, and every item be named or known.
        std::set<std::string> made;
        for (const Item& item : items) {
            if (!made.insert(item.name).second)
                throw std::logic_error("item " + item.name + " is made twice");
        }
        for (const auto& list : { description.images, description.sounds }) {
            for (const std::string& name : itemNames(list)) {
                if (!made.count(name))
                    throw std::logic_error("the description names " + name + ", which is not made");
            }
        }

        const std::vector<NumberedText> texts {
            { 101, N_("Clear the high-score table?") },
            { 102, "Brixfall" },
        };
        writeFileAtomically(options.data, dataFileBytes(texts, items));

        std::vector<std::vector<uint8_t>> pages;
        for (const Picture& p : art.pages)
            pages.push_back(p.bytes);
        if (!options.pack.empty())
            writeFileAtomically(options.pack, imagePackBytes(pages, brix::build::packScramble));
        if (!options.manual.empty())
            writeFileAtomically(options.manual, bytesOf(manualPage(brix::build::version)));
        if (!options.manualTemplate.empty())
            writeFileAtomically(options.manualTemplate, bytesOf(manualPage("@PROJECT_VERSION@")));
        if (!options.sheet.empty())
            writeFileAtomically(options.sheet, contactSheet(art));
        if (!options.icons.empty()) {
            std::filesystem::create_directories(options.icons);
            for (int size : iconSizes)
                writeFileAtomically(options.icons + "/brixfall-" + std::to_string(size) + ".png",
                    encodePng(programIcon(size), PngKind::Rgba));
        }
        if (!options.dump.empty()) {
            std::filesystem::create_directories(options.dump);
            for (const Item& item : items)
                writeFileAtomically(options.dump + "/" + item.name, item.bytes);
            for (size_t i = 0; i < art.pages.size(); ++i)
                writeFileAtomically(options.dump + "/" + art.pages[i].name, art.pages[i].bytes);
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brix-assets: %s\n", e.what());
        return 1;
    }
}
