// SPDX-License-Identifier: MIT
// The layout walk on the real data with numbers of the fuzzer's choosing:
// the input is a list of replacements (a 2-byte little-endian index into the
// layout numbers, then the new 4-byte little-endian value), applied to the
// real description. The game reads the damaged description, builds its
// screen from the real images, ticks and paints twice, presses Play, and
// ticks and paints once more.

#include "fuzz_canvas.h"

#include "app/AssetLoader.h"
#include "build/BuildSettings.h"
#include "game/BrixfallCanvas.h"
#include "resources/ByteArrayInputStream.h"
#include "resources/DescriptionReader.h"
#include "resources/ResourceFile.h"
#include "runtime/Exception.h"
#include "shell/AudioClip.h"
#include "shell/User.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// The real data is loaded once per process and shared by every input. Each input damages its own
// copy of the description, writes it as text into a folder that belongs to this process, and has a
// new canvas read it from there. The images are the ones loaded with the undamaged description, so
// replacements touch nothing but numbers. The screen must be built before the offscreen is made,
// and both come before the first tick and paint.
constexpr const char* descriptionFile = "layout.dat";
constexpr size_t recordSize = 6;
// Bytes past the first 384 (64 records of 6) are ignored.
constexpr size_t maxRecords = 64;

using fuzz::FuzzCanvas;
using fuzz::tickAndPaint;

struct RealData {
    std::filesystem::path home;
    lang::Ref<brix::User> user;
    brix::Description description;
    std::vector<lang::Ref<brix::Image>> images;
};

const RealData& realData()
{
    static const RealData data = [] {
        RealData d;
        const std::filesystem::path dir = BRIX_FUZZ_DATA_DIR;
        // Set before loadImages runs, because image packs look in currentResourceFile for an
        // override first.
        brix::currentResourceFile = lang::make<brix::ResourceFile>(lang::String((dir / "TDBrixfall.dat").c_str()));
        const char* tmp = std::getenv("TMPDIR");
        // The process id keeps fuzzers running side by side from overwriting each other's
        // description.
        d.home = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / ("fuzz_layout." + std::to_string(getpid()));
        std::filesystem::create_directories(d.home);
        d.user = lang::make<brix::User>(d.home);
        d.user->open("TandrifelBrixfall");
        auto stream = lang::make<brix::ByteArrayInputStream>(lang::String("+datfile"));
        brix::DescriptionReader(stream).readAll(d.description);
        auto names = lang::make<lang::StringArray>(0);
        names->setLength(static_cast<int>(d.description.images.size()));
        for (size_t i = 0; i < d.description.images.size(); ++i)
            names->set(static_cast<int>(i), &d.description.images[i]);
        const std::atomic<bool> cancelled { false };
        d.images = brix::loadImages(*names, lang::String(dir.c_str()), d.user.get(), brix::build::packScramble, cancelled);
        // The entries point at strings inside d.description, so they are cleared before d is
        // handed on.
        for (int i = 0; i < names->length(); ++i)
            names->set(i, nullptr);
        // With no numbers, the modulo that picks an index would divide by zero.
        if (d.description.numbers.empty() || d.images.empty())
            std::abort();
        return d;
    }();
    return data;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const RealData& real = realData();
    brix::Description description = real.description;
    // A partial record at the end is dropped: 13 bytes give two records.
    for (size_t r = 0; r < maxRecords && (r + 1) * recordSize <= size; ++r) {
        const uint8_t* p = data + r * recordSize;
        // The index wraps to stay in range: with 100 numbers, bytes 2C 01 make 300 and pick number
        // 0. A later record for the same number wins.
        const size_t index = (p[0] | (p[1] << 8)) % description.numbers.size();
        description.numbers[index] = static_cast<int32_t>(
            uint32_t { p[2] } | (uint32_t { p[3] } << 8) | (uint32_t { p[4] } << 16) | (uint32_t { p[5] } << 24));
    }
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // canvas opens it.
    std::ofstream(real.home / descriptionFile, std::ios::binary | std::ios::trunc) << description.toText();

    auto canvas = lang::make<FuzzCanvas>();
    canvas->init(lang::String(real.home.c_str()), real.user.get(), descriptionFile);
    auto images = lang::make<brix::ImageArray>(static_cast<int>(real.images.size()));
    for (size_t i = 0; i < real.images.size(); ++i)
        images->set(static_cast<int>(i), real.images[i].get());
    std::vector<lang::Ref<brix::AudioClip>> clips;
    // One empty clip for each sound in the description.
    for (size_t i = 0; i < real.description.sounds.size(); ++i)
        clips.push_back(lang::make<brix::AudioClip>());
    canvas->buildScreen(*images, std::move(clips));
    if (canvas->isLoaded()) {
        canvas->makeOffscreen();
        tickAndPaint(*canvas);
        tickAndPaint(*canvas);
        // The press lands on the button's centre: x 100 and width 41 give 120.
        if (const brix::ButtonSprite* play = canvas->screen().playButton.get()) {
            canvas->onPress(play->getX() + play->getWidth() / 2, play->getY() + play->getHeight() / 2);
            tickAndPaint(*canvas);
        }
    }
    canvas->dispose();
    return 0;
}
