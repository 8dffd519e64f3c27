// SPDX-License-Identifier: MIT
#include "platform/settings/settings_store.h"

#include "platform/settings/atomic_file.h"
#include "platform/system/locale.h"
#include "platform/system/regular_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A settings file is a few kilobytes. Anything far larger is garbage, and is
// read only this far (the rest stays in the damaged file kept aside).
constexpr size_t maxFileBytes = 16 << 20;

std::string errorText(int error) { return std::strerror(error); }

std::filesystem::path withSuffix(const std::filesystem::path& path, const char* suffix)
{
    std::filesystem::path result = path;
    result += suffix;
    return result;
}

// The writers' advisory lock, held while this object lives. The kernel drops
// it when its holder dies, so a crashed copy of the game never blocks another.
class WriterLock {
public:
    // A FIFO or a device at the lock's path is refused (`notRegular`), never
    // waited on (a serial line's open waits for its carrier).
    bool acquire(const std::filesystem::path& path, int& error, bool& notRegular)
    {
        file_ = RegularFile::openOrCreate(path, 0666);
        notRegular = file_.failure() == RegularFile::Failure::notRegular;
        if (!file_.isOpen()) {
            error = file_.error();
            return false;
        }
        while (::flock(file_.fd(), LOCK_EX) != 0) {
            if (errno != EINTR) {
                error = errno;
                return false;
            }
        }
        return true;
    }

private:
    RegularFile file_; // its close releases the lock
};

void applyEdit(SettingsTree& tree, const SettingsEdit& edit)
{
    switch (edit.kind) {
    case SettingsEdit::Kind::set:
        tree.set(edit.subkey, edit.name, edit.value);
        break;
    case SettingsEdit::Kind::removeValue:
        tree.removeValue(edit.subkey, edit.name);
        break;
    case SettingsEdit::Kind::removeValueOrKey:
        if (!tree.removeValue(edit.subkey, edit.name) && !edit.name.empty())
            tree.removeKey(edit.subkey.empty() ? edit.name : edit.subkey + '\\' + edit.name);
        break;
    case SettingsEdit::Kind::removeKey:
        tree.removeKey(edit.subkey);
        break;
    }
}

bool isStorable(const SettingsEdit& edit)
{
    return isValidSubkeyPath(edit.subkey) && isValidSettingsName(edit.name);
}

} // namespace

bool SettingsStore::FileIdentity::operator==(const FileIdentity& o) const
{
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size
        && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec
        && changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
}

std::filesystem::path SettingsStore::defaultConfigHome()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return config;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::filesystem::path(home) / ".config";
    passwd entry {};
    passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir
        && found->pw_dir[0] == '/')
        return std::filesystem::path(found->pw_dir) / ".config";
    return {};
}

SettingsStore::SettingsStore(std::filesystem::path configHome, std::string keyPath)
    : keyPath_(std::move(keyPath))
    , reporter_([](std::string_view line) {
        std::string text = "brixfall: ";
        text.append(line).push_back('\n');
        std::fwrite(text.data(), 1, text.size(), stderr);
    })
{
    std::vector<std::string> names;
    for (size_t begin = 0;;) {
        const size_t end = keyPath_.find('\\', begin);
        names.push_back(keyPath_.substr(begin, end - begin));
        if (end == std::string::npos)
            break;
        begin = end + 1;
    }
    if (names.size() > 1 && settingsNamesEqual(names.front(), "Software"))
        names.erase(names.begin());
    usable_ = !configHome.empty();
    for (const auto& name : names)
        usable_ = usable_ && !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
            && isValidSettingsName(name);
    if (!usable_)
        return;
    configHome_ = configHome;
    folder_ = std::move(configHome);
    for (size_t i = 0; i + 1 < names.size(); ++i)
        folder_ /= names[i];
    file_ = folder_ / (names.back() + ".reg");
}

std::filesystem::path SettingsStore::damagedPath() const { return withSuffix(file_, ".damaged"); }

void SettingsStore::setReporter(Reporter reporter)
{
    std::lock_guard guard(mutex_);
    reporter_ = std::move(reporter);
}

