// links: tessera_scenery tessera_game tessera_camera tessera_config engine_host engine_gl SDL2::SDL2
// One frame of each scenery view with every model revealed, drawn by the GL renderer through the
// scenery's fixed camera (CameraZore) into a 540 x 960 window on a private X server with Mesa's
// software renderer: the main-thread CPU of the renderer's frame (collecting, sorting and issuing
// the draws; the driver's rasterising is waited for outside the timing), with the draw calls and
// triangles of that frame. Without Xvfb or a driver the benchmark says so and skips.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "camera/CameraMove.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/gl/GlRenderer.h"
#include "engine/host/Host.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Screen.h"
#include "engine/res/Resources.h"
#include "hub/GameRespons.h"
#include "scenery/SceneryVoxels.h"
#include "tests/e2e/screenshot/GlContext.h"

namespace {

constexpr int kWidth = 540, kHeight = 960;
const char* const kSceneries[] = {"Dream Town", "Dream Island", "Dream Home"};

// One GL context for the whole program; none (and a reason) without Xvfb or a driver.
tessera::testing::GlContext& Gl() {
    static tessera::testing::GlContext gl(kWidth, kHeight);
    return gl;
}

void BM_SceneryFrame(benchmark::State& state) {
    if (!Gl().ok()) {
        state.SkipWithError(("no GL: " + Gl().whyNot()).c_str());
        return;
    }
    engine::Log::SetFilter(engine::LogLevel::Error);
    engine::HostOptions options;
    options.resources = TESSERA_RESOURCES_DIR;
    auto host = std::make_unique<engine::HeadlessHost>(options);
    engine::Engine& run = host->run();
    RegisterSceneryComponents();
    engine::RenderSettings::Of(run).ambientLight = {0.62f, 0.62f, 0.66f, 1};
    engine::Screen& screen = engine::Screen::Of(run);
    screen.width = kWidth;
    screen.height = kHeight;
    // The colouring camera's rig as the game's scene has it, turned to the scenery's view.
    engine::Node* lightNode = run.scene().CreateNode("Directional Light");
    auto* light = lightNode->AddComponent<engine::Light>();
    engine::Node* rigNode = run.scene().CreateNode("CameraRig");
    engine::Node* camNode = run.scene().CreateNode("Main Camera", rigNode);
    auto* cam = camNode->AddComponent<engine::Camera>();
    cam->farClipPlane = 2000;
    auto* rig = rigNode->AddComponent<CameraMove>();
    rig->MainCamera = cam;
    rig->light = light;
    rig->CameraZore(int(state.range(0)));

    engine::Node* terrain =
        run.Find<engine::Resources>()->Instantiate(std::string("ScenePrefab/") + kSceneries[state.range(0)]);
    if (!terrain) {
        state.SkipWithError("no terrain");
        return;
    }
    engine::Node* models = terrain->GetChild(0);
    for (size_t i = 0; i < models->ChildCount(); ++i)
        models->GetChild(i)->SetActive(true);

    engine::gl::GlRenderer renderer;
    if (!renderer.Init()) {
        state.SkipWithError("the shaders do not build");
        return;
    }
    renderer.Render(run.scene(), screen); // the first frame uploads the meshes
    glFinish();
    for (auto _ : state) {
        renderer.Render(run.scene(), screen);
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    state.SetLabel(kSceneries[state.range(0)]);
    state.counters["drawCalls"] = renderer.lastFrame().drawCalls;
    state.counters["triangles"] = double(renderer.lastFrame().triangles);
    host.reset();
    GameRespons::ClearAll();
}
BENCHMARK(BM_SceneryFrame)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace
