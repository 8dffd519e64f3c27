// SPDX-License-Identifier: MIT
#pragma once

// A window's pictures sent to a local X server through shared memory, in
// place of SDL's window surface: SDL puts the picture and then waits for
// the server to finish with it (a round trip after every present). Here
// the puts go on a connection of their own, which carries nothing else: no
// input to read, so the window thread never wakes for it. A put asks for a
// completion event, and a buffer is written again only once its
// completion came (it is read just before the buffer is needed).
// Meanwhile a second buffer takes the next picture, brought up to date with
// what the other one got since; it is made only when the server is more
// than a few milliseconds late, and only for a window of up to 4 MiB of
// pixels (larger ones wait: the server is late only after a resize, with
// a whole picture to take).
//
// Only where the server shares memory with us (MIT-SHM, a local
// connection) and the window's visual takes our pixels as they are (32 bits,
// 8 bits a channel in our order); elsewhere SDL's window surface stays.
// On the window thread only.

#include "platform/drawing/region.h"
#include "platform/drawing/surface.h"
#include "platform/window/window_backend.h"

#include <memory>
#include <vector>

struct SDL_Window;

namespace platform::sdl {

class X11Present {
public:
    X11Present();
    ~X11Present();
    X11Present(const X11Present&) = delete;
    X11Present& operator=(const X11Present&) = delete;

    // Takes the X window behind an SDL window; false (and SDL's window
    // surface for it) when shared memory cannot carry its pictures.
    bool attach(SDL_Window* window);
    bool attached() const { return connection_ != nullptr; }
    // The display went away: our memory is let go without a word to it.
    void abandon();

    // The buffer for the next picture, the window's size in pixels. It
    // holds the last picture sent unless `fresh` (a new size: nothing of
    // ours). Invalid when no buffer can be had: SDL's surface then.
    Surface frame(int width, int height, bool& fresh);
    // Sends what the picture begun by frame() changed: the rectangles
    // written, or all of it when `whole`.
    void send(const std::vector<Rect>& written, bool whole);

    // Whether the server blows the picture up itself (RENDER, with a
    // nearest-neighbour transform) for this placement: asked for with
    // BRIX_SERVER_SCALE=1, a whole factor above 1, the picture inside the
    // window. Our buffers then hold the
    // picture at its own size, which reaches a pixmap of the server's.
    bool scalesOnServer(const Placement& placement) const;
    // Presents that way: the changes of `surface`, the bars when they
    // change (or the window was `exposed`). No present (0) when no
    // buffer can be had.
    PresentStats presentScaled(WindowSurface& surface, const Presentation& how, bool exposed);

    // Waits until the server has taken every put sent so far (at most a
    // second). For tests, which read the window back on another connection.
    void sync();

    // For tests: the server counts as late with every put (a frame then
    // never goes into the buffer of the frame before), so that the second
    // buffer and what it copies are used every time.
    static bool lateForTests;

    struct Buffer;

private:
    void detach();
    Buffer* make(int width, int height);
    void release(std::unique_ptr<Buffer>& buffer);
    void take(void* event);
    void takeQueued();
    void readOnce();
    void waitFor(Buffer& buffer, int mostMs);
    void copyStale(Buffer& into, const Buffer& from);
    void put(uint32_t drawable, const std::vector<Rect>& written, bool whole);
    bool makePixmap(int width, int height);
    void freePixmap();
    void setScale(int scale);

    void* connection_ = nullptr;                 // xcb's, of our own
    int connectionFd_ = -1;
    uint32_t window_ = 0;
    uint32_t gc_ = 0;
    uint8_t depth_ = 0;
    uint8_t completion_ = 0;                     // the completion event's code
    // The server's scaling: RENDER's picture of the window, and a pixmap
    // of the picture's size with its picture, transformed by 1/scale.
    bool render_ = false;
    uint32_t format_ = 0;                        // RENDER's format of the window's visual
    uint32_t windowPicture_ = 0;
    uint32_t pixmap_ = 0;
    uint32_t pixmapPicture_ = 0;
    int pixmapWidth_ = 0;
    int pixmapHeight_ = 0;
    int pixmapScale_ = 0;
    Presentation lastScaled_;
    bool hasLastScaled_ = false;
    std::vector<Rect> written_;
    std::unique_ptr<Buffer> buffers_[2];
    int current_ = 0;                            // the buffer of the last picture
    int width_ = 0;
    int height_ = 0;
};

} // namespace platform::sdl
