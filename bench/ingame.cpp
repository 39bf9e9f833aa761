// links: tessera_windows tessera_game tessera_camera engine_host engine_registry engine_ui
// The in-game window on a shipped model, headless: rebuilding its colour bar for 20 colours
// (ReMoveColor), one finished colour leaving the bar with the slide of the rest (MoveBlock), and
// its share of a frame: a whole frame, the UI's layout and draw list, with the window shown and
// hidden.
#include <benchmark/benchmark.h>

#include "BenchGame.h"

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "engine/core/Log.h"
#include "engine/host/Host.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/UiSystem.h"
#include "game/GameManager.h"
#include "game/GameWindows.h"
#include "hub/GameRespons.h"
#include "ui/UIManager.h"
#include "windows/GameWorld.h"
#include "windows/Panle_Game.h"

namespace fs = std::filesystem;

namespace {

struct Run : bench::BenchGame {
    Panle_Game* window = nullptr;

    Run() : BenchGame(TESSERA_RESOURCES_DIR) {
        game->InitMap("路灯");
        host->RunUntil([this] { return !game->IsLoadingModel() && game->FlashSceneing; }, 20000);
        host->RunFrames(60);
        window = UIManager::Instance()->FindWindow<Panle_Game>();
    }
};

Run& TheRun() {
    static Run run;
    return run;
}

// Twenty colours numbered 0 to 19, each with 10 cells of which 9 are painted.
ColorSummary TwentyColours() {
    ColorSummary summary;
    for (int i = 0; i < 20; ++i)
        summary.Add({uint8_t(20 + i * 11), uint8_t(240 - i * 9), uint8_t((i * 53) % 256), 255}, i, 10, 9);
    return summary;
}

void BM_ReMoveColor20(benchmark::State& state) {
    Run& run = TheRun();
    const ColorSummary summary = TwentyColours();
    for (auto _ : state) {
        run.window->ReMoveColor(summary);
        benchmark::DoNotOptimize(run.window->go_tocolor);
    }
}
BENCHMARK(BM_ReMoveColor20);

// Colour 5 is finished: it leaves and 14 buttons slide left. The bar is rebuilt (untimed) between.
void BM_MoveBlockFinishingAColour(benchmark::State& state) {
    Run& run = TheRun();
    const ColorSummary summary = TwentyColours();
    for (auto _ : state) {
        state.PauseTiming();
        run.window->ReMoveColor(summary);
        state.ResumeTiming();
        run.window->MoveBlock(5, false, false);
    }
}
BENCHMARK(BM_MoveBlockFinishingAColour);

void Frame(benchmark::State& state, bool shown) {
    Run& run = TheRun();
    run.window->ReMoveColor(TwentyColours());
    if (shown)
        GameWindows::Show("Panle_Game");
    else
        GameWindows::Hide("Panle_Game");
    run.host->RunFrames(30);
    engine::ui::DrawList list;
    for (auto _ : state) {
        run.host->RunFrames(1);
        engine::ui::BuildDrawList(run.host->run(), list);
        benchmark::DoNotOptimize(list.vertices.data());
    }
    state.counters["ui_vertices"] = double(list.vertices.size());
    GameWindows::Show("Panle_Game");
}

void BM_FrameWindowShown(benchmark::State& state) {
    Frame(state, true);
}
void BM_FrameWindowHidden(benchmark::State& state) {
    Frame(state, false);
}
BENCHMARK(BM_FrameWindowShown)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWindowHidden)->Unit(benchmark::kMicrosecond);

// The UI alone: the layout and the draw list of everything on screen, the window shown.
void BM_UiLayoutAndDrawListWindowShown(benchmark::State& state) {
    Run& run = TheRun();
    GameWindows::Show("Panle_Game");
    run.host->RunFrames(5);
    engine::ui::UiSystem& ui = engine::ui::UiSystem::Of(run.host->run());
    engine::ui::DrawList list;
    for (auto _ : state) {
        ui.Layout();
        ui.BuildDrawList(list);
        benchmark::DoNotOptimize(list.vertices.data());
    }
    state.counters["ui_vertices"] = double(list.vertices.size());
}
BENCHMARK(BM_UiLayoutAndDrawListWindowShown)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
