/*
 * Supplies a backend that fills a read-back image with one colour, and adds the frame hook through
 * which the installed renderer is called.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

namespace engine {

namespace {
// Marks a run whose render phase already calls the Renderer service.
struct RenderHook {
    uint64_t id = 0;
};
} // namespace

void NullRenderer::Render(Scene& /*scene*/, Screen& /*screen*/) {
    ++frames_;
}

bool NullRenderer::ReadPixels(Camera& camera, int width, int height, std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0) {
        Log::Error(fmt::format("ReadPixels: bad image size {}x{}", width, height));
        rgba.clear();
        return false;
    }
    Color32 c = camera.backgroundColor.ToColor32();
    // Widening before multiplying matters: 40000 x 40000 x 4 is 6,400,000,000 bytes, more than a
    // 32-bit int holds.
    rgba.resize(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = c.r;
        rgba[i + 1] = c.g;
        rgba[i + 2] = c.b;
        rgba[i + 3] = c.a;
    }
    return true;
}

Renderer& InstallRenderer(Engine& run, std::unique_ptr<Renderer> renderer) {
    Renderer& r = run.Provide<Renderer>(std::move(renderer));
    // Without this marker a second install would add a second hook and draw each frame twice. The
    // first hook looks the Renderer up anew in each frame, so a replacement needs no hook of its
    // own.
    if (!run.Find<RenderHook>()) {
        uint64_t id = run.AddFrameHook(FramePhase::Render, [&run] {
            if (Renderer* current = run.Find<Renderer>()) current->Render(run.scene(), Screen::Of(run));
        });
        run.Provide(std::make_unique<RenderHook>(RenderHook{id}));
    }
    return r;
}

} // namespace engine
