// links: tessera_savedata
// Parsing a level map of 65,536 cells (a 256 x 256 front, about 5 MB) into its LevelMap, as the
// worker thread does when a model opens: the game's parser on the text as the loader hands it over
// (with room behind it), on a bare text it must copy first, on the layout levelgen writes (one
// cell per line), and the DOM parser it replaced (the fuzzer's reference). Read the MB/s of
// bytes_per_second.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include <fmt/format.h>

#include "fuzz/LevelMapDomReference.h"
#include "savedata/LevelMapParser.h"

namespace {

VoxelInfo Cell(int x, int y) {
    return {x,
            y,
            17 + (x * y) % 40,
            (x + y) % 20,
            0,
            static_cast<uint8_t>(x),
            static_cast<uint8_t>(y),
            static_cast<uint8_t>(x ^ y),
            100000 + y * 256 + x};
}

std::string MakeLevelText() {
    LevelMap map;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            map["0"].push_back(Cell(x, y));
    return WriteLevelMap(map);
}

// The shipped files: levelgen's member order, one cell per line.
std::string MakeLevelgenText() {
    std::string out = "{\"0\":[";
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const VoxelInfo v = Cell(x, y);
            out += fmt::format(
                "{}{{\"x\":{},\"y\":{},\"z\":{},\"Index\":{},\"ISdyeing\":{},\"r\":{},\"g\":{},"
                "\"b\":{},\"id\":{}}}",
                x + y == 0 ? "\n" : ",\n", v.x, v.y, v.z, v.Index, v.ISdyeing, v.r, v.g, v.b, v.id);
        }
    return out + "\n]}\n";
}

template <typename Parse>
void Run(benchmark::State& state, const std::string& text, Parse parse) {
    for (auto _ : state) {
        auto map = parse();
        if (!map) std::abort();
        benchmark::DoNotOptimize(map);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}

void InPlace(benchmark::State& state, const std::string& text) {
    const std::string padded = text + std::string(kLevelMapPadding, '\0');
    const std::string_view view(padded.data(), text.size());
    Run(state, text, [&] { return ParseLevelMapInPlace(view); });
}

void BM_ParseLevelMap65536(benchmark::State& state) {
    InPlace(state, MakeLevelText());
}
BENCHMARK(BM_ParseLevelMap65536)->Unit(benchmark::kMillisecond);

void BM_ParseLevelMap65536_Copied(benchmark::State& state) {
    const std::string text = MakeLevelText();
    Run(state, text, [&] { return ParseLevelMap(text); });
}
BENCHMARK(BM_ParseLevelMap65536_Copied)->Unit(benchmark::kMillisecond);

void BM_ParseLevelMap65536_LevelgenLayout(benchmark::State& state) {
    InPlace(state, MakeLevelgenText());
}
BENCHMARK(BM_ParseLevelMap65536_LevelgenLayout)->Unit(benchmark::kMillisecond);

void BM_ParseLevelMap65536_DomReference(benchmark::State& state) {
    const std::string text = MakeLevelText();
    Run(state, text, [&] {
        auto map = std::make_optional<LevelMap>();
        if (!levelmap_reference::ParseWithDom(text, *map, nullptr)) map.reset();
        return map;
    });
}
BENCHMARK(BM_ParseLevelMap65536_DomReference)->Unit(benchmark::kMillisecond);

} // namespace
