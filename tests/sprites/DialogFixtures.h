// SPDX-License-Identifier: MIT
#pragma once

// What the dialog tests share: a settings store in a folder of its own, and a
// stand-in for the owning frame.

#include "graphics/Image.h"
#include "shell/User.h"
#include "sprites/DialogOwner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace brix::test {

// A temporary configuration home, removed with everything in it.
class TempHome {
public:
    TempHome()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "brix-dialogs-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~TempHome()
    {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // A User on this home, opened as the game opens it. Each call reads the
    // store afresh, as a later run would.
    lang::Ref<User> openUser() const
    {
        auto user = lang::make<User>(path_);
        user->open("TandrifelBrixfall");
        return user;
    }

private:
    std::filesystem::path path_;
};

// The frame, as far as the dialogs see it. A switch takes effect at once
// unless `switches` is false.
class FakeOwner final : public DialogOwner {
public:
    bool isFullscreen() const override { return fullscreen; }
    void setFullscreen(bool on) override
    {
        requests.push_back(on);
        if (switches)
            fullscreen = on;
    }
    bool askYesNo(const lang::String& question, const lang::String& title) override
    {
        questions.push_back({ std::string(question.view()), std::string(title.view()) });
        return answer;
    }

    struct Question {
        std::string question;
        std::string title;
    };

    bool fullscreen = false;
    bool switches = true;
    bool answer = false;
    std::vector<bool> requests;
    std::vector<Question> questions;
};

} // namespace brix::test
