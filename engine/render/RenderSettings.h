// RenderSettings: the scene-wide look that is not tied to a camera or a light.
//
// Fog (linear between start and end, or exponential by density), the sky box material that
// cameras clearing to the sky draw, and the ambient colour. One per run; Of() provides the
// defaults on first use. Renderers read it every frame, so changes show on the next frame.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/Material.h"

namespace engine {

class Engine;

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct RenderSettings {
    bool fog = false;
    FogMode fogMode = FogMode::Linear;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
    float fogStartDistance = 0;
    float fogEndDistance = 300;
    float fogDensity = 0.01f;
    MaterialPtr skybox; // none: cameras clearing to the sky clear to their background colour
    Color ambientLight{0.2f, 0.2f, 0.2f, 1};

    static RenderSettings& Of(Engine& run);
};

} // namespace engine
