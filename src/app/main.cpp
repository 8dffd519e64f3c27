// SPDX-License-Identifier: MIT
// Brixfall: the entry point. The command line first, then the static set-up,
// the game's data file, the application frame and its message loop; the frame
// ends the loop when the window is closed, and everything goes in the reverse
// order.

#include "app/CommandLine.h"
#include "app/MyFrame.h"
#include "app/ReplayCheck.h"
#include "graphics/Color.h"
#include "platform/settings/settings_store.h"
#include "platform/system/app_identity.h"
#include "platform/system/heap.h"
#include "platform/system/locale.h"
#include "platform/window/box_process.h"
#include "platform/window/headless_backend.h"
#include "platform/system/paths.h"
#include "platform/system/program_end.h"
#include "platform/window/sdl_backend.h"
#include "platform/window/window_system.h"
#include "resources/ResourceFile.h"
#include "runtime/Exception.h"
#include "shell/Application.h"
#include "shell/StaticSetup.h"
#include "shell/User.h"
#include "sprites/AnimateSprite.h"
#include "sprites/ButtonSprite.h"
#include "sprites/FancyContainer.h"
#include "sprites/NumberSprite.h"
#include "sprites/Sprite.h"
#include "sprites/TextSprite.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr const char* dataFileName = "TDBrixfall.dat";
constexpr const char* programName = "Brixfall";
constexpr const char* commandName = "brixfall";
constexpr const char* desktopId = "org.brixfall.Brixfall";

// The classes that can be made by name.
std::vector<brix::ClassEntry> spriteClasses()
{
    return {
        { "Sprite", [] { return lang::Ref<lang::Object>(lang::make<brix::Sprite>()); } },
        { "AnimateSprite", [] { return lang::Ref<lang::Object>(lang::make<brix::AnimateSprite>()); } },
        { "NumberSprite", [] { return lang::Ref<lang::Object>(lang::make<brix::NumberSprite>(0)); } },
        { "ButtonSprite", [] { return lang::Ref<lang::Object>(lang::make<brix::ButtonSprite>()); } },
        { "FancyContainer", [] { return lang::Ref<lang::Object>(lang::make<brix::FancyContainer>()); } },
        { "TextSprite", [] { return lang::Ref<lang::Object>(lang::make<brix::TextSprite>()); } },
    };
}

using platform::translate;

// The language the settings ask for: the string value LANGUAGE of the
// game's key ("" or missing: the desktop's).
std::string settingsLanguage()
{
    platform::SettingsStore store(platform::SettingsStore::defaultConfigHome(), brix::User::keyPath(brix::MyFrame::settingsKey));
    store.setReporter([](std::string_view) { });
    const auto value = store.get("", "LANGUAGE");
    const auto text = value ? value->string() : std::nullopt;
    return text ? *text : std::string();
}

// Opens the game's data file as the current resource file; what stops the
// start when it cannot, or "".
std::string dataFileProblem(const std::string& dataDirectory)
{
    std::string notRegular;
    const std::string found = platform::searchDataFile(dataFileName, dataDirectory, &notRegular);
    if (found.empty() && !notRegular.empty()) {
        return platform::translateFilled(
            N_("%s cannot start: its data file %s is not a regular file. Installing the game again restores it."),
            { programName, notRegular });
    }
    std::string reason;
    try {
        brix::ResourceFile* file
            = brix::openResourceFile(found.empty() ? lang::String(dataFileName) : lang::String(found.c_str()));
        if (file->findItem("datfile"))
            return {};
        reason = translate("it holds no data description");
    } catch (lang::Exception* raised) {
        auto failure = lang::adopt(raised);
        reason = std::string(failure->message().view());
    }
    if (!found.empty()) {
        // There, but empty, cut short or damaged: a new copy is what helps.
        return platform::translateFilled(N_("%s cannot start: its data file %s was found but could not be read; it may be empty, cut "
                                            "short or damaged (%s). Installing the game again restores it."),
            { programName, found, reason });
    }
    if (!dataDirectory.empty()) {
        return platform::translateFilled(N_("%s cannot start: its data file %s was not found in %s, beside the program, in the current "
                                            "folder or in the data folders (%s)."),
            { programName, dataFileName, dataDirectory, reason });
    }
    return platform::translateFilled(N_("%s cannot start: its data file %s was not found beside the program, in the current folder "
                                        "or in the data folders (%s)."),
        { programName, dataFileName, reason });
}

// The pictures with words of the player's language: TDBrixfall.<language>.dat
// beside the data file, whose items stand in for the data's. Without one the
// pictures stay English; a damaged one is said once and left aside.
void openLanguagePack()
{
    const std::string& language = platform::currentLanguage();
    if (language.empty() || !brix::currentResourceFile || brix::currentResourceFile->path().isEmpty())
        return;
    const std::filesystem::path data(std::string(brix::currentResourceFile->path().view()));
    const std::filesystem::path pack = data.parent_path() / ("TDBrixfall." + language + ".dat");
    std::error_code error;
    if (!std::filesystem::is_regular_file(pack, error))
        return;
    try {
        brix::currentResourceFile->addOverride(lang::make<brix::ResourceFile>(lang::String(pack.c_str())));
    } catch (lang::Exception* raised) {
        auto failure = lang::adopt(raised);
        std::fprintf(stderr, "%s: %s\n", commandName,
            platform::translateFilled(N_("the language pack %s cannot be read (%s); the pictures stay English"),
                { pack.string(), failure->message().view() })
                .c_str());
    }
}

