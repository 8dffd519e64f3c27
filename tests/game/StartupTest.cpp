// SPDX-License-Identifier: MIT
// The application frame's start-up on the headless window system with the
// real data: the loading screen goes on a click or a key only once the game
// is ready behind it, and a sound device that does not answer holds up
// neither the game nor its end. With damaged data the program ends after its
// message, and a window close while it loads ends it in every case.

#include "DamagedData.h"
#include "RealData.h"
#include "TempSettings.h"

#include "app/MyFrame.h"
#include "platform/window/headless_backend.h"
#include "platform/window/keys.h"
#include "platform/window/window_system.h"
#include "resources/ResourceFile.h"
#include "runtime/Exception.h"
#include "shell/Audio.h"
#include "shell/Event.h"
#include "shell/StaticSetup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

using namespace brix;

namespace {

// Sets an environment variable for the test's duration.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value)
        : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        had_ = std::getenv(name) != nullptr;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

enum class Input {
    click,
    key
};

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!data_.open())
            GTEST_SKIP() << "no data file at " << data_.path();
        auto backend = std::make_unique<platform::HeadlessBackend>();
        headless_ = backend.get();
        // A 32-bit desktop starts windowed.
        backend->setDesktop({ 1280, 1024, 32 }, { 0, 0, 1280, 1000 });
        system_ = std::make_unique<platform::WindowSystem>(std::move(backend));
        statics_ = std::make_unique<StaticSetup>(*system_, std::vector<ClassEntry> {});
        frame_ = lang::make<MyFrame>();
    }
    void TearDown() override
    {
        if (helper_.joinable())
            helper_.join();
        frame_ = nullptr;
        statics_.reset();
        system_.reset();
    }

    // A click or a key reaching the frame, as the player gives it.
    void give(Input input)
    {
        const platform::WindowId window = frame_->windowHandle();
        if (input == Input::click) {
            headless_->pressButton(window, 100, 100, platform::NativeEvent::Button::left);
            headless_->releaseButton(window, 100, 100, platform::NativeEvent::Button::left);
        } else {
            headless_->pressKey(window, 'A', "a", 'a');
            headless_->releaseKey(window, 'A');
        }
    }

    // Runs the window thread's loop until the game shows or the time is up.
    bool pumpUntilTheGameShows()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            GameCanvas* canvas = frame_->gameCanvas();
            if (canvas && canvas->isVisible() && canvas->isStarted())
                return true;
            platform::MessageRecord message;
            while (system_->peekMessage(message, true)) {
                system_->dispatchMessage(message);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // Closes the game and runs the loop to its end.
    void closeAndEnd()
    {
        frame_->exit();
        platform::MessageRecord message;
        while (system_->getMessage(message)) {
            system_->dispatchMessage(message);
        }
    }

    test::TempSettings settings_;
    ScopedEnv config_ { "XDG_CONFIG_HOME", settings_.home().string() };
    test::RealDataFile data_;
    platform::HeadlessBackend* headless_ = nullptr;
    std::unique_ptr<platform::WindowSystem> system_;
    std::unique_ptr<StaticSetup> statics_;
    lang::Ref<MyFrame> frame_;
    std::thread helper_;
};

class LoadingScreenInput : public StartupTest, public testing::WithParamInterface<Input> {
protected:
    ScopedEnv driver_ { "SDL_AUDIODRIVER", "dummy" };
};

} // namespace

