// SPDX-License-Identifier: MIT
#pragma once

// The data file the build writes beside the program, made the current
// resource file for a test's duration (the previous one comes back after).

#include "resources/ResourceFile.h"

#include <filesystem>

namespace brix::test {

inline const char* const dataDirectory = BRIX_TEST_DATA_DIR;

class RealDataFile {
public:
    RealDataFile()
        : file_(std::filesystem::path(dataDirectory) / "TDBrixfall.dat")
    {
    }
    ~RealDataFile()
    {
        if (opened_)
            currentResourceFile = previous_;
    }
    RealDataFile(const RealDataFile&) = delete;
    RealDataFile& operator=(const RealDataFile&) = delete;

    // False when the build has not written it (the test then skips).
    bool open()
    {
        if (!std::filesystem::exists(file_))
            return false;
        previous_ = currentResourceFile;
        currentResourceFile = lang::make<ResourceFile>(lang::String(file_.c_str()));
        opened_ = true;
        return true;
    }
    const std::filesystem::path& path() const { return file_; }

private:
    std::filesystem::path file_;
    lang::Ref<ResourceFile> previous_;
    bool opened_ = false;
};

} // namespace brix::test
