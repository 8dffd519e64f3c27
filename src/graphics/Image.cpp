// SPDX-License-Identifier: MIT
#include "graphics/Image.h"

#include "graphics/GraphicsI.h"
#include "resources/ImageDecoder.h"
#include "resources/ItemBytes.h"
#include "runtime/Exception.h"

#include <algorithm>
#include <cstring>

namespace brix {

Image::Image(const lang::String& name)
    : name_(name)
{
    load();
}

Image::Image(const uint8_t* bytes, size_t length) { decode(bytes, length); }

// Heap pixels here always start at 0, so the clear flag asks for nothing more.
Image::Image(int width, int height, bool, bool dib)
{
    if (width <= 0 || height <= 0)
        return;
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    dib_ = dib;
}

Image::~Image()
{
    // Contexts that still hold our DC must not draw into freed pixels.
    if (dc_)
        dc_->get()->selectSurface({});
}

lang::Ref<GraphicsI> Image::getGraphics()
{
    written_ = true;
    return lang::make<GraphicsI>(this);
}

ARGB* Image::getPixels() const
{
    bringBack();
    return pixels_.empty() ? nullptr : pixels_.data();
}

platform::Surface Image::surface() const
{
    ARGB* pixels = getPixels();
    if (!pixels)
        return {};
    return { pixels, width_, height_, width_ };
}

void Image::keepEncoded(std::vector<uint8_t> bytes)
{
    if (isLoaded())
        encoded_ = std::move(bytes);
}

bool Image::putAside()
{
    // Only its own bytes or an item of the data file, which is open for the
    // whole run, bring it back for certain; a file elsewhere may have gone.
    if (written_ || dc_ || pixels_.empty() || (encoded_.empty() && !name_.startsWith("+")))
        return false;
    std::lock_guard<std::mutex> guard(bringing_);
    std::vector<ARGB>().swap(pixels_);
    aside_.store(true, std::memory_order_release);
    return true;
}

void Image::bringBack() const
{
    if (!aside_.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> guard(bringing_);
    if (!aside_.load(std::memory_order_relaxed))
        return;
    DecodedImage decoded;
    if (!encoded_.empty()) {
        decoded = decodeImage(encoded_.data(), encoded_.size());
    } else {
        std::vector<uint8_t> bytes;
        try {
            if (readNamedBytes(name_, bytes) && bytes.size() >= 7)
                decoded = decodeImage(bytes.data(), bytes.size());
        } catch (lang::Exception* raised) {
            auto error = lang::adopt(raised);
        }
    }
    // The same item decodes to the same size; anything else (the data file
    // damaged since the start) leaves the image without pixels.
    if (decoded.width == width_ && decoded.height == height_
        && decoded.pixels.size() == static_cast<size_t>(width_) * static_cast<size_t>(height_))
        pixels_ = std::move(decoded.pixels);
    aside_.store(false, std::memory_order_release);
}

void Image::load()
{
    // When the bytes cannot be read, by a false result or an exception, decode is not reached and
    // the image stays as it was.
    std::vector<uint8_t> bytes;
    try {
        if (!readNamedBytes(name_, bytes))
            return;
    } catch (lang::Exception* raised) {
        auto error = lang::adopt(raised);
        return;
    }
    decode(bytes.data(), bytes.size());
}

void Image::clearSurface()
{
    aside_.store(false, std::memory_order_release);
    written_ = false;
    std::vector<uint8_t>().swap(encoded_);
    if (dc_) {
        dc_->get()->selectSurface({});
        dc_ = nullptr;
    }
    std::vector<ARGB>().swap(pixels_);
    width_ = height_ = 0;
    dib_ = false;
    transparent_ = false;
}

void Image::decode(const uint8_t* bytes, size_t length)
{
    clearSurface();
    // The signature test at the end reads six bytes, so shorter input must be turned away here.
    if (!bytes || length < 7)
        return;
    DecodedImage decoded = decodeImage(bytes, length);
    // Row arithmetic elsewhere relies on exactly width * height pixels, for example 6 for a 3 by 2
    // image.
    if (!decoded.isLoaded() || decoded.width <= 0 || decoded.height <= 0
        || decoded.pixels.size() != static_cast<size_t>(decoded.width) * static_cast<size_t>(decoded.height))
        return;
    width_ = decoded.width;
    height_ = decoded.height;
    pixels_ = std::move(decoded.pixels);
    transparent_ = decoded.transparent;
    // GIF images are delivered straight into drawable memory, which lets an
    // opaque one take the device-context copy instead of the blend.
    dib_ = std::memcmp(bytes, "GIF87a", 6) == 0 || std::memcmp(bytes, "GIF89a", 6) == 0;
}

void Image::ensureDIB()
{
    bringBack();
    if (pixels_.empty() && width_ > 0 && height_ > 0)
        pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
    dib_ = true;
}

CDC* Image::getDC()
{
    written_ = true;
    if (!dc_) {
        ensureDIB();
        dc_ = lang::make<CDC>(std::make_unique<platform::DeviceContext>(surface()));
    }
    return dc_.get();
}

void Image::flush()
{
    aside_.store(false, std::memory_order_release);
    transparent_ = false;
    if (dc_) {
        dc_->get()->selectSurface({});
        dc_ = nullptr;
    }
    std::vector<ARGB>().swap(pixels_);
    std::vector<uint8_t>().swap(encoded_);
    dib_ = false;
}

void Image::reload()
{
    // Images made from bytes or by size have no name and cannot be decoded again.
    if (!isLoaded() && !name_.isEmpty())
        load();
}

void Image::clearRect(int x, int y, int w, int h)
{
    bringBack();
    if (pixels_.empty())
        return;
    written_ = true;
    // Negative corners are cut like the far edges rather than trusted.
    const long left = std::max(x, 0);
    const long top = std::max(y, 0);
    const long right = std::min<long>(static_cast<long>(x) + w, width_);
    const long bottom = std::min<long>(static_cast<long>(y) + h, height_);
    for (long row = top; row < bottom && left < right; ++row)
        std::fill(pixels_.begin() + row * width_ + left, pixels_.begin() + row * width_ + right, 0u);
}

bool Image::setTransparent(bool transparent)
{
    if (!isLoaded())
        return false;
    transparent_ = transparent;
    return true;
}

} // namespace brix
