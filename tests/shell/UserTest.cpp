// SPDX-License-Identifier: MIT
#include "shell/User.h"

#include "platform/settings/settings_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using namespace brix;
using platform::SettingsStore;
using platform::SettingsValue;
namespace fs = std::filesystem;

namespace {

// Must lead to the same key that `open("TandrifelBrixfall")` uses, or the raw store would look
// past what the user wrote.
constexpr const char* keyPath = "Software\\Orbelwick\\TandrifelBrixfall";

// Gives each test an empty home folder of its own, so stored values cannot pass from one test to
// the next. Tests write through a User and check through a second User or the raw store, which
// shows what really reached the file.
class UserTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the six X's in place, so this has to be a writable
        // string.
        std::string pattern = (fs::temp_directory_path() / "brix-user-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        home_ = pattern;
    }
    void TearDown() override { fs::remove_all(home_); }

    // Each call makes a new user that loads what is stored at that moment. Calling it again within
    // a test is therefore a round trip through the file.
    lang::Ref<User> opened()
    {
        auto user = lang::make<User>(home_);
        user->open("TandrifelBrixfall");
        return user;
    }
    // The store as another program sees it.
    SettingsStore raw() { return SettingsStore(home_, keyPath); }

    // The names and scores of a table, as "name:score" texts.
    static std::vector<std::string> table(const User& user, const lang::String& mode = "")
    {
        std::vector<std::string> rows;
        // A score of -1 marks the end of the table. Zero cannot do so, because it is a valid
        // score.
        for (int i = 0; user.getScore(mode, i) != -1; ++i)
            rows.push_back(std::string(user.getScoreName(mode, i).view()) + ":" + std::to_string(user.getScore(mode, i)));
        return rows;
    }
    using Rows = std::vector<std::string>;

    fs::path home_;
};

} // namespace

TEST_F(UserTest, AnEmptyKeyGivesEveryDefault)
{
    auto user = opened();
    EXPECT_EQ(user->getInt("FULLSCREEN", 1), 1);
    EXPECT_EQ(user->getInt("NORMALEXIT", 1), 1);
    EXPECT_EQ(user->getInt("STARTLEVEL", 1), 1);
    EXPECT_EQ(user->getInt("SHOWLINK", 1), 1);
    EXPECT_EQ(user->getString("VISITURL", "https://example.org/"), "https://example.org/");
    EXPECT_EQ(user->getScore(0), -1);
    EXPECT_EQ(user->getScoreName(0), "");
    // A missing entry gives -1 as its score but 0 as its level and setting, so only the score
    // tells whether the entry exists.
    EXPECT_EQ(user->getScoreLevel(0), 0);
    EXPECT_EQ(user->getScoreSetting(0), 0);
    EXPECT_EQ(user->getScore("no such mode", 0), -1);
    EXPECT_EQ(user->getScore(-1), -1) << "a negative index is no entry";
    EXPECT_EQ(user->credits(), 0);
    EXPECT_EQ(user->isInstanceOf("User"), true);
    EXPECT_EQ(lang::make<ScoreEntry>("a", 1, 2, 3)->isInstanceOf("ScoreEntry"), false);
}

TEST_F(UserTest, ValuesKeepTheirTypeAndSubkeysFollowBackslashes)
{
    auto user = opened();
    user->setString("TEXT", "42");
    user->setInt("NUMBER", -7);
    EXPECT_EQ(user->getInt("TEXT", 5), 5) << "a string never reads as an integer";
    EXPECT_EQ(user->getInt("NUMBER", 5), -7);
    EXPECT_EQ(user->getString("TEXT", "x"), "42");

    // Holds a byte above 127 that is not valid UTF-8, a control character and 255, so any
    // re-encoding on the way to the file would show.
    const std::string bytes = "J\xf6rg \x01\x7f\xff";
    user->setString("NAME", bytes.c_str());
    EXPECT_EQ(opened()->getString("NAME", ""), bytes.c_str()) << "8-bit texts read back exactly";

    // 1023 characters is the longest text that reads back; with one more, the reader gets the
    // default and not a shortened text.
    const std::string longest(1023, 'a');
    user->setString("LONGEST", longest.c_str());
    user->setString("TOOLONG", (longest + "a").c_str());
    EXPECT_EQ(user->getString("LONGEST", "default").length(), 1023);
    EXPECT_EQ(user->getString("TOOLONG", "default"), "default");

    // The zero bytes show that the length is kept and not found by a terminator. The 9 already in
    // `read` shows that the old content is replaced, not added to.
    std::vector<uint8_t> blob { 0, 1, 2, 0, 255 }, read { 9 };
    user->setBinary("BLOB", blob);
    EXPECT_TRUE(user->getBinary("BLOB", read));
    EXPECT_EQ(read, blob);
    EXPECT_FALSE(user->getBinary("MISSING", read));

    // The part after the last backslash is the value's name and all before it the subkey, as the
    // raw lookup below confirms.
    user->setInt("Images\\Skins\\BACKGROUND", 3);
    user->setString("Other\\NAME", "x");
    EXPECT_EQ(user->getInt("Images\\Skins\\BACKGROUND", 0), 3);
    EXPECT_EQ(raw().get("Images\\Skins", "BACKGROUND"), SettingsValue::fromDword(3));

    lang::StringArray names;
    // Lists the first level only: "Images" appears, but not the "Skins" below it.
    user->listSubkeys(names);
    ASSERT_EQ(names.length(), 2);
    EXPECT_EQ(*names.at(0), "Images");
    EXPECT_EQ(*names.at(1), "Other");
    // Each listed name comes with a reference that the caller has to give back.
    for (int i = 0; i < names.length(); ++i)
        names.at(i)->release();

    user->deleteValue("NUMBER");
    EXPECT_EQ(user->getInt("NUMBER", 5), 5);
    user->deleteValue("Images"); // no value of that name: the subkey goes
    // The deletion took the whole subtree, including the nested "Skins" and its value.
    EXPECT_EQ(user->getInt("Images\\Skins\\BACKGROUND", 0), 0);
    EXPECT_FALSE(raw().hasKey("Images"));
    EXPECT_TRUE(raw().hasKey("Other"));
}

