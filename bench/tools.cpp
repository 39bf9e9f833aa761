// links: tessera_windows engine_host engine_registry tessera_modelmaker tools_voxwrite
// The tools on a generated model with a 256 x 256 front (65,536 cells): the magnifier's neighbour
// count and sort over every cell as candidates, the bomb's 121 projected ray casts (and, as a
// second figure, its whole five rings with the painting), and the CPU of each frame of a paint
// bucket fill of 10,000 cells.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/BenchGame.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"

namespace {

using bench::ThreadSeconds;

struct Game : bench::BenchGame {
    Game() : BenchGame(bench::GeneratedResources()) { Open(bench::kGenerated); }
    // Centres the view on the middle of the front, zoomed in as the magnifier does.
    SceneBox* Centre() {
        SceneBox* best = nullptr;
        for (SceneBox* b : game->SceneBoxs)
            if (b->pos.z == 0 && std::abs(b->pos.x - 128) + std::abs(b->pos.y - 128) < 1) best = b;
        engine::Node* eye = camera->MainCamera->node();
        const engine::Vec3 at = game->CellPosition(*best);
        eye->SetPosition({at.x, at.y, eye->position().z});
        camera->MainCamera->orthographicSize = 7;
        game->ShowCurrentColorforSelect();
        return best;
    }
};

// Every cell of the front as a candidate: the neighbour count, the sort and the flight's start.
void BM_MagnifierCalculation(benchmark::State& state) {
    Game g;
    std::vector<SceneBox*> candidates;
    for (SceneBox* b : g.game->SceneBoxs)
        if (b->pos.z == 0) candidates.push_back(b);
    for (auto _ : state) {
        state.PauseTiming();
        g.game->AllNumber_Magnifier = candidates;
        state.ResumeTiming();
        g.game->Calculation();
    }
    state.counters["candidates"] = double(candidates.size());
}
BENCHMARK(BM_MagnifierCalculation)->Unit(benchmark::kMillisecond);

// The same search without the flight, whose zoom recolours every unpainted cell.
void BM_MagnifierSearchOnly(benchmark::State& state) {
    Game g;
    std::vector<SceneBox*> candidates;
    for (SceneBox* b : g.game->SceneBoxs)
        if (b->pos.z == 0) candidates.push_back(b);
    CameraMove* camera = g.game->cameraMove;
    g.game->cameraMove = nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        g.game->AllNumber_Magnifier = candidates;
        state.ResumeTiming();
        g.game->Calculation();
    }
    g.game->cameraMove = camera;
    state.counters["candidates"] = double(candidates.size());
}
BENCHMARK(BM_MagnifierSearchOnly)->Unit(benchmark::kMillisecond);

// The bomb's 121 grid points projected to the screen and picked as rays, as its rings do.
void BM_Boom121RayCasts(benchmark::State& state) {
    Game g;
    const engine::Vec3 point = g.game->CellPosition(*g.Centre());
    engine::Camera* camera = g.camera->MainCamera;
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (int i = -5; i <= 5; ++i)
            for (int j = -5; j <= 5; ++j) {
                const engine::Vec3 screen = camera->WorldToScreenPoint({point.x + i, point.y + j, point.z});
                hits += g.game->PickAlong(camera->ScreenPointToRay({screen.x, screen.y})).cell != nullptr;
            }
    }
    state.counters["hits"] = hits;
    state.counters["cells"] = double(g.game->SceneBoxs.size());
}
BENCHMARK(BM_Boom121RayCasts)->Unit(benchmark::kMicrosecond);

// A whole explosion, CPU of its frames: the rings' ShotColor calls with the painting and uploads.
void BM_BoomWhole(benchmark::State& state) {
    Game g;
    double busy = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (SceneBox* b : g.game->SceneBoxs)
            b->IsColouring = 0;
        SceneBox* centre = g.Centre();
        g.game->IsUseBoom = g.game->UseBooming = true;
        g.game->num = g.game->CurrentNumber;
        state.ResumeTiming();
        const double start = ThreadSeconds();
        g.game->Boom(g.game->CellPosition(*centre));
        while (g.game->boom_effect)
            g.host->RunFrames(1);
        busy = ThreadSeconds() - start;
        state.SetIterationTime(busy);
    }
}
BENCHMARK(BM_BoomWhole)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A fill of 10,000 cells paced at the model's rate (5 a frame): the CPU of the fill's first frame
// (the counting pass and the first cells) and the largest and mean CPU of the whole frames that
// paint after it, beside an idle frame of the same scene for scale (null renderer).
void BM_BucketFill10000(benchmark::State& state) {
    Game g;
    std::vector<SceneBox*> cells;
    for (SceneBox* b : g.game->SceneBoxs)
        if (b->pos.z == 0 && cells.size() < 10000) cells.push_back(b);
    // The 10,000 cells take number 7 and its colour, and the colour bar is rebuilt from them on
    // each run, so the bar's count for 7 holds them all, unpainted, as on a model drawn that way.
    engine::Color32 seven{};
    for (SceneBox* b : g.game->SceneBoxs)
        if (b->number == "7") {
            seven = b->color;
            break;
        }
    for (SceneBox* b : cells) {
        b->number = "7";
        b->color = seven;
    }
    g.game->ReSpeed = 5;
    double first = 0, worst = 0, mean = 0, idle = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (SceneBox* b : cells)
            b->IsColouring = 0;
        g.game->CurrentCount = 0;
        g.game->ids.clear();
        g.game->CurrentNumber = "7";
        g.game->AllNumber = cells;
        g.game->colors_Scene.Clear();
        g.game->ReColorUI();
        double t = ThreadSeconds();
        for (int i = 0; i < 30; ++i)
            g.host->RunFrames(1);
        idle = (ThreadSeconds() - t) / 30;
        state.ResumeTiming();
        t = ThreadSeconds();
        g.game->StartRoutine(g.game->FlashSceneNUM());
        first = ThreadSeconds() - t;
        worst = mean = 0;
        int frames = 0;
        while (!g.game->UsePaintbucketing) {
            t = ThreadSeconds();
            g.host->RunFrames(1);
            const double spent = ThreadSeconds() - t;
            if (g.game->CurrentCount == int(cells.size()) && frames * 5 < int(cells.size())) {
                worst = std::max(worst, spent);
                mean += spent;
            }
            ++frames;
        }
        mean /= std::max(1, std::min(frames, int(cells.size()) / 5));
        state.SetIterationTime(first);
    }
    state.counters["firstFrame_ms"] = first * 1e3;
    state.counters["worstPaintFrame_ms"] = worst * 1e3;
    state.counters["meanPaintFrame_ms"] = mean * 1e3;
    state.counters["idleFrame_ms"] = idle * 1e3;
}
BENCHMARK(BM_BucketFill10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
