// ParticleEffect: a burst of small sprites flying out of the node's centre, pulled by gravity and
// fading, for celebrations (the completed model, a granted tool).
//
// Play() emits burstCount particles at once (and again every `interval` seconds while looping).
// Each takes a random direction within `spread` degrees around `direction`, a speed, a colour
// from `colors`, a spin and a lifetime; size and alpha move from start to end over its life.
// Without a sprite a particle is a round dot. Particles live in the node's space, in canvas
// units, and never receive touches. Random draws come from the run's Random, so tests can fix them.
// Left out: emission shapes, collisions, sub-emitters, trails.
#pragma once

#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace engine::ui {

class ParticleEffect : public Graphic {
public:
    ParticleEffect() : Graphic(true) { raycastTarget = false; }

    SpritePtr sprite;
    int burstCount = 40;
    float lifetime = 1.2f;
    float lifetimeJitter = 0.3f; // ± fraction of the lifetime
    float speedMin = 500, speedMax = 1100;
    float direction = 90; // degrees, 0 to the right, 90 up
    float spread = 360;
    Vec2 gravity{0, -1600};
    float drag = 0.6f; // fraction of speed lost per second
    float startSize = 26, endSize = 12;
    float spinMax = 360; // degrees per second
    std::vector<Color> colors{Color::White()};
    bool fadeOut = true;
    bool loop = false;
    float interval = 1;
    bool playOnEnable = false;

    void Play();
    void Stop(bool clear = true);
    bool IsPlaying() const { return playing_ || !particles_.empty(); }
    size_t ParticleCount() const { return particles_.size(); }

    void OnEnable() override;
    void Update() override;
    void Step(float deltaTime);
    void Populate(DrawContext& ctx) override;

    struct Particle {
        Vec2 position, velocity;
        float age = 0, life = 1, rotation = 0, spin = 0;
        Color color;
    };
    const std::vector<Particle>& particles() const { return particles_; }

private:
    void Emit();
    std::vector<Particle> particles_;
    bool playing_ = false;
    float sinceEmit_ = 0;
};

} // namespace engine::ui
