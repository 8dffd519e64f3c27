// SPDX-License-Identifier: MIT
// The replay reader through a real file, as the game reads one: what
// readReplayFile makes of the file is what parseReplay makes of its bytes
// (the file's own troubles, FIFOs and folders among them, are a table test),
// a refusal says why, and an accepted replay writes back to its canonical
// text, which reads as the same replay and writes the same again.

#include "game/Replay.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace {

const std::string& filePath()
{
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        return (std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / ("fuzz_replay_file." + std::to_string(::getpid())))
            .string();
    }();
    return path;
}

void writeFile(const uint8_t* data, size_t size)
{
    const int fd = ::open(filePath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        std::abort();
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written <= 0)
            std::abort();
        data += written;
        size -= static_cast<size_t>(written);
    }
    ::close(fd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    writeFile(data, size);
    const brix::ReplayReadResult read = brix::readReplayFile(filePath());
    const brix::ReplayReadResult direct = brix::parseReplay(std::string_view(reinterpret_cast<const char*>(data), size));
    if (read.replay != direct.replay || read.error != direct.error || read.aboutFile)
        std::abort();
    if (!read.replay) {
        if (read.error.empty() || read.message(filePath()).empty())
            std::abort();
        return 0;
    }
    (void)brix::rulesProblem(*read.replay);
    const std::string canonical = brix::formatReplay(*read.replay);
    const brix::ReplayReadResult again = brix::parseReplay(canonical);
    if (!again.replay || !(*again.replay == *read.replay) || brix::formatReplay(*again.replay) != canonical)
        std::abort();
    return 0;
}
