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

lang::Ref<GraphicsI> Image::getGraphics() { return lang::make<GraphicsI>(this); }

ARGB* Image::getPixels() const { return isLoaded() ? const_cast<ARGB*>(pixels_.data()) : nullptr; }

platform::Surface Image::surface() const
{
    if (!isLoaded())
        return {};
    return { getPixels(), width_, height_, width_ };
}

void Image::load()
{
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
    if (!bytes || length < 7)
        return;
    DecodedImage decoded = decodeImage(bytes, length);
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
    if (!isLoaded() && width_ > 0 && height_ > 0)
        pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
    dib_ = true;
}

CDC* Image::getDC()
{
    if (!dc_) {
        ensureDIB();
        dc_ = lang::make<CDC>(std::make_unique<platform::DeviceContext>(surface()));
    }
    return dc_.get();
}

void Image::flush()
{
    transparent_ = false;
    if (dc_) {
        dc_->get()->selectSurface({});
        dc_ = nullptr;
    }
    std::vector<ARGB>().swap(pixels_);
    dib_ = false;
}

void Image::reload()
{
    if (!isLoaded() && !name_.isEmpty())
        load();
}

void Image::clearRect(int x, int y, int w, int h)
{
    if (!isLoaded())
        return;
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
