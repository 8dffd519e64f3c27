// SPDX-License-Identifier: MIT
#include "game/GameCanvas.h"

#include "graphics/Color.h"
#include "platform/system/locale.h"
#include "graphics/Graphics.h"
#include "graphics/GraphicsI.h"
#include "graphics/GraphicsW.h"
#include "resources/ByteArrayInputStream.h"
#include "resources/DescriptionReader.h"
#include "resources/FileInputStream.h"
#include "resources/ResourceFile.h"
#include "runtime/Exception.h"
#include "shell/AudioClip.h"
#include "shell/Event.h"
#include "shell/Frame.h"
#include "shell/InputThread.h"
#include "shell/RenderThread.h"
#include "shell/User.h"

namespace brix {

// The lists start as empty objects, not null, so loops over them and the destructor need no null
// test before anything is loaded.
GameCanvas::GameCanvas()
    : imageNames_(lang::makeNonNull<lang::StringArray>(0))
    , soundNames_(lang::makeNonNull<lang::StringArray>(0))
    , texts_(lang::makeNonNull<lang::StringArray>(0))
{
    sprites_ = lang::make<SpriteArray>(0);
}

GameCanvas::~GameCanvas()
{
    // Threads still running (a canvas dropped without stop) hold a pointer to
    // this object: they end before it does.
    if (inputThread_)
        inputThread_->requestStop();
    if (renderThread_)
        renderThread_->requestStop();
    inputThread_ = nullptr;
    renderThread_ = nullptr;
    // The lists hold their strings by hand, so dropping the arrays alone would leak them; setting
    // an empty list releases each one.
    for (auto* list : { imageNames_.get(), soundNames_.get(), texts_.get() })
        setNames(*list, {});
}

// Replaces the whole content: the old strings are released, the list is resized, then filled.
// Given no names, it only empties the list.
void GameCanvas::setNames(lang::StringArray& list, const std::vector<lang::String>& names)
{
    // An object array counts nothing: the list owns its strings by hand.
    for (int i = 0; i < list.length(); ++i)
        if (lang::String* old = list.at(i))
            old->release();
    list.setLength(static_cast<int>(names.size()));
    // leakRef hands the new string's one reference to the slot; the release loop above gives it
    // back on the next call.
    for (size_t i = 0; i < names.size(); ++i)
        list.set(static_cast<int>(i), lang::make<lang::String>(names[i]).leakRef());
}

void GameCanvas::setSpriteCount(int count) { sprites_ = lang::make<SpriteArray>(count); }

void GameCanvas::init(const lang::String& programDir, User* user, const lang::String& descriptionName)
{
    programDir_ = programDir;
    user_ = lang::Ref(user);
    descriptionName_ = descriptionName;
}

// The class name is tested before the cast, so a canvas with no parent, or a parent of another
// kind, yields null, and callers must allow for that.
Frame* GameCanvas::owningFrame() const
{
    Component* parent = getParent();
    return parent && parent->isInstanceOf("Frame") ? static_cast<Frame*>(parent) : nullptr;
}

// ---- Lifecycle

void GameCanvas::start()
{
    {
        // The flags are set before the threads are created, under the monitor their steps also
        // take. A thread that already exists is kept, so a second start adds none.
        lang::Synchronized guard(*this);
        started_ = true;
        stopRequested_ = false;
        if (!inputThread_)
            inputThread_ = InputThread::create(this);
        if (!renderThread_)
            renderThread_ = RenderThread::create(this);
        stopped_ = false;
    }
    repaint();
}

// Must not be called with the canvas monitor held: the threads need it to finish their step, and
// the joins would wait forever.
void GameCanvas::stop()
{
    stopRequested_ = true;
    lang::Ref<InputThread> input;
    lang::Ref<RenderThread> render;
    {
        lang::Synchronized guard(*this);
        // Moving the references out leaves the members null, so a later start makes new threads
        // while the locals keep these alive for the joins.
        input = std::move(inputThread_);
        render = std::move(renderThread_);
        if (input)
            input->requestStop();
        if (render)
            render->requestStop();
        for (const auto& c : clips_)
            if (c)
                c->stop();
        stopped_ = true;
    }
    // The threads take the canvas monitor for each step: they are waited
    // for with it released.
    if (input)
        input->join();
    if (render)
        render->join();
    lang::Synchronized guard(*this);
    // Dropped only after the joins, since a running thread may still draw through them. The
    // offscreen image stays until dispose.
    windowGraphics_ = nullptr;
    offscreenGraphics_ = nullptr;
}

void GameCanvas::dispose()
{
    // The threads have to be gone before clips are unloaded and the image is flushed.
    if (!isStopped())
        stop();
    lang::Synchronized guard(*this);
    for (const auto& c : clips_)
        if (c)
            c->unload();
    offscreenGraphics_ = nullptr;
    if (offscreen_) {
        offscreen_->flush();
        offscreen_ = nullptr;
    }
}

void GameCanvas::requestExit()
{
    Frame* frame = owningFrame();
    if (!frame)
        return;
    // Leaving full screen and destroying the window are the window thread's.
    lang::Ref<Frame> held(frame);
    // The closure holds its own reference, so the frame stays alive until the window thread gets
    // to it.
    windowSystem().onWindowThread([held] { held->exit(); });
}

void GameCanvas::leaveFullscreen()
{
    Frame* frame = owningFrame();
    if (!frame)
        return;
    lang::Ref<Frame> held(frame);
    // Full screen is tested when the window thread runs this, not when it was asked for, so a
    // change in between is respected.
    windowSystem().onWindowThread([held] {
        if (held->isFullscreen())
            held->setFullscreen(false, false);
    });
}

// ---- Painting

void GameCanvas::createOffscreen(int width, int height)
{
    // Without window graphics nothing is made, so a setSize before the first update leaves the
    // image to update, which fetches the graphics first.
    if (width <= 0 || height <= 0 || !windowGraphics_)
        return;
    lang::Synchronized guard(*this);
    if (offscreen_ && offscreen_->getWidth() == width && offscreen_->getHeight() == height)
        return;
    // These graphics draw into the old image and go before it is flushed; paintSprites fetches new
    // ones from the new image.
    offscreenGraphics_ = nullptr;
    if (offscreen_)
        offscreen_->flush();
    offscreen_ = lang::make<Image>(width, height, true, true);
}

// Keeps two records of what to repaint: a bounding rectangle and the exact region. Squares of 10
// at x 0 and x 90 give a rectangle 100 wide, but a region of just the two squares. Null marks the
// whole canvas.
void GameCanvas::invalidate(const lang::Rectangle* rect)
{
    if (rect && rect->width == 0)
        return;
    lang::Synchronized guard(*this);
    dirty_ = true;
    if (!rect) {
        dirtyRect_.set(0, 0, size_.width, size_.height);
        dirtyRegion_.clear();
        dirtyRegion_.addRect(dirtyRect_);
        return;
    }
    // Width 0 stands for no rectangle yet, so the first one is copied; merging it with 0,0,0,0
    // could pull in the canvas corner.
    if (dirtyRect_.width == 0)
        dirtyRect_.set(*rect);
    else
        dirtyRect_.add(*rect);
    dirtyRegion_.addRect(*rect);
}

void GameCanvas::tick()
{
    lang::Synchronized guard(*this);
    lang::Rectangle scratch;
    for (int i = 0; i < sprites_->length(); ++i) {
        Sprite* sprite = sprites_->at(i);
        if (!sprite)
            continue;
        // Cleared for each sprite, so that one sprite's area is not counted again for the next.
        scratch.set(0, 0, 0, 0);
        if (sprite->update(frameCount_, scratch, dirtyRegion_)) {
            dirty_ = true;
            if (dirtyRect_.width == 0)
                dirtyRect_.set(scratch);
            else
                dirtyRect_.add(scratch);
        }
    }
    // Counted after the loop, so the sprites of one tick all see the same number.
    ++frameCount_;
}

bool GameCanvas::atRest()
{
    lang::Synchronized guard(*this);
    // Both are tested because paintSprites clears dirty_ even when it has no image to paint, and
    // then leaves the rectangle waiting.
    if (dirty_ || dirtyRect_.width > 0)
        return false;
    for (int i = 0; i < sprites_->length(); ++i) {
        const Sprite* sprite = sprites_->at(i);
        if (sprite && !sprite->isAtRest())
            return false;
    }
    return true;
}

// Moves the frame count on as that many ticks would, from 100 to 600 for 500, but updates no
// sprite, so it suits only a canvas at rest.
void GameCanvas::skipTicks(int64_t count)
{
    lang::Synchronized guard(*this);
    frameCount_ = static_cast<int>(frameCount_ + count);
}

void GameCanvas::paintSprites()
{
    lang::Synchronized guard(*this);
    dirty_ = false;
    if (!offscreen_)
        return;
    if (!offscreenGraphics_)
        offscreenGraphics_ = offscreen_->getGraphics();
    // A copy is used, so that this frame's clip and colour do not stay on the kept graphics.
    lang::Ref<Graphics> g = offscreenGraphics_->create();
    g->setColor(background_);
    if (dirtyRect_.width > 0) {
        g->clipRect(dirtyRect_.x, dirtyRect_.y, dirtyRect_.width, dirtyRect_.height);
        if (dirtyRegion_.getHandle())
            g->setClip(dirtyRegion_);
    }
    // Array order is drawing order: a sprite with a higher index covers those before it. Sprites
    // clear of the dirty region are skipped.
    for (int i = 0; i < sprites_->length(); ++i) {
        Sprite* sprite = sprites_->at(i);
        if (sprite && dirtyRegion_.intersects(sprite->getBounds()))
            sprite->paint(*g);
    }
    dirtyRect_.set(0, 0, 0, 0);
    dirtyRegion_.clear();
    g->dispose();
}

void GameCanvas::paintToWindow()
{
    // A cheap way out without the monitor; dirty_ is tested again below once it is held, as
    // another thread may have painted meanwhile.
    if (!isDirty())
        return;
    lang::Synchronized guard(*this);
    if (!dirty_ || !windowGraphics_ || !offscreen_)
        return;
    lang::Ref<Graphics> g = windowGraphics_->create();
    // The clip has to be taken before paintSprites, which empties the region. The monitor is
    // entered again in there, while held here.
    if (dirtyRegion_.getHandle())
        g->setClip(dirtyRegion_);
    paintSprites();
    g->drawImage(offscreen_.get(), 0, 0);
    g->dispose();
}

void GameCanvas::render() { paintToWindow(); }

void GameCanvas::paint(Graphics& g)
{
    if (!isStarted()) {
        g.setColor(background_);
        g.fillRect(0, 0, size_.width, size_.height);
        return;
    }
    lang::Synchronized guard(*this);
    // The last finished picture goes up at once; the clip is then marked dirty, so the next render
    // draws that area afresh.
    if (offscreen_)
        g.drawImage(offscreen_.get(), 0, 0);
    lang::Rectangle clip;
    g.getClipBounds(clip);
    invalidate(&clip);
}

void GameCanvas::update(Graphics& g)
{
    {
        lang::Synchronized guard(*this);
        // The order matters: createOffscreen does nothing while there are no window graphics.
        if (!windowGraphics_)
            windowGraphics_ = getGraphics();
        if (!offscreen_)
            createOffscreen(size_.width, size_.height);
    }
    paint(g);
}

void GameCanvas::setSize(int width, int height)
{
    Component::setSize(width, height);
    createOffscreen(width, height);
}

// ---- Sound

AudioClip* GameCanvas::clip(int index) const
{
    // An index outside the clips gives null, which playClip, loopClip and stopClip accept, so a
    // sound without a clip is silent.
    return index >= 0 && static_cast<size_t>(index) < clips_.size() ? clips_[static_cast<size_t>(index)].get() : nullptr;
}

// Switching off stops what is playing; switching on starts nothing by itself. Stopping a clip
// works in either setting.
void GameCanvas::setSoundOn(bool on)
{
    soundOn_ = on;
    if (!on)
        for (const auto& c : clips_)
            if (c)
                c->stop();
}

void GameCanvas::playClip(AudioClip* c)
{
    if (c && isSoundOn())
        c->play();
}

void GameCanvas::loopClip(AudioClip* c)
{
    if (c && isSoundOn())
        c->loop();
}

void GameCanvas::stopClip(AudioClip* c)
{
    if (c)
        c->stop();
}

void GameCanvas::playSound(Sound sound) { playClip(clip(soundIndex(sound))); }
void GameCanvas::loopSound(Sound sound) { loopClip(clip(soundIndex(sound))); }
void GameCanvas::stopSound(Sound sound) { stopClip(clip(soundIndex(sound))); }

// ---- Assets

void GameCanvas::showMessage(const lang::String& text)
{
    const Frame* frame = owningFrame();
    const platform::WindowId owner = frame ? frame->windowHandle() : platform::WindowId::none;
    if (platform::WindowSystem* system = platform::WindowSystem::current())
        system->messageBox(owner, std::string(text.view()), messageBoxTitle, platform::MessageBoxButtons::ok,
            platform::MessageBoxIcon::error);
}

void GameCanvas::loadDescription(const lang::String& dir)
{
    loaded_ = false;
    descriptionFailed_ = false;
    Description description;
    try {
        lang::Ref<InputStream> stream;
        // A leading "+" names an item of the current resource file: "+abc" looks up "abc", though
        // the stream is opened with the full name. Other names are files, opened with dir.
        if (descriptionName_.startsWith("+")) {
            const lang::String item = descriptionName_.substring(1);
            if (!currentResourceFile || !currentResourceFile->findItem(item))
                throw new lang::Exception(lang::String::concat("Error Opening ", descriptionName_));
            stream = lang::make<ByteArrayInputStream>(descriptionName_);
        } else {
            stream = lang::make<FileInputStream>(descriptionName_, dir);
        }
        DescriptionReader(stream).readAll(description);
    } catch (lang::Exception* raised) {
        // The exception is thrown as a pointer; adopt takes over its reference, so it is released
        // when this block ends.
        auto error = lang::adopt(raised);
        showMessage(error->message());
        descriptionFailed_ = true;
    }
    // Taken only now, so neither the reading nor the message box holds up the threads. After a
    // failure the code still comes here and stores whatever was read; descriptionFailed_ tells the
    // two cases apart.
    lang::Synchronized guard(*this);
    setNames(*imageNames_, description.images);
    setNames(*soundNames_, description.sounds);
    // The data's texts are English; the player sees them in their language.
    for (lang::String& text : description.texts)
        text = lang::String(platform::translate(text.chars()));
    setNames(*texts_, description.texts);
    layoutNumbers_ = std::move(description.numbers);
}

void GameCanvas::buildScreen(const ImageArray&, std::vector<lang::Ref<AudioClip>> clips)
{
    invalidate(nullptr);
    lang::Synchronized guard(*this);
    clips_ = std::move(clips);
    // The names are given up once the screen is built; the texts and layout numbers are kept.
    setNames(*imageNames_, {});
    setNames(*soundNames_, {});
    loaded_ = true;
}

// ---- Events

void GameCanvas::setCurrentEvent(lang::Object* event)
{
    // Any object that is not an Event, null included, clears the current event.
    currentEvent_ = lang::Ref(event && event->isInstanceOf("Event") ? static_cast<Event*>(event) : nullptr);
}

// The result tells whether the event counts as handled, not whether it was queued: once started
// but stopped, it is dropped and still reported as handled.
bool GameCanvas::enqueue(Event& event)
{
    if (!isStarted())
        return false;
    if (!isStopped()) {
        // The queue has its own monitor, apart from the canvas's, and it must be held for
        // notifyAll, which wakes a thread waiting for events.
        lang::Synchronized guard(eventQueue_);
        eventQueue_.addElement(&event);
        eventQueue_.notifyAll();
    }
    return true;
}

bool GameCanvas::mouseDown(Event& event, int, int) { return enqueue(event); }
bool GameCanvas::mouseUp(Event& event, int, int) { return enqueue(event); }
bool GameCanvas::mouseMove(Event& event, int, int) { return enqueue(event); }
bool GameCanvas::mouseDrag(Event& event, int, int) { return enqueue(event); }

// Handles only S, in either case, as the sound switch; other keys, and all keys before the start,
// are reported as not handled.
bool GameCanvas::keyDown(Event&, int key)
{
    if (!isStarted())
        return false;
    if (key == 'S' || key == 's') {
        setSoundOn(!isSoundOn());
        return true;
    }
    return false;
}

} // namespace brix
