// SPDX-License-Identifier: MIT
#include "platform/system/paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

// Finds the folder of the running program and looks a data file up by name along an ordered list
// of folders. searchDataFile ties the rest together: it gathers the caller's folder,
// programDirectory, the current folder and dataDirectories, joins each to the name with joinPath
// and stops at the first regular file. File system queries report through an error_code, so a
// failed one leads to a fallback or the next candidate instead of an exception. Nothing is cached;
// the environment and current folder are read again on each call.
std::string programDirectory()
{
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (!error && executable.has_parent_path())
        return executable.parent_path().string();
    // A successful call clears the error left by the failed link read, so the test below judges
    // this call alone.
    const fs::path current = fs::current_path(error);
    return error ? std::string(".") : current.string();
}

static void appendDataDirectory(std::vector<std::string>& directories, const std::string& base)
{
    // Callers may pass raw pieces: empty and relative ones are dropped here.
    if (!base.empty() && base.front() == '/')
        directories.push_back(joinPath(base, "brixfall"));
}

std::vector<std::string> dataDirectories()
{
    std::vector<std::string> directories;
    // A relative value is invalid and counts as unset.
    const char* home = std::getenv("XDG_DATA_HOME");
    if (home && *home == '/') {
        appendDataDirectory(directories, home);
    } else if (const char* user = std::getenv("HOME"); user && *user) {
        appendDataDirectory(directories, joinPath(user, ".local/share"));
    }

    const char* variable = std::getenv("XDG_DATA_DIRS");
    const std::string list = variable && *variable ? variable : "/usr/local/share:/usr/share";
    size_t begin = 0;
    // With "/a::/b" the pieces are "/a", "" and "/b"; then begin is 7, past the size of 6, and the
    // loop ends. A trailing ':' makes begin equal the size, which yields one last empty piece.
    while (begin <= list.size()) {
        size_t end = list.find(':', begin);
        if (end == std::string::npos)
            end = list.size();
        appendDataDirectory(directories, list.substr(begin, end - begin));
        begin = end + 1;
    }
    return directories;
}

static bool isRegularFile(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// There, but no regular file (following links, as opening it would).
static bool isThereButNotRegular(const fs::path& path)
{
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    return !error && fs::exists(status) && !fs::is_regular_file(status);
}

std::string searchDataFile(const std::string& name, const std::string& firstDirectory, std::string* notRegular)
{
    if (notRegular)
        notRegular->clear();
    // Keeps only the first such place, so the caller hears of the one that ranks highest in the
    // search order.
    const auto remember = [notRegular](const std::string& candidate) {
        if (notRegular && notRegular->empty() && isThereButNotRegular(candidate))
            *notRegular = candidate;
    };
    if (name.empty())
        return {};
    if (fs::path(name).is_absolute()) {
        if (isRegularFile(name))
            return name;
        remember(name);
        return {};
    }

    std::vector<std::string> directories;
    std::error_code error;
    if (!firstDirectory.empty()) {
        // Absolute, so that the data file's companions are found beside it
        // whatever the current folder.
        const fs::path first = fs::absolute(firstDirectory, error);
        directories.push_back(error ? firstDirectory : first.string());
    }
    directories.push_back(programDirectory());
    const fs::path current = fs::current_path(error);
    if (!error)
        directories.push_back(current.string());
    for (std::string& directory : dataDirectories())
        directories.push_back(std::move(directory));

    for (const std::string& directory : directories) {
        const std::string candidate = joinPath(directory, name);
        if (isRegularFile(candidate)) {
            // A folder or device met earlier no longer matters once a later directory has the
            // file.
            if (notRegular)
                notRegular->clear();
            return candidate;
        }
        remember(candidate);
    }
    return {};
}

std::string joinPath(const std::string& directory, const std::string& name)
{
    if (directory.empty() || directory.back() == '/')
        return directory + name;
    return directory + "/" + name;
}

} // namespace platform