std::optional<SettingsValue> SettingsStore::get(std::string_view subkey, std::string_view name)
{
    std::lock_guard guard(mutex_);
    refresh();
    if (const SettingsValue* value = tree_.find(subkey, name))
        return *value;
    return std::nullopt;
}

bool SettingsStore::hasKey(std::string_view subkey)
{
    std::lock_guard guard(mutex_);
    refresh();
    return tree_.hasKey(subkey);
}

std::vector<std::string> SettingsStore::subkeys(std::string_view subkey)
{
    std::lock_guard guard(mutex_);
    refresh();
    return tree_.subkeyNames(subkey);
}

SettingsTree SettingsStore::snapshot()
{
    std::lock_guard guard(mutex_);
    refresh();
    return tree_;
}

bool SettingsStore::set(std::string_view subkey, std::string_view name, SettingsValue value)
{
    const SettingsEdit edit { SettingsEdit::Kind::set, std::string(subkey), std::string(name), std::move(value) };
    return apply({ &edit, 1 });
}

bool SettingsStore::removeValue(std::string_view subkey, std::string_view name)
{
    const SettingsEdit edit { SettingsEdit::Kind::removeValue, std::string(subkey), std::string(name), {} };
    return apply({ &edit, 1 });
}

bool SettingsStore::removeKey(std::string_view subkey)
{
    const SettingsEdit edit { SettingsEdit::Kind::removeKey, std::string(subkey), {}, {} };
    return apply({ &edit, 1 });
}

bool SettingsStore::apply(std::span<const SettingsEdit> edits)
{
    for (const auto& edit : edits)
        if (!isStorable(edit))
            return false;
    std::lock_guard guard(mutex_);
    return commit(edits);
}

SettingsStore::FileIdentity SettingsStore::identityOf(const std::filesystem::path& path) const
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return {};
    return { true, info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim };
}

SettingsStore::FileRead SettingsStore::readFile() const
{
    FileRead result;
    RegularFile file = RegularFile::open(file_);
    if (!file.isOpen()) {
        result.error = file.error();
        result.notRegular = file.failure() == RegularFile::Failure::notRegular;
        result.readable = file.failure() == RegularFile::Failure::cannotOpen && file.error() == ENOENT; // no file yet: an empty key
        return result;
    }
    struct stat info {};
    if (::fstat(file.fd(), &info) == 0)
        result.identity = { true, info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim };
    if (!file.readAll(result.bytes, maxFileBytes)) {
        result.error = file.error();
        return result;
    }
    result.readable = result.identity.exists;
    return result;
}

void SettingsStore::refresh()
{
    if (!usable_)
        return;
    if (seen_ && identityOf(file_) == *seen_)
        return;
    FileRead current = readFile();
    if (!current.readable) {
        reportTrouble(current.notRegular
                ? translateFilled(N_("%s is not a regular file; using the default settings"), { file_.string() })
                : translateFilled(N_("cannot read the settings in %s (%s); using the defaults"),
                      { file_.string(), errorText(current.error) }));
        tree_ = {};
        seen_.reset();
        return;
    }
    SettingsParse parsed = parseSettings(current.bytes, keyPath_);
    tree_ = std::move(parsed.tree);
    seen_ = current.identity;
    if (parsed.damaged())
        commit({}); // keeps the damaged bytes aside and writes the values read as a clean file
}

