/*
 * Simulates short-lived particles and draws each as a rotated quad. Play emits a burst into a
 * shared list; Update hands the frame time to Step, which moves, ages and removes particles and
 * starts looped bursts; Populate draws what is left. The playing flag governs only new bursts, so
 * stopping without clearing lets live particles finish their flight.
 */
#include "engine/ui/ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"

namespace engine::ui {

namespace {
// Without a current engine the midpoint stands in for a random value, so every particle in a burst
// then comes out the same.
float Draw(float lo, float hi) {
    Engine* run = Engine::TryCurrent();
    return run ? run->random().Range(lo, hi) : (lo + hi) * 0.5f;
}
} // namespace

void ParticleEffect::Play() {
    playing_ = true;
    sinceEmit_ = 0;
    Emit();
}

void ParticleEffect::Stop(bool clear) {
    playing_ = false;
    if (clear) particles_.clear();
}

void ParticleEffect::OnEnable() {
    if (playOnEnable) Play();
}

void ParticleEffect::Emit() {
    RectTransform* rt = rectTransform();
    Vec2 origin = rt ? rt->rect().center() : Vec2{};
    for (int i = 0; i < burstCount; ++i) {
        Particle p;
        float angle = (direction + Draw(-spread * 0.5f, spread * 0.5f)) * kDeg2Rad;
        float speed = Draw(speedMin, speedMax);
        p.position = origin;
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        // The floor keeps life above zero even with a large jitter, and Populate divides by it.
        p.life = std::max(0.05f, lifetime * (1 + Draw(-lifetimeJitter, lifetimeJitter)));
        p.rotation = Draw(0, 360);
        p.spin = Draw(-spinMax, spinMax);
        // The upper limit stays just below the count because the cast truncates: with 3 colours
        // the top draw of 2.999 picks index 2.
        p.color = colors.empty() ? Color::White() : colors[size_t(Draw(0, float(colors.size()) - 0.001f))];
        particles_.push_back(p);
    }
}

void ParticleEffect::Update() {
    if (Engine* run = Engine::TryCurrent()) Step(run->time().deltaTime);
}

void ParticleEffect::Step(float dt) {
    if (dt <= 0) return;
    // Clamped at zero so that a long frame with strong drag stops a particle instead of reversing
    // it. A drag of 0.6 over 0.5 seconds keeps 0.7 of the speed.
    float keep = std::max(0.0f, 1 - drag * dt);
    for (Particle& p : particles_) {
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
        p.age += dt;
    }
    // Removal comes before the checks below, so a one-shot effect ends in the same step as its
    // last particle, and a new burst is not aged until the next step.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
    if (playing_ && loop) {
        sinceEmit_ += dt;
        if (sinceEmit_ >= interval) {
            // Restarting from zero drops any overshoot, so a long frame emits one burst at most.
            sinceEmit_ = 0;
            Emit();
        }
    } else if (playing_ && !loop && particles_.empty()) {
        playing_ = false;
    }
}

void ParticleEffect::Populate(DrawContext& ctx) {
    if (particles_.empty()) return;
    Color tintColor = DrawColor();
    bool round = !sprite;
    ctx.list.SetState(sprite ? sprite->texture : nullptr,
                      round ? DrawMaterial::RoundedRect : DrawMaterial::Plain);
    Vec2 uv0 = sprite ? sprite->Uv({0, 0}) : Vec2{0, 0}, uv1 = sprite ? sprite->Uv({1, 1}) : Vec2{1, 1};
    for (const Particle& p : particles_) {
        float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
        float half = Lerp(startSize, endSize, t) * 0.5f;
        Color c{p.color.r * tintColor.r, p.color.g * tintColor.g, p.color.b * tintColor.b,
                p.color.a * tintColor.a};
        if (fadeOut) c.a *= 1 - t;
        float a = p.rotation * kDeg2Rad, cs = std::cos(a) * half, sn = std::sin(a) * half;
        // The four corners of a square of side 2 * half, turned by the rotation; at angle 0 the
        // first is (-half, -half).
        const Vec2 offs[4] = {
            {-cs + sn, -sn - cs}, {cs + sn, sn - cs}, {cs - sn, sn + cs}, {-cs - sn, -sn + cs}};
        const Vec2 uvs[4] = {uv0, {uv1.x, uv0.y}, uv1, {uv0.x, uv1.y}};
        const Vec2 locals[4] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
        DrawVertex q[4];
        // Equal half width, half height and radius make the rounded rectangle a circle.
        Vec4 shape{half * ctx.pixelScale, half * ctx.pixelScale, half * ctx.pixelScale, 1};
        for (int i = 0; i < 4; ++i) {
            q[i] = ctx.Vertex(p.position + offs[i], uvs[i], c);
            if (round) {
                q[i].local = locals[i] * ctx.pixelScale;
                q[i].shape = shape;
            }
        }
        ctx.list.AddQuad(q);
    }
}

} // namespace engine::ui
