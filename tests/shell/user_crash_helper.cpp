// SPDX-License-Identifier: MIT
// Adds ever higher scores to the store under the folder given as its only
// argument, one save after another, until it is killed. After each save has
// returned it writes the score on standard output, so the test that kills it
// knows which saves were reported done.

#include "shell/User.h"

#include <cstdio>
#include <string>

#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <config folder>\n", argv[0]);
        return 2;
    }
    auto user = lang::make<brix::User>(argv[1]);
    user->open("TandrifelBrixfall");
    for (int32_t score = user->getScore(0) + 1;; ++score) {
        if (score <= 0)
            score = 1;
        const std::string name = "player " + std::to_string(score);
        user->addScore(name.c_str(), score % 50, score, 0);
        const std::string line = std::to_string(score) + "\n";
        if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            return 1;
    }
}
