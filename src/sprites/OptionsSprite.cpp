// SPDX-License-Identifier: MIT
#include "sprites/OptionsSprite.h"

#include "build/BuildSettings.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Image.h"
#include "shell/Audio.h"
#include "shell/AudioClip.h"
#include "shell/User.h"
#include "sprites/ButtonSprite.h"
#include "sprites/DialogOwner.h"
#include "sprites/TextSprite.h"

#include <algorithm>

namespace brix {

namespace {

// A stored volume outside the slider (a hand-edited or foreign settings
// file) would put the thumb off its track and be stored back as it is.
int sliderVolume(int stored) { return std::clamp(stored, 0, OptionsSprite::maxVolume); }

} // namespace

// The dialog's share of the screen's images and layout numbers; what is
// missing reads as no image and zero.
struct OptionsSprite::Sources {
    std::span<Image* const> images;
    // Position of the dialog's first image in the screen's list; image(i) counts from here, as
    // number(i) does from layoutBase.
    int imageBase;
    std::span<const int32_t> layout;
    int layoutBase;

    Image* image(int i) const
    {
        // Checked against both ends of the list, so a short list gives null instead of a read past
        // its end.
        const int at = imageBase + i;
        return at >= 0 && static_cast<size_t>(at) < images.size() ? images[static_cast<size_t>(at)] : nullptr;
    }
    int number(int i) const
    {
        const int at = layoutBase + i;
        return at >= 0 && static_cast<size_t>(at) < layout.size() ? layout[static_cast<size_t>(at)] : 0;
    }
    // A button of the numbers first .. first + 6: columns, rows, the frames
    // of states 2, 1 and 0, x, y.
    lang::Ref<ButtonSprite> button(int sheet, int first) const
    {
        // The five numbers go to the button in layout order; the last three are the frames of
        // states 2, 1 and 0. It starts in state 1, enabled but unlit.
        auto made = lang::make<ButtonSprite>(image(sheet), number(first), number(first + 1), number(first + 2),
            number(first + 3), number(first + 4));
        made->setState(1);
        made->setLocation(number(first + 5), number(first + 6));
        return made;
    }
    lang::Ref<Sprite> picture(int i) const
    {
        auto made = lang::make<Sprite>();
        made->setImage(image(i));
        return made;
    }
};

// Builds the children from the caller's lists and then sets them from the stored settings.
// showSettings has to come last, as it moves thumbs and lights buttons that the add functions
// create.
OptionsSprite::OptionsSprite(User& user, std::span<Image* const> images, int& imageIndex, AudioClip* previewMusic,
    AudioClip* previewSound, std::span<const int32_t> layout, int& layoutIndex, DialogOwner* owner)
    : user_(user)
    , owner_(owner)
    , previewSound_(previewSound)
    , previewMusic_(previewMusic)
{
    // Copies both indexes before they are advanced. They advance by the full counts even when
    // images or numbers are missing, so the next user of the lists starts at its own share.
    const Sources from { images, imageIndex, layout, layoutIndex };
    imageIndex += imageCount;
    layoutIndex += layoutCount;

    // The backdrop gives the dialog its size.
    Image* const backdropImage = from.image(0);
    // Without a backdrop image the dialog has no size.
    width_ = backdropImage ? backdropImage->getWidth() : 0;
    height_ = backdropImage ? backdropImage->getHeight() : 0;
    markAllChanged();

    // Added bottom to top.
    addButtons(from);
    addSliders(from);
    addStartLevelButtons(from);
    addVersion(from);
    showSettings();
}

void OptionsSprite::addButtons(const Sources& from)
{
    backdrop_ = from.picture(0);
    backdrop_->setLocation(0, 0);
    add(backdrop_.get());

    close_ = from.button(1, 0);
    add(close_.get());
    scores_ = from.button(2, 7);
    add(scores_.get());

    // States 2 and 1 share frame 0, so the box looks the same in both; the check mark above it is
    // a separate sprite.
    box_ = lang::make<ButtonSprite>(from.image(3), 1, 1, 0, 0, ButtonSprite::hidden);
    box_->setState(1);
    box_->setLocation(from.number(14), from.number(15));
    add(box_.get());

    check_ = from.picture(4);
    check_->setLocation(from.number(16), from.number(17));
    add(check_.get());
}

void OptionsSprite::addSliders(const Sources& from)
{
    // The track positions must be known before showSettings, which places each thumb at its
    // track's x plus the volume.
    effectsTrackX_ = from.number(41);
    musicTrackX_ = from.number(43);
    effectsThumb_ = from.picture(6);
    effectsThumb_->setVisible(true);
    add(effectsThumb_.get());
    musicThumb_ = from.picture(6);
    musicThumb_->setVisible(true);
    add(musicThumb_.get());
}

void OptionsSprite::addStartLevelButtons(const Sources& from)
{
    for (size_t i = 0; i < levelButtons_.size(); ++i) {
        // Each button takes seven numbers: the groups begin at 18, 25 and 32, and the version's
        // position follows at 39.
        levelButtons_[i] = from.button(7, 18 + 7 * static_cast<int>(i));
        add(levelButtons_[i].get());
    }
}

void OptionsSprite::addVersion(const Sources& from)
{
    auto versionFont = lang::make<Font>("Arial", 0, 12);
    version_ = lang::make<TextSprite>(versionFont.get(), Color::white(), Color::black(), true, false);
    version_->setText(build::version);
    version_->setLocation(from.number(39), from.number(40));
    add(version_.get());
}

// The controls as the settings and the display mode have them.
void OptionsSprite::showSettings()
{
    // Follows the frame's real mode, not the FULLSCREEN setting; without an owner the mark is
    // hidden.
    check_->setVisible(owner_ && owner_->isFullscreen());
    // One pixel of thumb travel is one step of volume, so a volume of 40 on a track at 100 puts
    // the thumb at 140.
    effectsThumb_->setLocation(
        sliderVolume(user_->getInt("VOLUMEFX", defaultEffectsVolume)) + effectsTrackX_, effectsThumbY);
    musicThumb_->setLocation(
        sliderVolume(user_->getInt("VOLUMEMUSIC", defaultMusicVolume)) + musicTrackX_, musicThumbY);
    const int32_t startLevel = user_->getInt("STARTLEVEL", 1);
    // A stored level that is not among startLevels leaves all the buttons unlit.
    for (size_t i = 0; i < levelButtons_.size(); ++i)
        levelButtons_[i]->setState(startLevels[i] == startLevel ? 2 : 1);
}

OptionsSprite::~OptionsSprite() = default;

ButtonSprite* OptionsSprite::getStartLevelButton(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < levelButtons_.size()
        ? levelButtons_[static_cast<size_t>(index)].get()
        : nullptr;
}

// Null is ignored. The clips added here receive the music volume when storeVolumes runs.
void OptionsSprite::addMusic(AudioClip* clip)
{
    if (clip)
        musicClips_.emplace_back(clip);
}

// Any sprite other than the effects thumb is taken for the music thumb, so pass only one of the
// two.
int OptionsSprite::trackOf(const Sprite& thumb) const
{
    return &thumb == effectsThumb_.get() ? effectsTrackX_ : musicTrackX_;
}

// The thumb's position is the only record of the volume while the dialog is open; moving a thumb
// by other means changes what storeVolumes writes.
int OptionsSprite::getEffectsVolume() const { return effectsThumb_->getX() - effectsTrackX_; }
int OptionsSprite::getMusicVolume() const { return musicThumb_->getX() - musicTrackX_; }

// Tests the controls in a fixed order and acts on the first one hit. The thumbs come before the
// tracks because a track's area includes its thumb, and a press on the thumb must start a drag,
// not a page step.
int OptionsSprite::mouseDown(int x, int y)
{
    const int u = x - x_;
    const int v = y - y_;
    // A button the game has turned off (state 0) is not there to be pressed.
    if (close_->hitTest(u, v))
        return closePressed;
    if (scores_->hitTest(u, v))
        return scoresPressed;

    if (box_->contains(u, v)) {
        toggleFullscreen();
    } else if (effectsThumb_->contains(u, v)) {
        dragged_ = effectsThumb_.get();
        // Remembers where the thumb was gripped so that it does not jump to the pointer: a thumb
        // at 140 pressed at 146 keeps an offset of 6, and a drag to 150 moves it to 144.
        grabOffset_ = u - effectsThumb_->getX();
    } else if (musicThumb_->contains(u, v)) {
        dragged_ = musicThumb_.get();
        grabOffset_ = u - musicThumb_->getX();
        if (previewMusic_) {
            previewMusic_->play();
            // Noted so that hiding the dialog stops the preview; releasing the thumb lets it play
            // on.
            previewMusicStarted_ = true;
        }
    } else if (Sprite* thumb = thumbOfTrackAt(u, v)) {
        // A press on the track beside the thumb moves it a page toward the
        // point, never past it.
        const int towards = std::clamp(u - thumb->getWidth() / 2, trackOf(*thumb), trackOf(*thumb) + maxVolume);
        // For a thumb 12 wide at 130, a press at 186 aims at 180, and the distance of 50 is cut to
        // pageStep.
        const int to = thumb->getX() + std::clamp(towards - thumb->getX(), -pageStep, pageStep);
        // Set only for the two calls below: dragTo and settle work on dragged_, and settle clears
        // it, so this press starts no drag. The offset of 0 puts the thumb's left edge exactly at
        // the target.
        dragged_ = thumb;
        grabOffset_ = 0;
        settle(dragTo(to));
    } else {
        for (size_t i = 0; i < levelButtons_.size(); ++i) {
            if (levelButtons_[i]->contains(u, v)) {
                selectStartLevel(static_cast<int>(i));
                break;
            }
        }
    }
    // Takes canvas coordinates, unlike the children's tests above, which use the dialog's own.
    return contains(x, y) ? inside : outside;
}

// The check mark decides the direction, and the owner is called only when the frame is not yet in
// the wanted mode.
void OptionsSprite::toggleFullscreen()
{
    const bool fullscreen = owner_ && owner_->isFullscreen();
    if (check_->isVisible()) {
        user_->setInt("FULLSCREEN", 0);
        check_->setVisible(false);
        if (fullscreen)
            owner_->setFullscreen(false);
    } else {
        user_->setInt("FULLSCREEN", 1);
        check_->setVisible(true);
        if (owner_ && !fullscreen)
            owner_->setFullscreen(true);
    }
    // The switch may have failed: show what the frame really is.
    check_->setVisible(owner_ && owner_->isFullscreen());
}

// The index must be valid, as it is used unchecked. The level is stored at once, while the volumes
// wait until the dialog is hidden.
void OptionsSprite::selectStartLevel(int index)
{
    user_->setInt("STARTLEVEL", startLevels[static_cast<size_t>(index)]);
    for (size_t i = 0; i < levelButtons_.size(); ++i)
        levelButtons_[i]->setState(static_cast<int>(i) == index ? 2 : 1);
}

// Needs dragged_ to be set. Keeps the thumb on its track and its y unchanged, and returns the new
// volume, from 0 to maxVolume.
int OptionsSprite::dragTo(int u)
{
    const int track = trackOf(*dragged_);
    const int x = std::clamp(u - grabOffset_, track, track + maxVolume);
    dragged_->setLocation(x, dragged_->getY());
    return x - track;
}

// Also serves plain pointer moves: with nothing dragged it only lights the close and scores
// buttons and tells whether the point is on a control. A drag changes what is heard, but stores no
// setting.
bool OptionsSprite::mouseDrag(int x, int y)
{
    const int u = x - x_;
    const int v = y - y_;
    if (dragged_) {
        const int volume = dragTo(u);
        if (dragged_ == musicThumb_.get()) {
            if (previewMusic_)
                previewMusic_->setVolume(volume);
        } else {
            setEffectsVolume(volume);
            // Played only when silent, so that a stream of moves does not restart the sound each
            // time.
            if (previewSound_ && !previewSound_->isPlaying())
                previewSound_->play();
        }
    }
    bool overButton = false;
    // Goes through both buttons without stopping early, so the one the pointer has left is unlit.
    // The start-level buttons are left out because their state 2 marks the chosen level.
    for (ButtonSprite* button : { close_.get(), scores_.get() }) {
        // Leave a button the game has turned off alone: lighting it would
        // turn it on again.
        if (button->getState() == 0)
            continue;
        const bool over = button->contains(u, v);
        button->setState(over ? 2 : 1);
        overButton = overButton || over;
    }
    if (overButton || dragged_)
        return true;
    if (box_->contains(u, v) || effectsThumb_->contains(u, v) || musicThumb_->contains(u, v))
        return true;
    return std::any_of(levelButtons_.begin(), levelButtons_.end(), [&](const auto& b) { return b->contains(u, v); });
}

int OptionsSprite::mouseUp(int x, int)
{
    if (!dragged_)
        return 0;
    // The release point gives the last position, so the volume is right even if no move came just
    // before it.
    settle(dragTo(x - x_));
    return 0;
}

Sprite* OptionsSprite::thumbOfTrackAt(int u, int v) const
{
    for (Sprite* thumb : { effectsThumb_.get(), musicThumb_.get() }) {
        const int track = trackOf(*thumb);
        // The thumb's left edge travels maxVolume pixels, so its right edge reaches one thumb
        // width further, and the track's area includes that.
        if (u >= track && u < track + maxVolume + thumb->getWidth() && v >= thumb->getY()
            && v < thumb->getY() + thumb->getHeight())
            return thumb;
    }
    return nullptr;
}

// Ends a drag or a page step and needs dragged_ to be set. Unlike mouseDrag it plays the effects
// preview even if it is already playing, so the final volume is heard.
void OptionsSprite::settle(int volume)
{
    if (dragged_ == musicThumb_.get()) {
        if (previewMusic_)
            previewMusic_->setVolume(volume);
    } else {
        setEffectsVolume(volume);
        if (previewSound_)
            previewSound_->play();
    }
    dragged_ = nullptr;
}

bool OptionsSprite::update(int tick, lang::Rectangle& out, lang::Region& region)
{
    // The mode can change while the dialog is open; the mark is set before the base update so that
    // this update already includes it.
    check_->setVisible(owner_ && owner_->isFullscreen());
    return FancyContainer::update(tick, out, region);
}

// A check mark that disagrees with the frame counts as unrest, since it is update that corrects
// it.
bool OptionsSprite::isAtRest() const
{
    return check_->isVisible() == (owner_ && owner_->isFullscreen()) && FancyContainer::isAtRest();
}

// Reads the volumes back from the thumbs, so both must still be where the player left them.
void OptionsSprite::storeVolumes()
{
    const int effects = getEffectsVolume();
    user_->setInt("VOLUMEFX", effects);
    setEffectsVolume(effects);
    const int music = getMusicVolume();
    user_->setInt("VOLUMEMUSIC", music);
    for (const auto& clip : musicClips_)
        clip->setVolume(music);
}

void OptionsSprite::setVisible(bool visible)
{
    if (visible) {
        markAllChanged();
        backdrop_->resume();
        close_->resume();
        scores_->resume();
    } else if (isVisible()) {
        // An unfinished drag is dropped without settle; the thumb stays where it is, and
        // storeVolumes takes its volume from there.
        dragged_ = nullptr;
        // The button pressed to close it has the pointer on it: unlit, so
        // that it is not lit when the dialog opens again.
        close_->suspend();
        scores_->suspend();
        storeVolumes();
        // The preview must not play on under the game (which starts its own
        // music) or over the title.
        if (previewMusicStarted_ && previewMusic_)
            previewMusic_->stop();
        previewMusicStarted_ = false;
    }
    // Comes last because the test above needs the old visibility: hiding a dialog that is already
    // hidden must not store the volumes again.
    FancyContainer::setVisible(visible);
}

} // namespace brix
