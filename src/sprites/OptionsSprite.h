// SPDX-License-Identifier: MIT
#pragma once

// The options dialog: two volume sliders (sound effects and music) with live
// preview, a full-screen check box, three buttons choosing the starting level
// (1, 4 or 8), a close button, a scores button, and the version text. It is
// built entirely from images and layout numbers of the screen layout.
//
// Settings ("VOLUMEFX", "VOLUMEMUSIC", "STARTLEVEL", "FULLSCREEN") are read
// once, at construction. The start level and full screen are stored the
// moment they are clicked; the volumes when the dialog is hidden, whichever
// button hid it. Later showings keep the thumbs where they were left.
//
// A slider's volume is its thumb's x minus the track x, 0 to 242.
//
// Threads: the game calls the handlers under the canvas monitor on the input
// thread; update runs on the render thread and asks the owner for its
// display mode on every tick.

#include "sprites/FancyContainer.h"

#include <array>
#include <vector>

namespace brix {

class AudioClip;
class ButtonSprite;
class DialogOwner;
class TextSprite;
class User;

class OptionsSprite : public FancyContainer {
    LANG_CLASS(OptionsSprite, FancyContainer)

    // What mouseDown did.
    static constexpr int outside = 0;                             // the press was outside the dialog
    static constexpr int inside = 1;                              // inside (a control may have acted)
    static constexpr int closePressed = 2;                        // the close button
    static constexpr int scoresPressed = 3;                       // the scores button

    static constexpr int imageCount = 8;
    static constexpr int layoutCount = 45;
    static constexpr int maxVolume = 242;
    static constexpr int pageStep = 24;                           // a press on a track: a tenth of the 243 positions
    static constexpr int effectsThumbY = 150;
    static constexpr int musicThumbY = 202;                       // below the reach of the effects thumb and the music label
    static constexpr int defaultEffectsVolume = 242;
    static constexpr int defaultMusicVolume = 202;
    static constexpr std::array<int, 3> startLevels { 1, 4, 8 };

    // The eight images from images[imageIndex] on: backdrop (it gives the
    // dialog its size), close button, scores button, full-screen box, check
    // mark, one not used, slider thumb, start-level buttons. The 45 layout
    // numbers L from layout[layoutIndex] on:
    //   L[0..6]   close button: columns, rows, frames of states 2, 1, 0, x, y
    //   L[7..13]  scores button, the same
    //   L[14..17] full-screen box x, y; check mark x, y
    //   L[18..24], L[25..31], L[32..38]  start-level buttons 1, 4, 8, as the close button
    //   L[39..40] version text x, y
    //   L[41]     effects track x (volume 0); L[43] music track x; L[42], L[44] not used
    // Positions are in dialog coordinates. Both indexes are advanced past what
    // was used; missing images or numbers give empty sprites and zeros. The
    // clips may be null; the owner is not counted and may be null (windowed).
    OptionsSprite(User& user, std::span<Image* const> images, int& imageIndex, AudioClip* previewMusic,
        AudioClip* previewSound, std::span<const int32_t> layout, int& layoutIndex, DialogOwner* owner);
    ~OptionsSprite() override;

    void addMusic(AudioClip* clip);                               // takes the music volume when the dialog is hidden

    // Mouse handlers; (x, y) in canvas coordinates.
    int mouseDown(int x, int y);                                  // outside, inside, closePressed or scoresPressed
    bool mouseDrag(int x, int y);                                 // moves a dragged thumb, lights the buttons; true when the hand cursor fits
    int mouseUp(int x, int y);                                    // ends a drag; always 0

    bool update(int tick, lang::Rectangle& out, lang::Region& region) override; // the check mark follows the display mode
    bool isAtRest() const override;
    void setVisible(bool visible) override;                       // hiding stores the volumes

    // Controls, for the game and for tests
    ButtonSprite* getCloseButton() const { return close_.get(); }
    ButtonSprite* getScoresButton() const { return scores_.get(); }
    ButtonSprite* getFullscreenBox() const { return box_.get(); }
    Sprite* getCheckMark() const { return check_.get(); }
    Sprite* getEffectsThumb() const { return effectsThumb_.get(); }
    Sprite* getMusicThumb() const { return musicThumb_.get(); }
    ButtonSprite* getStartLevelButton(int index) const;           // 0, 1, 2 for levels 1, 4, 8
    TextSprite* getVersionText() const { return version_.get(); }
    int getEffectsTrackX() const { return effectsTrackX_; }
    int getMusicTrackX() const { return musicTrackX_; }
    int getEffectsVolume() const;                                 // as the thumbs show them
    int getMusicVolume() const;
    bool isDragging() const { return dragged_ != nullptr; }

private:
    struct Sources;
    void addButtons(const Sources& from);                         // the backdrop, the buttons, the box and its check mark
    void addSliders(const Sources& from);
    void addStartLevelButtons(const Sources& from);
    void addVersion(const Sources& from);
    void showSettings();
    void toggleFullscreen();
    void selectStartLevel(int index);
    int trackOf(const Sprite& thumb) const;
    int dragTo(int u);                                            // moves the dragged thumb; its volume
    Sprite* thumbOfTrackAt(int u, int v) const;                   // the thumb whose track holds the point, or none
    void settle(int volume);                                      // the dragged thumb's volume takes effect; the drag ends
    void storeVolumes();

    lang::NonNullRef<User> user_;
    DialogOwner* owner_ = nullptr;                                // not counted
    lang::Ref<Sprite> backdrop_;
    lang::Ref<ButtonSprite> close_;
    lang::Ref<ButtonSprite> scores_;
    lang::Ref<ButtonSprite> box_;
    lang::Ref<Sprite> check_;
    lang::Ref<Sprite> effectsThumb_;
    lang::Ref<Sprite> musicThumb_;
    std::array<lang::Ref<ButtonSprite>, 3> levelButtons_;
    lang::Ref<TextSprite> version_;

    Sprite* dragged_ = nullptr;                                   // one of the thumbs, or none
    int grabOffset_ = 0;                                          // pointer x minus thumb x at the press
    int effectsTrackX_ = 0;
    int musicTrackX_ = 0;

    lang::Ref<AudioClip> previewSound_;
    lang::Ref<AudioClip> previewMusic_;
    bool previewMusicStarted_ = false;                            // the dialog set the preview music going
    std::vector<lang::Ref<AudioClip>> musicClips_;
};

} // namespace brix
