// SPDX-License-Identifier: MIT
#include "app/MyFrame.h"

#include "app/AssetLoader.h"
#include "app/ReplayStore.h"
#include "build/BuildSettings.h"
#include "graphics/Color.h"
#include "graphics/FancyHelper.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/GraphicsI.h"
#include "platform/system/clock.h"
#include "platform/system/heap.h"
#include "platform/system/locale.h"
#include "platform/system/paths.h"
#include "platform/system/thread_name.h"
#include "platform/window/box_window.h"
#include "platform/window/window_system.h"
#include "resources/ResourceFile.h"
#include "runtime/Exception.h"
#include "shell/Audio.h"
#include "shell/Cursor.h"
#include "shell/Thread.h"
#include "shell/User.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace brix {

using platform::Message;
using platform::WindowId;

MyFrame::MyFrame() = default;

MyFrame::~MyFrame() = default;

// ---- Start-up

bool MyFrame::create(Component* parent, const lang::Rectangle& bounds)
{
    if (!Frame::create(parent, bounds))
        return false;
    // A replay whose write a kill cut off before its rename is found again
    // before the high-score table looks for it.
    ReplayStore().recoverLeftovers();
    platform::WindowSystem& system = windowSystem();
    setBackground(Color(static_cast<int32_t>(loadingBackground & 0xFFFFFF)));
    // The bars beside a scaled loading screen are its own colour; the game
    // gives them the backdrop's when it shows.
    system.setLetterboxColour(windowHandle(), loadingBackground);

    {
        lang::Synchronized guard(*this);
        for (const char* name : { "loading.gif", "loading.png", "loading.jpg" }) {
            auto image = lang::make<Image>(lang::String(name));
            if (image->isLoaded()) {
                loadingImage_ = image;
                break;
            }
        }
        if (!loadingImage_)
            loadingImage_ = lang::make<Image>(lang::String("+logo"));
        loadingImageY_ = (screenHeight - loadingImage_->getHeight()) / 2;
        pulseImage_ = lang::make<Image>(lang::String("+loading"));
        logoImage_ = lang::make<Image>(lang::String("logo.png"));
        splashBuffer_ = lang::make<Image>(screenWidth, screenHeight, true, true);
        hintFont_ = lang::make<Font>("Arial", Font::BOLD, 16);
    }
    system.setTitle(windowHandle(), std::string(loadString(titleText).view()));
    setWindowIcon();

    auto canvas = lang::make<BrixfallCanvas>();
    canvas->setDialogOwner(this);
    canvas->setSeedOverride(seed_);
    canvas->setReplayLibrary(this);
    canvas->create(this, lang::Rectangle(0, 0, screenWidth, screenHeight));
    init(*canvas, descriptionItem, settingsKey);
    setVisible(true);
    // Loading goes on behind the loading screen.
    startLoading();

    bool abandoned = showLoadingScreen();
    if (isExiting() || windowHandle() == WindowId::none)
        abandoned = true;
    if (!abandoned) {
        canvas->requestFocus();
    } else if (windowHandle() != WindowId::none) {
        // Quit without a close: nothing may go on loading behind it.
        stopLoading();
        if (loaderThread_)
            loaderThread_->join();
    }
    return !abandoned;
}

bool MyFrame::showLoadingScreen()
{
    // The loading screen stays up a while, its picture pulsing, unless a
    // click or a key ends it once the game is ready behind it.
    platform::WindowSystem& system = windowSystem();
    bool abandoned = false;
    const bool hasPicture = loadingImage_->isLoaded();
    system.setTimer(windowHandle(), timerId, timerPeriodMs);
    const uint32_t began = platform::tickCount();
    while (hasPicture && !skipRequested_ && platform::tickCount() - began < longestWaitMs
        && windowHandle() != WindowId::none) {
        platform::MessageRecord message;
        if (system.peekMessage(message, true)) {
            if (message.message == Message::quit) {
                // Hand the quit on to the loop that follows, which ends at once.
                system.postQuitMessage(std::get<platform::QuitCode>(message.data).exitCode);
                abandoned = true;
                break;
            }
            system.dispatchMessage(message);
        } else {
            system.waitMessage();
        }
    }
    if (windowHandle() != WindowId::none)
        system.killTimer(windowHandle(), timerId);
    endLoadingScreen();
    return abandoned;
}

bool MyFrame::skipLoadingScreen()
{
    // Before the game is ready a click or a key is nobody's: it ends nothing.
    if (!isLoadingScreenUp() || !isGameReady())
        return false;
    skipRequested_ = true;
    return true;
}

bool MyFrame::isLoadingScreenUp() const
{
    lang::Synchronized guard(*this);
    return loadingScreenUp_;
}

