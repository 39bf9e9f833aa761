// links: tessera_windows engine_host engine_registry tessera_modelmaker tools_voxwrite
// Finishing the largest shipped model (20,480 cubes at its own Rate): the main-thread CPU of the
// whole replay and of its busiest frame (one batch of recoloured cubes and its upload, or the
// staging at the end), and the return to the menu (the save and the teardown of every box).
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/BenchGame.h"

namespace {

using bench::ThreadSeconds;

struct Finished : bench::BenchGame {
    Finished() : BenchGame(TESSERA_RESOURCES_DIR) {
        game->GetuserDate().IsGuide = true; // no guide window over the model
        Open(bench::kLargest);
        // Every cube painted in list order; the level's end finishes the model.
        for (SceneBox* box : game->SceneBoxs) {
            box->IsColouring = 1;
            game->RecordPoint(box->id);
        }
        game->CurrentCount = game->CurrentScene;
    }
};

void BM_ReplayOfTheLargestModel(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Finished f;
        state.ResumeTiming();
        double total = 0, busiest = 0;
        int frames = 0;
        double start = ThreadSeconds();
        f.game->NextScene();
        total += ThreadSeconds() - start;
        while (f.game->RePlayStage != 1) {
            start = ThreadSeconds();
            f.host->RunFrames(1);
            const double spent = ThreadSeconds() - start;
            total += spent;
            busiest = std::max(busiest, spent);
            ++frames;
        }
        state.SetIterationTime(total);
        state.counters["cubes"] = double(f.game->SceneBoxs.size());
        state.counters["rate"] = f.game->ReSpeed;
        state.counters["frames"] = frames;
        state.counters["busiestFrameMs"] = busiest * 1e3;
    }
}
BENCHMARK(BM_ReplayOfTheLargestModel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReturnAfterTheFinish(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Finished f;
        f.game->NextScene();
        while (f.game->RePlayStage != 1)
            f.host->RunFrames(1);
        state.ResumeTiming();
        double total = 0;
        double start = ThreadSeconds();
        f.game->ReturnMenu(0);
        total += ThreadSeconds() - start;
        while (!f.game->AllBoxes().empty()) {
            start = ThreadSeconds();
            f.host->RunFrames(1);
            total += ThreadSeconds() - start;
        }
        state.SetIterationTime(total);
    }
}
BENCHMARK(BM_ReturnAfterTheFinish)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
