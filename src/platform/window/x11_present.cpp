// SPDX-License-Identifier: MIT
#include "platform/window/x11_present.h"

#include "platform/window/window_surface.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <xcb/render.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cstdlib>
#include <cstring>

namespace platform::sdl {

struct X11Present::Buffer {
    uint32_t segment = 0;                        // the server's name for it
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    bool busy = false;                           // a put of it the server may not have finished
    std::vector<Rect> stale;                     // what the other buffer got since this one last did

    Surface surface() const { return { pixels, width, height, width }; }
};

namespace {

xcb_connection_t* xcb(void* connection) { return static_cast<xcb_connection_t*>(connection); }

// Only a server on this machine can map our memory; one reached over a
// network would refuse the segment (or, behind a forwarded display, take
// an id that means something else there).
bool isLocal(const char* name) { return name && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0); }

// Beyond this many, what a buffer lacks is kept as one rectangle around
// them: a copy of a little more, instead of a list that grows while the
// other buffer is not needed.
constexpr size_t staleMost = 32;

void addStale(std::vector<Rect>& stale, const Rect& r)
{
    if (r.isEmpty())
        return;
    if (stale.size() < staleMost) {
        stale.push_back(r);
        return;
    }
    Rect all = r;
    for (const Rect& s : stale)
        all = all.united(s);
    stale.assign(1, all);
}

uint64_t bytesOf(const std::vector<Rect>& rects)
{
    uint64_t bytes = 0;
    for (const Rect& r : rects)
        bytes += static_cast<uint64_t>(r.width()) * static_cast<uint64_t>(r.height()) * 4;
    return bytes;
}

// Bringing the other buffer up to date costs a copy of what it lacks; a
// read of the connection (the completion of the last put is there long
// since) costs one call. Up to this much, the copy is cheaper.
constexpr uint64_t copyRatherThanReadBytes = 64 * 1024;

// BRIX_SERVER_SCALE=0 or 1 chooses who blows the picture up; otherwise our
// own scaler does. Measured at 4x on a 3840x2160 virtual server, the
// server's scaling took the window thread 0.23% of a core less and the X
// server 0.35 to 0.4% more: the whole machine pays less for ours, though
// the server's needs a buffer of the picture's size, not the window's.
constexpr bool serverScalesByDefault = false;

bool serverScaleWanted()
{
    const char* asked = std::getenv("BRIX_SERVER_SCALE");
    return asked && *asked ? std::strcmp(asked, "0") != 0 : serverScalesByDefault;
}

// RENDER's format for a visual, 0 when it has none (or is too old to
// transform and filter pictures).
uint32_t renderFormatOf(xcb_connection_t* c, xcb_visualid_t visual)
{
    const xcb_query_extension_reply_t* render = xcb_get_extension_data(c, &xcb_render_id);
    if (!render || !render->present)
        return 0;
    xcb_render_query_version_reply_t* version
        = xcb_render_query_version_reply(c, xcb_render_query_version(c, 0, 11), nullptr);
    const bool transforms = version && (version->major_version > 0 || version->minor_version >= 6);
    std::free(version);
    if (!transforms)
        return 0;
    xcb_render_query_pict_formats_reply_t* formats
        = xcb_render_query_pict_formats_reply(c, xcb_render_query_pict_formats(c), nullptr);
    if (!formats)
        return 0;
    uint32_t found = 0;
    for (auto screen = xcb_render_query_pict_formats_screens_iterator(formats); screen.rem;
        xcb_render_pictscreen_next(&screen)) {
        for (auto depth = xcb_render_pictscreen_depths_iterator(screen.data); depth.rem; xcb_render_pictdepth_next(&depth)) {
            for (auto v = xcb_render_pictdepth_visuals_iterator(depth.data); v.rem; xcb_render_pictvisual_next(&v)) {
                if (v.data->visual == visual)
                    found = v.data->format;
            }
        }
    }
    std::free(formats);
    return found;
}

xcb_render_fixed_t fixed(double value) { return static_cast<xcb_render_fixed_t>(value * 65536.0 + 0.5); }

constexpr int longestWaitMs = 1000;              // for a server that never completes: draw anyway
constexpr int shortWaitMs = 4;                   // before a second buffer is made
constexpr uint64_t secondBufferMostBytes = 4u << 20;  // beyond this, none is

} // namespace

