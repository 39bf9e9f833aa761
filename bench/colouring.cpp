// links: tessera_windows engine_host engine_registry tessera_modelmaker tools_voxwrite
// The colouring game's hot paths on the largest shipped model and on generated models with square
// fronts of 1k, 16k and 64k cells: the first open of a model in a fresh process (main-thread CPU
// from InitMap to the end of the layout, without the designed waits, and the memory it takes), one
// real painting tap, a real drag of 100 samples, storing progress, the recolour of every unpainted
// cell, and a colouring frame while the wheel zooms.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/BenchGame.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"

namespace {

using bench::kGenerated;
using bench::kLargest;
using bench::ResidentMiB;

struct Game : bench::BenchGame {
    explicit Game(const std::filesystem::path& dataDir = {})
        : BenchGame(bench::GeneratedResources(), {}, dataDir) {}
    void Zoom(float size) {
        camera->MainCamera->orthographicSize = size;
        game->ShowCurrentColorforSelect();
    }
    // Puts the mouse at a window point: the game asks whether the pointer is over the UI.
    void PointAt(engine::Vec3 at) {
        engine::Input::Of(host->run()).OnPointerMove({at.x, at.y});
        host->RunFrames(1);
    }
};

constexpr const char* kFreshOpen = "--fresh-open=";

// The bytes the allocator has handed out and not had back, in every arena and mapping: what the
// program holds, without the freed memory the allocator keeps resident.
double LiveHeapBytes() {
    const struct mallinfo2 info = ::mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

// Run in a child process: opens one model after the start-up and prints the main-thread
// milliseconds of the open, the resident bytes and the live heap bytes it added, and the cells.
// TESSERA_BENCH_EXIT_BEFORE or _AFTER ends the child at once before or after the open, so that two
// heap profiles of it (heaptrack) differ by what the open holds, owner by owner.
int FreshOpen(const std::string& name) {
    Game g;
    const double residentBefore = ResidentMiB();
    const double heapBefore = LiveHeapBytes();
    if (std::getenv("TESSERA_BENCH_EXIT_BEFORE")) std::_Exit(0);
    const double seconds = g.Open(name);
    if (std::getenv("TESSERA_BENCH_EXIT_AFTER")) std::_Exit(0);
    const double resident = (ResidentMiB() - residentBefore) * 1024 * 1024;
    const double heap = LiveHeapBytes() - heapBefore;
    std::printf("%f %f %f %d\n", seconds * 1e3, resident, heap, g.game->CurrentScene);
    return g.game->LoadError().empty() ? 0 : 1;
}

// Each open is the first of its process: nothing the game keeps between opens is warm.
void BM_OpenModel(benchmark::State& state, std::string name) {
    for (auto _ : state) {
        const std::string command = "'" + std::filesystem::read_symlink("/proc/self/exe").string() + "' '" +
                                    std::string(kFreshOpen) + name + "'";
        FILE* child = ::popen(command.c_str(), "r");
        double ms = 0, resident = 0, heap = 0;
        int cells = 0;
        const bool read = child && std::fscanf(child, "%lf %lf %lf %d", &ms, &resident, &heap, &cells) == 4;
        if (child) ::pclose(child);
        if (!read || cells <= 0) {
            state.SkipWithError("the fresh open failed");
            break;
        }
        state.SetIterationTime(ms / 1e3);
        state.counters["cells"] = cells;
        state.counters["residentMiB"] = resident / (1024 * 1024);
        state.counters["residentPerCell"] = resident / cells;
        state.counters["heapMiB"] = heap / (1024 * 1024);
        state.counters["heapPerCell"] = heap / cells;
    }
}
BENCHMARK_CAPTURE(BM_OpenModel, largest_shipped, kLargest)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_OpenModel, face_1k, bench::GeneratedName(32))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_OpenModel, face_16k, bench::GeneratedName(128))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_OpenModel, face_64k, bench::GeneratedName(256))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// A cell that can be painted now, after `next` in the open level; null when none is left.
SceneBox* NextUnpainted(Game& g, size_t& next) {
    auto& boxes = g.game->SceneBoxs;
    while (next < boxes.size() && boxes[next]->IsColouring == 1)
        ++next;
    return next < boxes.size() ? boxes[next++] : nullptr;
}

// Taps through ShotColor (over-UI check, cell pick, paint, colour upload), each on a new cell under
// the mouse, which rests on the middle of the window where the camera looks.
void BM_PaintingTap(benchmark::State& state) {
    Game g;
    g.Open(bench::GeneratedName(int(state.range(0))));
    g.Zoom(7);
    g.PointAt({270, 480, 0});
    size_t next = 0;
    const int paintedBefore = g.game->CurrentCount;
    for (auto _ : state) {
        state.PauseTiming();
        SceneBox* box = NextUnpainted(g, next);
        if (!box) {
            state.SkipWithError("ran out of cells");
            break;
        }
        g.game->CurrentNumber = box->number;
        engine::Node* eye = g.camera->MainCamera->node();
        const engine::Vec3 cell = g.game->CellPosition(*box);
        eye->SetPosition({cell.x, cell.y, eye->position().z});
        const engine::Vec3 at = g.camera->MainCamera->WorldToScreenPoint(cell);
        // Each tap in a frame of its own, as a player's taps are.
        g.host->RunFrames(1);
        state.ResumeTiming();
        benchmark::DoNotOptimize(g.game->ShotColor(at));
    }
    // 1 when every tap painted its cell.
    state.counters["paintedPerTap"] =
        double(g.game->CurrentCount - paintedBefore) / double(state.iterations());
}
BENCHMARK(BM_PaintingTap)->Arg(32)->Arg(128)->Arg(256)->Unit(benchmark::kMicrosecond)->Iterations(1000);

