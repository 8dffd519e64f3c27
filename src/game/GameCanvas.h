// SPDX-License-Identifier: MIT
#pragma once

// The base of every game screen: a child window that owns a list of sprites,
// an off-screen image the sprites are painted into, the area that needs
// repainting, the game's sound clips, and the two threads that drive it (an
// input thread that hands it queued mouse events and a render thread that
// ticks and repaints it). The frame creates it, initialises it (which reads
// the data description), hands it images and sounds, starts and stops it.
//
// Threads: every change of state happens under the canvas's own monitor,
// which the render thread holds for a tick and a render, the input thread
// for a dispatch and the window thread for a key or a paint. The event queue
// has its own monitor, taken after the canvas's and never before it. stop()
// waits for the threads with the canvas monitor released.

#include "graphics/Image.h"
#include "resources/Sounds.h"
#include "runtime/Arrays.h"
#include "runtime/Geometry.h"
#include "runtime/String.h"
#include "runtime/Vector.h"
#include "shell/CanvasLoop.h"
#include "shell/Component.h"
#include "shell/FrameCanvas.h"
#include "sprites/SpriteArray.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace brix {

class AudioClip;
class Event;
class Frame;
class Graphics;
class InputThread;
class RenderThread;
class User;

class GameCanvas : public Component, public CanvasLoop, public FrameCanvas {
    LANG_CLASS(GameCanvas, Component)

    static constexpr int32_t defaultTickPeriod = 40;
    static constexpr const char* messageBoxTitle = "Brixfall";

    GameCanvas();
    ~GameCanvas() override;

    // The frame's operations
    void suspend() override { }                                     // minimised; the game may pause
    // Keeps the folder, the settings and the description's name, then reads
    // nothing: a game reads its description here.
    virtual void init(const lang::String& programDir, User* user, const lang::String& descriptionName);
    virtual bool isReady() const { return true; }                   // the loader closes the window when false
    void stop() override;                                           // the threads end; twice is harmless
    void dispose() override;                                        // stop, free every clip's sound and the off-screen image
    virtual void start();                                           // the threads begin, the window repaints
    void requestExit() override;                                    // the owning frame ends the program
    virtual void leaveFullscreen();                                 // the owning frame goes back to a window
    Component& canvasComponent() override { return *this; }

    // Off-screen image and painting
    virtual void createOffscreen(int width, int height);
    void render() override;                                         // paintToWindow
    virtual void paintToWindow();                                   // the changed area, through the off-screen image
    virtual void paintSprites();                                    // the sprites that meet the changed area, into the image
    void invalidate(const lang::Rectangle* rect);                   // null: the whole canvas; an empty rectangle: nothing
    void tick() override;                                           // every sprite's update; the changed areas collected

    // Sound
    void setSoundOn(bool on);                                       // off stops every clip
    bool isSoundOn() const { return soundOn_.load(std::memory_order_relaxed); }
    void playClip(AudioClip* clip);                                 // once, when sound is on
    virtual void playSound(Sound sound);
    void loopClip(AudioClip* clip);                                 // over and over, when sound is on
    virtual void loopSound(Sound sound);
    void stopClip(AudioClip* clip);                                 // whether or not sound is on
    virtual void stopSound(Sound sound);
    AudioClip* clip(int index) const;                               // null when there is no such sound

    // Assets
    virtual void loadDescription(const lang::String& dir);          // the four lists of the data description
    // Builds the screen (a game's part), then keeps the clips, drops the
    // name lists and marks the canvas loaded.
    virtual void buildScreen(const ImageArray& images, std::vector<lang::Ref<AudioClip>> clips);
    const lang::StringArray& getImageNames() const { return *imageNames_; }
    const lang::StringArray& getSoundNames() const { return *soundNames_; }
    const lang::StringArray& getTexts() const { return *texts_; }
    const std::vector<int32_t>& getLayoutNumbers() const { return layoutNumbers_; }
    bool isLoaded() const { return loaded_.load(std::memory_order_acquire); }
    bool descriptionFailed() const { return descriptionFailed_; }   // the last read ended with the box