bool X11Present::lateForTests = false;

X11Present::X11Present() = default;

X11Present::~X11Present() { detach(); }

bool X11Present::attach(SDL_Window* window)
{
    if (connection_)
        return true;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return false;
    Display* display = info.info.x11.display;
    const char* name = DisplayString(display);
    if (!isLocal(name))
        return false;
    // The pixels go as SDL's window surface would send them: in the
    // window's own visual (a virtual server's may be DirectColor).
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, info.info.x11.window, &attributes) || !attributes.visual)
        return false;
    const Visual* visual = attributes.visual;
    if ((visual->c_class != TrueColor && visual->c_class != DirectColor) || visual->red_mask != 0xFF0000
        || visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF || (attributes.depth != 24 && attributes.depth != 32))
        return false;

    xcb_connection_t* c = xcb_connect(name, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
    const xcb_setup_t* setup = xcb_get_setup(c);
    const uint8_t hostOrder = std::endian::native == std::endian::little ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST;
    bool format = false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        if (it.data->depth == attributes.depth)
            format = it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32;
    }
    bool ok = shm && shm->present && format && setup->image_byte_order == hostOrder;
    uint32_t gc = 0;
    if (ok) {
        gc = xcb_generate_id(c);
        const uint32_t noExposures = 0;
        xcb_generic_error_t* error = xcb_request_check(c,
            xcb_create_gc_checked(c, gc, static_cast<xcb_window_t>(info.info.x11.window), XCB_GC_GRAPHICS_EXPOSURES,
                &noExposures));
        ok = error == nullptr;
        std::free(error);
    }
    if (!ok) {
        xcb_disconnect(c);
        return false;
    }
    connection_ = c;
    connectionFd_ = xcb_get_file_descriptor(c);
    window_ = static_cast<uint32_t>(info.info.x11.window);
    gc_ = gc;
    depth_ = static_cast<uint8_t>(attributes.depth);
    completion_ = static_cast<uint8_t>(shm->first_event + XCB_SHM_COMPLETION);
    // Only a window without alpha: the pixmap's pixels go through RENDER
    // as they are, with nothing to blend.
    if (depth_ == 24 && serverScaleWanted()) {
        format_ = renderFormatOf(c, XVisualIDFromVisual(attributes.visual));
        if (format_) {
            windowPicture_ = xcb_generate_id(c);
            xcb_render_create_picture(c, windowPicture_, window_, format_, 0, nullptr);
            render_ = true;
        }
    }
    return true;
}

void X11Present::detach()
{
    if (!connection_)
        return;
    release(buffers_[0]);
    release(buffers_[1]);
    freePixmap();
    if (windowPicture_)
        xcb_render_free_picture(xcb(connection_), windowPicture_);
    xcb_disconnect(xcb(connection_));
    connection_ = nullptr;
    width_ = height_ = 0;
}

void X11Present::abandon()
{
    for (std::unique_ptr<Buffer>& buffer : buffers_) {
        if (buffer)
            shmdt(buffer->pixels);
        buffer.reset();
    }
    if (connection_)
        xcb_disconnect(xcb(connection_));
    connection_ = nullptr;
}

X11Present::Buffer* X11Present::make(int width, int height)
{
    xcb_connection_t* c = xcb(connection_);
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0)
        return nullptr;
    void* memory = shmat(id, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return nullptr;
    }
    auto buffer = std::make_unique<Buffer>();
    buffer->segment = xcb_generate_id(c);
    xcb_generic_error_t* error = xcb_request_check(c, xcb_shm_attach_checked(c, buffer->segment, static_cast<uint32_t>(id), 1));
    // Gone with the last detach, ours or the server's, even if we die.
    shmctl(id, IPC_RMID, nullptr);
    if (error) {
        std::free(error);
        shmdt(memory);
        return nullptr;
    }
    buffer->pixels = static_cast<uint32_t*>(memory);
    buffer->width = width;
    buffer->height = height;
    return buffer.release();
}

