// SPDX-License-Identifier: MIT
// The settings store against what a C++ programmer would otherwise pick.
// A read costs a stat() of the file (to see another copy's changes) and a
// lookup; a save is one locked, fsync'd, atomic rewrite of the whole file.
// The peers: a plain in-memory map for reads; for saves, rewriting the file
// with std::ofstream (no lock, no fsync, not atomic), and the same store
// written value by value instead of in one batch.

#include "platform/settings/settings_store.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unordered_map>

namespace {

namespace fs = std::filesystem;
using platform::SettingsEdit;
using platform::SettingsStore;
using platform::SettingsValue;

constexpr const char* keyPath = "Software\\Orbelwick\\TandrifelBrixfall";

struct Folder {
    Folder()
    {
        std::string pattern = (fs::temp_directory_path() / "brix-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        path = pattern;
    }
    ~Folder() { fs::remove_all(path); }
    fs::path path;
};

// What a full high-score table saves: 10 entries of 5 values.
std::vector<SettingsEdit> scoreSave(int round)
{
    std::vector<SettingsEdit> edits;
    for (int n = 0; n < 10; ++n) {
        const std::string i = std::to_string(n);
        edits.push_back({ SettingsEdit::Kind::set, "", "SCORENAME" + i, SettingsValue::fromString("player " + i) });
        edits.push_back({ SettingsEdit::Kind::set, "", "SCOREMODE" + i, SettingsValue::fromString("") });
        edits.push_back({ SettingsEdit::Kind::set, "", "SCORE" + i, SettingsValue::fromDword(1000 * round - n) });
        edits.push_back({ SettingsEdit::Kind::set, "", "LEVEL" + i, SettingsValue::fromDword(n) });
        edits.push_back({ SettingsEdit::Kind::set, "", "SCORESETTING" + i, SettingsValue::fromDword(0) });
    }
    return edits;
}

void storeGet(benchmark::State& state)
{
    Folder folder;
    SettingsStore store(folder.path, keyPath);
    store.apply(scoreSave(1));
    store.set("", "VOLUMEFX", SettingsValue::fromDword(200));
    for (auto _ : state)
        benchmark::DoNotOptimize(store.get("", "VOLUMEFX"));
}
BENCHMARK(storeGet);

void mapGet(benchmark::State& state)
{
    std::unordered_map<std::string, uint32_t> values;
    for (int n = 0; n < 50; ++n)
        values["V" + std::to_string(n)] = static_cast<uint32_t>(n);
    values["VOLUMEFX"] = 200;
    for (auto _ : state)
        benchmark::DoNotOptimize(values.find("VOLUMEFX"));
}
BENCHMARK(mapGet);

void parseFullTable(benchmark::State& state)
{
    platform::SettingsTree tree;
    for (const auto& edit : scoreSave(1))
        tree.set(edit.subkey, edit.name, edit.value);
    const std::string text = platform::formatSettings(tree, keyPath);
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::parseSettings(text, keyPath));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(parseFullTable);

// A large file (a damaged or hostile one) costs time in proportion to its size.
void parseManyValues(benchmark::State& state)
{
    std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Orbelwick\\TandrifelBrixfall]\n";
    for (int64_t i = 0; i < state.range(0); ++i)
        text += "\"V" + std::to_string(i) + "\"=dword:00000001\n";
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::parseSettings(text, keyPath));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(parseManyValues)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMillisecond)->Complexity();

void storeSaveOneBatch(benchmark::State& state)
{
    Folder folder;
    SettingsStore store(folder.path, keyPath);
    int round = 0;
    for (auto _ : state)
        store.apply(scoreSave(++round));
}
BENCHMARK(storeSaveOneBatch)->Unit(benchmark::kMillisecond);

void storeSaveValueByValue(benchmark::State& state)
{
    Folder folder;
    SettingsStore store(folder.path, keyPath);
    int round = 0;
    for (auto _ : state)
        for (const auto& edit : scoreSave(++round))
            store.set(edit.subkey, edit.name, edit.value);
}
BENCHMARK(storeSaveValueByValue)->Unit(benchmark::kMillisecond)->Iterations(5);

void ofstreamRewrite(benchmark::State& state)
{
    Folder folder;
    const fs::path file = folder.path / "plain.reg";
    int round = 0;
    for (auto _ : state) {
        platform::SettingsTree tree;
        for (const auto& edit : scoreSave(++round))
            tree.set(edit.subkey, edit.name, edit.value);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << platform::formatSettings(tree, keyPath);
    }
}
BENCHMARK(ofstreamRewrite)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
