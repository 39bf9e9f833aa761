// links: engine_res
// Building template instances: a level layout makes one small cell template per painting cell
// (up to 65,536 for a model), so the cost per instance matters.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/res/ComponentRegistry.h"
#include "engine/res/Resources.h"

namespace {

// Stand-ins for a renderer and a label: passive components with a few fields.
class Body : public engine::Component {
public:
    Body() : Component(false) {}
    engine::Color color;
    float alpha = 1;
};
class Label : public engine::Component {
public:
    Label() : Component(false) {}
    std::string text;
};

// One root with one child, each carrying one component, so an instance costs two nodes and two
// components.
constexpr const char* kCell = R"({"name": "Quad", "tag": "box", "scale": [1, 1, 1],
  "components": [{"type": "BenchBody", "color": "#808080FF", "alpha": 1}],
  "children": [{"name": "Number", "position": [0, 0, -0.51],
                "components": [{"type": "BenchLabel", "text": "12"}]}]})";

// Registers the two component types, writes the template to a temporary directory and installs
// resources rooted there, so the benchmarks load through the normal path from a real file.
struct Fixture {
    Fixture() {
        engine::ComponentRegistry::Register<Body>(
            "BenchBody", [](Body& b, const nlohmann::json& f, engine::TemplateContext& ctx) {
                // The field's current value is passed as the fallback, so a template without the
                // key keeps the default.
                b.color = ctx.GetColor(f, "color", b.color);
                b.alpha = ctx.GetFloat(f, "alpha", b.alpha);
            });
        engine::ComponentRegistry::Register<Label>(
            "BenchLabel", [](Label& l, const nlohmann::json& f, engine::TemplateContext& ctx) {
                l.text = ctx.GetString(f, "text");
            });
        root = std::filesystem::temp_directory_path() / "tessera-bench-res";
        std::filesystem::create_directories(root / "box");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before anything can load it.
        std::ofstream(root / "box" / "Quad.json") << kCell;
        res = &engine::InstallResources(run, root);
    }
    // The body runs before the members are destroyed, so the directory goes while the engine run
    // still exists.
    ~Fixture() { std::filesystem::remove_all(root); }
    engine::Engine run;
    std::filesystem::path root;
    engine::Resources* res;
};

// The template is loaded once before the loop, so an iteration times creating the parent and its
// instances, not finding or parsing the file.
void BM_InstantiateCells(benchmark::State& state) {
    Fixture f;
    engine::TemplatePtr cell = f.res->LoadTemplate("box/Quad");
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        engine::Node* parent = f.run.scene().CreateNode("boxs");
        for (int i = 0; i < count; ++i)
            benchmark::DoNotOptimize(f.res->Instantiate(cell, parent));
        // Destroying the parent takes the whole batch with it, untimed, so each iteration starts
        // from an equally empty scene.
        state.PauseTiming();
        f.run.scene().DestroyImmediate(parent);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_InstantiateCells)->Arg(1024)->Unit(benchmark::kMillisecond);

// Passes the path on every call, so the difference from the benchmark above is the cost of looking
// up the template.
void BM_InstantiateByPathCached(benchmark::State& state) {
    Fixture f;
    engine::Node* parent = f.run.scene().CreateNode("boxs");
    // Loaded beforehand so that the first timed call does not include reading the file.
    f.res->LoadTemplate("box/Quad");
    int64_t made = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.res->Instantiate("box/Quad", parent));
        // Swaps the parent every 4096 instances so the scene does not grow with the iteration
        // count: after 10,000 iterations it was cleared at 4096 and 8192, and 1808 instances
        // remain.
        if (++made % 4096 == 0) {
            state.PauseTiming();
            f.run.scene().DestroyImmediate(parent);
            parent = f.run.scene().CreateNode("boxs");
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InstantiateByPathCached);

} // namespace