void X11Present::release(std::unique_ptr<Buffer>& buffer)
{
    if (!buffer)
        return;
    // After any put of it in the server's order: no need to wait for those.
    xcb_shm_detach(xcb(connection_), buffer->segment);
    xcb_flush(xcb(connection_));
    shmdt(buffer->pixels);
    buffer.reset();
}

void X11Present::take(void* event)
{
    const auto* generic = static_cast<const xcb_generic_event_t*>(event);
    // Errors (a put to a window just destroyed) need no answer.
    if ((generic->response_type & 0x7F) == completion_) {
        const auto* done = static_cast<const xcb_shm_completion_event_t*>(event);
        for (std::unique_ptr<Buffer>& buffer : buffers_) {
            if (buffer && buffer->segment == done->shmseg)
                buffer->busy = false;
        }
    }
    std::free(event);
}

void X11Present::takeQueued()
{
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(xcb(connection_)))
        take(event);
}

void X11Present::readOnce()
{
    if (xcb_generic_event_t* event = xcb_poll_for_event(xcb(connection_)))
        take(event);
    takeQueued();
}

void X11Present::waitFor(Buffer& buffer, int mostMs)
{
    xcb_connection_t* c = xcb(connection_);
    const uint32_t until = SDL_GetTicks() + static_cast<uint32_t>(mostMs);
    for (readOnce(); buffer.busy && !xcb_connection_has_error(c); readOnce()) {
        const int left = static_cast<int>(until - SDL_GetTicks());
        if (left <= 0)
            break;
        pollfd connection { connectionFd_, POLLIN, 0 };
        ::poll(&connection, 1, left);
    }
    // A server that never completes, or a lost one: drawn over anyway.
    if (mostMs >= longestWaitMs || xcb_connection_has_error(c))
        buffer.busy = false;
}

void X11Present::sync()
{
    for (std::unique_ptr<Buffer>& buffer : buffers_) {
        if (buffer && buffer->busy)
            waitFor(*buffer, longestWaitMs);
    }
}

void X11Present::copyStale(Buffer& into, const Buffer& from)
{
    const Surface to = into.surface();
    const Surface source = from.surface();
    const Rect bounds { 0, 0, to.width, to.height };
    for (const Rect& stale : into.stale) {
        const Rect r = stale.intersected(bounds);
        for (int y = r.top; y < r.bottom; ++y)
            std::memcpy(to.row(y) + r.left, source.row(y) + r.left, static_cast<size_t>(r.width()) * 4);
    }
    into.stale.clear();
}

Surface X11Present::frame(int width, int height, bool& fresh)
{
    fresh = false;
    if (!connection_ || width <= 0 || height <= 0)
        return {};
    if (width != width_ || height != height_ || !buffers_[0]) {
        release(buffers_[0]);
        release(buffers_[1]);
        buffers_[0].reset(make(width, height));
        current_ = 0;
        fresh = true;
        if (!buffers_[0]) {
            width_ = height_ = 0;
            return {};
        }
        width_ = width;
        height_ = height;
        return buffers_[0]->surface();
    }
    takeQueued();
    Buffer& last = *buffers_[current_];
    const int other = 1 - current_;
    Buffer* next = buffers_[other].get();
    const bool late = lateForTests;
    if (!late && last.busy && !(next && !next->busy && bytesOf(next->stale) <= copyRatherThanReadBytes))
        readOnce();
    if (!late && !last.busy)
        return last.surface();
    // A second buffer is the size of the window: a server that is only a
    // little late is waited for instead, and on a large window (33 MB at
    // 3840x2160) one that is late at all (a whole picture after a resize
    // takes it some milliseconds; the changes of a frame far less).
    if (!next) {
        const bool small = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4 <= secondBufferMostBytes;
        if (!late) {
            waitFor(last, small ? shortWaitMs : longestWaitMs);
            if (!last.busy)
                return last.surface();
        }
        buffers_[other].reset(make(width, height));
        next = buffers_[other].get();
        if (!next) {
            waitFor(last, longestWaitMs);
            return last.surface();
        }
        next->stale.assign(1, Rect { 0, 0, width, height });
    }
    if (next->busy)
        waitFor(*next, longestWaitMs); // both are out: the older one ends first
    copyStale(*next, last);
    current_ = other;
    return next->surface();
}