TEST_P(LoadingScreenInput, EndsItOnlyOnceTheGameIsReady)
{
    const Input input = GetParam();
    std::atomic<bool> earlyTaken { false };
    std::atomic<bool> earlyTried { false };
    std::atomic<bool> upAfterEarly { false };
    helper_ = std::thread([&] {
        while (frame_->windowHandle() == platform::WindowId::none)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Before the game is ready: taken by nobody, and the screen stays.
        system_->runOnWindowThread([&] {
            if (frame_->isGameReady())
                return;
            earlyTried = true;
            Event event(input == Input::click ? Event::MOUSE_DOWN : Event::KEY_PRESS, frame_.get());
            earlyTaken = input == Input::click ? frame_->mouseDown(event, 100, 100) : frame_->keyDown(event, 'A');
        });
        while (!frame_->isGameReady())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        upAfterEarly = frame_->isLoadingScreenUp();
        // Once it is ready, the player's input ends the loading screen.
        system_->runOnWindowThread([&] { give(input); });
    });
    const auto began = std::chrono::steady_clock::now();
    ASSERT_TRUE(frame_->create(nullptr, lang::Rectangle(0, 0, MyFrame::screenWidth, MyFrame::screenHeight)));
    // The input, not the longest wait, ended it.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(MyFrame::longestWaitMs));
    EXPECT_FALSE(frame_->isLoadingScreenUp());
    ASSERT_TRUE(pumpUntilTheGameShows());
    EXPECT_TRUE(earlyTried) << "the game was ready before the first input could be given";
    EXPECT_FALSE(earlyTaken);
    EXPECT_TRUE(upAfterEarly);
    closeAndEnd();
}

INSTANTIATE_TEST_SUITE_P(Game, LoadingScreenInput, testing::Values(Input::click, Input::key),
    [](const testing::TestParamInfo<Input>& test) { return test.param == Input::click ? "Click" : "Key"; });

// Without a sound device the kit waits before it tries again; the game shows
// meanwhile, and closing it does not wait for the retry.
TEST_F(StartupTest, ANoSoundDeviceHoldsUpNeitherTheGameNorItsEnd)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "nonexistent");
    helper_ = std::thread([&] {
        while (!frame_->isGameReady())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        system_->runOnWindowThread([&] { give(Input::click); });
    });
    ASSERT_TRUE(frame_->create(nullptr, lang::Rectangle(0, 0, MyFrame::screenWidth, MyFrame::screenHeight)));
    ASSERT_TRUE(pumpUntilTheGameShows());
    EXPECT_TRUE(frame_->isAudioStarting()) << "the game came only after the sound device's retry";
    EXPECT_FALSE(audioReady());
    closeAndEnd();
    EXPECT_FALSE(frame_->isAudioStarting());
}

// In a window wider than the picture the bars beside the loading screen are
// its own grey; the backdrop's edge colour comes with the game, not with the
// end of loading behind the loading screen.
TEST_F(StartupTest, TheBarsMatchTheLoadingScreenUntilTheGameShows)
{
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    const uint32_t grey = MyFrame::loadingBackground;
    std::atomic<uint32_t> barWhileLoading { 0 };
    helper_ = std::thread([&] {
        while (frame_->windowHandle() == platform::WindowId::none)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        system_->runOnWindowThread([&] { headless_->resizeByUser(frame_->windowHandle(), 800, 480); });
        while (!frame_->isGameReady())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // A few rounds of the loading screen's loop, with the game ready behind it.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        system_->runOnWindowThread([&] {
            barWhileLoading = headless_->screenPixel(frame_->windowHandle(), 10, 240);
            give(Input::click);
        });
    });
    ASSERT_TRUE(frame_->create(nullptr, lang::Rectangle(0, 0, MyFrame::screenWidth, MyFrame::screenHeight)));
    ASSERT_TRUE(pumpUntilTheGameShows());
    uint32_t barWithTheGame = grey;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (barWithTheGame == grey && std::chrono::steady_clock::now() < deadline) {
        platform::MessageRecord message;
        while (system_->peekMessage(message, true))
            system_->dispatchMessage(message);
        barWithTheGame = headless_->screenPixel(frame_->windowHandle(), 10, 240);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(barWhileLoading.load(), grey);
    EXPECT_NE(barWithTheGame, grey);
    EXPECT_EQ(barWithTheGame, headless_->screenPixel(frame_->windowHandle(), 790, 240));
    closeAndEnd();
}

// ---- Damaged data

namespace {

// The start-up on a copy of the real data file with a damaged description
// (without the loading-screen picture, so that nothing waits for it), or on
// the real file cut short.
class DamagedStartup : public StartupTest {
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        if (IsSkipped())
            return;
        std::filesystem::create_directories(folder());
        std::filesystem::copy_file(std::filesystem::path(test::dataDirectory) / "instructions.bin", folder() / "instructions.bin");
    }
    std::filesystem::path folder() const { return settings_.home() / "data"; }
    std::filesystem::path file() const { return folder() / "TDBrixfall.dat"; }

