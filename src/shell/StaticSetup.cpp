// SPDX-License-Identifier: MIT
#include "shell/StaticSetup.h"

#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "platform/window/window_system.h"
#include "runtime/String.h"
#include "shell/Audio.h"
#include "shell/Component.h"
#include "shell/Cursor.h"

namespace brix {

// Walks steps 1 to 9 in the constructor, each followed by the extra steps tied to it. Steps that
// need undoing push a function on tearDowns_, and the destructor calls these from last to first.
// Some of them hold this object or the window system by reference, so the window system must
// outlive this object.
StaticSetup::StaticSetup(platform::WindowSystem& windowSystem, std::vector<ClassEntry> classes, std::vector<Step> extraSteps)
    : entries_(std::move(classes))
    , extras_(std::move(extraSteps))
{
    for (int step = 1; step <= 9; ++step) {
        run(step, windowSystem);
        runExtras(step);
    }
}

StaticSetup::~StaticSetup()
{
    for (auto it = tearDowns_.rbegin(); it != tearDowns_.rend(); ++it)
        (*it)();
}

void StaticSetup::runExtras(int after)
{
    // Extra steps with the same `after` run in the order they were given; one whose `after` lies
    // outside 1 to 9 matches no call and never runs.
    for (const Step& step : extras_) {
        if (step.after != after)
            continue;
        if (step.setUp)
            step.setUp();
        if (step.tearDown)
            tearDowns_.push_back(step.tearDown);
    }
}

void StaticSetup::run(int step, platform::WindowSystem& windowSystem)
{
    switch (step) {
    case 1:
        for (const ClassEntry& entry : entries_)
            classes_.emplace_back(entry);
        // Pushed before any other tear-down, so it runs last and the classes outlive whatever the
        // later steps made. Popping from the back ends them in the reverse of the order they were
        // made.
        tearDowns_.push_back([this] {
            while (!classes_.empty())
                classes_.pop_back();
        });
        break;
    case 3:
        // Made on first use and kept for the run; touching them here fixes
        // when that happens.
        Color::black();
        Color::white();
        Color::red();
        Color::green();
        Color::orange();
        Color::yellow();
        break;
    case 4:
        graphicsLock();
        break;
    case 5:
        audioLock();
        break;
    case 6:
        // The interval is taken once, here; this class does not follow a later change of the
        // system setting.
        Component::setDoubleClickTime(windowSystem.doubleClickTime());
        break;
    case 7:
        Component::registerWindowClass(windowSystem);
        tearDowns_.push_back([&windowSystem] { Component::unregisterWindowClass(windowSystem); });
        break;
    case 8:
        Cursor::setPredefined(lang::make<Cursor>(windowSystem.systemCursor(platform::SystemCursor::arrow)),
            lang::make<Cursor>(windowSystem.systemCursor(platform::SystemCursor::hand)));
        // Pushed after the window class's tear-down, so the cursors are let go before that class
        // is unregistered.
        tearDowns_.push_back([] { Cursor::setPredefined(nullptr, nullptr); });
        break;
    case 9:
        lang::stringLock();
        break;
    default:
        // 2 (the settings store's names) is made by the store itself on
        // first use; a library that wants it fixed here passes an extra step.
        break;
    }
}

} // namespace brix