void X11Present::send(const std::vector<Rect>& written, bool whole)
{
    if (!connection_ || !buffers_[current_])
        return;
    put(window_, written, whole);
    xcb_flush(xcb(connection_));
}

void X11Present::put(uint32_t drawable, const std::vector<Rect>& written, bool whole)
{
    xcb_connection_t* c = xcb(connection_);
    Buffer& buffer = *buffers_[current_];
    Buffer* other = buffers_[1 - current_].get();
    const Rect bounds { 0, 0, width_, height_ };
    if (other) {
        for (const Rect& r : written)
            addStale(other->stale, r.intersected(bounds));
    }
    // One completion is enough: the server takes the puts in order.
    const auto put = [&](const Rect& r, bool last) {
        xcb_shm_put_image(c, drawable, gc_, static_cast<uint16_t>(width_), static_cast<uint16_t>(height_),
            static_cast<uint16_t>(r.left), static_cast<uint16_t>(r.top), static_cast<uint16_t>(r.width()),
            static_cast<uint16_t>(r.height()), static_cast<int16_t>(r.left), static_cast<int16_t>(r.top), depth_,
            XCB_IMAGE_FORMAT_Z_PIXMAP, last ? 1 : 0, buffer.segment, 0);
    };
    const Rect* lastRect = nullptr;
    if (!whole) {
        for (const Rect& r : written) {
            if (!r.intersected(bounds).isEmpty())
                lastRect = &r;
        }
    }
    if (whole) {
        put(bounds, true);
    } else if (lastRect) {
        for (const Rect& r : written) {
            const Rect clipped = r.intersected(bounds);
            if (!clipped.isEmpty())
                put(clipped, &r == lastRect);
        }
    } else {
        return;
    }
    buffer.busy = true;
}

bool X11Present::scalesOnServer(const Placement& place) const
{
    const Rect& p = place.picture;
    return render_ && connection_ && place.filter == ScaleFilter::sharp && place.integerScale >= 2 && p.left >= 0
        && p.top >= 0 && p.right <= place.outWidth && p.bottom <= place.outHeight && place.srcWidth > 0
        && place.srcHeight > 0 && p.width() == place.srcWidth * place.integerScale
        && p.height() == place.srcHeight * place.integerScale;
}

void X11Present::freePixmap()
{
    xcb_connection_t* c = xcb(connection_);
    if (pixmapPicture_)
        xcb_render_free_picture(c, pixmapPicture_);
    if (pixmap_)
        xcb_free_pixmap(c, pixmap_);
    pixmapPicture_ = pixmap_ = 0;
    pixmapWidth_ = pixmapHeight_ = pixmapScale_ = 0;
}

bool X11Present::makePixmap(int width, int height)
{
    xcb_connection_t* c = xcb(connection_);
    freePixmap();
    pixmap_ = xcb_generate_id(c);
    xcb_generic_error_t* error = xcb_request_check(c,
        xcb_create_pixmap_checked(c, depth_, pixmap_, window_, static_cast<uint16_t>(width), static_cast<uint16_t>(height)));
    if (error) {
        std::free(error);
        pixmap_ = 0;
        return false;
    }
    pixmapPicture_ = xcb_generate_id(c);
    xcb_render_create_picture(c, pixmapPicture_, pixmap_, format_, 0, nullptr);
    static constexpr char nearest[] = "nearest";
    xcb_render_set_picture_filter(c, pixmapPicture_, sizeof nearest - 1, nearest, 0, nullptr);
    pixmapWidth_ = width;
    pixmapHeight_ = height;
    return true;
}

