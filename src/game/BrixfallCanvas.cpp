// SPDX-License-Identifier: MIT
#include "game/BrixfallCanvas.h"

#include "build/BuildSettings.h"
#include "platform/system/clock.h"
#include "platform/system/locale.h"
#include "platform/system/open_address.h"
#include "platform/window/window_system.h"
#include "shell/Cursor.h"
#include "shell/User.h"

#include <filesystem>

namespace brix {

BrixfallCanvas::BrixfallCanvas() { tickPeriod_ = gameTickPeriod; }

BrixfallCanvas::~BrixfallCanvas()
{
    // The game reports to the display, whose sprites go with the screen.
    game_.reset();
    display_.reset();
}

void BrixfallCanvas::init(const lang::String& programDir, User* user, const lang::String& descriptionName)
{
    GameCanvas::init(programDir, user, descriptionName);
    if (descriptionName_.isEmpty())
        descriptionName_ = defaultDescription;
    setSpriteCount(entry::count);
    loadDescription(programDir);

    {
        lang::Synchronized guard(*this);
        game_.reset();
        display_.reset();
        preview_.reset();
        levelDisplay_.setBoardDisplay(nullptr);
        // The board's own numbers must make a board as they stand; every
        // other number is cut to the bounds.
        const auto geometry = BoardGeometry::fromLayout(layoutNumbers_);
        layoutBounds::cut(layoutNumbers_);
        if (geometry) {
            game_ = std::make_unique<Game>(*geometry, static_cast<GameView&>(*this));
            display_ = std::make_unique<BoardDisplay>(*geometry, game_->motion());
            preview_ = std::make_unique<GroupPreview>(*geometry);
            display_->setBoard(&game_->board());
            game_->setBoardDisplay(display_.get());
            game_->setLevelView(&levelDisplay_);
            game_->setReplayLibrary(replayLibrary_);
            game_->setSeedOverride(seedOverride_);
            return;
        }
    }
    // A description that could not be read has said so already.
    if (!descriptionFailed())
        showMessage(noBoardMessage);
}

uint32_t BrixfallCanvas::tickCount() const { return platform::tickCount(); }

bool BrixfallCanvas::pointerInside()
{
    return windowHandle() != platform::WindowId::none && isMouseInside();
}

void BrixfallCanvas::openAddress(const std::string& address) { platform::openAddress(address); }

void BrixfallCanvas::showCursor(bool hand)
{
    if (Cursor* cursor = hand ? Cursor::button() : Cursor::arrow())
        setCursor(cursor);
}

bool BrixfallCanvas::buildCancelled() const { return isStopRequested(); }

void BrixfallCanvas::start()
{
    GameCanvas::start();
    uint32_t letterbox = 0;
    {
        lang::Synchronized guard(*this);
        letterbox = letterbox_;
    }
    // Zero means that no letterbox colour is set, and the window is left as it is.
    if (letterbox != 0) {
        if (platform::WindowSystem* system = platform::WindowSystem::current())
            system->setLetterboxColour(getWindowHandle(), letterbox);
    }
}

void BrixfallCanvas::stop()
{
    finishRecording();
    GameCanvas::stop();
}

// ---- The game, for the frame and the tests

void BrixfallCanvas::setReplayLibrary(ReplayLibrary* library)
{
    lang::Synchronized guard(*this);
    replayLibrary_ = library;
    if (game_)
        game_->setReplayLibrary(library);
}

void BrixfallCanvas::setSeedOverride(std::optional<uint32_t> seed)
{
    lang::Synchronized guard(*this);
    seedOverride_ = seed;
    if (game_)
        game_->setSeedOverride(seed);
}

bool BrixfallCanvas::startPlayback(const Replay& replay)
{
    lang::Synchronized guard(*this);
    return game_ && game_->startPlayback(replay);
}

void BrixfallCanvas::stopPlayback()
{
    lang::Synchronized guard(*this);
    if (game_)
        game_->stopPlayback();
}

void BrixfallCanvas::setPlaybackEndsProgram(bool on)
{
    lang::Synchronized guard(*this);
    if (game_)
        game_->setPlaybackEndsProgram(on);
}

void BrixfallCanvas::finishRecording()
{
    lang::Synchronized guard(*this);
    if (game_)
        game_->finishRecording();
}

void BrixfallCanvas::togglePause()
{
    lang::Synchronized guard(*this);
    if (game_)
        game_->togglePause();
}

void BrixfallCanvas::suspend()
{
    lang::Synchronized guard(*this);
    if (!game_)
        return;
    if (!game_->isPlayingBack())
        game_->pauseIfPausable();
    game_->noteHeld();
}

// ---- One tick

void BrixfallCanvas::tick()
{
    lang::Synchronized guard(*this);
    if (game_)
        game_->tick();
    else
        GameCanvas::tick();
}

bool BrixfallCanvas::atRest()
{
    lang::Synchronized guard(*this);
    // Every step of beforeStep must have nothing to do, now or later.
    return game_ && !hoveredButton_ && game_->isAtRest() && levelDisplay_.isAtRest(game_->levels().score())
        && display_->isAtRest() && GameCanvas::atRest();
}

void BrixfallCanvas::skipTicks(int64_t count)
{
    lang::Synchronized guard(*this);
    if (game_)
        game_->skipTicks(count);
    GameCanvas::skipTicks(count);
}

void BrixfallCanvas::beforeStep()
{
    levelDisplay_.rollScore(game_->levels().score());
    levelDisplay_.hideFadedPopups();
    if (game_->ticks() % 3 == 0)
        display_->stepExplosions();
    display_->checkHover(state() == State::playing);
    updateKeyboardMarks();
    levelDisplay_.stepClearBanner();
    display_->finishPaintFlash();
    if (hoveredButton_ && !pointerInside()) {
        if (hoveredButton_->getState() != 0)
            hoveredButton_->setState(1);
        stopSound(Sound::buttonHover);
        hoveredButton_ = nullptr;
    }
}

void BrixfallCanvas::updateGroupPreview()
{
    if (!preview_)
        return;
    const Cell pointed = display_->pointedCell();
    if (showGroup_ && state() == State::playing && !game_->isPlayingBack() && pointed.row >= 1)
        preview_->update(game_->board(), pointed);
    else
        preview_->clear();
    display_->lightCells(preview_->cells());
    TextSprite* points = screen_.groupPoints.get();
    AnimateSprite* block = display_->blockAt(pointed.column, pointed.row);
    FancyContainer* board = screen_.board.container.get();
    if (!points)
        return;
    if (preview_->cells().empty() || !block || !board) {
        points->setVisible(false);
        return;
    }
    // Just above the pointed block, or below it in the top row; the text's y is its bottom.
    lang::String text("+");
    text.append(static_cast<int32_t>(
        game_->levels().pointsFor(static_cast<int>(preview_->cells().size()), preview_->wasGroup())));
    if (points->getText() != text)
        points->setText(text);
    const int cell = game_->board().geometry().cellSize;
    const int x = board->getX() + block->getX() + cell / 2;
    int y = board->getY() + block->getY() - 1;
    if (y - points->getHeight() < board->getY())
        y = board->getY() + block->getY() + cell + points->getHeight();
    points->setLocation(x, y);
    points->setVisible(true);
}

void BrixfallCanvas::updateReplayBanner()
{
    TextSprite* banner = screen_.replayBanner.get();
    if (!banner)
        return;
    const bool on = game_->isPlayingBack();
    // Made again only when it changes: a watch's tick allocates nothing.
    const int shown = !on ? -1 : game_->isPlaybackHeld() ? 0
                                                         : game_->playbackSpeed();
    if (on && shown != replayBannerShows_) {
        // TRANSLATORS: over the board while a recorded game plays: held (paused), or at a speed of 1, 2 or 4 times.
        const std::string text = shown == 0 ? std::string(platform::translate("Replay  held"))
                                            : platform::translateFilled(N_("Replay  %sx"), { std::to_string(shown) });
        banner->setText(lang::String(text.c_str()));
    }
    replayBannerShows_ = shown;
    banner->setVisible(on);
}

void BrixfallCanvas::afterStep()
{
    updateGroupPreview();
    updateReplayBanner();
    // In a bonus stage the rows box counts seconds, and says so.
    if (TextSprite* seconds = screen_.secondsLabel.get())
        seconds->setVisible(game_->levels().inBonusStage());
    // The sprites step at the game's tick, which a new game starts again.
    frameCount_ = game_->ticks();
    GameCanvas::tick();
}

// ---- The link

std::string BrixfallCanvas::manualAddress(const std::string& gameFolder)
{
    std::string address = build::visitUrl;
    // Run from where it was built, the manual is beside the data file; an
    // installation moved to another prefix keeps it at the same place
    // relative to its data folder.
    const std::string prefix = "file://";
    std::error_code error;
    if (address.starts_with(prefix) && !std::filesystem::exists(address.substr(prefix.size()), error)) {
        const std::filesystem::path folder(gameFolder);
        for (const std::filesystem::path& candidate : { folder / build::manualName, folder / build::manualFromData }) {
            if (std::filesystem::exists(candidate, error))
                return prefix + std::filesystem::absolute(candidate, error).lexically_normal().string();
        }
    }
    return address;
}

std::string BrixfallCanvas::manualInLanguage(const std::string& address, const std::string& language)
{
    const std::string prefix = "file://";
    if (language.empty() || !address.starts_with(prefix))
        return address;
    const std::filesystem::path english(address.substr(prefix.size()));
    const std::filesystem::path name(build::manualName);
    if (english.filename() != name)
        return address;
    const std::filesystem::path translated
        = english.parent_path() / (name.stem().string() + "." + language + name.extension().string());
    // Where the English one cannot be seen either (the browser's page serves
    // every language's manual beside itself, none of them read by the game),
    // the build's word is taken that each language has its manual.
    std::error_code error;
    if (std::filesystem::exists(translated, error) || !std::filesystem::exists(english, error))
        return prefix + translated.string();
    return address;
}

void BrixfallCanvas::openLink()
{
    leaveFullscreen();
    std::string address = manualAddress(std::string(programDir_.view()));
    if (user_)
        address = std::string(user_->getString("VISITURL", lang::String(address.c_str())).view());
    address = manualInLanguage(address, platform::currentLanguage());
    // After the switch back to the window, which the window thread makes.
    if (platform::WindowSystem* system = platform::WindowSystem::current()) {
        lang::Ref<BrixfallCanvas> self(this);
        system->onWindowThread([self, address] { self->openAddress(address); });
    } else {
        openAddress(address);
    }
}

} // namespace brix
