// SPDX-License-Identifier: MIT
// The canvas around the game, without threads or a window: the keys, the
// pixels pressed and pointed at, the link and the sound switch as the
// canvas maps them to the game's inputs and shows what it reports. The test
// ticks the canvas itself, with a clock and a pointer of its own. The flow
// of a game itself is GameFlowTest's, on the Game alone.

#include "ScreenData.h"
#include "TempSettings.h"

#include "build/BuildSettings.h"
#include "game/BrixfallCanvas.h"
#include "shell/AudioClip.h"
#include "shell/Event.h"
#include "shell/User.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace brix;
using brix::test::ScreenData;
using State = BrixfallCanvas::State;

namespace {

constexpr const char* descriptionFile = "flow.dat";

// The game with the world around it replaced: sounds are written down, the
// clock and the pointer are the test's, the browser is a list of addresses.
class TestCanvas final : public BrixfallCanvas {
public:
    void markStarted() { started_ = true; }
    uint32_t tickCount() const override { return now; }
    bool pointerInside() override { return pointerIn; }
    void openAddress(const std::string& address) override { opened.push_back(address); }
    void showCursor(bool hand) override { handCursor = hand; }
    void playSound(Sound sound) override
    {
        if (isSoundOn())
            played.push_back(sound);
    }
    void loopSound(Sound sound) override
    {
        if (isSoundOn())
            looped.push_back(sound);
    }
    void stopSound(Sound sound) override { stopped.push_back(sound); }

    int playedCount(Sound sound) const { return static_cast<int>(std::count(played.begin(), played.end(), sound)); }
    void forgetSounds()
    {
        played.clear();
        looped.clear();
        stopped.clear();
    }

    uint32_t now = 10000;
    bool pointerIn = true;
    bool handCursor = false;
    std::vector<std::string> opened;
    std::vector<Sound> played;
    std::vector<Sound> looped;
    std::vector<Sound> stopped;
};

class CanvasFlowTest : public ::testing::Test {
protected:
    void SetUp() override { build(ScreenData::Options {}); }

    void build(const ScreenData::Options& options)
    {
        data_ = std::make_unique<ScreenData>(options);
        canvas_ = lang::make<TestCanvas>();
        ASSERT_TRUE(test::buildGame(*canvas_, *data_, settings_.home(), settings_.user(), descriptionFile));
        canvas_->markStarted();
    }

    const Screen& screen() const { return canvas_->screen(); }
    State state() const { return canvas_->state(); }

    void tick(int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i) {
            canvas_->tick();
            canvas_->now += BrixfallCanvas::gameTickPeriod;
        }
    }
    // Ticks until the condition holds; false when it never did.
    bool tickUntil(const std::function<bool()>& condition, int limit = 2000)
    {
        for (int i = 0; i < limit; ++i) {
            if (condition())
                return true;
            tick();
        }
        return condition();
    }
    bool tickUntilState(State wanted, int limit = 2000)
    {
        return tickUntil([&] { return state() == wanted; }, limit);
    }

    void pressOn(const Sprite* sprite)
    {
        ASSERT_TRUE(sprite);
        canvas_->onPress(sprite->getX() + 2, sprite->getY() + 2);
    }
    // A button of a dialog stands in the dialog's coordinates.
    void pressIn(const Sprite* dialog, const Sprite* child)
    {
        ASSERT_TRUE(dialog && child);
        canvas_->onPress(dialog->getX() + child->getX() + 2, dialog->getY() + child->getY() + 2);
    }
    bool key(int code)
    {
        auto event = lang::make<Event>(Event::KEY_PRESS, canvas_.get());
        event->key = code;
        return canvas_->keyDown(*event, code);
    }

    void startGame()
    {
        ASSERT_EQ(state(), State::title);
        pressOn(screen().playButton.get());
        ASSERT_EQ(state(), State::getReady);
        ASSERT_TRUE(tickUntilState(State::playing));
    }

