// SPDX-License-Identifier: MIT
// The values of the settings that the game acts on, of any type and
// content, as the game uses them: the player's own backdrop through the
// image loader, the link button's address through the opener (which starts
// nothing here), and the game on the real data with those settings: its
// screen (volumes, the link button), a tick and a paint, the options dialog
// opened over it, Play pressed (the start level), a tick and a paint more.
// The syntax of the settings file has fuzzers of its own.

#include "fuzz_canvas.h"

#include "app/AssetLoader.h"
#include "build/BuildSettings.h"
#include "game/BrixfallCanvas.h"
#include "platform/system/open_address.h"
#include "resources/ResourceFile.h"
#include "shell/AudioClip.h"
#include "shell/User.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Every value the game reads and acts on.
constexpr std::array<const char*, 11> names {
    "VISITURL",
    "backdrop",
    "WINDOWSCALE",
    "STARTLEVEL",
    "VOLUMEFX",
    "VOLUMEMUSIC",
    "SHOWLINK",
    "FULLSCREEN",
    "NORMALEXIT",
    "MIXBUFFER",
    "USEWINMM",
};

using fuzz::FuzzCanvas;
using fuzz::tickAndPaint;

struct RealData {
    fs::path data;
    fs::path home;
    std::vector<lang::Ref<brix::Image>> images;
};

const RealData& realData()
{
    static const RealData real = [] {
        RealData r;
        r.data = BRIX_FUZZ_DATA_DIR;
        brix::currentResourceFile = lang::make<brix::ResourceFile>(lang::String((r.data / "TDBrixfall.dat").c_str()));
        const char* tmp = std::getenv("TMPDIR");
        r.home = fs::path(tmp && *tmp ? tmp : "/tmp") / ("fuzz_settings_values." + std::to_string(::getpid()));
        fs::create_directories(r.home);
        // A picture of the player's own beside the data, for the backdrop to find.
        auto user = lang::make<brix::User>(fs::path());
        auto canvas = lang::make<FuzzCanvas>();
        canvas->init(lang::String(r.data.c_str()), user.get(), "+datfile");
        const std::atomic<bool> cancelled { false };
        r.images = brix::loadImages(canvas->getImageNames(), lang::String(r.data.c_str()), user.get(),
            brix::build::packScramble, cancelled);
        if (r.images.empty())
            std::abort();
        canvas->dispose();
        return r;
    }();
    return real;
}

void press(FuzzCanvas& canvas, const brix::ButtonSprite* button)
{
    if (button && button->isVisible())
        canvas.onPress(button->getX() + button->getWidth() / 2, button->getY() + button->getHeight() / 2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const RealData& real = realData();
    fs::remove_all(real.home / "Orbelwick");
    auto user = lang::make<brix::User>(real.home);
    user->open("TandrifelBrixfall");
    FuzzedDataProvider input(bytes, size);
    while (input.remaining_bytes() > 0) {
        const lang::String name(names[input.ConsumeIntegralInRange<size_t>(0, names.size() - 1)]);
        if (input.ConsumeBool())
            user->setInt(name, input.ConsumeIntegral<int32_t>());
        else
            user->setString(name, lang::String(input.ConsumeRandomLengthString(300).c_str()));
    }

    // The backdrop: a picture of one's own, or the game's when it names none that loads.
    if (!brix::loadNamedImage("@backdrop", lang::String(real.data.c_str()), user.get()))
        std::abort();

    // The link: one address, as one argument, never one a program could read as an option.
    const std::string address(user->getString("VISITURL", "file:///nowhere").view());
    int started = 0;
    const bool opened = platform::openAddress(address, [&](const std::string&, const std::vector<std::string>& arguments) {
        if (arguments.size() != 1 || arguments[0] != address || address.empty() || address[0] == '-')
            std::abort();
        ++started;
        return false;
    });
    if (opened || (started == 0) != (address.empty() || address[0] == '-'))
        std::abort();

    auto canvas = lang::make<FuzzCanvas>();
    canvas->init(lang::String(real.data.c_str()), user.get(), "+datfile");
    auto images = lang::make<brix::ImageArray>(static_cast<int>(real.images.size()));
    for (size_t i = 0; i < real.images.size(); ++i)
        images->set(static_cast<int>(i), real.images[i].get());
    std::vector<lang::Ref<brix::AudioClip>> clips;
    for (int i = 0; i < canvas->getSoundNames().length(); ++i)
        clips.push_back(lang::make<brix::AudioClip>());
    canvas->setSoundOn(false);
    canvas->buildScreen(*images, std::move(clips));
    if (!canvas->isLoaded())
        std::abort();
    canvas->makeOffscreen();
    tickAndPaint(*canvas);
    press(*canvas, canvas->screen().optionsButton.get());
    tickAndPaint(*canvas);
    canvas->dispose();

    // A new screen for the game itself: the dialog above has had its say.
    auto game = lang::make<FuzzCanvas>();
    game->init(lang::String(real.data.c_str()), user.get(), "+datfile");
    std::vector<lang::Ref<brix::AudioClip>> silent;
    for (int i = 0; i < game->getSoundNames().length(); ++i)
        silent.push_back(lang::make<brix::AudioClip>());
    game->setSoundOn(false);
    game->buildScreen(*images, std::move(silent));
    game->makeOffscreen();
    tickAndPaint(*game);
    press(*game, game->screen().playButton.get());
    tickAndPaint(*game);
    game->dispose();
    return 0;
}