TEST_F(UserTest, WithoutAnOpenKeyReadsAreDefaultsAndWritesAreLost)
{
    auto user = lang::make<User>(home_);
    user->setInt("A", 1);
    EXPECT_EQ(user->getInt("A", 2), 2);
    EXPECT_EQ(user->addScore("Ann", 1, 100, 0), 0) << "the tables still work in memory";
    // Not even a folder or an empty file may appear before a key is opened.
    EXPECT_TRUE(fs::is_empty(home_));
}

TEST_F(UserTest, EqualScoresGoBelowTheOnesAlreadyThere)
{
    auto user = opened();
    EXPECT_EQ(user->addScore("a", 1, 500, 0), 0);
    EXPECT_EQ(user->addScore("b", 2, 700, 0), 0);
    // The table is b:700, a:500 at this point. The new 700 goes below the equal one, at 1, and the
    // 600 that follows goes in at 2, ahead of the 500.
    EXPECT_EQ(user->addScore("c", 3, 700, 0), 1);
    EXPECT_EQ(user->addScore("d", 4, 600, 0), 2);
    EXPECT_EQ(table(*user), (Rows { "b:700", "c:700", "d:600", "a:500" }));
    EXPECT_EQ(user->getScoreLevel(1), 3);
    EXPECT_EQ(table(*opened()), table(*user)) << "every change is saved";
}

TEST_F(UserTest, AFullTableTakesOnlyBetterScoresAndStoresTheBestTen)
{
    auto user = opened();
    // Adds 1000, 900 and so on down to 100, which fills the ten places exactly.
    for (int i = 0; i < 10; ++i)
        user->addScore(("p" + std::to_string(i)).c_str(), 1, 1000 - 100 * i, 0);
    EXPECT_EQ(user->getScore(9), 100);
    // An equal score goes below the one already there, so a second 100 would land in the eleventh
    // place and is refused.
    EXPECT_EQ(user->addScore("low", 1, 100, 0), -1);
    EXPECT_EQ(user->addScore("lower", 1, 50, 0), -1);
    EXPECT_EQ(user->getScore(10), -1);

    // 150 beats the 100 in the last place and takes index 9. The 100 moves to index 10, which
    // stays in memory but is not written.
    EXPECT_EQ(user->addScore("new", 1, 150, 0), 9);
    EXPECT_EQ(user->getScore(10), 100) << "11 in memory";
    EXPECT_EQ(user->storedCount(), 10);
    auto reopened = opened();
    EXPECT_EQ(reopened->getScore(9), 150);
    EXPECT_EQ(reopened->getScore(10), -1) << "the best 10 stored";
}

TEST_F(UserTest, TheFirstScoreStoresItsFiveValues)
{
    // The temporary user is gone at the end of this statement. Its credits are zero and the entry
    // has no replay, so neither adds a value to the five counted below.
    opened()->addScore("Ann", 4, 1234, 0);
    const auto values = raw().snapshot();
    EXPECT_EQ(*values.find("", "SCORENAME0"), SettingsValue::fromString("Ann"));
    EXPECT_EQ(*values.find("", "SCOREMODE0"), SettingsValue::fromString(""));
    EXPECT_EQ(*values.find("", "SCORE0"), SettingsValue::fromDword(1234));
    EXPECT_EQ(*values.find("", "LEVEL0"), SettingsValue::fromDword(4));
    EXPECT_EQ(*values.find("", "SCORESETTING0"), SettingsValue::fromDword(0));
    EXPECT_EQ(values.valueCount(), 5);
}

