// SPDX-License-Identifier: MIT
// The replay check on its own: this program links the rules and the replay
// check only, so that a sprite, an image or a window reached from them fails
// its link. It plays the recording of the whole-game benchmark (made by an
// earlier build) into the rules the data file gives.

#include "RealData.h"

#include "app/ReplayCheck.h"

#include <gtest/gtest.h>

using namespace brix;

namespace {

class ReplayCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!data_.open())
            GTEST_SKIP() << "no data file at " << data_.path();
        const ReplayReadResult read = readReplayFile(BRIX_RECORDING);
        ASSERT_TRUE(read.replay) << read.error;
        recording_ = *read.replay;
        std::string error;
        game_ = loadHeadlessGame(view_, error);
        ASSERT_TRUE(game_) << error;
    }

    test::RealDataFile data_;
    Replay recording_;
    NoGameView view_;
    std::unique_ptr<Game> game_;
};

TEST_F(ReplayCheckTest, AnEarlierRecordingPlaysToItsEndAndAnAlteredOneDoesNot)
{
    EXPECT_EQ(verifyReplay(*game_, recording_).line, "1123195 9 242 match");
    EXPECT_EQ(game_->state(), Game::State::title) << "back on the title for the next one";

    // A click a tick later sends the game elsewhere (one that missed may
    // land the same, so the first that matters counts).
    bool broke = false;
    for (size_t i = 0; i < recording_.inputs.size() && !broke; ++i) {
        if (recording_.inputs[i].kind != ReplayInput::Kind::click)
            continue;
        Replay later = recording_;
        later.inputs[i].tick += 1;
        broke = verifyReplay(*game_, later).code == ReplayVerdict::mismatch;
    }
    EXPECT_TRUE(broke);
    EXPECT_EQ(verifyReplay(*game_, recording_).code, ReplayVerdict::match) << "the same again after another";

    Replay otherBoard = recording_;
    otherBoard.columns += 1;
    const ReplayVerdict verdict = verifyReplay(*game_, otherBoard);
    EXPECT_EQ(verdict.code, ReplayVerdict::unreadable);
    EXPECT_EQ(verdict.line, "line 1: board 14x11 is not this game's 14x10");
}

TEST_F(ReplayCheckTest, WithoutADescriptionThereIsNoGame)
{
    lang::Ref<ResourceFile> kept = currentResourceFile;
    currentResourceFile = nullptr;
    std::string error;
    EXPECT_EQ(loadHeadlessGame(view_, error), nullptr);
    EXPECT_EQ(error, "Error Opening +datfile");
    currentResourceFile = kept;
}

} // namespace
