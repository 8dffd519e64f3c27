// SPDX-License-Identifier: MIT
#pragma once

// The message box the box process draws itself, in the game's look: a glass
// panel with the caption in gold, an icon, the text wrapped to the panel and
// scrolled when it is taller than the screen allows, and the game's button
// picture under each answer. Its layout and its keys are plain functions, so
// they are tested without a display; showDrawnBox puts it on the screen.

#include "platform/drawing/dc.h"
#include "platform/window/display.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The buttons' picture: two frames of width x frameHeight one above the
// other, plain then lit. Empty: the box draws a plain capsule instead.
struct BoxButtonPicture {
    int width = 0;
    int frameHeight = 0;
    std::vector<uint32_t> argb; // width * 2 * frameHeight words, straight alpha
};

// The look the game gives its boxes; set once its data is loaded.
void setMessageBoxLook(BoxButtonPicture button);
BoxButtonPicture messageBoxLook();

struct BoxContent {
    std::string caption;
    std::string text;
    MessageBoxButtons buttons = MessageBoxButtons::ok;
    MessageBoxIcon icon = MessageBoxIcon::none;
    BoxButtonPicture button;
};

// The answers a box gives, as the box process reports them.
inline constexpr int boxAnswerOk = 0;
inline constexpr int boxAnswerYes = 1;
inline constexpr int boxAnswerNo = 2;
inline constexpr int boxAnswerClosed = -1;                  // its window was closed

// The fonts a box is drawn with.
struct BoxFonts {
    std::shared_ptr<const Font> caption;
    std::shared_ptr<const Font> text;
    std::shared_ptr<const Font> button;
    static BoxFonts open();                                 // the game's faces
    bool usable() const;                                    // every one has a face to draw with
};

struct BoxLayout {
    Size size;                                              // the whole box
    Rect caption;                                           // the caption's line
    Rect icon;                                              // empty without an icon
    Rect text;                                              // the visible part of the text
    std::vector<std::string> lines;                         // the text wrapped to text.width
    int lineHeight = 1;
    int visibleLines = 0;
    int maxScroll = 0;                                      // the first line shown can go from 0 to this
    std::vector<Rect> buttons;                              // left to right
    std::vector<int> answers;                               // each button's answer
};

// The box for that content on a screen (or work area) of that size: as
// narrow as its text allows up to a readable width, never larger than the
// screen less a margin; the text scrolls when the screen is too short for it.
BoxLayout layoutBox(const BoxContent& content, const BoxFonts& fonts, Size screen);

// The text broken into lines of at most `width` pixels: at its own line
// breaks, between words, and inside a word too long for a line.
std::vector<std::string> wrapToWidth(const std::string& text, const Font& font, int width);

// What the keyboard does in a box.
enum class BoxKey {
    enter,
    space,
    escape,
    left,
    right,
    tab,
    backTab,
    up,
    down,
    pageUp,
    pageDown,
    home,
    end
};
struct BoxState {
    int focused = 0;                                        // the button with the ring
    int scroll = 0;                                         // the first line shown
};
// Applies a key; returns the answer when the key ends the box. Return
// presses the focused button, Space too; Escape answers OK or No; the arrows
// Left and Right and Tab move the ring; Up, Down, Page Up, Page Down, Home
// and End scroll the text.
std::optional<int> pressBoxKey(const BoxLayout& layout, BoxState& state, BoxKey key);

// Draws the box into a surface of layout.size; `lit` is the button under
// the pointer (or -1): it and the focused one show the lit frame.
void paintBox(const Surface& surface, const BoxContent& content, const BoxFonts& fonts, const BoxLayout& layout,
    const BoxState& state, int lit);

// Whether a pixel of a box of that size lies on its rounded panel (at least
// half covered). The pixels outside are the corners a shaped window leaves
// to what stands behind it.
bool insideBoxOutline(int x, int y, Size box);

// Shows the box in a window of its own, centred on the owner's window (an X
// window, or 0 for the screen's centre) and taking the keyboard, and waits
// for its answer. None when it cannot be shown (no display, no fonts). The
// box is laid out and painted as at 1x and shown `scale` times larger, each
// pixel a square block, as the game's picture is.
std::optional<int> showDrawnBox(const BoxContent& content, unsigned long ownerWindow, int scale = 1);

} // namespace platform
