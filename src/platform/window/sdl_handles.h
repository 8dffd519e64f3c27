// SPDX-License-Identifier: MIT
#pragma once

// Move-only owners of SDL handles. Private to the platform folder: only SDL
// backends include this.

#include <SDL.h>

#include <memory>

namespace platform::sdl {

template <class T, void (*destroy)(T*)>
struct Deleter {
    void operator()(T* p) const
    {
        if (p)
            destroy(p);
    }
};

using WindowPtr = std::unique_ptr<SDL_Window, Deleter<SDL_Window, SDL_DestroyWindow>>;
using RendererPtr = std::unique_ptr<SDL_Renderer, Deleter<SDL_Renderer, SDL_DestroyRenderer>>;
using TexturePtr = std::unique_ptr<SDL_Texture, Deleter<SDL_Texture, SDL_DestroyTexture>>;
using SurfacePtr = std::unique_ptr<SDL_Surface, Deleter<SDL_Surface, SDL_FreeSurface>>;
using CursorPtr = std::unique_ptr<SDL_Cursor, Deleter<SDL_Cursor, SDL_FreeCursor>>;

// One reference to an SDL subsystem: SDL counts them, so the audio code can
// hold its own.
class Subsystem {
public:
    explicit Subsystem(Uint32 flags)
        : flags_(flags)
        , ok_(SDL_InitSubSystem(flags) == 0)
    {
    }
    ~Subsystem()
    {
        if (ok_)
            SDL_QuitSubSystem(flags_);
        // SDL keeps some things (its D-Bus connection) until SDL_Quit; the
        // last subsystem to go takes them along.
        if (!abandoned_ && SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
            SDL_Quit();
    }
    Subsystem(const Subsystem&) = delete;
    Subsystem& operator=(const Subsystem&) = delete;
    bool ok() const { return ok_; }
    // Left as it is at the end, SDL_Quit included: for a display that went away.
    void abandon()
    {
        ok_ = false;
        abandoned_ = true;
    }

private:
    Uint32 flags_;
    bool abandoned_ = false;
    bool ok_;
};

// A surface that borrows ARGB pixels (0xAARRGGBB words, no padding).
inline SurfacePtr borrowArgb(const uint32_t* argb, int width, int height)
{
    return SurfacePtr(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), width, height, 32, width * 4,
        SDL_PIXELFORMAT_ARGB8888));
}

} // namespace platform::sdl
