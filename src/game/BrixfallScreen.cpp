// SPDX-License-Identifier: MIT
// The canvas's screen, built from the data behind the loading screen.

#include "game/BrixfallCanvas.h"

#include "resources/ResourceFile.h"
#include "shell/Audio.h"
#include "shell/AudioClip.h"
#include "shell/User.h"

#include <algorithm>

namespace brix {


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
        letterbox_ = screen_.edgeColour();
        if (screen_.scoresDialog) {
            screen_.scoresDialog->setReplayCheck([this](const lang::String& name) {
                return replayLibrary_ && replayLibrary_->has(std::string(name.view()));
            });
        }
        showGroup_ = !user_ || user_->getInt("SHOWGROUP", 1) != 0;
        Game::ScreenState state = screen_.gameState();
        state.layout = layout;
        game_->screenBuilt(state);
    }
    GameCanvas::buildScreen(images, std::move(clips));
}

} // namespace brix
