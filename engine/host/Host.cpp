/*
 * Builds the services of a run in one fixed order and steps the run with a constant frame time,
 * either for a count of frames or until a condition holds.
 */
#include "engine/host/Host.h"

#include "engine/physics/Physics.h"
#include "engine/platform/Threads.h"
#include "engine/prefs/Prefs.h"
#include "engine/registry/EngineComponents.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/res/Resources.h"

namespace engine {

void InstallServices(Engine& run, const HostOptions& options) {
    InstallThreads(run, options.workers);
    InstallPrefs(run, options.dataDir);
    InstallResources(run, options.resources); // loads asynchronously on the workers installed above
    Screen& screen = Screen::Of(run);
    screen.width = options.width;
    screen.height = options.height;
    screen.dpiScale = options.dpiScale;
    Physics::Of(run);
    RenderSettings::Of(run);
    InstallRenderer(run, std::make_unique<NullRenderer>());
    RegisterEngineComponents();
}

HeadlessHost::HeadlessHost(const HostOptions& options, float frameTime)
    : run_(std::make_unique<Engine>()), frameTime_(frameTime) {
    InstallServices(*run_, options);
}

void HeadlessHost::RunFrames(int frames) {
    // A quit request is tested before each frame, so the loop stops early once one is made.
    for (int i = 0; i < frames && !run_->quitRequested(); ++i)
        run_->Frame(frameTime_);
}

// The predicate is first asked after one frame has run; with maxFrames 0 it is not asked and the
// result is false.
bool HeadlessHost::RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        run_->Frame(frameTime_);
        if (done()) return true;
    }
    return false;
}

} // namespace engine
