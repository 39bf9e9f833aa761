// links: tessera_game
// The colouring game's cells: the column grid of a model's cells (up to 65,536, a 256 x 256 face)
// built at its opening, and the pick of a tap's ray through it, straight on and at a slant.
#include <benchmark/benchmark.h>

#include <vector>

#include "game/CellGrid.h"

namespace {

CellGrid Face(int side) {
    std::vector<engine::Vec3> cells;
    cells.reserve(size_t(side) * size_t(side));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            cells.push_back({float(x), float(y), 0});
    CellGrid grid;
    grid.Build(cells);
    return grid;
}

void BM_BuildCellGrid(benchmark::State& state) {
    const int side = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(Face(side));
    state.SetItemsProcessed(state.iterations() * side * side);
    state.counters["bytesPerCell"] = double(Face(side).MemoryBytes()) / double(side * side);
}
BENCHMARK(BM_BuildCellGrid)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

// Taps spread over the face; `slant` tilts the ray, so it crosses columns before it meets a cell.
void BM_PickOnTheGrid(benchmark::State& state) {
    const int side = 256;
    const CellGrid grid = Face(side);
    const float slant = float(state.range(0)) / 10;
    int i = 0, hits = 0;
    for (auto _ : state) {
        ++i;
        const engine::Vec3 at{float(i % side) + 0.3f, float((i / side) % side) + 0.6f, -10};
        const auto hit = grid.Pick(at, {slant, -slant * 0.5f, 1}, 1e9f, [](uint32_t) { return true; });
        hits += hit.cell >= 0;
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hitRate"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_PickOnTheGrid)->Arg(0)->Arg(7);

} // namespace
