// SPDX-License-Identifier: MIT
#pragma once

// The per-user settings store that stands in for the registry: one file per
// key, in the REGEDIT4 text form (settings_format.h), with the key's subkeys
// as sections of the same file.
//
//     key "Software\Orbelwick\TandrifelBrixfall"
//     file <config home>/Orbelwick/TandrifelBrixfall.reg
//
// where the config home is $XDG_CONFIG_HOME, or ~/.config. Every change is
// written at once and atomically: the whole file is written to "<file>.new"
// in the same folder and fsync'd, renamed over the old one, and the folder is
// fsync'd, so a crash leaves either the old file or the new one. A writer
// holds an advisory lock (flock on "<file>.lock") and reads the file again
// under it before changing it, so two running copies of the game never wipe
// out each other's changes. Readers need no lock: a file is always whole.
//
// Failures never stop the game and never lose what can still be read:
// - A damaged file (bad syntax or escapes, cut short, garbage) gives every
//   value that can still be read. Its bytes are kept aside as
//   "<file>.damaged" (a hard link where the folder allows one, else a copy),
//   and a clean file of the values read takes its place at once. The main
//   file is never missing meanwhile.
// - An unreadable file gives defaults; an unwritable folder loses the
//   changes, which then also vanish from what the store reads back. A path
//   that is not a regular file (a folder, a FIFO, a device) is unreadable,
//   is never waited on, and is never written over.
// - A file that is a symbolic link (as dotfile managers make) stays one: the
//   link's target is replaced atomically beside itself, when it lies inside
//   the config home or the home folder; otherwise the link itself is
//   replaced by a file.
// Each kind of trouble is reported once per store, as one line on standard
// error (or to the reporter a caller sets).
//
// Safe to use from several threads.

#include "platform/settings/settings_format.h"

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>
#include <time.h>

namespace platform {

// One change of an atomic batch.
struct SettingsEdit {
    enum class Kind {
        set,              // store `value` as `name` in `subkey`, making the subkey when missing
        removeValue,      // remove the value `name` of `subkey`
        removeValueOrKey, // remove that value; when there is none, the subkey `subkey\name` with all below it
        removeKey,        // remove `subkey` with all below it
    };
    Kind kind = Kind::set;
    std::string subkey;
    std::string name;
    SettingsValue value;
};

class SettingsStore {
public:
    using Reporter = std::function<void(std::string_view line)>;

    // $XDG_CONFIG_HOME when it is an absolute path, else ~/.config; empty when
    // there is no home folder either.
    static std::filesystem::path defaultConfigHome();

    // The store of `keyPath` (names joined by backslashes; a leading
    // "Software" is dropped from the file's path) under `configHome`. A key
    // path that cannot name a file (an empty name, ".", "..", a '/') gives a
    // store that reads nothing and keeps nothing.
    SettingsStore(std::filesystem::path configHome, std::string keyPath);
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    std::optional<SettingsValue> get(std::string_view subkey, std::string_view name);
    bool hasKey(std::string_view subkey);
    std::vector<std::string> subkeys(std::string_view subkey);  // the names directly below, in order
    SettingsTree snapshot();                                   // every value, as of one version of the file

    // Each of these writes the file before it returns; true when the file now
    // holds the change (also when nothing needed changing). A name or subkey
    // path that cannot be stored (see isValidSubkeyPath) is refused.
    bool set(std::string_view subkey, std::string_view name, SettingsValue value);
    bool removeValue(std::string_view subkey, std::string_view name);
    bool removeKey(std::string_view subkey);
    bool apply(std::span<const SettingsEdit> edits);           // all of them, as one write

    const std::filesystem::path& filePath() const { return file_; }
    std::filesystem::path damagedPath() const;
    void setReporter(Reporter reporter);                       // where the one-line reports go

private:
    struct FileIdentity {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified {};
        timespec changed {};
        bool operator==(const FileIdentity& o) const;
    };
    struct FileRead {
        bool readable = false;
        int error = 0;
        bool notRegular = false;               // a folder, a FIFO, a device at the file's path
        std::string bytes;
        FileIdentity identity;
    };

    void refresh();                                            // reads the file again if it changed
    FileRead readFile() const;
    bool commit(std::span<const SettingsEdit> edits);          // under mutex_
    bool ensureFolder(int& error) const;
    bool writeAtomically(const std::filesystem::path& path, std::string_view bytes, int& error) const;
    std::filesystem::path writeTarget() const;                // the file itself, or the target of its link
    void keepDamaged(const std::filesystem::path& source, std::string_view bytes);
    FileIdentity identityOf(const std::filesystem::path& path) const;
    void reportTrouble(const std::string& line);
    void report(const std::string& line);

    std::mutex mutex_;
    std::string keyPath_;
    std::filesystem::path configHome_;
    std::filesystem::path folder_;
    std::filesystem::path file_;
    bool usable_ = false;
    SettingsTree tree_;
    std::optional<FileIdentity> seen_;                         // the version tree_ was read from
    Reporter reporter_;
    bool troubleReported_ = false;
    bool damageReported_ = false;
};

} // namespace platform
