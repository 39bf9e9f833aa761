// RenderRegistry: the run's enabled cameras, lights and mesh renderers, kept so that Camera::main() and the
// renderer never walk a scene of tens of thousands of nodes to find them. Internal to engine/render.
#pragma once

#include <vector>

namespace engine {

class Camera;
class Engine;
class Light;
class MeshRenderer;

struct RenderRegistry {
    std::vector<Camera*> cameras; // in the order they were enabled
    std::vector<Light*> lights;
    std::vector<MeshRenderer*> renderers; // enabled on active nodes, in the order they were enabled

    // The current run's registry (provided on first use), or null outside a run.
    static RenderRegistry* Current();
};

} // namespace engine
