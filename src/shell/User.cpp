// SPDX-License-Identifier: MIT
#include "shell/User.h"

#include "platform/settings/settings_store.h"
#include "runtime/Vector.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

namespace brix {

namespace {

using platform::SettingsEdit;
using platform::SettingsValue;

// The value names are fixed; a position is appended to the score names.
const lang::String scoreValue("SCORE", true);
const lang::String scoreNameValue("SCORENAME", true);
const lang::String scoreModeValue("SCOREMODE", true);
const lang::String levelValue("LEVEL", true);
const lang::String scoreSettingValue("SCORESETTING", true);
const lang::String scoreReplayValue("SCOREREPLAY", true);
const lang::String creditsValue("CREDITS", true);
// What the entry lookups answer when there is no entry.
const lang::String emptyString;

constexpr const char* keyPrefix = "Software\\Orbelwick\\";
constexpr size_t maxStringBytes = 1023;

std::string numbered(const lang::String& name, int position)
{
    return std::string(name.view()) + std::to_string(position);
}

// A value name splits at its last backslash into a subkey path and a name.
struct ValueName {
    std::string subkey;
    std::string name;
};

ValueName split(const lang::String& name)
{
    const std::string_view full = name.view();
    const size_t slash = full.rfind('\\');
    if (slash == std::string_view::npos)
        return { {}, std::string(full) };
    return { std::string(full.substr(0, slash)), std::string(full.substr(slash + 1)) };
}

int32_t intOf(const SettingsValue* value, int32_t defaultValue)
{
    const auto dword = value ? value->dword() : std::nullopt;
    return dword ? static_cast<int32_t>(*dword) : defaultValue;
}

// Whatever the stored type, as the text of its bytes up to the first zero;
// a value too long to read gives the default.
lang::String stringOf(const SettingsValue* value, const lang::String& defaultValue)
{
    if (!value)
        return defaultValue;
    size_t size = value->data.size();
    if (value->type == SettingsValue::typeString && size > 0 && value->data.back() == 0)
        --size; // the terminating zero
    if (size > maxStringBytes)
        return defaultValue;
    const std::string text = value->bytesUpToZero();
    return lang::String(text.data(), 0, static_cast<int>(text.size()));
}

SettingsEdit setEdit(std::string name, SettingsValue value)
{
    return { SettingsEdit::Kind::set, {}, std::move(name), std::move(value) };
}

SettingsEdit removeEdit(std::string name) { return { SettingsEdit::Kind::removeValue, {}, std::move(name), {} }; }

} // namespace

ScoreEntry::ScoreEntry(
    const lang::String& name, int32_t score, int32_t level, int32_t setting, const lang::String& replay)
    : name(name)
    , score(score)
    , level(level)
    , setting(setting)
    , replay(replay)
{
}

User::User()
    : User(platform::SettingsStore::defaultConfigHome())
{
}

User::User(std::filesystem::path configHome)
    : configHome_(std::move(configHome))
{
}

User::~User()
{
    if (credits_ != 0)
        setInt(creditsValue, credits_);
}

std::string User::keyPath(std::string_view settingsKey) { return keyPrefix + std::string(settingsKey); }

void User::setTroubleListener(std::function<void(std::string_view line)> listener)
{
    troubleListener_ = std::move(listener);
}

void User::open(const lang::String& settingsKey)
{
    key_ = std::make_unique<platform::SettingsStore>(configHome_, keyPath(settingsKey.view()));
    if (troubleListener_) {
        key_->setReporter([listener = troubleListener_](std::string_view line) {
            std::fprintf(stderr, "brixfall: %.*s\n", static_cast<int>(line.size()), line.data());
            listener(line);
        });
    }
    load();
}

void User::load()
{
    // One version of the file for the whole load, even while another copy
    // of the game is saving.
    const platform::SettingsTree values = key_->snapshot();
    const auto find = [&](const lang::String& name, int n) { return values.find("", numbered(name, n)); };

    tables_.clear();
    // Every slot of a full table is read, so that one damaged score hides
    // only its own entry; past those, the numbering goes on without gaps
    // as far as the game wrote it (other modes' tables).
    int used = 0;
    for (int n = 0;; ++n) {
        const SettingsValue* stored = find(scoreValue, n);
        const int32_t score = intOf(stored, -1);
        if (stored)
            used = n + 1;
        if (score < 0) { // missing, not a number, or a score no game makes
            if (n >= tableSize)
                break;
            continue;
        }
        const lang::String name = stringOf(find(scoreNameValue, n), emptyString);
        const lang::String mode = stringOf(find(scoreModeValue, n), emptyString);
        const int32_t setting = intOf(find(scoreSettingValue, n), 0);
        const int32_t level = intOf(find(levelValue, n), 0);
        const lang::String replay = stringOf(find(scoreReplayValue, n), emptyString);
        tableForAdding(mode).addElement(lang::make<ScoreEntry>(name, score, level, setting, replay).get());
    }
    storedCount_ = used;
    credits_ = intOf(values.find("", std::string(creditsValue.view())), 0);
}

int32_t User::getInt(const lang::String& name, int32_t defaultValue) const
{
    if (!key_)
        return defaultValue;
    const ValueName where = split(name);
    const auto value = key_->get(where.subkey, where.name);
    return intOf(value ? &*value : nullptr, defaultValue);
}

void User::setInt(const lang::String& name, int32_t value)
{
    if (!key_)
        return;
    const ValueName where = split(name);
    key_->set(where.subkey, where.name, SettingsValue::fromDword(static_cast<uint32_t>(value)));
}

lang::String User::getString(const lang::String& name, const lang::String& defaultValue) const
{
    if (!key_)
        return defaultValue;
    const ValueName where = split(name);
    const auto value = key_->get(where.subkey, where.name);
    return stringOf(value ? &*value : nullptr, defaultValue);
}

void User::setString(const lang::String& name, const lang::String& value)
{
    if (!key_)
        return;
    const ValueName where = split(name);
    key_->set(where.subkey, where.name, SettingsValue::fromString(value.view()));
}

void User::deleteValue(const lang::String& name)
{
    if (!key_)
        return;
    ValueName where = split(name);
    const SettingsEdit edit { SettingsEdit::Kind::removeValueOrKey, std::move(where.subkey), std::move(where.name), {} };
    key_->apply({ &edit, 1 });
}

void User::setBinary(const lang::String& name, const std::vector<uint8_t>& bytes)
{
    if (!key_)
        return;
    const ValueName where = split(name);
    key_->set(where.subkey, where.name, SettingsValue::fromBinary(bytes));
}

bool User::getBinary(const lang::String& name, std::vector<uint8_t>& bytes) const
{
    if (!key_)
        return false;
    const ValueName where = split(name);
    auto value = key_->get(where.subkey, where.name);
    if (!value)
        return false;
    bytes = std::move(value->data);
    return true;
}

void User::listSubkeys(lang::StringArray& strings) const
{
    const std::vector<std::string> names = key_ ? key_->subkeys("") : std::vector<std::string>();
    strings.setLength(static_cast<int>(names.size()));
    for (size_t i = 0; i < names.size(); ++i) {
        const int length = static_cast<int>(std::min(names[i].size(), maxStringBytes));
        strings.set(static_cast<int>(i), lang::make<lang::String>(names[i].data(), 0, length).leakRef());
    }
}

lang::Vector* User::table(const lang::String& mode) const { return tables_.getAs<lang::Vector>(&mode); }

lang::Vector& User::tableForAdding(const lang::String& mode)
{
    if (lang::Vector* found = table(mode))
        return *found;
    auto fresh = lang::make<lang::Vector>();
    lang::String key(mode);
    tables_.put(&key, fresh.get());
    return *fresh; // the table holds a reference now
}

const ScoreEntry* User::entry(const lang::String& mode, int index) const
{
    const lang::Vector* found = table(mode);
    if (!found || index < 0 || index >= found->size())
        return nullptr;
    return found->elementAs<ScoreEntry>(index);
}

int User::addScore(const lang::String& name, const lang::String& mode, int32_t level, int32_t score, int32_t setting)
{
    return addScore(name, mode, level, score, setting, emptyString);
}

int User::addScore(const lang::String& name, const lang::String& mode, int32_t level, int32_t score, int32_t setting,
    const lang::String& replay)
{
    lang::Vector& entries = tableForAdding(mode);
    const int count = entries.size();
    int position = 0;
    while (position < count && entries.elementAs<ScoreEntry>(position)->score >= score)
        ++position;
    // Only the first ten are stored: an entry below them (a table read with
    // more than ten) would be gone at the next start.
    if (position >= tableSize)
        return -1;
    entries.insertElementAt(lang::make<ScoreEntry>(name, score, level, setting, replay).get(), position);

    std::vector<SettingsEdit> edits;
    appendSave(edits);
    commit(edits);
    return position;
}

int User::addScore(const lang::String& name, int32_t level, int32_t score, int32_t setting)
{
    return addScore(name, emptyString, level, score, setting);
}

const lang::String& User::getScoreName(const lang::String& mode, int index) const
{
    const ScoreEntry* found = entry(mode, index);
    return found ? found->name : emptyString;
}

const lang::String& User::getScoreName(int index) const { return getScoreName(emptyString, index); }

int32_t User::getScoreLevel(const lang::String& mode, int index) const
{
    const ScoreEntry* found = entry(mode, index);
    return found ? found->level : 0;
}

int32_t User::getScoreLevel(int index) const { return getScoreLevel(emptyString, index); }

int32_t User::getScore(const lang::String& mode, int index) const
{
    const ScoreEntry* found = entry(mode, index);
    return found ? found->score : -1;
}

int32_t User::getScore(int index) const { return getScore(emptyString, index); }

int32_t User::getScoreSetting(const lang::String& mode, int index) const
{
    const ScoreEntry* found = entry(mode, index);
    return found ? found->setting : 0;
}

int32_t User::getScoreSetting(int index) const { return getScoreSetting(emptyString, index); }

const lang::String& User::getScoreReplay(int index) const
{
    const ScoreEntry* found = entry(emptyString, index);
    return found ? found->replay : emptyString;
}

bool User::removeScores(const lang::String& mode)
{
    if (!table(mode))
        return false;
    tables_.remove(&mode);
    std::vector<SettingsEdit> edits;
    appendDeleteStored(edits);
    appendSave(edits);
    commit(edits);
    return true;
}

void User::clearScores()
{
    std::vector<SettingsEdit> edits;
    appendDeleteStored(edits);
    commit(edits);
    tables_.clear();
}

// The first 10 entries of every table, numbered across the tables in the
// hash table's order. Positions beyond them are left as they are.
void User::appendSave(std::vector<SettingsEdit>& edits)
{
    int n = 0;
    for (auto modes = tables_.keys(); modes->hasMoreElements();) {
        const lang::String& mode = *modes->nextAs<lang::String>();
        const lang::Vector& entries = *table(mode);
        for (int i = 0; i < entries.size() && i < tableSize; ++i, ++n) {
            const ScoreEntry& e = *entries.elementAs<ScoreEntry>(i);
            edits.push_back(setEdit(numbered(scoreNameValue, n), SettingsValue::fromString(e.name.view())));
            edits.push_back(setEdit(numbered(scoreModeValue, n), SettingsValue::fromString(mode.view())));
            edits.push_back(setEdit(numbered(scoreValue, n), SettingsValue::fromDword(static_cast<uint32_t>(e.score))));
            edits.push_back(setEdit(numbered(levelValue, n), SettingsValue::fromDword(static_cast<uint32_t>(e.level))));
            edits.push_back(
                setEdit(numbered(scoreSettingValue, n), SettingsValue::fromDword(static_cast<uint32_t>(e.setting))));
            // An entry without a replay must not take over the name of the
            // entry that stood at its position before.
            if (e.replay.isEmpty())
                edits.push_back(removeEdit(numbered(scoreReplayValue, n)));
            else
                edits.push_back(setEdit(numbered(scoreReplayValue, n), SettingsValue::fromString(e.replay.view())));
        }
    }
    // A file that was read around damaged slots can hold more positions
    // than the tables now fill; the old copies there would come back as
    // entries at the next load.
    for (int stale = n; stale < storedCount_; ++stale)
        appendDeletePosition(edits, stale);
    storedCount_ = n;
}

void User::appendDeleteStored(std::vector<SettingsEdit>& edits) const
{
    for (int n = 0; n < storedCount_; ++n)
        appendDeletePosition(edits, n);
}

void User::appendDeletePosition(std::vector<SettingsEdit>& edits, int n)
{
    for (const lang::String* name :
        { &scoreNameValue, &scoreValue, &levelValue, &scoreModeValue, &scoreSettingValue, &scoreReplayValue })
        edits.push_back(removeEdit(numbered(*name, n)));
}

bool User::commit(const std::vector<SettingsEdit>& edits) const { return key_ && key_->apply(edits); }

} // namespace brix
