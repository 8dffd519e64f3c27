// SPDX-License-Identifier: MIT
// The application frame's start-up on the headless window system with the
// real data: the loading screen goes on a click or a key only once the game
// is ready behind it, and a sound device that does not answer holds up
// neither the game nor its end.

#include "RealData.h"
#include "TempSettings.h"

#include "app/MyFrame.h"
#include "platform/headless_backend.h"
#include "platform/keys.h"
#include "platform/window_system.h"
#include "shell/Audio.h"
#include "shell/Event.h"
#include "shell/StaticSetup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

using namespace brix;

namespace {

// Sets an environment variable for the test's duration.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name)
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

enum class Input { click, key };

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
                system_->translateMessage(message);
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
            system_->translateMessage(message);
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