// A file the game wrote has no gaps; a damaged one may. Each unusable slot
// of the ten hides only its own entry, and the next save closes the gaps
// without bringing an old copy back.
TEST_F(UserTest, AnUnusableScoreSlotHidesOnlyItsOwnEntry)
{
    const auto name = [](int n) { return "p" + std::to_string(n); };
    struct Case {
        const char* what;
        std::vector<int> slots;        // positions holding "p<n>" with score 100 - n
        std::optional<SettingsValue> damage; // stored as SCORE3 (none: SCORE3 is missing)
        Rows shown;
    };
    // Slots 6 to 8 are empty in these cases as well, so loading has to step over a run of gaps to
    // reach p9.
    const Rows allButThree { "p0:100", "p1:99", "p2:98", "p4:96", "p5:95", "p9:91" };
    // 0xFFFFFFF0 read as a signed number is -16, which is no score. The four binary bytes have the
    // size of an integer but not its type, so they do not count as one either.
    const std::vector<Case> cases {
        { "missing", { 0, 1, 2, 4, 5, 9 }, std::nullopt, allButThree },
        { "a string", { 0, 1, 2, 4, 5, 9 }, SettingsValue::fromString("97"), allButThree },
        { "negative", { 0, 1, 2, 4, 5, 9 }, SettingsValue::fromDword(0xFFFFFFF0u), allButThree },
        { "binary", { 0, 1, 2, 4, 5, 9 }, SettingsValue::fromBinary({ 1, 2, 3, 4 }), allButThree },
        { "the first slot", { 1, 2 }, std::nullopt, { "p1:99", "p2:98" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the stored settings before the raw store is opened, so no slot of the previous
        // case survives.
        fs::remove_all(home_ / "Orbelwick");
        auto store = raw();
        for (int n : c.slots) {
            store.set("", "SCORE" + std::to_string(n), SettingsValue::fromDword(100 - n));
            store.set("", "SCORENAME" + std::to_string(n), SettingsValue::fromString(name(n)));
        }
        // Slot 3 is in none of the slot lists, so the bad value never overwrites a good entry.
        if (c.damage) {
            store.set("", "SCORE3", *c.damage);
            store.set("", "SCORENAME3", SettingsValue::fromString("bad"));
        }
        auto user = opened();
        EXPECT_EQ(table(*user), c.shown);

        // A score of 1 is below all those shown, so the new entry comes last. In the first case
        // seven entries then fill slots 0 to 6; if the old slot 9 were left in place, the next
        // load would show p9 twice.
        user->addScore("new", 1, 1, 0);
        Rows after = c.shown;
        after.push_back("new:1");
        EXPECT_EQ(table(*opened()), after) << "the save closed the gaps and left no copy behind";
    }
}

TEST_F(UserTest, AScoreBelowTheTenthOfALongerTableDoesNotQualify)
{
    auto store = raw();
    // Stores 1200 down to 100, so the tenth score is 300 and two more follow it.
    for (int n = 0; n < 12; ++n)
        store.set("", "SCORE" + std::to_string(n), SettingsValue::fromDword(1200 - 100 * n));
    auto user = opened();
    ASSERT_EQ(table(*user).size(), 12u);
    EXPECT_EQ(user->addScore("late", 1, 150, 0), -1) << "it would not be stored";
    // 350 falls between 400 at index 8 and 300 at index 9, so it takes index 9 and is stored. The
    // 150 above would have come in at index 11, past the ten that are kept.
    EXPECT_EQ(user->addScore("ninth", 1, 350, 0), 9);
    EXPECT_EQ(table(*opened())[9], "ninth:350");
}

TEST_F(UserTest, ScoresPastTheTenthSlotFollowWithoutGaps)
{
    auto store = raw();
    // Slots 1 to 9 are missing and are stepped over, but the missing slot 12 ends the load, so
    // slot 13 is not read.
    for (int n : { 0, 10, 11, 13 }) {
        store.set("", "SCORE" + std::to_string(n), SettingsValue::fromDword(100 - n));
        store.set("", "SCOREMODE" + std::to_string(n), SettingsValue::fromString(n ? "hard" : ""));
    }
    EXPECT_EQ(table(*opened()), (Rows { ":100" }));
    EXPECT_EQ(table(*opened(), "hard"), (Rows { ":90", ":89" })) << "a gap past the tenth slot ends the load";
    // The count reaches to the last slot loaded, 11 + 1, though only three entries were found. A
    // later save can then clear every slot up to there.
    EXPECT_EQ(opened()->storedCount(), 12);
}

TEST_F(UserTest, RemovingAndClearingDeleteWhatWasStored)
{
    auto user = opened();
    user->setInt("VOLUMEFX", 200);
    for (int i = 0; i < 3; ++i)
        user->addScore("n", 1, 10 * i, 0);
    user->addScore("h", "hard", 1, 5, 0);
    user->addScore("h", "hard", 1, 6, 0);
    // The tables of all modes share one run of slots, here 3 + 2.
    EXPECT_EQ(user->storedCount(), 5);

    EXPECT_FALSE(user->removeScores("no such mode"));
    EXPECT_TRUE(user->removeScores("hard"));
    EXPECT_EQ(user->storedCount(), 3);
    auto values = raw().snapshot();
    // The three entries left move into slots 0 to 2, so slots 3 and 4 have to be deleted, or they
    // would load again.
    EXPECT_EQ(values.find("", "SCORE3"), nullptr);
    EXPECT_EQ(values.find("", "SCORENAME4"), nullptr);
    EXPECT_EQ(table(*opened()), (Rows { "n:20", "n:10", "n:0" }));
    EXPECT_EQ(table(*opened(), "hard"), Rows {});

    user->clearScores();
    EXPECT_EQ(table(*user), Rows {});
    values = raw().snapshot();
    EXPECT_EQ(values.valueCount(), 1) << "only the setting is left";
    EXPECT_EQ(table(*opened()), Rows {});
}

TEST_F(UserTest, TroubleWithTheSettingsFileIsToldToTheListenerOnce)
{
    // The configuration folder cannot be made: a file stands where it would be.
    const fs::path blocked = home_ / "blocked";
    {
        std::ofstream(blocked) << "x";
    }
    // The home given is a plain file, so no folder can be made below it.
    auto user = lang::make<User>(blocked);
    std::vector<std::string> told;
    // Set before the key is opened, because opening may already be what runs into trouble.
    user->setTroubleListener([&told](std::string_view line) { told.emplace_back(line); });
    testing::internal::CaptureStderr();
    user->open("TandrifelBrixfall");
    user->setInt("LEVEL", 3);
    user->setString("NAME", "kb");
    const std::string stderrText = testing::internal::GetCapturedStderr();
    // One opening and two writes all meet the same trouble, yet one line is told. It is an
    // assertion because the next check reads that line.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(stderrText.find("brixfall: " + told.front()), std::string::npos) << "standard error hears it too";
}

TEST_F(UserTest, CreditsAreStoredBackAtDestructionWhenNotZero)
{
    raw().set("", "CREDITS", SettingsValue::fromDword(5));
    {
        auto user = opened();
        EXPECT_EQ(user->credits(), 5);
        // Another program changes the value while the user is open. The user does not look again
        // and at its end writes back its own 5 over the 9.
        raw().set("", "CREDITS", SettingsValue::fromDword(9));
    }
    EXPECT_EQ(raw().get("", "CREDITS"), SettingsValue::fromDword(5));

    raw().removeValue("", "CREDITS");
    // Drops the only reference to a fresh user, which runs its destructor at once.
    opened() = nullptr;
    EXPECT_EQ(raw().get("", "CREDITS"), std::nullopt) << "a zero counter is not stored";
}

TEST_F(UserTest, OpeningAgainReloadsWithoutDoubling)
{
    auto user = opened();
    user->addScore("a", 1, 10, 0);
    // A second opening must start from empty tables, or the stored entry would be added to the one
    // in memory.
    user->open("TandrifelBrixfall");
    EXPECT_EQ(table(*user), (Rows { "a:10" }));
}

TEST_F(UserTest, AnEntryKeepsItsReplayAndAnEntryWithoutOneTakesNoOtherName)
{
    {
        auto user = opened();
        user->addScore("Ann", "", 3, 500, 0, "game-a.replay");
        // Ann moves from slot 0 to slot 1 and her replay with her. The value left at slot 0 has to
        // be deleted, or Bo would be given Ann's replay on the next load.
        user->addScore("Bo", 2, 900, 0);   // above Ann, with no replay: position 0 was Ann's
        EXPECT_EQ(user->getScoreReplay(0), "");
        EXPECT_EQ(user->getScoreReplay(1), "game-a.replay");
    }
    auto again = opened();
    EXPECT_EQ(table(*again), (Rows { "Bo:900", "Ann:500" }));
    EXPECT_EQ(again->getScoreReplay(0), "");
    EXPECT_EQ(again->getScoreReplay(1), "game-a.replay");
    EXPECT_EQ(again->getScoreReplay(2), "");
    const auto values = raw().snapshot();
    EXPECT_EQ(values.find("", "SCOREREPLAY0"), nullptr);

    again->clearScores();
    EXPECT_EQ(raw().snapshot().find("", "SCOREREPLAY1"), nullptr);
}