    test::TempSettings settings_;
    std::unique_ptr<ScreenData> data_;
    lang::Ref<TestCanvas> canvas_;
};

} // namespace

TEST_F(CanvasFlowTest, PPausesAndAnyKeyButEscapeResumes)
{
    startGame();
    canvas_->forgetSounds();
    EXPECT_TRUE(key('P'));
    EXPECT_EQ(state(), State::paused);
    EXPECT_EQ(canvas_->game()->pausedState(), State::playing);
    EXPECT_FALSE(screen().board.container->isVisible());
    EXPECT_TRUE(screen().pauseCover->isVisible());
    EXPECT_TRUE(screen().pausedLabel->isVisible());
    EXPECT_EQ(canvas_->playedCount(Sound::musicStopJingle), 1);
    EXPECT_EQ(canvas_->stopped, std::vector<Sound> { Sound::firstLevelMusic });
    EXPECT_TRUE(screen().resumeButton->isVisible());
    EXPECT_EQ(screen().resumeButton->getState(), 1);
    EXPECT_FALSE(screen().pauseButton->isVisible());

    EXPECT_FALSE(key(BrixfallCanvas::keyEscape)) << "Escape is the frame's";
    EXPECT_EQ(state(), State::paused);

    EXPECT_TRUE(key('x'));
    EXPECT_EQ(state(), State::playing);
    EXPECT_TRUE(screen().board.container->isVisible());
    EXPECT_FALSE(screen().pauseCover->isVisible());
    EXPECT_FALSE(screen().pausedLabel->isVisible());
    EXPECT_EQ(canvas_->looped.back(), Sound::firstLevelMusic);
    EXPECT_TRUE(screen().pauseButton->isVisible());
    EXPECT_FALSE(screen().resumeButton->isVisible());

    // The pause and resume buttons do the same.
    pressOn(screen().pauseButton.get());
    EXPECT_EQ(state(), State::paused);
    pressOn(screen().resumeButton.get());
    EXPECT_EQ(state(), State::playing);
    EXPECT_TRUE(key(BrixfallCanvas::keyF2));
    EXPECT_EQ(state(), State::paused);
}

TEST_F(CanvasFlowTest, F3SwitchesSoundInEveryStateAndSDoesNothing)
{
    const SoundSign& sign = screen().soundSign;
    const auto toggles = [&](const char* where) {
        SCOPED_TRACE(where);
        const bool before = canvas_->isSoundOn();
        EXPECT_TRUE(key(BrixfallCanvas::keyF3));
        EXPECT_NE(canvas_->isSoundOn(), before);
        // Each switch shows which way it went; the speaker stays while it is off.
        EXPECT_EQ(sign.mark()->isVisible(), !canvas_->isSoundOn());
        EXPECT_TRUE(sign.cue()->isVisible());
        EXPECT_EQ(sign.cue()->getText(), canvas_->isSoundOn() ? "Sound on" : "Sound off");
        EXPECT_TRUE(key(BrixfallCanvas::keyF3));
        EXPECT_EQ(canvas_->isSoundOn(), before);
        EXPECT_EQ(sign.mark()->isVisible(), !before);
    };
    toggles("title");
    pressOn(screen().optionsButton.get());
    toggles("options");
    pressIn(screen().optionsDialog.get(), screen().optionsDialog->getCloseButton());
    pressOn(screen().playButton.get());
    toggles("get ready");
    ASSERT_TRUE(tickUntilState(State::playing));
    toggles("playing");
    key('p');
    toggles("paused");
    EXPECT_EQ(state(), State::paused) << "F3 does not resume";
    pressOn(screen().quitButton.get());
    toggles("quit dialog");

    EXPECT_FALSE(key('S'));
    EXPECT_FALSE(key('s'));
    EXPECT_TRUE(canvas_->isSoundOn());
    tick(SoundSign::cueTicks);
    EXPECT_FALSE(sign.cue()->isVisible()) << "the word goes after a moment";
    EXPECT_FALSE(sign.mark()->isVisible());

    // Sound switched on again during play brings the music back.
    pressOn(screen().quitBackButton.get());
    ASSERT_EQ(state(), State::paused) << "back to where the dialog was opened";
    key('x');
    ASSERT_EQ(state(), State::playing);
    key(BrixfallCanvas::keyF3);
    canvas_->forgetSounds();
    key(BrixfallCanvas::keyF3);
    ASSERT_FALSE(canvas_->looped.empty());
    EXPECT_EQ(canvas_->looped.back(), canvas_->levels().levelMusic());
}

