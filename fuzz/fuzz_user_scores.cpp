// SPDX-License-Identifier: MIT
// The settings file, as any bytes, read through the store into the
// high-score tables; then a score is added and the file opened again. The
// new entry and every entry above it must come back as they were.

#include "platform/settings/settings_store.h"
#include "shell/User.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Row {
    std::string name;
    int32_t score;
    int32_t level;
    bool operator==(const Row&) const = default;
};

std::vector<Row> table(const brix::User& user)
{
    std::vector<Row> rows;
    for (int i = 0; user.getScore(i) != -1; ++i)
        rows.push_back({ std::string(user.getScoreName(i).view()), user.getScore(i), user.getScoreLevel(i) });
    return rows;
}

const fs::path& home()
{
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "brix-fuzz-user-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        return fs::path(pattern);
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The score to add: the first four bytes, when there are that many.
    int32_t score = 500;
    if (size >= 4) {
        score = static_cast<int32_t>((uint32_t { data[0] } << 24) | (uint32_t { data[1] } << 16)
            | (uint32_t { data[2] } << 8) | uint32_t { data[3] });
        if (score < 0)
            score = -(score + 1);
    }
    const fs::path folder = home() / "Orbelwick";
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / "TandrifelBrixfall.reg", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    std::vector<Row> before;
    int position = -1;
    {
        auto user = lang::make<brix::User>(home());
        user->open("TandrifelBrixfall");
        before = table(*user);
        position = user->addScore("fuzz", 3, score, 0);
    }
    if (position < 0)
        return 0;
    auto user = lang::make<brix::User>(home());
    user->open("TandrifelBrixfall");
    const std::vector<Row> after = table(*user);
    if (position >= static_cast<int>(after.size()) || !(after[static_cast<size_t>(position)] == Row { "fuzz", score, 3 }))
        std::abort(); // the new entry was lost or changed
    for (int i = 0; i < position; ++i)
        if (!(after[static_cast<size_t>(i)] == before[static_cast<size_t>(i)]))
            std::abort(); // an entry above it was lost or changed
    return 0;
}
