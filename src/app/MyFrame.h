// SPDX-License-Identifier: MIT
#pragma once

// The application's frame: the whole start-up between the main window's
// creation and the game's first tick. It shows the loading screen, creates
// the game canvas, opens the settings, decides the display mode, starts the
// audio kit, and loads every image and sound the game's description names on
// a loader thread while the loading screen stays up. When loading is done it
// hands images and sounds to the canvas, starts it and shows it.
//
// It is also what the game's dialogs ask for the display mode and for a
// Yes/No answer.
//
// The loading goes on behind the loading screen, which stays up for at most
// 6 s; once the screen is built, a click or a key ends it. The audio kit
// starts on a thread of its own meanwhile, so a machine without a sound
// device waits for nothing.
//
// Threads: create, init, startLoading, the timer and the loading screen's
// painting run on the window thread; the loader (run) on its own thread. The
// frame's monitor guards the loading-screen images, which the loader drops,
// and the end of the loading screen, which the loader waits for.

#include "game/BrixfallCanvas.h"
#include "platform/system/locale.h"
#include "shell/Audio.h"
#include "shell/AudioClip.h"
#include "shell/LoaderFrame.h"
#include "sprites/DialogOwner.h"

#include <atomic>
#include <optional>
#include <string>

namespace brix {

class Font;

class MyFrame final : public LoaderFrame, public DialogOwner, public ReplayLibrary {
    LANG_CLASS(MyFrame, LoaderFrame)

    static constexpr uint32_t loadingBackground = 0xFF50504C;
    static constexpr int screenWidth = 640;
    static constexpr int screenHeight = 480;
    static constexpr int logoX = 20;
    static constexpr int logoY = 20;
    static constexpr int pulseX = 352;
    static constexpr int pulseY = 304;
    static constexpr uint32_t timerId = 1;
    static constexpr uint32_t timerPeriodMs = 100;
    static constexpr uint32_t longestWaitMs = 6000;
    // TRANSLATORS: at the foot of the loading screen once the game is ready.
    static constexpr const char* goOnHint = N_("Click or press a key to go on");
    static constexpr int goOnHintBaseline = 448;
    static constexpr const char* descriptionItem = "+datfile";
    static constexpr const char* settingsKey = "TandrifelBrixfall";
    static constexpr int titleText = 102;

    MyFrame();
    ~MyFrame() override;

    // Start-up and the loading screen
    bool create(Component* parent, const lang::Rectangle& bounds) override;
    int64_t windowProc(platform::Message message, const platform::MessageData& data) override;
    void update(Graphics& g) override;
    void paintBackground(Graphics&) override { }
    void windowActivated(bool active) override;
    void setFullscreen(bool on, bool force) override;
    bool mouseDown(Event& event, int x, int y) override;   // ends a loading screen whose work is done
    bool keyDown(Event& event, int key) override;          // the same, then the frame's keys

    // The loader frame's operations
    lang::Ref<AudioClip> loadAudioClip(const lang::String& name, bool asSample) const;
    void init(GameCanvas& canvas, const lang::String& descriptionName, const lang::String& key);
    void setCanvas(FrameCanvas* canvas) override;           // also kept as the game canvas it is
    void initAudio();
    void startLoading();
    void stopLoading() override;
    void loadingFinished();
    void run() override;                                    // the loader

    // What the dialogs ask of the frame
    bool isFullscreen() const override { return fullscreenNow_.load(std::memory_order_acquire); }
    void setFullscreen(bool on) override;                   // from any thread; done on the window thread
    bool askYesNo(const lang::String& question, const lang::String& title) override;

    // The game's replays, in the player's replay folder
    std::string keep(const Replay& replay) override;        // keeps the high scores' replays and the latest ones
    bool has(const std::string& name) const override;
    std::optional<Replay> find(const std::string& name) const override;

    // Replays: every game of the run starts from this seed (none: the time);
    // a replay read from a file, to play back once the game is loaded. Both
    // before create.
    void setSeed(std::optional<uint32_t> seed) { seed_ = seed; }
    void setReplayToWatch(std::string path, Replay replay)
    {
        replayToWatchPath_ = std::move(path);
        replayToWatch_ = std::move(replay);
    }

    // The game's folder: where its data file was found, else the program's.
    const lang::String& programDirectory() const { return programDirectory_; }
    static std::string gameDirectory();
    GameCanvas* gameCanvas() const { return game_.get(); }
    bool isLoadingCancelled() const { return loadingCancelled_.load(std::memory_order_acquire); }

    // What the start-up waits for.
    bool isGameReady() const { return screenBuilt_.load(std::memory_order_acquire); }  // only the loading screen holds it
    bool isLoadingScreenUp() const;
    bool isAudioStarting() const { return !audioStartup_.isFinished(); }

private:
    bool load();                                            // the loader's steps 2 to 5; false: stop there
    bool showLoadingScreen();                               // pumps messages until it may go; true: abandoned
    bool skipLoadingScreen();                               // a click or key: true when it ends the loading screen
    void endLoadingScreen();                                // lets the loader show the game
    void waitForLoadingScreen();                            // on the loader: until the loading screen has gone
    void shutDownAudio() override;                          // the kit's start first, cut short
    void closeUnplayable();                                 // nothing to play: the game ends
    void paintLoadingScreen(Graphics& g);
    void setWindowIcon();
    void watchReplay(BrixfallCanvas& canvas);

    lang::Ref<GameCanvas> game_;
    lang::String programDirectory_;
    std::atomic<bool> fullscreenNow_ { false };

    // The loading screen (guarded by the frame's monitor)
    lang::Ref<Image> loadingImage_;
    lang::Ref<Image> logoImage_;
    lang::Ref<Image> splashBuffer_;
    lang::Ref<Image> pulseImage_;
    lang::Ref<Font> hintFont_;                              // the line that says a click or a key goes on
    uint32_t timerTicks_ = 0;
    int loadingImageY_ = 0;
    bool loadingScreenUp_ = true;
    std::atomic<bool> screenBuilt_ { false };               // the loader waits for the loading screen to go
    bool skipRequested_ = false;                            // window thread only

    AudioStartup audioStartup_;

    std::optional<uint32_t> seed_;
    std::string replayToWatchPath_;
    std::optional<Replay> replayToWatch_;
};

} // namespace brix