void MyFrame::endLoadingScreen()
{
    lang::Synchronized guard(*this);
    loadingScreenUp_ = false;
    notifyAll();
}

void MyFrame::waitForLoadingScreen()
{
    lang::Synchronized guard(*this);
    screenBuilt_.store(true, std::memory_order_release);
    while (loadingScreenUp_ && !loadingCancelled_)
        wait(timerPeriodMs);
}

bool MyFrame::mouseDown(Event& event, int x, int y)
{
    if (skipLoadingScreen())
        return true;
    return LoaderFrame::mouseDown(event, x, y);
}

bool MyFrame::keyDown(Event& event, int key)
{
    const bool skipped = skipLoadingScreen();
    return LoaderFrame::keyDown(event, key) || skipped;
}

std::string MyFrame::gameDirectory()
{
    // The data file's companions (the image pack, the sounds, a player's own
    // backdrop) live beside it: beside the program in the build tree, in the
    // game's data folder once installed.
    if (currentResourceFile && currentResourceFile->isDataFile() && !currentResourceFile->path().isEmpty()) {
        const std::filesystem::path found(std::string(currentResourceFile->path().view()));
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(found, error);
        if (!error && absolute.has_parent_path())
            return absolute.parent_path().string();
    }
    return platform::programDirectory();
}

namespace {

// An item's pixels, rows packed tightly; empty when it is missing.
std::vector<uint32_t> packedPixels(Image& image)
{
    if (!image.isLoaded())
        return {};
    const int width = image.getWidth();
    const int height = image.getHeight();
    const int stride = image.getStride() / 4;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        std::copy_n(image.getPixels() + static_cast<size_t>(y) * stride, width,
            pixels.begin() + static_cast<ptrdiff_t>(y) * width);
    }
    return pixels;
}

} // namespace

void MyFrame::setWindowIcon()
{
    // The program's own icon, which the data file carries (item "icon").
    auto icon = lang::make<Image>(lang::String("+icon"));
    const std::vector<uint32_t> pixels = packedPixels(*icon);
    if (!pixels.empty())
        windowSystem().setIcon(windowHandle(), pixels.data(), icon->getWidth(), icon->getHeight());

    // The message boxes wear the game's buttons (item "box-button", plain above lit).
    auto button = lang::make<Image>(lang::String("+box-button"));
    if (button->getHeight() > 0 && button->getHeight() % 2 == 0)
        platform::setMessageBoxLook({ button->getWidth(), button->getHeight() / 2, packedPixels(*button) });
}

void MyFrame::init(GameCanvas& canvas, const lang::String& descriptionName, const lang::String& key)
{
    if (programDirectory_.isEmpty())
        programDirectory_ = lang::String(gameDirectory().c_str());
    auto user = lang::make<User>();
    // A player started from the menu sees no terminal: trouble with the
    // settings file (a full disk, a folder that cannot be written) is said
    // once a run in a box as well.
    user->setTroubleListener([](std::string_view line) {
        static std::atomic<bool> told { false };
        platform::WindowSystem* system = platform::WindowSystem::current();
        if (!system || told.exchange(true))
            return;
        const std::string text = platform::translateFilled(
            N_("Brixfall has trouble keeping your settings and high scores: %s. The game goes on, but what changes may not "
               "be kept."),
            { line });
        system->runOnWindowThread([system, text] {
            system->messageBox(platform::WindowId::none, text, "Brixfall", platform::MessageBoxButtons::ok,
                platform::MessageBoxIcon::warning);
        });
    });
    user->open(key);
    setUser(user);
    applyStartupDisplay();
    canvas.init(programDirectory_, user.get(), descriptionName);
    setCanvas(&canvas);
}

void MyFrame::setCanvas(FrameCanvas* canvas)
{
    lang::Ref<GameCanvas> game;
    if (canvas && canvas->canvasComponent().isInstanceOf("GameCanvas"))
        game = lang::Ref(static_cast<GameCanvas*>(&canvas->canvasComponent()));
    {
        lang::Synchronized guard(*this);
        game_ = nullptr;
    }
    LoaderFrame::setCanvas(canvas);
    lang::Synchronized guard(*this);
    game_ = game;
}

void MyFrame::initAudio()
{
    const int mixBuffer = user_ ? user_->getInt("MIXBUFFER", -1) : -1;
    const bool useWaveOut = user_ ? user_->getInt("USEWINMM", 0) != 0 : false;
    audioStartup_.begin(mixBuffer, useWaveOut, [this](int buffer, bool waveOut) { return startAudio(this, buffer, waveOut); });
}

void MyFrame::shutDownAudio()
{
    audioStartup_.cancel();
    audioStartup_.join();
    LoaderFrame::shutDownAudio();
}

lang::Ref<AudioClip> MyFrame::loadAudioClip(const lang::String& name, bool asSample) const
{
    return brix::loadAudioClip(name, asSample, programDirectory_);
}

