// links: tessera_scenery tessera_game tessera_camera tessera_config engine_host
// The terrains: opening each one (its template instanced and its ground meshed, the models left
// hidden), and revealing every model of it (each meshed on its first showing). Main-thread CPU
// time; the counters give the triangles built.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/host/Host.h"
#include "engine/res/Resources.h"
#include "hub/GameRespons.h"
#include "scenery/SceneryVoxels.h"

namespace {

// The benchmark argument indexes this array, so 0 opens "ScenePrefab/Dream Town" and 2
// "ScenePrefab/Dream Home"; a change in its length has to be matched in both DenseRange(0, 2)
// calls.
const char* const kSceneries[] = {"Dream Town", "Dream Island", "Dream Home"};

class Run {
public:
    Run() {
        engine::Log::SetFilter(engine::LogLevel::Error);
        engine::HostOptions options;
        options.resources = TESSERA_RESOURCES_DIR;
        host = std::make_unique<engine::HeadlessHost>(options);
        resources = host->run().Find<engine::Resources>();
        RegisterSceneryComponents();
        // Templates are cached per run; the first instance also reads the file.
        for (const char* name : kSceneries)
            resources->LoadTemplate(std::string("ScenePrefab/") + name);
    }
    // The host is reset by hand because members are destroyed only after this body; without it
    // ClearAll would run while the host and its scene still exist.
    ~Run() {
        host.reset();
        GameRespons::ClearAll();
    }
    std::unique_ptr<engine::HeadlessHost> host;
    // Borrowed from the host's engine, so it must not be used once host is reset.
    engine::Resources* resources = nullptr;
};

// Sums over the whole subtree by recursion, without checking whether a node is active; nodes
// lacking SceneryVoxels add nothing themselves, but their children are still visited. The node
// must not be null.
size_t Triangles(engine::Node* n) {
    size_t t = 0;
    if (auto* v = n->GetComponent<SceneryVoxels>()) t += v->triangleCount();
    for (size_t i = 0; i < n->ChildCount(); ++i)
        t += Triangles(n->GetChild(i));
    return t;
}

void BM_OpenTerrain(benchmark::State& state) {
    Run run;
    const std::string path = std::string("ScenePrefab/") + kSceneries[state.range(0)];
    size_t triangles = 0;
    for (auto _ : state) {
        engine::Node* terrain = run.resources->Instantiate(path);
        triangles = Triangles(terrain);
        state.PauseTiming();
        // Destroyed with the clock paused, so teardown is not timed and terrains do not pile up in
        // the scene between iterations.
        run.host->run().scene().DestroyImmediate(terrain);
        state.ResumeTiming();
    }
    state.SetLabel(kSceneries[state.range(0)]);
    state.counters["triangles"] = double(triangles);
}
BENCHMARK(BM_OpenTerrain)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_RevealEveryModel(benchmark::State& state) {
    Run run;
    const std::string path = std::string("ScenePrefab/") + kSceneries[state.range(0)];
    size_t triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration needs a new instance, since models already revealed would leave no
        // meshing to time.
        engine::Node* terrain = run.resources->Instantiate(path);
        const size_t ground = Triangles(terrain);
        state.ResumeTiming();
        // The models are the direct children of the terrain's first child.
        engine::Node* models = terrain->GetChild(0);
        for (size_t i = 0; i < models->ChildCount(); ++i)
            models->GetChild(i)->SetActive(true);
        state.PauseTiming();
        // Subtracting the count taken before the reveal leaves what the reveal added: 500 before
        // and 1,700 after would report 1,200.
        triangles = Triangles(terrain) - ground;
        run.host->run().scene().DestroyImmediate(terrain);
        state.ResumeTiming();
    }
    state.SetLabel(kSceneries[state.range(0)]);
    state.counters["triangles"] = double(triangles);
}
BENCHMARK(BM_RevealEveryModel)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace
