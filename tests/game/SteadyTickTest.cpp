// SPDX-License-Identifier: MIT
// A steady play tick allocates nothing. The recorded game of the benchmark
// is played from level 4 up to just before its first stage change, twice:
// the first pass meets every list, clip and context block at its largest,
// and the second must not allocate once, in the rules, the sprites, the
// painting or the present. A program of its own, as it counts every
// operator new of the process.

#include "game/BrixfallCanvas.h"
#include "game/Replay.h"
#include "game/TempSettings.h"
#include "platform/window/headless_backend.h"
#include "platform/window/window_system.h"
#include "resources/ResourceFile.h"
#include "shell/Frame.h"
#include "shell/StaticSetup.h"
#include "support/counted_new.h"
#include "support/game_bot.h"

#include <gtest/gtest.h>

#include <filesystem>

using brix::test::allocations;

using namespace brix;

namespace {

// Everything the window system has for the windows, handled.
void handleAll(platform::WindowSystem& system)
{
    platform::MessageRecord message;
    while (system.peekMessage(message, true))
        system.dispatchMessage(message);
}

} // namespace

TEST(SteadyTick, PlayAllocatesNothingOnceWarm)
{
#ifndef NDEBUG
    GTEST_SKIP() << "debug builds note every new object's block";
#endif
    const std::filesystem::path data = std::filesystem::path(BRIX_TEST_DATA_DIR) / "TDBrixfall.dat";
    ASSERT_TRUE(std::filesystem::exists(data)) << data;
    currentResourceFile = lang::make<ResourceFile>(lang::String(data.c_str()));
    const ReplayReadResult read = readReplayFile(BRIX_RECORDING);
    ASSERT_TRUE(read.replay) << read.error;

    auto backend = std::make_unique<platform::HeadlessBackend>();
    backend->setDesktop({ 1920, 1080, 32 }, { 0, 0, 1920, 1040 });
    platform::WindowSystem system(std::move(backend));
    StaticSetup statics(system, {});
    test::TempSettings settings;
    settings.user()->setInt("STARTLEVEL", 4);
    auto frame = lang::make<Frame>();
    frame->create(nullptr, lang::Rectangle(0, 0, 640, 480));
    auto canvas = lang::make<BrixfallCanvas>();
    canvas->create(frame.get(), lang::Rectangle(0, 0, 640, 480));
    std::string error;
    ASSERT_TRUE(test::loadCanvas(*canvas, BRIX_TEST_DATA_DIR, settings.user(), error)) << error;
    frame->setVisible(true);
    canvas->setVisible(true);
    handleAll(system);

    // The recording's first stage change (new pictures loaded) comes at tick 2576.
    constexpr int steadyTicks = 2400;
    auto play = [&] {
        EXPECT_TRUE(canvas->startPlayback(*read.replay));
        const uint64_t before = allocations.load();
        for (int i = 0; i < steadyTicks; ++i) {
            {
                lang::Synchronized guard(*canvas);
                canvas->tick();
                canvas->render();
            }
            handleAll(system);
        }
        const uint64_t made = allocations.load() - before;
        canvas->stopPlayback();
        handleAll(system);
        return made;
    };
    EXPECT_GT(play(), 0u) << "the first pass warms up";
    EXPECT_EQ(play(), 0u) << "allocations in " << steadyTicks << " warm ticks of play";
    canvas = nullptr;
    frame = nullptr;
    currentResourceFile = nullptr;
}
