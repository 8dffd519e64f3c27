// SPDX-License-Identifier: MIT
#include "platform/audio/audio_module.h"

#include <libopenmpt/libopenmpt.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace platform {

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
    player->setLooping(true);
    return player;
}

std::unique_ptr<ModulePlayer> ModulePlayer::loadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return nullptr;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return nullptr;
    return load(bytes.data(), bytes.size());
}

int ModulePlayer::render(int rate, int16_t* stereoFrames, int frameCount)
{
    if (frameCount <= 0)
        return 0;
    return static_cast<int>(openmpt_module_read_interleaved_stereo(impl_->module, rate,
        static_cast<size_t>(frameCount), stereoFrames));
}

void ModulePlayer::restart()
{
    openmpt_module_set_position_order_row(impl_->module, 0, 0);
}

void ModulePlayer::setLooping(bool looping)
{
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