// The window's pixel (x, y) shows the pixmap's (x / scale, y / scale): the
// transform maps the window onto the pixmap, sampled at pixel centres.
void X11Present::setScale(int scale)
{
    const xcb_render_fixed_t one = fixed(1), shrink = fixed(1.0 / scale);
    const xcb_render_transform_t transform { shrink, 0, 0, 0, shrink, 0, 0, 0, one };
    xcb_render_set_picture_transform(xcb(connection_), pixmapPicture_, transform);
    pixmapScale_ = scale;
}

PresentStats X11Present::presentScaled(WindowSurface& surface, const Presentation& how, bool exposed)
{
    PresentStats stats;
    const Placement& place = how.placement;
    bool fresh = false;
    const Surface picture = frame(place.srcWidth, place.srcHeight, fresh);
    if (!picture.isValid())
        return stats;
    xcb_connection_t* c = xcb(connection_);
    bool newPixmap = false;
    if (!pixmap_ || pixmapWidth_ != place.srcWidth || pixmapHeight_ != place.srcHeight) {
        if (!makePixmap(place.srcWidth, place.srcHeight)) {
            render_ = false; // our own scaling from the next present
            return stats;
        }
        newPixmap = true;
    }
    if (pixmapScale_ != place.integerScale)
        setScale(place.integerScale);
    const bool whole = fresh || newPixmap || !hasLastScaled_ || !samePlacement(place, lastScaled_.placement);
    const bool bars = whole || exposed || how.letterbox != lastScaled_.letterbox;
    lastScaled_ = how;
    hasLastScaled_ = true;

    const auto copy = [&](const Rect& r, const Surface& staging) {
        for (int y = r.top; y < r.bottom; ++y)
            std::memcpy(picture.row(y) + r.left, staging.row(y) + r.left, static_cast<size_t>(r.width()) * 4);
        written_.push_back(r);
        stats.bytes += static_cast<uint64_t>(r.width()) * static_cast<uint64_t>(r.height()) * 4;
        ++stats.uploads;
    };
    written_.clear();
    const Rect all { 0, 0, place.srcWidth, place.srcHeight };
    if (whole) {
        // What was staged is part of the whole picture copied just below.
        surface.takeChanges([](const Rect&, const Surface&) { });
        surface.withStaging([&](const Surface& staging) { copy(all, staging); });
    } else {
        surface.takeChanges([&](const Rect& changed, const Surface& staging) {
            const Rect r = changed.intersected(all);
            if (!r.isEmpty())
                copy(r, staging);
        });
    }
    put(pixmap_, written_, false);

    const int k = place.integerScale;
    const auto show = [&](const Rect& r) {
        xcb_render_composite(c, XCB_RENDER_PICT_OP_SRC, pixmapPicture_, XCB_RENDER_PICTURE_NONE, windowPicture_,
            static_cast<int16_t>(r.left * k), static_cast<int16_t>(r.top * k), 0, 0,
            static_cast<int16_t>(place.picture.left + r.left * k), static_cast<int16_t>(place.picture.top + r.top * k),
            static_cast<uint16_t>(r.width() * k), static_cast<uint16_t>(r.height() * k));
    };
    if (whole || exposed) {
        show(all);
    } else {
        for (const Rect& r : written_)
            show(r);
    }
    if (bars) {
        const auto channel = [&](int shift) { return static_cast<uint16_t>(((how.letterbox >> shift) & 0xFF) * 257); };
        const xcb_render_color_t colour { channel(16), channel(8), channel(0), 0xFFFF };
        std::vector<xcb_rectangle_t> rects;
        for (const Rect& bar : place.letterbox()) {
            if (!bar.isEmpty())
                rects.push_back({ static_cast<int16_t>(bar.left), static_cast<int16_t>(bar.top),
                    static_cast<uint16_t>(bar.width()), static_cast<uint16_t>(bar.height()) });
        }
        if (!rects.empty())
            xcb_render_fill_rectangles(c, XCB_RENDER_PICT_OP_SRC, windowPicture_, colour,
                static_cast<uint32_t>(rects.size()), rects.data());
    }
    xcb_flush(c);
    stats.presents = 1;
    return stats;
}

} // namespace platform::sdl
