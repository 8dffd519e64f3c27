// SPDX-License-Identifier: MIT
#pragma once

// Tests over the real game data, as the build writes it beside the program:
// the data file is the current resource file while a test runs, and a test
// is skipped when the data has not been built.

#include "resources/ResourceFile.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace brix::test {

inline const char* const realDataDirectory = BRIX_TEST_DATA_DIR;

class RealDataFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::filesystem::path file = std::filesystem::path(realDataDirectory) / "TDBrixfall.dat";
        if (!std::filesystem::exists(file))
            GTEST_SKIP() << "no data file at " << file;
        previous_ = currentResourceFile;
        currentResourceFile = lang::make<ResourceFile>(lang::String(file.c_str()));
    }
    void TearDown() override { currentResourceFile = previous_; }

private:
    lang::Ref<ResourceFile> previous_;
};

} // namespace brix::test