    // The data file the game opens from now on.
    void useDataFile()
    {
        try {
            currentResourceFile = lang::make<ResourceFile>(lang::String(file().c_str()));
        } catch (lang::Exception* raised) {
            auto error = lang::adopt(raised);
            FAIL() << "the data file did not open: " << error->message().view();
        }
    }
    void useDamage(const test::LayoutDamage& damage)
    {
        ASSERT_TRUE(test::writeDataFile(file(), test::damagedDescription(damage)));
        useDataFile();
    }

    // Starts the game, asks its window to close at once (while it loads)
    // when closeAtOnce, and runs the loop until the program ends: false when
    // it had not ended after 10 seconds.
    bool runsToItsEnd(bool closeAtOnce)
    {
        if (!frame_->create(nullptr, lang::Rectangle(0, 0, MyFrame::screenWidth, MyFrame::screenHeight)))
            return frame_->windowHandle() == platform::WindowId::none;
        if (closeAtOnce)
            system_->postMessage(frame_->windowHandle(), platform::Message::close);
        std::atomic<bool> ended { false };
        std::atomic<bool> watchdogFired { false };
        helper_ = std::thread([&] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!ended && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (!ended) {
                watchdogFired = true;
                system_->postQuitMessage(0);
            }
        });
        platform::MessageRecord message;
        while (system_->getMessage(message)) {
            system_->dispatchMessage(message);
        }
        ended = true;
        helper_.join();
        if (watchdogFired)
            closeAndEnd(); // leave no loader running behind a failed test
        return !watchdogFired;
    }
    std::vector<std::string> boxes() const
    {
        std::vector<std::string> texts;
        for (const auto& box : headless_->messageBoxes())
            texts.push_back(box.text);
        return texts;
    }

    ScopedEnv driver_ { "SDL_AUDIODRIVER", "dummy" };
};

class CloseWhileLoading : public DamagedStartup, public testing::WithParamInterface<int> { };

} // namespace

// The reviewed damages (and none, at -1) each end the program at a close.
TEST_P(CloseWhileLoading, EndsTheProgram)
{
    const test::LayoutDamage none { "none", {}, true };
    const test::LayoutDamage& damage = GetParam() < 0 ? none : test::reviewedDamages()[static_cast<size_t>(GetParam())];
    useDamage(damage);
    EXPECT_TRUE(runsToItsEnd(true));
    const std::vector<std::string> noBoard { BrixfallCanvas::noBoardMessage };
    EXPECT_EQ(boxes(), damage.playable ? std::vector<std::string> {} : noBoard);
}

std::string damageName(const testing::TestParamInfo<int>& info)
{
    static const char* const names[] = { "Undamaged", "PageCountMax", "Board256x256", "BoardLeftMin" };
    return names[info.param + 1];
}

INSTANTIATE_TEST_SUITE_P(Game, CloseWhileLoading, testing::Values(-1, 0, 1, 2), damageName);

TEST_F(DamagedStartup, ADataFileCutShortEndsTheProgramAfterItsMessage)
{
    {
        std::ifstream in(test::dataDirectory + std::string("/TDBrixfall.dat"), std::ios::binary);
        std::string head(100, '\0');
        in.read(head.data(), 100);
        ASSERT_EQ(in.gcount(), 100);
        std::ofstream(file(), std::ios::binary) << head;
    }
    useDataFile();
    EXPECT_TRUE(runsToItsEnd(false)) << "the window stayed";
    EXPECT_EQ(boxes(), std::vector<std::string> { "Error Opening +datfile" });
}

TEST_F(DamagedStartup, AnUnusableBoardEndsTheProgramAfterItsMessage)
{
    useDamage(test::reviewedDamages()[1]);
    EXPECT_TRUE(runsToItsEnd(false));
    EXPECT_EQ(boxes(), std::vector<std::string> { BrixfallCanvas::noBoardMessage });
}
