// RenderRegistry: the run's enabled cameras and lights, kept so that Camera::main() and the
// renderer never walk a scene of tens of thousands of nodes to find them. Internal to engine/render.
#pragma once

#include <vector>

namespace engine {

class Camera;
class Engine;
class Light;

struct RenderRegistry {
    std::vector<Camera*> cameras; // in the order they were enabled
    std::vector<Light*> lights;

    // The current run's registry (provided on first use), or null outside a run.
    static RenderRegistry* Current();
};

} // namespace engine
