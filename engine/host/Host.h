// Host: sets up one run with every engine service and drives its frames.
//
// The desktop program and the headless host share this setup, so a test run and a real run have
// the same services in the same order: threads, preferences, resources (loading on the workers),
// input, physics, the screen, render settings and a renderer (the null one unless the caller
// installs another). HeadlessHost then runs frames with a fixed frame time, for tests and for
// `tessera --headless`. The run is torn down with the host. Not here: windows, GL, audio devices
// (app/ adds those).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "engine/core/Engine.h"

namespace engine {

struct HostOptions {
    std::filesystem::path resources; // the resources root
    std::filesystem::path dataDir;   // the preferences folder; empty keeps them in memory
    int workers = 2;
    int width = 1080, height = 1920; // the screen in pixels
    float dpiScale = 1;
};

// Provides every engine service of a run as the options say.
void InstallServices(Engine& run, const HostOptions& options);

class HeadlessHost {
public:
    explicit HeadlessHost(const HostOptions& options, float frameTime = 1.0f / 60.0f);
    Engine& run() { return *run_; }
    float frameTime() const { return frameTime_; }
    void RunFrames(int frames);
    // Runs frames until the predicate holds (checked after each frame); false when maxFrames ran out.
    bool RunUntil(const std::function<bool()>& done, int maxFrames);

private:
    std::unique_ptr<Engine> run_;
    float frameTime_;
};

} // namespace engine
