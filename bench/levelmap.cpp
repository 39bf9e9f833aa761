// links: tessera_savedata
// Parsing a level map of 65,536 cells (a 256 x 256 front, about 5 MB) into its LevelMap, as the
// worker thread does when a model opens: the game's On-Demand parser, and the DOM parser it
// replaced (the fuzzer's reference) on the same text. Read the MB/s of bytes_per_second.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "fuzz/LevelMapDomReference.h"
#include "savedata/LevelMapParser.h"

static std::string MakeLevelText() {
    LevelMap map;
    int id = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            map["0"].push_back({x, y, 17 + (x * y) % 40, (x + y) % 20, 0, static_cast<uint8_t>(x),
                                static_cast<uint8_t>(y), static_cast<uint8_t>(x ^ y), 100000 + id++});
    return WriteLevelMap(map);
}

static void BM_ParseLevelMap65536(benchmark::State& state) {
    const std::string text = MakeLevelText();
    for (auto _ : state) {
        auto map = ParseLevelMap(text);
        if (!map) std::abort();
        benchmark::DoNotOptimize(map);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_ParseLevelMap65536)->Unit(benchmark::kMillisecond);

static void BM_ParseLevelMap65536_DomReference(benchmark::State& state) {
    const std::string text = MakeLevelText();
    for (auto _ : state) {
        LevelMap map;
        if (!levelmap_reference::ParseWithDom(text, map, nullptr)) std::abort();
        benchmark::DoNotOptimize(map);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_ParseLevelMap65536_DomReference)->Unit(benchmark::kMillisecond);
