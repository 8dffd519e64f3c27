// SPDX-License-Identifier: MIT
// The canvas's screen, built from the data behind the loading screen.

#include "game/BrixfallCanvas.h"

#include "resources/ResourceFile.h"
#include "shell/Audio.h"
#include "shell/AudioClip.h"
#include "shell/User.h"

#include <algorithm>

namespace brix {

namespace {

// The colour of the bars beside the picture when it is scaled: the average
// of the backdrop's outermost pixels, so the picture seems to run on.
uint32_t edgeColour(const Image& image)
{
    const ARGB* pixels = image.getPixels();
    const int width = image.getWidth();
    const int height = image.getHeight();
    if (!pixels || width <= 0 || height <= 0)
        return 0xFF000000u;
    const int stride = image.getStride() / 4;
    uint64_t red = 0, green = 0, blue = 0, count = 0;
    const auto add = [&](int x, int y) {
        const uint32_t p = pixels[static_cast<size_t>(y) * stride + x];
        red += (p >> 16) & 0xFF;
        green += (p >> 8) & 0xFF;
        blue += p & 0xFF;
        ++count;
    };
    for (int x = 0; x < width; ++x) {
        add(x, 0);
        if (height > 1)
            add(x, height - 1);
    }
    for (int y = 1; y + 1 < height; ++y) {
        add(0, y);
        if (width > 1)
            add(width - 1, y);
    }
    return 0xFF000000u | static_cast<uint32_t>((red / count) << 16 | (green / count) << 8 | blue / count);
}

} // namespace

// ---- The screen

void BrixfallCanvas::buildScreen(const ImageArray& images, std::vector<lang::Ref<AudioClip>> clips)
{
    // The sprites are made with the canvas monitor free: a window close
    // stops the canvas, which takes the monitor, and the walk gives up
    // when it sees the stop. Only handing the screen over is locked.
    const std::vector<Image*> imageList = imagesOf(images);
    std::vector<int32_t> layout;
    std::optional<BoardGeometry> geometry;
    {
        lang::Synchronized guard(*this);
        levelDisplay_.resetPopups();
        createOffscreen(size_.width, size_.height);
        layout = layoutNumbers_;
        if (game_)
            geometry = game_->board().geometry();
    }
    if (imageList.empty() || !geometry) {
        GameCanvas::buildScreen(images, std::move(clips));
        return;
    }

    std::vector<AudioClip*> clipList;
    for (const auto& c : clips)
        clipList.push_back(c.get());
    ScreenSources sources;
    sources.images = imageList;
    sources.layout = layout;
    sources.texts = texts_.get();
    sources.clips = clipList;
    sources.user = user_.get();
    sources.dialogOwner = dialogOwner_;
    sources.loadText = [](int32_t id) { return loadString(id); };
    sources.geometry = *geometry;
    sources.cancelled = [this] { return buildCancelled(); };
    Screen screen = ScreenBuilder::build(sources);
    if (!screen.complete)
        return;

    {
        lang::Synchronized guard(*this);
        if (buildCancelled())
            return;
        screen_ = std::move(screen);
        screen_.fileInto(*sprites_);
        display_->setSprites(screen_.board);
        levelDisplay_.setSprites(screen_.levelSprites());
        if (screen_.scoreDisplay)
            screen_.scoreDisplay->setValue(game_->levels().score());
        const int musicVolume = user_ ? user_->getInt("VOLUMEMUSIC", defaultMusicVolume) : defaultMusicVolume;
        for (Sound music : musicSounds) {
            const size_t index = static_cast<size_t>(soundIndex(music));
            if (index < clips.size() && clips[index])
                clips[index]->setVolume(musicVolume);
        }
        setEffectsVolume(user_ ? user_->getInt("VOLUMEFX", defaultEffectsVolume) : defaultEffectsVolume);
        // Kept until the game shows: the screen is built behind the loading screen.
        if (screen_.backdrop && screen_.backdrop->getImage())
            letterbox_ = edgeColour(*screen_.backdrop->getImage());
        if (screen_.scoresDialog) {
            screen_.scoresDialog->setReplayCheck([this](const lang::String& name) {
                return replayLibrary_ && replayLibrary_->has(std::string(name.view()));
            });
        }
        showGroup_ = !user_ || user_->getInt("SHOWGROUP", 1) != 0;
        Game::ScreenState state = screenState();
        state.layout = layout;
        game_->screenBuilt(state);
    }
    GameCanvas::buildScreen(images, std::move(clips));
}

} // namespace brix
