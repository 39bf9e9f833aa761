// links: engine_registry engine_physics
// The colouring game's scene boxes: one "box/Quad" per painting cell (up to 65,536 for a model,
// a 256 x 256 face), built from the shipped template, then found by the ray of a tap.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/registry/EngineComponents.h"
#include "engine/res/Resources.h"

namespace {

struct Fixture {
    Fixture() {
        engine::RegisterEngineComponents();
        res = &engine::InstallResources(run, std::filesystem::path(TESSERA_SOURCE_DIR) / "assets/resources");
        cell = res->LoadTemplate("box/Quad");
    }
    // A side x side face of cells under "boxs", as the model's layout places them.
    engine::Node* Build(int side) {
        engine::Node* boxs = run.scene().CreateNode("boxs");
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                res->Instantiate(cell, boxs)->SetLocalPosition({float(x), float(y), 0});
        return boxs;
    }
    bool Tap(float x, float y) {
        engine::RaycastHit hit;
        return engine::Physics::Of(run).Raycast({{x, y, -10}, {0, 0, 1}}, &hit);
    }
    engine::Engine run;
    engine::Resources* res = nullptr;
    engine::TemplatePtr cell;
};

void BM_BuildCellsAndFirstTap(benchmark::State& state) {
    Fixture f;
    const int side = static_cast<int>(state.range(0));
    for (auto _ : state) {
        engine::Node* boxs = f.Build(side);
        benchmark::DoNotOptimize(f.Tap(side * 0.5f, side * 0.5f)); // builds the collider index
        state.PauseTiming();
        f.run.scene().DestroyImmediate(boxs);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_BuildCellsAndFirstTap)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_TapOnBuiltCells(benchmark::State& state) {
    Fixture f;
    const int side = static_cast<int>(state.range(0));
    f.Build(side);
    f.Tap(0, 0);
    int i = 0;
    for (auto _ : state) {
        ++i;
        benchmark::DoNotOptimize(f.Tap(float(i % side) + 0.3f, float((i / side) % side) + 0.6f));
    }
    state.counters["indexBytesPerCell"] =
        double(engine::Physics::Of(f.run).IndexMemoryBytes()) / double(side * side);
}
BENCHMARK(BM_TapOnBuiltCells)->Arg(256);

} // namespace
