// SPDX-License-Identifier: MIT
#pragma once

// The sound switch (F3) made visible: a crossed-out speaker in the side
// panel's lower corner for as long as the sound is off, and for a moment
// after each switch a word above it that says which way it went.
//
// Threads: changed under the canvas monitor, like every sprite of the game.

#include "runtime/Ref.h"
#include "sprites/TextSprite.h"

namespace brix {

class Image;
class Sprite;

// A text that hides itself a number of ticks after it was shown.
class CueText : public TextSprite {
    LANG_CLASS(CueText, TextSprite)

    CueText(Font* font, const Color& main, const Color& outline, int ticks);

    void showFor(const lang::String& text);                       // shown from now, for the ticks
    bool step(int tick, lang::Rectangle& out) override;
    bool isAtRest() const override { return left_ == 0 && TextSprite::isAtRest(); }

private:
    int ticks_;
    int left_ = 0;
};

class SoundSign {
public:
    static constexpr int cueTicks = 45;                           // about a second and a half

    // The speaker's corner and the word's place, from the side panel's top
    // left corner (x, y) and its height.
    void build(int panelX, int panelY, int panelHeight);
    void show(bool soundOn);                                      // after a switch
    Sprite* mark() const;                                         // shown while the sound is off
    CueText* cue() const { return cue_.get(); }

    static lang::Ref<Image> drawSpeaker(int size);                // white, crossed in red, on clear

private:
    lang::Ref<Sprite> mark_;
    lang::Ref<CueText> cue_;
};

} // namespace brix