// A drag across the window at a painting zoom that samples 100 points in one frame: 100 ShotColor
// calls along a row of cells, painting the ones of the selected number; the mouse rests at the
// drag's end as it does in a frame of a real drag.
void BM_DragOf100Samples(benchmark::State& state) {
    const int side = int(state.range(0));
    Game g;
    g.Open(bench::GeneratedName(side));
    g.Zoom(12);
    int row = 0, painted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine::Node* eye = g.camera->MainCamera->node();
        const engine::Vec3 middle = g.game->boxs->TransformPoint({float(side / 2), float(row), 0});
        eye->SetPosition({middle.x, middle.y, eye->position().z});
        const engine::Vec3 from = g.camera->MainCamera->WorldToScreenPoint(
            g.game->boxs->TransformPoint({float(side / 2 - 5), float(row), 0}));
        const engine::Vec3 to = g.camera->MainCamera->WorldToScreenPoint(
            g.game->boxs->TransformPoint({float(side / 2 + 5), float(row), 0}));
        g.PointAt(to);
        // The number of the cells in the middle of the row.
        for (SceneBox* box : g.game->SceneBoxs)
            if (box->pos.x == side / 2 && box->pos.y == row) g.game->CurrentNumber = box->number;
        const int before = g.game->CurrentCount;
        row = (row + 1) % side;
        state.ResumeTiming();
        for (int i = 0; i < 100; ++i)
            g.game->ShotColor(from + (to - from) * (float(i) / 100));
        state.PauseTiming();
        painted += g.game->CurrentCount - before;
        state.ResumeTiming();
    }
    state.counters["paintedPerDrag"] = double(painted) / double(state.iterations());
}
BENCHMARK(BM_DragOf100Samples)->Arg(32)->Arg(128)->Arg(256)->Unit(benchmark::kMicrosecond)->Iterations(30);

// Storing progress as the game does every 10 s and at each finished colour, on a store in a real
// file, after a few taps: main-thread CPU of StoreMapInfo.
void BM_StoreProgress(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessera-bench-XXXXXX").string();
    const std::filesystem::path dir = ::mkdtemp(pattern.data()) ? pattern : "";
    {
        Game g(dir);
        g.Open(bench::GeneratedName(int(state.range(0))));
        size_t next = 0;
        for (auto _ : state) {
            state.PauseTiming();
            if (SceneBox* box = NextUnpainted(g, next)) box->IsColouring = 1;
            state.ResumeTiming();
            const double start = bench::ThreadSeconds();
            benchmark::DoNotOptimize(g.game->StoreMapInfo());
            state.SetIterationTime(bench::ThreadSeconds() - start);
        }
        state.counters["cells"] = double(g.game->SceneBoxs.size());
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StoreProgress)->Arg(32)->Arg(128)->Arg(256)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RecolourEveryCell(benchmark::State& state) {
    Game g;
    g.Open(kGenerated);
    g.game->CurrentNumber = "2";
    float size = 20;
    for (auto _ : state) {
        size = size > 100 ? 20 : size + 1;
        g.camera->MainCamera->orthographicSize = size;
        g.game->ShowCurrentColorforSelect();
    }
    state.counters["cells"] = double(g.game->SceneBoxs.size());
}
BENCHMARK(BM_RecolourEveryCell)->Unit(benchmark::kMillisecond);

// One whole frame of the colouring scene (null renderer) while the wheel zooms about the pointer.
void BM_FrameWhileZooming(benchmark::State& state) {
    Game g;
    g.Open(kGenerated);
    engine::Input& input = engine::Input::Of(g.host->run());
    int frame = 0, zoomed = 0;
    for (auto _ : state) {
        const float before = g.camera->MainCamera->orthographicSize;
        input.OnPointerMove({270, 480});
        input.OnWheel({0, (frame++ / 30) % 2 ? 1.0f : -1.0f});
        g.host->RunFrames(1);
        // A wheel step at a zoom limit changes nothing and recolours nothing: count the frames
        // that really zoomed, so a cheap figure cannot come from idle frames.
        zoomed += g.camera->MainCamera->orthographicSize != before;
    }
    state.counters["orthoSize"] = g.camera->MainCamera->orthographicSize;
    state.counters["zoomedFrames"] = frame ? double(zoomed) / frame : 0;
}
BENCHMARK(BM_FrameWhileZooming)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strncmp(argv[1], kFreshOpen, std::strlen(kFreshOpen)) == 0)
        return FreshOpen(argv[1] + std::strlen(kFreshOpen));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
