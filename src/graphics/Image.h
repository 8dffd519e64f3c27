// SPDX-License-Identifier: MIT
#pragma once

// A 32-bit image surface: top-down rows of ARGB words, no padding (the stride
// is width * 4 bytes). Its pixels are plain heap memory (as decoders deliver
// them) or a "DIB": pixels that our device context may draw on, with a memory
// device context of their own made on first need.
//
// An image is empty (no pixels), loaded, or flushed (pixels freed, size and
// name kept so that reload can decode it again).
//
// A loaded image of a data-file item, or one that keeps the bytes it was
// decoded from (keepEncoded), may also be put aside (putAside): its pixels
// are freed, yet it stays loaded, and the first look at its pixels
// (getPixels, surface, getDC, ensureDIB, clearRect) decodes them again, to
// the same pixels. So a picture takes memory only from its first drawing
// until it is put aside again. An image whose pixels may have been written
// (through getDC, getGraphics or clearRect) is never put aside.

#include "graphics/CDC.h"
#include "graphics/Color.h"
#include "platform/drawing/surface.h"
#include "runtime/Arrays.h"
#include "runtime/Object.h"
#include "runtime/String.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace brix {

class GraphicsI;

class Image : public lang::Object {
    LANG_CLASS(Image, Object)

    Image() = default;                                          // empty, 0 by 0
    explicit Image(const lang::String& name);                   // keeps the name, then load
    Image(const uint8_t* bytes, size_t length);                 // decode; the bytes may go once this returns
    Image(int width, int height, bool clear, bool dib);         // an empty surface; cleared pixels are 0
    ~Image() override;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    virtual lang::Ref<GraphicsI> getGraphics();                 // a new image context, no effects of its own
    virtual int getStride() const { return width_ * 4; }        // in bytes
    virtual ARGB* getPixels() const;                            // none when not loaded

    void load();                                                // read the named bytes and decode them
    void decode(const uint8_t* bytes, size_t length);           // fills the surface or leaves the image empty
    void ensureDIB();                                           // make the pixels drawable by a device context; keeps them
    CDC* getDC();                                               // the memory DC, made on first use (ensureDIB first); not counted
    CDC* peekDC() const { return dc_.get(); }                   // the memory DC when there is one
    void flush();                                               // free the pixels and the DC; size and name stay
    void keepEncoded(std::vector<uint8_t> bytes);               // the bytes it was just decoded from, for putAside
    bool putAside();                                            // see above; false, and no change, when it cannot be
    bool isAside() const { return aside_.load(std::memory_order_acquire); }
    void reload();                                              // decode again when flushed and named
    void clearRect(int x, int y, int w, int h);                 // zero those pixels; x and y must be 0 or more
    bool setTransparent(bool transparent);                      // false, and no change, without pixels

    bool isLoaded() const { return isAside() || !pixels_.empty(); }
    bool isTransparent() const { return transparent_; }
    bool hasDIB() const { return dib_; }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    const lang::String& getName() const { return name_; }
    platform::Surface surface() const;                          // invalid when not loaded

private:
    void clearSurface();                                        // no pixels, no DC, size 0, opaque
    void bringBack() const;                                     // decode an image put aside


    int width_ = 0;
    int height_ = 0;
    mutable std::vector<ARGB> pixels_;                          // brought back by const looks, see bringBack
    bool dib_ = false;
    lang::Ref<CDC> dc_;
    bool transparent_ = false;
    lang::String name_;
    bool written_ = false;                                      // its pixels may differ from its item's
    std::vector<uint8_t> encoded_;                              // see keepEncoded
    // Putting aside happens where nothing draws (a screen being built, a
    // stage ending, under the canvas's monitor); bringing back may happen on
    // any thread that looks at the pixels, one at a time.
    mutable std::atomic<bool> aside_ { false };
    mutable std::mutex bringing_;
};

// A fixed-shape array of images. Like every object array it counts nothing:
// whoever fills it releases the images before shortening or destroying it.
// It lives here rather than with the other typed arrays because the runtime
// cannot see Image.
class ImageArray : public lang::ObjectArrayOf<Image> {
    LANG_CLASS(ImageArray, ObjectArray)
    using ObjectArrayOf::ObjectArrayOf;
};

// The images in order, in the form the sprites' init takes.
inline std::vector<Image*> imagesOf(const ImageArray& images)
{
    std::vector<Image*> list;
    list.reserve(static_cast<size_t>(images.length()));
    for (int i = 0; i < images.length(); ++i)
        list.push_back(images.at(i));
    return list;
}

} // namespace brix