void MyFrame::startLoading()
{
    if (!loadingCancelled_)
        return;
    initAudio();
    loaderThread_ = nullptr;
    loadingCancelled_ = false;
    loaderThread_ = lang::make<Thread>(this);
    loaderThread_->start();
}

void MyFrame::stopLoading()
{
    LoaderFrame::stopLoading();
    // A shutdown waits for no sound device.
    audioStartup_.cancel();
    lang::Synchronized guard(*this);
    notifyAll();
}

void MyFrame::loadingFinished()
{
    if (game_)
        game_->setVisible(true);
    {
        lang::Synchronized guard(*this);
        loadingImage_ = nullptr;
        splashBuffer_ = nullptr;
        logoImage_ = nullptr;
    }
    // Loading's temporaries are gone: the heap's free pages go back now.
    platform::returnFreeHeap();
}

// ---- The loader

void MyFrame::run()
{
    platform::nameCurrentThread("brix-loader");
    lang::Ref<GameCanvas> canvas;
    {
        lang::Synchronized guard(*this);
        canvas = game_;
    }
    if (!canvas || isExiting())
        return;
    if (!canvas->isLoaded()) {
        try {
            if (!load())
                return;
        } catch (lang::Exception* raised) {
            // The game starts with what it was handed so far.
            auto error = lang::adopt(raised);
        }
    }
    waitForLoadingScreen();
    if (loadingCancelled_ || isExiting())
        return;
    if (Cursor* arrow = Cursor::arrow())
        canvas->setCursor(arrow);
    canvas->start();
    loadingFinished();
    if (replayToWatch_ && canvas->isInstanceOf("BrixfallCanvas"))
        watchReplay(static_cast<BrixfallCanvas&>(*canvas));
}

std::string MyFrame::keep(const Replay& replay)
{
    // The frame outlives its canvas's last game: the canvas stops before
    // the frame goes.
    std::set<std::string> kept;
    if (user_) {
        for (int i = 0; i < User::tableSize; ++i)
            if (const lang::String& name = user_->getScoreReplay(i); !name.isEmpty())
                kept.insert(std::string(name.view()));
    }
    return ReplayStore().save(replay, kept);
}

bool MyFrame::has(const std::string& name) const { return !ReplayStore().pathOf(name).empty(); }

std::optional<Replay> MyFrame::find(const std::string& name) const
{
    const std::filesystem::path path = ReplayStore().pathOf(name);
    if (path.empty())
        return std::nullopt;
    std::optional<Replay> replay = readReplayFile(path.string()).replay;
    if (replay && !rulesProblem(*replay).empty())
        return std::nullopt; // played by other rules it would come to another end
    return replay;
}

void MyFrame::watchReplay(BrixfallCanvas& canvas)
{
    canvas.setPlaybackEndsProgram(true);
    if (!canvas.startPlayback(*replayToWatch_))
        std::fprintf(stderr, "Brixfall: %s\n",
            platform::translateFilled(N_("%s: the replay's board is not this game's"), { replayToWatchPath_ }).c_str());
}

bool MyFrame::load()
{
    GameCanvas& canvas = *game_;
    const lang::StringArray& imageNames = canvas.getImageNames();
    if (imageNames.length() == 0) {
        // A description that could not be read (it has said so) or that
        // names no image leaves nothing to show: the game closes, as for
        // a layout it cannot use, instead of leaving an empty window.
        closeUnplayable();
        return false;
    }
    std::vector<lang::Ref<Image>> images
        = loadImages(imageNames, programDirectory_, user_.get(), build::packScramble, loadingCancelled_);
    if (loadingCancelled_)
        return false;

    if (!canvas.isReady()) {
        closeUnplayable();
        return false;
    }

    // The clips load now when the kit's first start has worked; after a
    // failed one they load on their first use once the kit runs.
    audioStartup_.waitFirstAttempt();
    const lang::StringArray& soundNames = canvas.getSoundNames();
    std::vector<lang::Ref<AudioClip>> clips(static_cast<size_t>(soundNames.length()));
    for (int i = 0; i < soundNames.length(); ++i) {
        if (loadingCancelled_)
            return false;
        const lang::String* entry = soundNames.at(i);
        if (!entry || entry->isEmpty())
            continue;
        const bool streamed = entry->startsWith("*");
        clips[static_cast<size_t>(i)] = loadAudioClip(streamed ? entry->substring(1) : *entry, !streamed);
    }

    auto array = lang::make<ImageArray>(static_cast<int>(images.size()));
    for (size_t i = 0; i < images.size(); ++i)
        array->set(static_cast<int>(i), images[i].get());
    if (loadingCancelled_)
        return false;
    // The array counts nothing; `images` holds them until the screen has its own references.
    canvas.buildScreen(*array, std::move(clips));
    return true;
}

