// SPDX-License-Identifier: MIT
#pragma once

// A settings store of its own for each test, in a temporary folder that goes
// when the test ends.

#include "shell/User.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace brix::test {

class TempSettings {
public:
    TempSettings()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "brix-game-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            home_ = pattern;
        user_ = lang::make<User>(home_);
        user_->open("TandrifelBrixfall");
    }
    ~TempSettings()
    {
        user_ = nullptr;
        std::error_code ignored;
        if (!home_.empty())
            std::filesystem::remove_all(home_, ignored);
    }
    TempSettings(const TempSettings&) = delete;
    TempSettings& operator=(const TempSettings&) = delete;

    User* user() const { return user_.get(); }
    const std::filesystem::path& home() const { return home_; }

private:
    std::filesystem::path home_;
    lang::Ref<User> user_;
};

} // namespace brix::test
