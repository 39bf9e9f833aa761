// links: tessera_app
//
// Frame time of the model preview (tessera --view) on the shipped model with the largest front,
// as the player's machine would draw it. Needs a display; under the software renderer run it as
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1080x1920x24" build/release/bench/bench_viewer
// Each iteration is one whole frame (input, update, render) finished on the GPU (glFinish), in a
// 540 x 960 window: the numbered face with numbers showing, the face zoomed out (numbers faded),
// the 3D model, a frame in which every cell's colour changes and is uploaded again, and the face
// with the 65,536 hit-box nodes (renderers off, a label child each) that the game keeps for a
// model of the largest front.
// TESSERA_BENCH_SHOTS=DIR also saves a PNG of each view there.
// The label of each figure and a line on stderr say what it was drawn on (SDL's video driver, the
// display and the GL renderer): without a display there is none, unless SDL_VIDEODRIVER names
// one (offscreen draws through EGL into memory), and then the label says so.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "app/ModelViewer.h"
#include "app/SdlHost.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/gl/GlRenderer.h"
#include "engine/host/Host.h"
#include "engine/platform/Png.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screen.h"
#include "voxel/VoxelController.h"
#include "voxel/VoxelParse.h"

namespace {

namespace fs = std::filesystem;

// The model of the table whose painting face has the most cells.
std::string LargestModel() {
    fs::path root = TESSERA_RESOURCES_DIR;
    std::ifstream in(root / "VoxelAsset.json");
    nlohmann::json table = nlohmann::json::parse(in, nullptr, false, true);
    std::string best;
    size_t bestCells = 0;
    for (const auto& entry : table.value("voxelFiles", nlohmann::json::array())) {
        std::ifstream file(root / (entry.value("file", "") + ".vox"), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
        VoxelParse parse;
        VoxelPalettePtr palette;
        VoxelGridPtr grid = parse.ParseExternal(std::span<const uint8_t>(bytes), palette);
        if (!grid) continue;
        size_t cells = 0;
        for (int y = 0; y < grid->sizeY(); ++y)
            for (int x = 0; x < grid->sizeX(); ++x)
                for (int z = 0; z < grid->sizeZ(); ++z)
                    if (grid->Get(x, y, z)) {
                        ++cells;
                        break;
                    }
        if (cells > bestCells) bestCells = cells, best = entry.value("name", "");
    }
    return best;
}

// One window and run for the whole program; benchmarks switch its view.
struct Viewer {
    SdlHost host;
    std::unique_ptr<engine::Engine> run;
    engine::gl::GlRenderer* gl = nullptr;
    ModelViewer* viewer = nullptr;
    std::string model;
    std::string drawnOn; // "x11 :99, llvmpipe (LLVM 15.0.6, 256 bits)"
    bool ok = false;

    Viewer() {
        engine::Log::SetFilter(engine::LogLevel::Warning);
        CommandLine options;
        if (!host.Open(options)) {
            std::fprintf(stderr, "bench_viewer: no window%s\n",
                         !host.noDisplay().empty() ? ": no display (set DISPLAY, or run under xvfb-run)"
                                                   : "");
            return;
        }
        host.SetVsync(false);
        drawnOn = DrawnOn();
        std::fprintf(stderr, "bench_viewer: drawing on %s\n", drawnOn.c_str());
        run = std::make_unique<engine::Engine>();
        engine::HostOptions services;
        services.resources = TESSERA_RESOURCES_DIR;
        services.width = host.drawableWidth();
        services.height = host.drawableHeight();
        engine::InstallServices(*run, services);
        auto renderer = std::make_unique<engine::gl::GlRenderer>();
        gl = renderer.get();
        if (!gl->Init()) return;
        engine::InstallRenderer(*run, std::move(renderer));
        model = LargestModel();
        viewer = ModelViewer::Open(*run, model);
        ok = viewer->loaded();
    }
    std::string DrawnOn() const {
        std::string driver = host.videoDriver();
        const char* display = std::getenv(driver == "wayland" ? "WAYLAND_DISPLAY" : "DISPLAY");
        std::string where = driver == "offscreen" || driver == "dummy"
                                ? " (no display: drawn in memory)"
                                : std::string(" ") + (display && *display ? display : "(default display)");
        const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        return driver + where + ", " + (renderer ? renderer : "unknown GL renderer");
    }
    void Frame() {
        host.PumpEvents(*run);
        run->Frame(1.0f / 60);
        glFinish();
        host.Present();
    }
    void Count(benchmark::State& state) const {
        state.counters["triangles"] = double(gl->lastFrame().triangles);
        state.counters["draws"] = double(gl->lastFrame().drawCalls);
    }
    void Shot(const char* name) {
        const char* dir = std::getenv("TESSERA_BENCH_SHOTS");
        if (!dir) return;
        Frame();
        run->Frame(1.0f / 60);
        std::vector<uint8_t> px;
        int w = host.drawableWidth(), h = host.drawableHeight();
        if (gl->ReadFrame(w, h, px)) engine::WritePng(fs::path(dir) / (std::string(name) + ".png"), w, h, px);
        host.Present();
    }
};

Viewer& TheViewer() {
    static Viewer* viewer = new Viewer(); // never torn down: the process ends with the benchmarks
    return *viewer;
}

void Prepare(benchmark::State& state, Viewer& v) {
    if (!v.ok) state.SkipWithError("no window, GL context or model (run under a display)");
    state.SetLabel(v.model + " on " + v.drawnOn);
}

void BM_ViewerFaceNumbers(benchmark::State& state) {
    Viewer& v = TheViewer();
    Prepare(state, v);
    if (!v.ok) return;
    v.viewer->Show3D(false);
    // Zoomed in so that cells are about 24 pixels: numbers fully shown.
    v.viewer->ZoomFace(960.0f / 24 / 2);
    v.Shot("face-numbers");
    for (auto _ : state)
        v.Frame();
    v.Count(state);
    v.viewer->FitFace();
}
BENCHMARK(BM_ViewerFaceNumbers)->Unit(benchmark::kMillisecond);

void BM_ViewerFaceWhole(benchmark::State& state) {
    Viewer& v = TheViewer();
    Prepare(state, v);
    if (!v.ok) return;
    v.viewer->Show3D(false);
    v.Shot("face-whole");
    for (auto _ : state)
        v.Frame();
    v.Count(state);
}
BENCHMARK(BM_ViewerFaceWhole)->Unit(benchmark::kMillisecond);

void BM_Viewer3DModel(benchmark::State& state) {
    Viewer& v = TheViewer();
    Prepare(state, v);
    if (!v.ok) return;
    v.viewer->Show3D(true);
    v.Shot("model-3d");
    for (auto _ : state)
        v.Frame();
    v.Count(state);
    v.viewer->Show3D(false);
}
BENCHMARK(BM_Viewer3DModel)->Unit(benchmark::kMillisecond);

void BM_ViewerRecolourEveryCell(benchmark::State& state) {
    Viewer& v = TheViewer();
    Prepare(state, v);
    if (!v.ok) return;
    v.viewer->Show3D(false);
    bool grey = false;
    for (auto _ : state) {
        grey = !grey;
        v.viewer->SetLook(grey ? ModelViewer::Look::Grey : ModelViewer::Look::Numbered);
        v.Frame();
    }
    v.viewer->SetLook(ModelViewer::Look::Numbered);
    v.Count(state);
}
BENCHMARK(BM_ViewerRecolourEveryCell)->Unit(benchmark::kMillisecond);

void BM_ViewerFaceWithCellBoxes(benchmark::State& state) {
    Viewer& v = TheViewer();
    Prepare(state, v);
    if (!v.ok) return;
    v.viewer->Show3D(false);
    engine::Node* boxes = v.run->scene().CreateNode("boxs");
    auto cube = std::make_shared<engine::Mesh>();
    for (int i = 0; i < 65536; ++i) {
        engine::Node* box = v.run->scene().CreateNode("Quad", boxes);
        box->SetTag("box");
        box->SetLocalPosition({float(i % 256), float(i / 256), 0});
        auto* r = box->AddComponent<engine::MeshRenderer>();
        r->sharedMesh = cube;
        r->SetEnabled(false);
        v.run->scene().CreateNode("Text", box);
    }
    for (auto _ : state)
        v.Frame();
    v.Count(state);
    v.run->scene().DestroyImmediate(boxes);
}
BENCHMARK(BM_ViewerFaceWithCellBoxes)->Unit(benchmark::kMillisecond);

} // namespace