void MyFrame::closeUnplayable()
{
    // The game closes the way a player would close it.
    windowSystem().postMessage(windowHandle(), Message::close);
}

// ---- The loading screen

int64_t MyFrame::windowProc(Message message, const platform::MessageData& data)
{
    if (message == Message::timer && std::get<platform::TimerTick>(data).id == timerId) {
        ++timerTicks_;
        windowSystem().invalidate(windowHandle(), nullptr, false);
        return 0;
    }
    return LoaderFrame::windowProc(message, data);
}

void MyFrame::update(Graphics& g)
{
    lang::Synchronized guard(*this);
    if (!splashBuffer_)
        return;
    paintLoadingScreen(g);
}

void MyFrame::paintLoadingScreen(Graphics& g)
{
    lang::Ref<GraphicsI> splash = splashBuffer_->getGraphics();
    splash->setColor(Color(static_cast<int32_t>(loadingBackground & 0xFFFFFF)));
    splash->fillRect(0, 0, screenWidth, screenHeight);
    if (loadingImage_) {
        splash->drawImage(loadingImage_.get(), (screenWidth - loadingImage_->getWidth()) / 2, loadingImageY_);
        if (logoImage_ && logoImage_->isLoaded())
            splash->drawImage(logoImage_.get(), logoX, logoY);
    }
    if (pulseImage_ && pulseImage_->isLoaded() && !isGameReady()) {
        if (FancyHelper* effects = splash->getFancyHelper()) {
            const double angle = static_cast<double>((timerTicks_ * 15) % 360);
            const int alpha = std::clamp(static_cast<int>(std::sin(angle * 0.0087266444) * 128), 0, 128);
            effects->alphaScale = alpha;
            splash->drawImage(pulseImage_.get(), pulseX, pulseY);
        }
    }
    // Once the game is ready behind it, a new player learns that the wait
    // can end now.
    if (hintFont_ && isGameReady()) {
        const lang::String hint(platform::translate(goOnHint));
        const int x = (screenWidth - hintFont_->getMetrics()->stringWidth(hint)) / 2;
        splash->setFont(hintFont_.get());
        splash->setColor(Color(24, 24, 22));
        splash->drawString(hint, x + 1, goOnHintBaseline + 1);
        splash->setColor(Color(236, 236, 228));
        splash->drawString(hint, x, goOnHintBaseline);
    }
    splash->dispose();
    g.drawImage(splashBuffer_.get(), 0, 0);
}

// ---- Window behaviour

void MyFrame::windowActivated(bool active)
{
    if (!active) {
        if (GameCanvas* canvas = game_.get())
            canvas->suspend();
    }
    LoaderFrame::windowActivated(active);
}

void MyFrame::setFullscreen(bool on, bool force)
{
    LoaderFrame::setFullscreen(on, force);
    fullscreenNow_.store(fullscreen_, std::memory_order_release);
}

void MyFrame::setFullscreen(bool on)
{
    lang::Ref<MyFrame> self(this);
    windowSystem().onWindowThread([self, on] { self->setFullscreen(on, false); });
}

bool MyFrame::askYesNo(const lang::String& question, const lang::String& title)
{
    platform::WindowSystem& system = windowSystem();
    const std::string text(question.view());
    const std::string caption(title.view());
    if (system.isWindowThread()) {
        return system.messageBox(windowHandle(), text, caption, platform::MessageBoxButtons::yesNo,
                   platform::MessageBoxIcon::warning)
            == platform::MessageBoxResult::yes;
    }

    // The box belongs to the window thread. The caller (a dialog, under the
    // canvas monitor) waits on that monitor, which gives it up meanwhile: the
    // window thread may need it to paint the canvas before it gets to the box.
    struct Answer : lang::Object {
        bool done = false;
        bool yes = false;
    };
    auto answer = lang::make<Answer>();
    lang::Ref<lang::Object> monitor;
    {
        lang::Synchronized guard(*this);
        if (game_)
            monitor = game_;
        else
            monitor = answer;
    }
    lang::Ref<MyFrame> self(this);
    system.runOnWindowThread([self, answer, monitor, text, caption] {
        const bool yes = self->windowSystem().messageBox(self->windowHandle(), text, caption,
                             platform::MessageBoxButtons::yesNo, platform::MessageBoxIcon::warning)
            == platform::MessageBoxResult::yes;
        lang::Synchronized guard(*monitor);
        answer->yes = yes;
        answer->done = true;
        monitor->notifyAll();
    });
    lang::Synchronized guard(*monitor);
    while (!answer->done && !isExiting())
        monitor->wait(100);
    return answer->done && answer->yes;
}

} // namespace brix
