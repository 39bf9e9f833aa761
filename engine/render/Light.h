// Light: a directional or point light with colour, intensity and shadows.
//
// Passive: no per-frame calls. Enabled lights on active nodes are listed by AllLights() (in the
// order they were enabled) for the renderer. A directional light shines along its node's forward
// axis. Not here: spot lights, light cookies, baked lighting.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class LightType { Directional, Point };
enum class LightShadows { None, Hard, Soft };

class Light : public Component {
public:
    Light() : Component(false) {}

    LightType type = LightType::Directional;
    Color color = Color::White();
    float intensity = 1;
    float range = 10; // point lights
    LightShadows shadows = LightShadows::None;
    float shadowStrength = 1; // 0 no darkening .. 1 full

    static std::vector<Light*> AllLights();

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
