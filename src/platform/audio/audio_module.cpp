// SPDX-License-Identifier: MIT
#include "platform/audio/audio_module.h"

#include <libopenmpt/libopenmpt.h>

#include "platform/system/regular_file.h"

#include <string>

namespace platform {

namespace {

// Tracker modules are a few megabytes at most; a larger file is not one.
constexpr size_t maxModuleBytes = 64u << 20;

} // namespace

// Plays one tracker module through libopenmpt, turning its bytes into interleaved 16-bit stereo on
// demand. Loading from a path reads the file into memory and goes through the same load from
// bytes, which gives null on failure. Rendering, seeking and looping all act on the one library
// handle owned here, so each render continues where the last one stopped.
struct ModulePlayer::Impl {
    openmpt_module* module = nullptr;

    ~Impl()
    {
        if (module)
            openmpt_module_destroy(module);
    }
};

ModulePlayer::ModulePlayer(std::unique_ptr<Impl> impl)
    : impl_(std::move(impl))
{
}

// Defaulted here because unique_ptr needs the complete Impl to delete it.
ModulePlayer::~ModulePlayer() = default;

std::unique_ptr<ModulePlayer> ModulePlayer::load(const void* bytes, size_t length)
{
    if (!bytes || length == 0)
        return nullptr;
    auto impl = std::make_unique<Impl>();
    // The library's log and error reports go nowhere: a bad module is a null
    // result, and the program has no log.
    impl->module = openmpt_module_create_from_memory2(bytes, length, openmpt_log_func_silent, nullptr,
        openmpt_error_func_ignore, nullptr, nullptr, nullptr, nullptr);
    if (!impl->module)
        return nullptr;
    auto player = std::unique_ptr<ModulePlayer>(new ModulePlayer(std::move(impl)));
    // libopenmpt plays a module once by default, so looping has to be switched on.
    player->setLooping(true);
    return player;
}

bool ModulePlayer::readFile(const std::string& path, std::string& bytes)
{
    platform::RegularFile file = platform::RegularFile::open(path);
    return file.isOpen() && file.readAll(bytes, maxModuleBytes);
}

std::unique_ptr<ModulePlayer> ModulePlayer::loadFile(const std::string& path)
{
    std::string bytes;
    if (!readFile(path, bytes))
        return nullptr;
    // The local buffer may die on return, since libopenmpt keeps no reference to it.
    return load(bytes.data(), bytes.size());
}

int ModulePlayer::render(int rate, int16_t* stereoFrames, int frameCount)
{
    if (frameCount <= 0)
        return 0;
    // Counts are in frames: 512 frames fill 1024 values. The result drops below frameCount, down
    // to 0, once a song that does not loop ends.
    return static_cast<int>(openmpt_module_read_interleaved_stereo(impl_->module, rate,
        static_cast<size_t>(frameCount), stereoFrames));
}

void ModulePlayer::restart()
{
    openmpt_module_set_position_order_row(impl_->module, 0, 0);
}

void ModulePlayer::setLooping(bool looping)
{
    // -1 repeats forever; 0 plays once with no repeat.
    openmpt_module_set_repeat_count(impl_->module, looping ? -1 : 0);
}

double ModulePlayer::position() const
{
    return openmpt_module_get_position_seconds(impl_->module);
}

double ModulePlayer::duration() const
{
    return openmpt_module_get_duration_seconds(impl_->module);
}

} // namespace platform