// A line for the terminal with the program's name once: a text that begins
// with it ("Brixfall cannot start: ...") goes as it is.
void tellTerminal(const std::string& text)
{
    if (text.starts_with(std::string(programName) + " "))
        std::fprintf(stderr, "%s\n", text.c_str());
    else
        std::fprintf(stderr, "%s: %s\n", commandName, text.c_str());
}

// Opens the data file; says why when it cannot: in a box (which also tells
// the terminal) or, when quiet, on standard error only.
bool openDataFile(platform::WindowSystem& system, const std::string& dataDirectory, bool quiet)
{
    const std::string problem = dataFileProblem(dataDirectory);
    if (problem.empty()) {
        openLanguagePack();
        return true;
    }
    if (quiet)
        tellTerminal(problem);
    else
        system.messageBox(platform::WindowId::none, problem, programName, platform::MessageBoxButtons::ok,
            platform::MessageBoxIcon::error);
    return false;
}

// --replay FILE --verify: no window, no sound; the verdict on standard
// output, a file that cannot be used on standard error.
int verifyReplay(const brix::RunOptions& options)
{
    // The rules alone: no window system, no sprite, no image.
    if (const std::string problem = dataFileProblem(options.dataDirectory); !problem.empty()) {
        tellTerminal(problem);
        return brix::ReplayVerdict::unreadable;
    }
    const brix::ReplayVerdict verdict = brix::verifyReplayFile(options.replay);
    if (verdict.code == brix::ReplayVerdict::unreadable)
        std::fprintf(stderr, "%s: %s\n", commandName, verdict.line.c_str());
    else
        std::printf("%s\n", verdict.line.c_str());
    brix::currentResourceFile = nullptr;
    return verdict.code;
}

// The program from its command line to its end; its exit status.
int run(int argc, char** argv)
{
    platform::keepHeapSmall();
    platform::serveMessageBoxes(argc, argv);
    {
        std::string language = brix::requestedLanguage(argc, argv);
        platform::initLanguage(language.empty() ? settingsLanguage() : language);
    }
    const brix::CommandLine line = brix::parseCommandLine(argc, argv);
    switch (line.outcome) {
    case brix::CommandLine::Outcome::exitOk:
        std::fputs(line.output.c_str(), stdout);
        return 0;
    case brix::CommandLine::Outcome::usageError:
        std::fputs(line.output.c_str(), stderr);
        return brix::exitUsage;
    case brix::CommandLine::Outcome::run:
        break;
    }
    const brix::RunOptions& options = line.options;
    if (options.verify)
        return verifyReplay(options);

    platform::setAppIdentity({ programName, desktopId });
    std::string error;
    auto backend = platform::createSdlBackend(&error);
    if (!backend) {
        std::fprintf(stderr, "%s: %s\n", commandName, platform::translateFilled(N_("cannot open a window: %s"), { error }).c_str());
        return 1;
    }
    platform::WindowSystem system(std::move(backend));
    brix::StaticSetup statics(system, spriteClasses());

    if (!openDataFile(system, options.dataDirectory, false))
        return 1;

    // A replay that cannot be watched is said before any window shows.
    std::optional<brix::Replay> replay;
    if (!options.replay.empty()) {
        brix::ReplayReadResult read = brix::readReplayFile(options.replay);
        std::string problem = read.message(options.replay);
        if (read.replay) {
            // The rules alone tell whether this game can play it.
            brix::NoGameView nothing;
            std::string noGame;
            const std::unique_ptr<brix::Game> game = brix::loadHeadlessGame(nothing, noGame);
            problem = game ? brix::replayProblem(*game, *read.replay) : std::string();
            if (!problem.empty())
                problem = options.replay + ": " + problem;
        }
        if (!problem.empty()) {
            system.messageBox(platform::WindowId::none,
                platform::translateFilled(N_("The replay cannot be watched: %s"), { problem }), programName,
                platform::MessageBoxButtons::ok, platform::MessageBoxIcon::error);
            brix::currentResourceFile = nullptr;
            return brix::ReplayVerdict::unreadable;
        }
        replay = std::move(read.replay);
    }

    int code = 0;
    {
        auto frame = lang::make<brix::MyFrame>();
        frame->setStartupDisplayOverride(options.fullscreen);
        frame->setSeed(options.seed);
        if (replay)
            frame->setReplayToWatch(options.replay, std::move(*replay));
        code = brix::runMainWindow(*frame, lang::Rectangle(0, 0, brix::MyFrame::screenWidth, brix::MyFrame::screenHeight));
    }
    brix::currentResourceFile = nullptr;
    if (system.displayLost()) {
        // Closed as a quit would close it (the game recorded, the settings
        // kept), but not asked for: status 1.
        std::fprintf(stderr, "%s: %s\n", commandName,
            system.windowDestroyed() ? translate("another program destroyed the game's window; the game in progress was saved")
                                     : translate("the display went away; the game in progress was saved"));
        return 1;
    }
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    const int status = run(argc, argv);
    platform::noteProgramEnd(status);
    return status;
}
