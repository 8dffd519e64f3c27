// SPDX-License-Identifier: MIT
#pragma once

// A simple player for whole games, with no window: it ticks the game itself
// and presses and types the way a player would, through the game's own
// handlers. It clicks the largest group of one plain colour every few ticks,
// pushes the incoming row now and then, pauses once, can skip levels, takes
// the level panel's continue, and after a while gives up and pushes rows
// until the board overflows. The replay tests and the recording of the whole-game
// benchmark use it.

#include "app/AssetLoader.h"
#include "build/BuildSettings.h"
#include "game/BrixfallCanvas.h"
#include "shell/AudioClip.h"
#include "shell/Event.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace brix::test {

// The game with a started flag of its own (keys are taken only once
// started) and no sound.
class BotCanvas final : public BrixfallCanvas {
public:
    void markStarted() { started_ = true; }
    void playSound(Sound) override { }
    void loopSound(Sound) override { }
    void stopSound(Sound) override { }
};

// Reads the description and images of the current resource file (from
// gameDirectory) into the canvas and builds its screen with silent clips.
// False, with a reason, when the data gives no playable screen.
inline bool loadCanvas(BrixfallCanvas& canvas, const std::string& gameDirectory, User* user, std::string& error)
{
    const lang::String directory(gameDirectory.c_str());
    canvas.init(directory, user, "+datfile");
    if (!canvas.isReady()) {
        error = "the game's data gives no board";
        return false;
    }
    const std::atomic<bool> cancelled { false };
    std::vector<lang::Ref<Image>> images
        = loadImages(canvas.getImageNames(), directory, user, build::packScramble, cancelled);
    auto array = lang::make<ImageArray>(static_cast<int>(images.size()));
    for (size_t i = 0; i < images.size(); ++i)
        array->set(static_cast<int>(i), images[i].get());
    std::vector<lang::Ref<AudioClip>> clips;
    for (int i = 0; i < canvas.getSoundNames().length(); ++i)
        clips.push_back(lang::make<AudioClip>());
    canvas.setSoundOn(false);
    canvas.buildScreen(*array, std::move(clips));
    if (canvas.state() != BrixfallCanvas::State::title || !canvas.board()) {
        error = "the game's data gives no screen";
        return false;
    }
    return true;
}

struct BotPlan {
    int clickEvery = 6;          // ticks between two clicks
    int pushEvery = 97;          // ticks between two pushes of the incoming row
    int pauseAt = 200;           // tick of the one pause (40 ticks long)
    int skipAt = -1;             // tick of a level skip ("4"), -1 for none
    int quitDialogAt = -1;       // tick the quit dialog opens (and 30 ticks later goes back), -1 for none
    int stopAt = 1500;           // tick from which the bot gives up: it only pushes rows, until the overflow
    int longest = 40000;         // ticks at most
};

inline void press(BrixfallCanvas& canvas, const Sprite* sprite, int dy = 2)
{
    if (sprite)
        canvas.onPress(sprite->getX() + 2, sprite->getY() + dy);
}

inline void typeKey(BrixfallCanvas& canvas, int code)
{
    auto event = lang::make<Event>(Event::KEY_PRESS, &canvas);
    event->key = code;
    canvas.keyDown(*event, code);
}

// The best cell to click: a colour-clear block when there is one, else a
// cell of the largest group of three or more (bombs and colour-clear blocks
// join groups of any colour, as the rules say).
inline std::optional<Cell> largestGroup(const Board& board)
{
    const int rows = board.rows();
    const int columns = board.columns();
    for (int r = 1; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (CellValue::isColourClear(board.cell(c, r)))
                return Cell { c, r };
    // Cells already counted into a group of a colour, per colour: a bomb or
    // a colour-clear block can belong to a group of each colour.
    std::vector<uint8_t> seen(static_cast<size_t>(4 * rows * columns), 0);
    int colourNow = 0;
    auto slot = [&](int c, int r) { return static_cast<size_t>((colourNow * rows + r) * columns + c); };
    auto mark = [&](int c, int r) { seen[slot(c, r)] = 1; };
    auto marked = [&](int c, int r) { return seen[slot(c, r)] != 0; };
    std::optional<Cell> best;
    size_t bestSize = 2;
    for (int c = 0; c < columns; ++c)
        for (int r = 1; r < rows; ++r) {
            const int colour = board.cell(c, r);
            if (colour < 0 || colour > 3)
                continue;
            colourNow = colour;
            if (marked(c, r))
                continue;
            std::vector<Cell> stack { { c, r } };
            mark(c, r);
            size_t size = 0;
            while (!stack.empty()) {
                const Cell at = stack.back();
                stack.pop_back();
                ++size;
                for (const auto& [dc, dr] : { std::pair { 0, -1 }, { 0, 1 }, { -1, 0 }, { 1, 0 } }) {
                    const int nc = at.column + dc;
                    const int nr = at.row + dr;
                    if (nc < 0 || nc >= columns || nr < 1 || nr >= rows || marked(nc, nr)
                        || !CellValue::joinsColour(board.cell(nc, nr), colour))
                        continue;
                    mark(nc, nr);
                    stack.push_back({ nc, nr });
                }
            }
            if (size > bestSize) {
                bestSize = size;
                best = Cell { c, r };
            }
        }
    return best;
}

// One game from the title to its end (while the game records). False when
// the press on Play did not start a game.
inline bool playOneGame(BrixfallCanvas& canvas, const BotPlan& plan)
{
    const Screen& screen = canvas.screen();
    if (canvas.state() != BrixfallCanvas::State::title)
        return false;
    press(canvas, screen.playButton.get());
    if (canvas.state() != BrixfallCanvas::State::getReady)
        return false;
    for (int t = 0; t < plan.longest && canvas.game()->isRecording(); ++t) {
        canvas.tick();
        const BrixfallCanvas::State state = canvas.state();
        if (t == plan.pauseAt && state == BrixfallCanvas::State::playing)
            typeKey(canvas, 'P');
        else if (state == BrixfallCanvas::State::paused && t > plan.pauseAt + 40)
            typeKey(canvas, ' ');
        else if (state == BrixfallCanvas::State::levelComplete && screen.continueButton->getState() != 0 && t % 7 == 0)
            press(canvas, screen.continueButton.get());
        else if (t == plan.quitDialogAt)
            press(canvas, screen.quitButton.get());
        else if (state == BrixfallCanvas::State::quitDialog && t >= plan.quitDialogAt + 30)
            press(canvas, screen.quitBackButton.get());
        if (state != BrixfallCanvas::State::playing)
            continue;
        if (t > plan.stopAt) {
            if (t % 15 == 0)
                press(canvas, screen.board.strip.get(), 6);
            continue;
        }
        if (t == plan.skipAt) {
            typeKey(canvas, '4');
        } else if (t % plan.pushEvery == 0) {
            press(canvas, screen.board.strip.get(), 6);
        } else if (t % plan.clickEvery == 0) {
            if (const auto cell = largestGroup(*canvas.board())) {
                const BoardGeometry& g = canvas.board()->geometry();
                canvas.onPress(g.boardLeft + cell->column * g.cellSize + 1, g.rowZeroTop - cell->row * g.cellSize + 1);
            }
        }
    }
    // The game-over wait, into the high-score table.
    for (int t = 0; t < 200 && canvas.state() != BrixfallCanvas::State::title; ++t)
        canvas.tick();
    return true;
}

} // namespace brix::test