TEST_F(CanvasFlowTest, TheLinkPausesTheGameAndOpensTheAddress)
{
    settings_.user()->setString("VISITURL", "https://example.org/brixfall");
    startGame();
    ASSERT_TRUE(screen().linkEnabled);
    pressOn(screen().linkButton.get());
    EXPECT_EQ(state(), State::paused);
    EXPECT_EQ(canvas_->opened, std::vector<std::string> { "https://example.org/brixfall" });
}

// Without a VISITURL the link opens the manual: where the build put it, where
// an installation put it, or (moved to another prefix) where it stands from
// the data folder.
TEST_F(CanvasFlowTest, WithoutAnAddressTheLinkFindsTheManual)
{
    const std::string installed = std::string(build::visitUrl).substr(std::string("file://").size());
    if (std::filesystem::exists(installed))
        GTEST_SKIP() << "an installed manual at " << installed << " would be found first";
    namespace fs = std::filesystem;
    const fs::path prefix = settings_.home() / "prefix";
    const fs::path data = prefix / "share" / "brixfall";
    const fs::path moved = (data / build::manualFromData).lexically_normal();
    fs::create_directories(data);
    EXPECT_EQ(BrixfallCanvas::manualAddress(data.string()), build::visitUrl) << "no manual anywhere";

    fs::create_directories(moved.parent_path());
    std::ofstream(moved) << "manual";
    EXPECT_EQ(BrixfallCanvas::manualAddress(data.string()), "file://" + moved.string());

    std::ofstream(data / build::manualName) << "manual";
    EXPECT_EQ(BrixfallCanvas::manualAddress(data.string()), "file://" + (data / build::manualName).string())
        << "the one beside the data file comes first";

    // The game looks from its own folder.
    std::ofstream(settings_.home() / build::manualName) << "manual";
    startGame();
    pressOn(screen().linkButton.get());
    EXPECT_EQ(canvas_->opened, std::vector<std::string> { "file://" + (settings_.home() / build::manualName).string() });
}