    // The threads' side
    int32_t tickPeriod() const override { return tickPeriod_; }
    bool atRest() override;                                         // nothing to paint and every sprite at rest
    void skipTicks(int64_t count) override;                         // the frame count goes on as if they ran
    bool allowSkip() const override { return allowSkip_; }
    lang::Vector& eventQueue() override { return eventQueue_; }
    void setCurrentEvent(lang::Object* event) override;
    void dispatchEvent() override { }                               // a game routes currentEvent

    // Component
    void setSize(int width, int height) override;                   // the off-screen image follows
    bool mouseDown(Event& event, int x, int y) override;            // each queues the event once started
    bool mouseUp(Event& event, int x, int y) override;
    bool mouseMove(Event& event, int x, int y) override;
    bool mouseDrag(Event& event, int x, int y) override;
    bool keyDown(Event& event, int key) override;                   // "S" switches sound
    void paint(Graphics& g) override;
    void update(Graphics& g) override;

    // State
    bool isStarted() const { return started_.load(std::memory_order_acquire); }
    bool isStopped() const { return stopped_.load(std::memory_order_acquire); }
    // Set at once by stop(), before it waits for the monitor, and cleared by
    // start(): long work under way (a build) gives up when it sees it.
    bool isStopRequested() const { return stopRequested_.load(std::memory_order_acquire); }
    int frameCount() const { return frameCount_; }
    bool isDirty() const { return dirty_.load(std::memory_order_acquire); }
    const lang::Rectangle& dirtyRect() const { return dirtyRect_; }
    SpriteArray& sprites() { return *sprites_; }
    Image* offscreen() const { return offscreen_.get(); }
    User* user() const { return user_.get(); }
    const lang::String& programDir() const { return programDir_; }
    const lang::String& descriptionName() const { return descriptionName_; }
    Event* currentEvent() const { return currentEvent_.get(); }

protected:
    // Shows a message box over the frame with the title "Brixfall"; tests
    // replace it.
    virtual void showMessage(const lang::String& text);
    Frame* owningFrame() const;                                     // the parent, when it is a frame
    bool enqueue(Event& event);
    void setNames(lang::StringArray& list, const std::vector<lang::String>& names);
    void setSpriteCount(int count);

    lang::Vector eventQueue_;
    lang::Ref<Event> currentEvent_;                                 // the input thread's alone
    lang::Ref<Graphics> windowGraphics_;
    lang::Ref<Graphics> offscreenGraphics_;
    int32_t tickPeriod_ = defaultTickPeriod;
    bool allowSkip_ = true;
    std::atomic<bool> soundOn_ { true };
    // Written under the monitor; read without it only to skip a frame with
    // nothing to paint, which the next frame's look then catches.
    std::atomic<bool> dirty_ { false };
    lang::Ref<Image> offscreen_;
    lang::Ref<SpriteArray> sprites_;
    lang::Rectangle dirtyRect_;
    lang::Region dirtyRegion_;
    int frameCount_ = 0;
    lang::Ref<InputThread> inputThread_;
    lang::Ref<RenderThread> renderThread_;
    std::atomic<bool> started_ { false };
    std::atomic<bool> stopped_ { false };
    std::atomic<bool> stopRequested_ { false };
    lang::String programDir_;
    lang::String descriptionName_;
    lang::Ref<User> user_;
    std::vector<int32_t> layoutNumbers_;
    lang::NonNullRef<lang::StringArray> imageNames_;                       // the strings are owned (see setNames)
    lang::NonNullRef<lang::StringArray> soundNames_;
    lang::NonNullRef<lang::StringArray> texts_;
    std::vector<lang::Ref<AudioClip>> clips_;
    std::atomic<bool> loaded_ { false };
    bool descriptionFailed_ = false;
};

} // namespace brix
