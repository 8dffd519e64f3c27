// SPDX-License-Identifier: MIT
// Brixfall: the entry point. The static set-up first, then the game's data
// file, the application frame and its message loop; the frame ends the loop
// when the window is closed, and everything goes in the reverse order.

#include "app/MyFrame.h"
#include "app/ReplayCheck.h"
#include "graphics/Color.h"
#include "platform/headless_backend.h"
#include "platform/sdl_backend.h"
#include "platform/window_system.h"
#include "resources/ResourceFile.h"
#include "runtime/Exception.h"
#include "shell/Application.h"
#include "shell/StaticSetup.h"
#include "sprites/AnimateSprite.h"
#include "sprites/ButtonSprite.h"
#include "sprites/FancyContainer.h"
#include "sprites/NumberSprite.h"
#include "sprites/Sprite.h"
#include "sprites/TextSprite.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

constexpr const char* dataFileName = "TDBrixfall.dat";
constexpr const char* programName = "Brixfall";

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

// The replay options: --seed N, --replay FILE and --verify.
struct ReplayOptions {
    std::optional<uint32_t> seed;
    std::string replay;
    bool verify = false;
};

// Takes the replay options out of the arguments; false, with a reason, for
// one that is malformed or unknown.
bool readReplayOptions(int argc, char** argv, ReplayOptions& options, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--seed" && i + 1 < argc) {
            const std::string_view text = argv[++i];
            uint32_t seed = 0;
            const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), seed);
            if (failure != std::errc() || end != text.data() + text.size()) {
                error = "--seed takes a number from 0 to 4294967295";
                return false;
            }
            options.seed = seed;
        } else if (arg == "--replay" && i + 1 < argc) {
            options.replay = argv[++i];
        } else if (arg == "--verify") {
            options.verify = true;
        } else {
            error = "unknown option " + std::string(arg);
            return false;
        }
    }
    if (options.verify && options.replay.empty()) {
        error = "--verify needs --replay FILE";
        return false;
    }
    return true;
}

bool openDataFile(platform::WindowSystem& system, bool quiet)
{
    try {
        brix::openResourceFile(dataFileName);
    } catch (lang::Exception* raised) {
        auto failure = lang::adopt(raised);
        const std::string text = std::string(programName) + " cannot start: its data file " + dataFileName
            + " was not found beside the program, in the current folder or in the data folders ("
            + std::string(failure->message().view()) + ").";
        // Written to the terminal whether or not the box could be shown: a
        // run from a script, or one without a display, still says why.
        std::fprintf(stderr, "%s\n", text.c_str());
        if (!quiet)
            system.messageBox(platform::WindowId::none, text, programName, platform::MessageBoxButtons::ok,
                platform::MessageBoxIcon::error);
        return false;
    }
    return true;
}

// --replay FILE --verify: no window, no sound; the verdict on standard output.
int verify(const std::string& path)
{
    platform::WindowSystem system(std::make_unique<platform::HeadlessBackend>());
    brix::StaticSetup statics(system, spriteClasses());
    if (!openDataFile(system, true))
        return brix::ReplayVerdict::unreadable;
    const brix::ReplayVerdict verdict = brix::verifyReplayFile(path, brix::MyFrame::gameDirectory());
    std::fprintf(verdict.code == brix::ReplayVerdict::unreadable ? stderr : stdout, "%s\n", verdict.line.c_str());
    brix::currentResourceFile = nullptr;
    return verdict.code;
}

} // namespace

int main(int argc, char** argv)
{
    ReplayOptions options;
    std::string error;
    if (!readReplayOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "%s: %s\n", programName, error.c_str());
        return 2;
    }
    if (options.verify)
        return verify(options.replay);

    auto backend = platform::createSdlBackend(&error);
    if (!backend) {
        std::fprintf(stderr, "%s: no display to open a window on (%s)\n", programName, error.c_str());
        return 1;
    }
    platform::WindowSystem system(std::move(backend));
    brix::StaticSetup statics(system, spriteClasses());
    if (!openDataFile(system, false))
        return 1;

    int code = 0;
    {
        auto frame = lang::make<brix::MyFrame>();
        frame->setSeed(options.seed);
        if (!options.replay.empty())
            frame->setReplayToWatch(options.replay);
        code = brix::runMainWindow(*frame, lang::Rectangle(0, 0, brix::MyFrame::screenWidth, brix::MyFrame::screenHeight));
    }
    brix::currentResourceFile = nullptr;
    return code;
}