bool SettingsStore::ensureFolder(int& error) const
{
    struct stat info {};
    if (::stat(folder_.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return true;
    std::filesystem::path partial;
    for (const auto& part : folder_) {
        partial /= part;
        // Folders made for the user's settings are the user's alone.
        // A folder that is there already may be refused with another error
        // than EEXIST (the browser's file system answers "/" with EINVAL).
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            const int refused = errno;
            if (::stat(partial.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
                error = refused;
                return false;
            }
        }
    }
    if (::stat(folder_.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = ENOTDIR;
        return false;
    }
    return true;
}

std::filesystem::path SettingsStore::writeTarget() const
{
    struct stat info {};
    if (::lstat(file_.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return file_;
    // Resolved once, here, under the writers' lock: what is read back is the
    // file written.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(file_.c_str(), nullptr), &std::free);
    if (!resolved)
        return file_; // a dangling link: the settings become a file of their own
    const std::filesystem::path target(resolved.get());
    const auto inside = [&target](const std::filesystem::path& folder) {
        std::unique_ptr<char, decltype(&std::free)> root(::realpath(folder.c_str(), nullptr), &std::free);
        if (!root)
            return false;
        const std::filesystem::path relative = target.lexically_relative(root.get());
        return !relative.empty() && *relative.begin() != "..";
    };
    const char* home = std::getenv("HOME");
    if (inside(configHome_) || (home && home[0] == '/' && inside(home)))
        return target;
    return file_; // a link out of the user's folders is never followed by a write
}

bool SettingsStore::writeAtomically(const std::filesystem::path& path, std::string_view bytes, int& error) const
{
    return writeFileAtomically(path, bytes, error);
}

void SettingsStore::keepDamaged(const std::filesystem::path& source, std::string_view bytes)
{
    // A second name for the damaged file keeps every byte of it, however
    // large, and the file itself stays in place until the clean one replaces it.
    const std::filesystem::path aside = damagedPath();
    const std::filesystem::path temporary = withSuffix(aside, ".new");
    ::unlink(temporary.c_str());
    if (::link(source.c_str(), temporary.c_str()) == 0) {
        if (::rename(temporary.c_str(), aside.c_str()) == 0)
            return;
        ::unlink(temporary.c_str());
    }
    int error = 0;
    writeAtomically(aside, bytes, error); // a folder without hard links: a copy of what was read
}

bool SettingsStore::commit(std::span<const SettingsEdit> edits)
{
    const auto cannotSave = [this](int error) {
        reportTrouble(translateFilled(
            N_("cannot save the settings in %s (%s); changes will be lost"), { file_.string(), errorText(error) }));
    };
    if (!usable_) {
        reportTrouble(translate(N_("no folder for the settings; changes will be lost")));
        return false;
    }
    int error = 0;
    bool lockNotRegular = false;
    WriterLock lock;
    const std::filesystem::path lockPath = withSuffix(file_, ".lock");
    if (!ensureFolder(error)) {
        cannotSave(error);
        return false;
    }
    if (!lock.acquire(lockPath, error, lockNotRegular)) {
        if (!lockNotRegular) {
            cannotSave(error);
            return false;
        }
        // The file is still replaced whole; only another copy's changes made
        // at the same moment could be lost, which beats losing every one.
        reportTrouble(translateFilled(N_("%s is not a regular file; the settings are saved without locking"),
            { lockPath.string() }));
    }

    // Another copy of the game may have written since we last looked.
    FileRead current = readFile();
    if (!current.readable) {
        if (current.notRegular)
            reportTrouble(
                translateFilled(N_("%s is not a regular file; changes to the settings will be lost"), { file_.string() }));
        else
            cannotSave(current.error);
        return false;
    }
    SettingsParse parsed = parseSettings(current.bytes, keyPath_);
    SettingsTree updated = parsed.tree;
    for (const auto& edit : edits)
        applyEdit(updated, edit);

    if (!parsed.damaged() && updated == parsed.tree) {
        tree_ = std::move(updated);
        seen_ = current.identity;
        return true;
    }
    const std::filesystem::path target = writeTarget();
    if (parsed.damaged())
        keepDamaged(target, current.bytes);
    if (!writeAtomically(target, formatSettings(updated, keyPath_), error)) {
        cannotSave(error);
        tree_ = std::move(parsed.tree);
        seen_ = current.identity;
        return false;
    }
    if (parsed.damaged() && !damageReported_) {
        damageReported_ = true;
        // TRANSLATORS: the settings file, how many of its values were kept, then where the damaged copy is.
        report(translateFilled(N_("the settings file %s was damaged; %s values were kept, and the damaged file is %s"),
            { file_.string(), std::to_string(parsed.tree.valueCount()), damagedPath().string() }));
    }
    tree_ = std::move(updated);
    seen_ = identityOf(file_);
    return true;
}

void SettingsStore::reportTrouble(const std::string& line)
{
    if (troubleReported_)
        return;
    troubleReported_ = true;
    report(line);
}

void SettingsStore::report(const std::string& line)
{
    if (reporter_)
        reporter_(line);
}

} // namespace platform
