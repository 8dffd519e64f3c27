// SPDX-License-Identifier: MIT
#include "game/SoundSign.h"

#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Image.h"
#include "platform/system/locale.h"
#include "sprites/Sprite.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace brix {

namespace {

// Draws the crossed-out speaker pixel by pixel, places it in the panel's lower left corner and
// runs the word that appears above it after a switch. build has to come first: it makes both
// sprites hidden, and show does nothing until then. show sets the mark's visibility from the sound
// state and starts the word's countdown, which CueText::step runs down until the word hides
// itself.
constexpr int speakerSize = 30;
constexpr int cornerInset = 8;

// Signed distance from (px, py) to the segment a-b, less the half width.
float segment(float px, float py, float ax, float ay, float bx, float by, float halfWidth)
{
    // t is where the nearest point lies along the segment, held to 0..1 so that the stroke gets
    // round ends. The points a and b must differ, because the squared length is the divisor.
    const float dx = bx - ax, dy = by - ay;
    const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - ax - t * dx, py - ay - t * dy) - halfWidth;
}

} // namespace

CueText::CueText(Font* font, const Color& main, const Color& outline, int ticks)
    : TextSprite(font, main, outline, true, false)
    , ticks_(ticks)
{
}

void CueText::showFor(const lang::String& text)
{
    setText(text);
    // A switch while a word still shows starts the count afresh, so the new word gets its full
    // time.
    left_ = ticks_;
    setVisible(true);
}

bool CueText::step(int tick, lang::Rectangle& out)
{
    // The count stops at 0, so the hiding happens once per showFor. With ticks_ at 45 the 45th
    // step hides the word, before the base class takes its step.
    if (left_ > 0 && --left_ == 0)
        setVisible(false);
    return TextSprite::step(tick, out);
}

lang::Ref<Image> SoundSign::drawSpeaker(int size)
{
    // The shape is laid out on a grid of 22 units; at size 30 a unit is about 1.36 pixels.
    const float s = static_cast<float>(size) / 22.0f;
    // Coverage of the white speaker and of the red cross, four samples a pixel.
    std::vector<int> body(static_cast<size_t>(size * size)), cross(body.size());
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            for (int sample = 0; sample < 4; ++sample) {
                const float px = (x + 0.25f + 0.5f * (sample % 2)) / s;
                const float py = (y + 0.25f + 0.5f * (sample / 2)) / s;
                // The box and the cone of a speaker facing right, then an X beside it.
                const bool box = px >= 3 && px <= 7 && py >= 8 && py <= 14;
                // The cone's half height grows from 1.5 at px 7 to 1.5 + 5 * 0.9 = 6 at px 12.
                const bool cone = px >= 7 && px <= 12 && std::fabs(py - 11) <= 1.5f + (px - 7) * 0.9f;
                const float d = std::min(segment(px, py, 14.5f, 7.5f, 20, 14.5f, 1.3f),
                    segment(px, py, 20, 7.5f, 14.5f, 14.5f, 1.3f));
                body[static_cast<size_t>(y * size + x)] += box || cone;
                cross[static_cast<size_t>(y * size + x)] += d <= 0;
            }
        }
    }
    auto image = lang::make<Image>(size, size, true, false);
    ARGB* pixels = image->getPixels();
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const size_t i = static_cast<size_t>(y * size + x);
            // A dark rim round both, so the mark reads on any backdrop.
            int near = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (x + dx >= 0 && y + dy >= 0 && x + dx < size && y + dy < size) {
                        const size_t j = static_cast<size_t>((y + dy) * size + x + dx);
                        near = std::max(near, body[j] + cross[j]);
                    }
            // The dark rim, and over it white or red by the sample count.
            const int alpha = std::min(255, near * 64);
            const int cover = std::max(body[i], cross[i]);
            const ARGB top = cross[i] ? 0xFF4A3A : 0xF2F6FF;
            // Goes from dark to light in quarters: the white speaker's red byte with cover 2 is 10
            // + 232 * 2 / 4 = 126.
            auto mix = [&](int shift) {
                const int dark = (0x0A1430 >> shift) & 0xFF, light = static_cast<int>((top >> shift) & 0xFF);
                return static_cast<ARGB>(dark + (light - dark) * cover / 4) << shift;
            };
            const ARGB pixel = static_cast<ARGB>(alpha) << 24 | mix(16) | mix(8) | mix(0);
            pixels[i] = pixel;
        }
    }
    image->setTransparent(true);
    return image;
}

void SoundSign::build(int panelX, int panelY, int panelHeight)
{
    mark_ = lang::make<Sprite>();
    mark_->setImage(drawSpeaker(speakerSize).get());
    mark_->setLocation(panelX + cornerInset, panelY + panelHeight - cornerInset - speakerSize);
    mark_->setVisible(false);
    auto font = lang::make<Font>("Arial", Font::BOLD, 16);
    cue_ = lang::make<CueText>(font.get(), Color::white(), Color(10, 20, 48), cueTicks);
    cue_->setAlignment(0);
    cue_->setLocation(panelX + cornerInset, panelY + panelHeight - cornerInset - speakerSize - 4);
    cue_->setVisible(false);
}

Sprite* SoundSign::mark() const { return mark_.get(); }

void SoundSign::show(bool soundOn)
{
    if (!mark_)
        return;
    mark_->setVisible(!soundOn);
    cue_->showFor(lang::String(platform::translate(soundOn ? N_("Sound on") : N_("Sound off"))));
}

} // namespace brix
