// SPDX-License-Identifier: MIT
#pragma once

// The player's settings and high-score tables: the program's only
// persistent store. Every value lives under one key of the per-user settings
// store (platform/settings/settings_store.h), "Software\Orbelwick\" followed by the
// key the frame opens ("TandrifelBrixfall"). The score tables are read into
// memory by open and written back, in one atomic write, after every change;
// during a run the tables in memory are the truth.
//
// Stored values (n is a position across all tables, from 0, in decimal):
//     SCORE<n>         integer   the entry's score; a missing one ends the list
//     SCORENAME<n>     string    the player's name
//     SCOREMODE<n>     string    the table ("" for the game's one table)
//     LEVEL<n>         integer   the level reached
//     SCORESETTING<n>  integer   a qualifier of the game's (always 0)
//     SCOREREPLAY<n>   string    the file name of the entry's replay; missing when it has none
//     CREDITS          integer   kept as read; stored again at destruction when not 0
//
// A value name with backslashes names a value in a subkey: the part before
// the last backslash is the subkey path, the part after it the value's name.
// When the store cannot be read every read gives its default; when it cannot
// be written every write is lost (the store reports either once).
//
// User has no lock of its own. The value operations may be called from any
// thread (the store serialises them); the score tables are changed by one
// thread at a time (the dialogs, on the input thread).

#include "runtime/Arrays.h"
#include "runtime/Hashtable.h"
#include "runtime/String.h"
#include "runtime/Vector.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class SettingsStore;
struct SettingsEdit;
} // namespace platform

namespace brix {

// One line of a high-score table: a plain record.
class ScoreEntry : public lang::Object {
public:
    ScoreEntry(const lang::String& name, int32_t score, int32_t level, int32_t setting,
        const lang::String& replay = lang::String());

    lang::String name;
    int32_t score;
    int32_t level;      // the level reached
    int32_t setting;    // a qualifier of the game's; always 0
    lang::String replay; // the file name of the game's replay; empty when there is none
};

class User : public lang::Object {
    LANG_CLASS(User, Object)

    static constexpr int tableSize = 10;    // entries of each table that are stored

    User();                                              // the store in the player's configuration folder
    explicit User(std::filesystem::path configHome);     // the store below another folder (tests, tools)
    ~User() override;                                    // stores CREDITS when not 0
    User(const User&) = delete;
    User& operator=(const User&) = delete;

    void open(const lang::String& settingsKey);          // opens "Software\Orbelwick\<settingsKey>" and loads the tables
    // Told (on the saving thread) each kind of trouble with the settings file
    // once, as standard error is: a save that failed, a file that cannot be
    // read. Set before open.
    void setTroubleListener(std::function<void(std::string_view line)> listener);
    static std::string keyPath(std::string_view settingsKey); // "Software\Orbelwick\<settingsKey>"

    int32_t getInt(const lang::String& name, int32_t defaultValue) const;      // only an integer value counts
    void setInt(const lang::String& name, int32_t value);
    lang::String getString(const lang::String& name, const lang::String& defaultValue) const; // up to 1023 bytes
    void setString(const lang::String& name, const lang::String& value);
    void deleteValue(const lang::String& name);          // the value; when there is none, the subkey of that name
    void setBinary(const lang::String& name, const std::vector<uint8_t>& bytes);
    bool getBinary(const lang::String& name, std::vector<uint8_t>& bytes) const;  // bytes resized to the stored size
    void listSubkeys(lang::StringArray& strings) const;  // new Strings the caller releases; old elements are not touched

    // Inserts an entry above the first one with a lower score and saves; the
    // entry's position, or -1 when the table holds 10 or more better or equal ones.
    int addScore(const lang::String& name, const lang::String& mode, int32_t level, int32_t score, int32_t setting);
    int addScore(const lang::String& name, const lang::String& mode, int32_t level, int32_t score, int32_t setting,
        const lang::String& replay);                     // with the file name of the game's replay
    int addScore(const lang::String& name, int32_t level, int32_t score, int32_t setting); // mode ""

    // An entry of a table; "", 0, -1 and 0 when there is no such table or entry.
    // The name stays valid until the table next changes.
    const lang::String& getScoreName(const lang::String& mode, int index) const;
    const lang::String& getScoreName(int index) const;
    int32_t getScoreLevel(const lang::String& mode, int index) const;
    int32_t getScoreLevel(int index) const;
    int32_t getScore(const lang::String& mode, int index) const;
    int32_t getScore(int index) const;
    int32_t getScoreSetting(const lang::String& mode, int index) const;
    int32_t getScoreSetting(int index) const;
    const lang::String& getScoreReplay(int index) const; // "" when the entry has no replay (mode "")

    bool removeScores(const lang::String& mode);         // drops a table and rewrites the others; false when there is none
    void clearScores();                                  // deletes every stored score and empties the tables

    int32_t credits() const { return credits_; }
    int storedCount() const { return storedCount_; }     // positions the last load or save used

private:
    lang::Vector* table(const lang::String& mode) const; // null when there is none
    lang::Vector& tableForAdding(const lang::String& mode);
    const ScoreEntry* entry(const lang::String& mode, int index) const;
    void load();
    void appendSave(std::vector<platform::SettingsEdit>& edits);
    void appendDeleteStored(std::vector<platform::SettingsEdit>& edits) const;
    static void appendDeletePosition(std::vector<platform::SettingsEdit>& edits, int n);
    bool commit(const std::vector<platform::SettingsEdit>& edits) const;

    std::filesystem::path configHome_;
    std::unique_ptr<platform::SettingsStore> key_;       // null until open
    std::function<void(std::string_view)> troubleListener_;
    lang::Hashtable tables_;                             // mode -> Vector of ScoreEntry, best first
    int storedCount_ = 0;
    int32_t credits_ = 0;
};

} // namespace brix
