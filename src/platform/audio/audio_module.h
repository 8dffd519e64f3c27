// SPDX-License-Identifier: MIT
#pragma once

// A tracker module (MOD, S3M, XM, IT and the other formats libopenmpt reads)
// rendered to 16-bit stereo frames at any rate.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class ModulePlayer {
public:
    // The bytes are copied while loading; null when they are not a module.
    static std::unique_ptr<ModulePlayer> load(const void* bytes, size_t length);
    static std::unique_ptr<ModulePlayer> loadFile(const std::string& path);
    // A module file's bytes, for load(); false when it cannot be read or is
    // too large to be a module.
    static bool readFile(const std::string& path, std::string& bytes);
    ~ModulePlayer();
    ModulePlayer(const ModulePlayer&) = delete;
    ModulePlayer& operator=(const ModulePlayer&) = delete;

    // Interleaved stereo frames; fewer than asked (down to 0) once a song
    // that does not loop has ended. Keep the rate the same from call to call:
    // a new rate makes the library set its mixer up again.
    int render(int rate, int16_t* stereoFrames, int frameCount);
    void restart();                             // back to the first row of the first order
    void setLooping(bool looping);              // loop back to the song's restart position at its end (the default)
    double position() const;                    // seconds from the start
    double duration() const;                    // seconds of one pass

private:
    struct Impl;
    explicit ModulePlayer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
