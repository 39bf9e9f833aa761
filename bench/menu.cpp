// links: tessera_windows tessera_game tessera_camera engine_host engine_registry engine_ui
// Building the main menu, headless: the window made and shown from nothing — the scenes carousel,
// the day's Gallery and every category page — with the shipped models, and with 1,000 model rows
// made here (eight categories, every model's thumbnail one of the shipped ones), and the frame of
// the shown menu (layout and draw list) with the shipped models.
#include <benchmark/benchmark.h>

#include "BenchGame.h"

#include <unistd.h>

#include <filesystem>
#include <memory>

#include <fmt/format.h>

#include "config/ExcelDataMgr.h"
#include "config/MapList.h"
#include "config/Table.h"
#include "engine/core/Log.h"
#include "engine/host/Host.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/UiSystem.h"
#include "game/GameManager.h"
#include "ui/UIManager.h"
#include "windows/GameWorld.h"
#include "windows/Panle_Menu.h"
#include "windows/Windows.h"

namespace fs = std::filesystem;

namespace {

// Measures how long the menu window takes to build from nothing, and what a frame costs once it
// stands. One game, started on first use, serves all the benchmarks, and it also holds a second,
// enlarged set of tables. Each benchmark picks its tables through the static tablesOverride: null
// for the shipped ones, or the address of the enlarged set. Since that pointer and the game are
// shared, a benchmark has to destroy the menu it showed, or the next would not start from nothing.
struct Run : bench::BenchGame {
    table::Table big;

    Run() : BenchGame(TESSERA_RESOURCES_DIR, RegisterColouringWindows) {
        UIManager& ui = *UIManager::Instance();
        // A menu already open after the start would spoil the first measured build, so it goes
        // first.
        if (Panle_Menu* shown = ui.FindWindow<Panle_Menu>()) ui.DestroyWindow(shown);
        host->RunFrames(1);
        MakeBigTables(1000);
    }

    void MakeBigTables(int models) {
        const table::Table& shipped = ExcelDataMgr::Instance()->Config();
        // A full copy, so the edits below leave the shipped configuration as it is.
        big = shipped;
        big.mapinfo.clear();
        // Keeps the first row as the "*" category; the seven named ones appended below make eight.
        big.sortinfo.resize(1);
        big.sortinfo[0].ModelName = "*";
        std::vector<std::string> categories(7);
        std::string sequence;
        for (int i = 0; i < models; ++i) {
            // Shipped rows are reused in turn, so the shipped table must not be empty: its size is
            // the divisor.
            table::mapinfoDefine row = shipped.mapinfo[size_t(i) % shipped.mapinfo.size()];
            // Taken before the row is renamed, because it is the key of the picture the new name
            // will share.
            const std::string thumbnail = row.ModleNamne;
            row.ModleNamne = fmt::format("model {:04}", i);
            row.ListIndex = i + 1;
            big.mapinfo.push_back(row);
            // This goes into the running game's own map list, not into the copied tables, so the
            // added names stay for the later benchmarks too.
            game->mapList->maplist[row.ModleNamne] = game->mapList->maplist[thumbnail];
            // Dealt out in turn: 1,000 models give categories 0 to 5 143 each and category 6 142.
            std::string& list = categories[size_t(i) % categories.size()];
            list += (list.empty() ? "" : ",") + row.ModleNamne;
            sequence += (sequence.empty() ? "" : ",") + std::to_string(i + 1);
        }
        for (size_t c = 0; c < categories.size(); ++c) {
            table::sortinfoDefine s;
            s.type = fmt::format("Category {}", c);
            s.ModelName = categories[c];
            big.sortinfo.push_back(s);
        }
        // A single day remains, its sequence naming every model by the ListIndex given above, 1 to
        // 1000.
        big.DateSequence.assign(1, {});
        big.DateSequence[0].ModelSequence = sequence;
    }

    // Only the showing is timed; the teardown and the frame after it run with the clock paused,
    // leaving no menu for the next pass.
    void BuildOnce(benchmark::State& state) {
        UIManager& ui = *UIManager::Instance();
        Panle_Menu* menu = ui.ShowWindow<Panle_Menu>();
        benchmark::DoNotOptimize(menu);
        state.PauseTiming();
        ui.DestroyWindow(menu);
        host->RunFrames(1);
        state.ResumeTiming();
    }
};

Run& TheRun() {
    static Run run;
    return run;
}

void BM_BuildMenuShipped(benchmark::State& state) {
    Run& run = TheRun();
    Panle_Menu::tablesOverride = nullptr;
    for (auto _ : state)
        run.BuildOnce(state);
    state.counters["models"] = double(ExcelDataMgr::Instance()->Config().mapinfo.size());
}
BENCHMARK(BM_BuildMenuShipped)->Unit(benchmark::kMillisecond);

void BM_BuildMenu1000Models(benchmark::State& state) {
    Run& run = TheRun();
    Panle_Menu::tablesOverride = &run.big;
    for (auto _ : state)
        run.BuildOnce(state);
    // Back to the shipped tables for whatever runs next.
    Panle_Menu::tablesOverride = nullptr;
    state.counters["models"] = double(run.big.mapinfo.size());
}
BENCHMARK(BM_BuildMenu1000Models)->Unit(benchmark::kMillisecond);

void BM_FrameMenuShown(benchmark::State& state) {
    Run& run = TheRun();
    Panle_Menu::tablesOverride = nullptr;
    UIManager::Instance()->ShowWindow<Panle_Menu>();
    // Frames run before the loop keep the work of the first ones after showing out of the figure.
    run.host->RunFrames(5);
    engine::ui::DrawList list;
    for (auto _ : state) {
        run.host->RunFrames(1);
        engine::ui::BuildDrawList(run.host->run(), list);
        benchmark::DoNotOptimize(list);
    }
    UIManager::Instance()->DestroyWindow(UIManager::Instance()->FindWindow<Panle_Menu>());
    run.host->RunFrames(1);
}
BENCHMARK(BM_FrameMenuShown)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
