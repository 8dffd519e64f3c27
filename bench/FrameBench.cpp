// SPDX-License-Identifier: MIT
// One frame of the game as the render thread makes it (a tick and the paint
// of what changed into the off-screen image), on the real data, while the
// board stands one push from overflowing: with the pulsing danger glow, and
// the same board with the glow's pictures left out.
//
// Usage: bench_frame (the data file beside it, as the build writes it)

#include "app/AssetLoader.h"
#include "build/BuildSettings.h"
#include "game/BrixfallCanvas.h"
#include "resources/ResourceFile.h"
#include "shell/AudioClip.h"
#include "shell/User.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>

using namespace brix;

namespace {

class QuietCanvas final : public BrixfallCanvas {
public:
    void markStarted() { started_ = true; }
    void playSound(Sound) override { }
    void loopSound(Sound) override { }
    void stopSound(Sound) override { }
    bool pointerInside() override { return false; }
    void showCursor(bool) override { }
};

std::filesystem::path dataFolder() { return std::filesystem::path(BRIX_BENCH_DATA_DIR); }

// A game in play on the real data, its board full to the top row. Without
// the glow, the screen is built with the glow's picture missing.
lang::Ref<QuietCanvas> playingCanvas(User& user, bool glow)
{
    auto canvas = lang::make<QuietCanvas>();
    const lang::String folder(dataFolder().c_str());
    canvas->init(folder, &user, "+datfile");
    std::vector<lang::Ref<Image>> images;
    std::atomic<bool> cancelled { false };
    const lang::StringArray& names = canvas->getImageNames();
    for (int i = 0; i < names.length(); ++i) {
        const lang::String* entry = names.at(i);
        if (!entry || entry->isEmpty() || (!glow && entry->view() == "+danger-glow")) {
            images.push_back(nullptr);
            continue;
        }
        const lang::String name = entry->startsWith("*") ? entry->substring(1) : *entry;
        if (name.endsWith(".bin"))
            appendImagePack(inDirectory(folder, name), build::packScramble, cancelled, images);
        else
            images.push_back(loadNamedImage(name, folder, &user));
    }
    auto array = lang::make<ImageArray>(static_cast<int>(images.size()));
    for (size_t i = 0; i < images.size(); ++i)
        array->set(static_cast<int>(i), images[i].get());
    std::vector<lang::Ref<AudioClip>> clips;
    for (int i = 0; i < 25; ++i)
        clips.push_back(lang::make<AudioClip>());
    canvas->buildScreen(*array, std::move(clips));
    canvas->markStarted();
    const Sprite* play = canvas->screen().playButton.get();
    canvas->onPress(play->getX() + play->getWidth() / 2, play->getY() + play->getHeight() / 2);
    for (int i = 0; i < 2000 && canvas->state() != BrixfallCanvas::State::playing; ++i)
        canvas->tick();
    Board& board = *canvas->board();
    for (int r = 1; r < board.rows(); ++r)
        for (int c = 0; c < board.columns(); ++c) {
            board.setCell(c, r, (c + r) % 3);
            canvas->display()->showCell(c, r);
        }
    return canvas;
}

void BM_Frame(benchmark::State& state)
{
    const bool glow = state.range(0) != 0;
    lang::Ref<ResourceFile> previous = currentResourceFile;
    currentResourceFile = lang::make<ResourceFile>(lang::String((dataFolder() / "TDBrixfall.dat").c_str()));
    const std::filesystem::path home = std::filesystem::temp_directory_path() / "brix-bench-frame";
    std::filesystem::create_directories(home);
    auto user = lang::make<User>(home);
    user->open("TandrifelBrixfall");
    lang::Ref<QuietCanvas> canvas = playingCanvas(*user, glow);
    if (canvas->state() != BrixfallCanvas::State::playing) {
        state.SkipWithError("the game did not reach play");
        return;
    }
    int64_t area = 0;
    for (auto _ : state) {
        canvas->board()->setIncomingDelay(1 << 20);    // the board stays as it is
        canvas->tick();
        area += static_cast<int64_t>(canvas->dirtyRect().width) * canvas->dirtyRect().height;
        canvas->paintSprites();
    }
    // The pixels repainted per frame, on average.
    state.counters["repainted"] = benchmark::Counter(static_cast<double>(area), benchmark::Counter::kAvgIterations);
    state.counters["glowing"] = canvas->display()->dangerShown() && glow ? 1 : 0;
    canvas->dispose();
    currentResourceFile = previous;
    std::filesystem::remove_all(home);
}

} // namespace

BENCHMARK(BM_Frame)->ArgName("glow")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