// The manual in the player's language, beside the English one, when it is
// there; where neither can be seen (the browser's page), the translated name.
TEST_F(CanvasFlowTest, TheManualIsThePlayersLanguageWhenThatOneIsThere)
{
    namespace fs = std::filesystem;
    const fs::path docs = settings_.home() / "doc";
    fs::create_directories(docs);
    const fs::path name(build::manualName);
    const auto in = [&](const std::string& language) {
        return docs / (language.empty() ? name : fs::path(name.stem().string() + "." + language + name.extension().string()));
    };
    std::ofstream(in("")) << "manual";
    std::ofstream(in("de")) << "Handbuch";
    const std::string english = "file://" + in("").string();
    const std::string elsewhere = "file://" + (settings_.home() / "nowhere" / build::manualName).string();
    const struct {
        std::string address, language, expected;
    } cases[] = {
        { english, "", english },
        { english, "de", "file://" + in("de").string() },
        { english, "pl", english },
        { elsewhere, "pt_BR", "file://" + (settings_.home() / "nowhere" / in("pt_BR").filename()).string() },
        { "https://example.org/" + name.string(), "de", "https://example.org/" + name.string() },
        { "file://" + (docs / "LICENSE").string(), "de", "file://" + (docs / "LICENSE").string() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(BrixfallCanvas::manualInLanguage(c.address, c.language), c.expected) << c.address << " in " << c.language;
}

TEST_F(CanvasFlowTest, LevelSkipKeysWorkOnlyWhilePlaying)
{
    pressOn(screen().playButton.get());
    EXPECT_FALSE(key('4')) << "not during get ready";
    ASSERT_TRUE(tickUntilState(State::playing));
    EXPECT_TRUE(key('4'));
    EXPECT_EQ(canvas_->levels().level(), 4);
    EXPECT_TRUE(key('4')) << "handled even when already past";
    EXPECT_EQ(canvas_->levels().level(), 4);
    EXPECT_EQ(screen().levelDisplay->getValue(), 4);
}

TEST_F(CanvasFlowTest, ClicksOnTheBoardRemoveGroupsWhilePlaying)
{
    startGame();
    Board& board = *canvas_->board();
    const BoardGeometry& g = board.geometry();
    // Three of colour 2 in row 1, nothing of that colour around them.
    for (int c = 0; c < board.columns(); ++c) {
        board.setCell(c, 0, CellValue::empty);
        board.setCell(c, 1, c < 3 ? 2 : 1);
        board.setCell(c, 2, 0);
    }
    const int before = canvas_->levels().score();
    canvas_->onPress(g.boardLeft + 5, g.rowZeroTop - g.cellSize + 5);
    EXPECT_EQ(canvas_->levels().score() - before, 3);
    EXPECT_GT(canvas_->playedCount(Sound::removal), 0);
}

TEST_F(CanvasFlowTest, HoveringAButtonLightsItsGlowAndTheHandCursor)
{
    ButtonSprite& options = *screen().optionsButton;
    canvas_->onPointer(options.getX() + 2, options.getY() + 2);
    EXPECT_EQ(canvas_->hoveredButton(), &options);
    EXPECT_EQ(options.getState(), 2);
    EXPECT_TRUE(canvas_->handCursor);
    EXPECT_EQ(screen().glows[1]->getFrameStep(), 1);
    EXPECT_EQ(canvas_->looped.back(), Sound::buttonHover);

    canvas_->onPointer(0, 470);
    EXPECT_EQ(canvas_->hoveredButton(), nullptr);
    EXPECT_EQ(options.getState(), 1);
    EXPECT_FALSE(canvas_->handCursor);
    EXPECT_EQ(screen().glows[1]->getFrameStep(), 0);
    EXPECT_EQ(canvas_->stopped.back(), Sound::buttonHover);

    // A pointer that leaves the canvas puts the button back on the next tick.
    canvas_->onPointer(options.getX() + 2, options.getY() + 2);
    canvas_->pointerIn = false;
    tick();
    EXPECT_EQ(canvas_->hoveredButton(), nullptr);
    EXPECT_EQ(options.getState(), 1);
}


// In a bonus stage the rows box counts seconds: its label says so while the
// stage runs, and only then.
TEST_F(CanvasFlowTest, TheRowsBoxIsLabelledForSecondsInABonusStage)
{
    settings_.user()->setInt("STARTLEVEL", 4);
    startGame();
    const Sprite& seconds = *screen().secondsLabel;
    EXPECT_FALSE(seconds.isVisible());
    test::leaveOneRowToPush(*canvas_->game());
    ASSERT_TRUE(tickUntilState(State::bonusIntro));
    tick();
    EXPECT_TRUE(seconds.isVisible());
    ASSERT_TRUE(tickUntilState(State::playing));
    tick();
    EXPECT_TRUE(seconds.isVisible());
    ASSERT_TRUE(tickUntilState(State::levelComplete, 15 * 31));
    ASSERT_TRUE(tickUntil([&] { return screen().levelPanel->isVisible(); }));
    pressOn(screen().continueButton.get());
    ASSERT_TRUE(tickUntilState(State::playing));
    tick();
    EXPECT_FALSE(seconds.isVisible());
}
