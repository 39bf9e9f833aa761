// links: tessera_app tessera_windows tessera_scenery tessera_game tessera_camera engine_host engine_registry
// A scenery opened through the controller with every model of it placed, headless: the main-thread
// CPU of the opening, the first of the process and then again and again (the terrain made, the placed models
// revealed and meshed, the camera and the window set up), with the 0.3 s wait itself left out; and one frame
// of the scenery view with the window shown, with the triangles and renderers that frame holds.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "BenchGame.h"
#include "config/ExcelDataMgr.h"
#include "engine/core/Node.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/UiSystem.h"
#include "game/GameWindows.h"
#include "hub/GameRespons.h"
#include "scenery/SquareColumn.h"
#include "windows/Windows.h"

namespace fs = std::filesystem;

namespace {

struct Run : bench::BenchGame {
    Run() : BenchGame(TESSERA_RESOURCES_DIR, RegisterColouringWindows) {}

    // Every model of the scenery placed, as its saved record would say.
    void PlaceAll(const std::string& scenery) {
        DateManager& dm = *game->dateManager;
        dm.creatModel = {};
        dm.creatModel.usingNames = ExcelDataMgr::Instance()->ModelToSceneName.at(scenery);
        dm.SaveCreatModel(scenery);
    }
    // Opens the scenery and returns the CPU of the frames that did work (a frame that only waits
    // costs a few µs).
    double Open(const std::string& scenery) {
        double busy = 0;
        double start = bench::ThreadSeconds();
        game->InitScene(scenery, "0");
        busy += bench::ThreadSeconds() - start;
        while (!GameWindows::IsShown("Panel_CreateScenery")) {
            start = bench::ThreadSeconds();
            host->RunFrames(1);
            const double spent = bench::ThreadSeconds() - start;
            if (spent > 20e-6) busy += spent;
        }
        start = bench::ThreadSeconds();
        host->RunFrames(1); // the window's first frame
        return busy + bench::ThreadSeconds() - start;
    }
    void Leave() {
        GameRespons::DeleCurrentTrans.Raise();
        GameRespons::ClearSceneModel.Raise();
        GameRespons::Return_Create.Raise(0);
        GameWindows::Hide("Panel_CreateScenery");
        host->RunFrames(2);
    }
    void Count(benchmark::State& state) {
        size_t triangles = 0, renderers = 0;
        std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
            if (!n->activeInHierarchy()) return;
            if (auto* r = n->GetComponent<engine::MeshRenderer>(); r && r->sharedMesh) {
                ++renderers;
                triangles += r->sharedMesh->triangles.size() / 3;
            }
            for (size_t i = 0; i < n->ChildCount(); ++i)
                walk(n->GetChild(i));
        };
        if (game->squareColumn->CurrentTerrain) walk(game->squareColumn->CurrentTerrain);
        state.counters["triangles"] = double(triangles);
        state.counters["renderers"] = double(renderers);
    }
};

Run& TheRun() {
    static Run run;
    return run;
}

const char* const kSceneries[] = {"Dream Town", "Dream Island", "Dream Home"};

// The first opening of the process, before any of the scenery's meshes and templates are cached.
void BM_OpenSceneryFirstTime(benchmark::State& state) {
    Run& run = TheRun();
    run.PlaceAll(kSceneries[0]);
    for (auto _ : state) {
        state.SetIterationTime(run.Open(kSceneries[0]));
        state.PauseTiming();
        run.Count(state);
        run.Leave();
        state.ResumeTiming();
    }
    state.SetLabel(kSceneries[0]);
}
BENCHMARK(BM_OpenSceneryFirstTime)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OpenSceneryAllPlaced(benchmark::State& state) {
    Run& run = TheRun();
    const std::string scenery = kSceneries[state.range(0)];
    run.PlaceAll(scenery);
    for (auto _ : state) {
        state.SetIterationTime(run.Open(scenery));
        state.PauseTiming();
        run.Count(state);
        run.Leave();
        state.ResumeTiming();
    }
    state.SetLabel(scenery);
}
BENCHMARK(BM_OpenSceneryAllPlaced)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FrameSceneryAllPlaced(benchmark::State& state) {
    Run& run = TheRun();
    const std::string scenery = kSceneries[state.range(0)];
    run.PlaceAll(scenery);
    run.Open(scenery);
    run.host->RunFrames(60); // past the flight-free opening and the window's entrance
    engine::ui::DrawList list;
    for (auto _ : state) {
        run.host->RunFrames(1);
        engine::ui::BuildDrawList(run.host->run(), list);
        benchmark::DoNotOptimize(list);
    }
    run.Count(state);
    run.Leave();
    state.SetLabel(scenery);
}
BENCHMARK(BM_FrameSceneryAllPlaced)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

} // namespace
