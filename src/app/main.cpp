// SPDX-License-Identifier: MIT
// Brixfall: the entry point. The static set-up first, then the game's data
// file, the application frame and its message loop; the frame ends the loop
// when the window is closed, and everything goes in the reverse order.

#include "app/MyFrame.h"
#include "graphics/Color.h"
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

#include <cstdio>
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

} // namespace

int main()
{
    std::string error;
    auto backend = platform::createSdlBackend(&error);
    if (!backend) {
        std::fprintf(stderr, "%s: no display to open a window on (%s)\n", programName, error.c_str());
        return 1;
    }
    platform::WindowSystem system(std::move(backend));
    brix::StaticSetup statics(system, spriteClasses());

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
        system.messageBox(platform::WindowId::none, text, programName, platform::MessageBoxButtons::ok,
            platform::MessageBoxIcon::error);
        return 1;
    }

    int code = 0;
    {
        auto frame = lang::make<brix::MyFrame>();
        code = brix::runMainWindow(*frame, lang::Rectangle(0, 0, brix::MyFrame::screenWidth, brix::MyFrame::screenHeight));
    }
    brix::currentResourceFile = nullptr;
    return code;
}
