// links: tessera_game tessera_camera engine_host engine_registry tessera_modelmaker tools_voxwrite
// The colouring game's hot paths on the largest shipped model and on a generated model with a
// 256 x 256 front (65,536 cells): opening a model (main-thread CPU from InitMap to the end of
// the layout, without the designed waits), one painting tap, a drag of 100 samples, the recolour
// of every unpainted cell, a colouring frame while the wheel zooms, and the resident memory with
// the large model open.
#include <benchmark/benchmark.h>

#include "bench/BenchGame.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"

namespace {

using bench::kGenerated;
using bench::kLargest;
using bench::ResidentMiB;

struct Game : bench::BenchGame {
    Game() : BenchGame(bench::GeneratedResources()) {}
    void Zoom(float size) {
        camera->MainCamera->orthographicSize = size;
        game->ShowCurrentColorforSelect();
    }
};

void BM_OpenModel(benchmark::State& state, const char* name) {
    for (auto _ : state) {
        Game g;
        state.SetIterationTime(g.Open(name));
        state.counters["cells"] = g.game->CurrentScene;
        state.counters["residentMiB"] = ResidentMiB();
    }
}
BENCHMARK_CAPTURE(BM_OpenModel, largest_shipped, kLargest)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenModel, face_256, kGenerated)->UseManualTime()->Unit(benchmark::kMillisecond);

// Taps straight through ShotColor (ray cast, paint, colour upload), each on a new cell.
void BM_PaintingTap(benchmark::State& state) {
    Game g;
    g.Open(kGenerated);
    g.Zoom(7);
    size_t next = 0;
    auto& boxes = g.game->SceneBoxs;
    for (auto _ : state) {
        state.PauseTiming();
        while (next < boxes.size() && boxes[next]->IsColouring == 1)
            ++next;
        if (next >= boxes.size()) {
            state.SkipWithError("ran out of cells");
            break;
        }
        SceneBox* box = boxes[next++];
        g.game->CurrentNumber = box->number;
        engine::Node* eye = g.camera->MainCamera->node();
        eye->SetPosition({box->boxtran->position().x, box->boxtran->position().y, eye->position().z});
        engine::Vec3 at = g.camera->MainCamera->WorldToScreenPoint(box->boxtran->position());
        state.ResumeTiming();
        benchmark::DoNotOptimize(g.game->ShotColor(at));
    }
}
BENCHMARK(BM_PaintingTap)->Unit(benchmark::kMicrosecond)->Iterations(5000);

// A drag that samples 100 points in one frame: 100 ShotColor calls along a row of cells.
void BM_DragOf100Samples(benchmark::State& state) {
    Game g;
    g.Open(kGenerated);
    g.Zoom(60);
    int row = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine::Vec3 from =
            g.camera->MainCamera->WorldToScreenPoint(g.game->boxs->TransformPoint({70, float(row), 0}));
        engine::Vec3 to =
            g.camera->MainCamera->WorldToScreenPoint(g.game->boxs->TransformPoint({170, float(row), 0}));
        g.game->CurrentNumber = "3";
        row = (row + 1) % 256;
        state.ResumeTiming();
        for (int i = 0; i < 100; ++i)
            g.game->ShotColor(from + (to - from) * (float(i) / 100));
    }
}
BENCHMARK(BM_DragOf100Samples)->Unit(benchmark::kMicrosecond)->Iterations(200);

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

BENCHMARK_MAIN();
