// Renderer: the backend interface that draws a scene, and the null backend that draws nothing.
//
// Once per frame, after destroyed nodes are gone, the installed renderer draws every camera of
// Camera::AllCameras() in depth order: each clears as its clear flags say, then draws the visible
// MeshRenderers (opaque first, then render queue 3000 and above back to front), lit by
// Light::AllLights() and fogged by RenderSettings. ReadPixels renders one camera into an image of
// the given size for screenshots (rows bottom-up, RGBA8). The null backend counts frames and
// answers ReadPixels with the camera's background colour, so a screenshot works headless.
// InstallRenderer provides the renderer as the run's Renderer service and calls it in the
// frame's render phase; installing again replaces the backend. Not here: the GL backend (engine/gl).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Camera;
class Engine;
class Scene;
struct Screen;

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void Render(Scene& scene, Screen& screen) = 0;
    virtual bool ReadPixels(Camera& camera, int width, int height, std::vector<uint8_t>& rgba) = 0;
};

class NullRenderer : public Renderer {
public:
    void Render(Scene& scene, Screen& screen) override;
    bool ReadPixels(Camera& camera, int width, int height, std::vector<uint8_t>& rgba) override;
    int64_t framesRendered() const { return frames_; }

private:
    int64_t frames_ = 0;
};

Renderer& InstallRenderer(Engine& run, std::unique_ptr<Renderer> renderer);

} // namespace engine
