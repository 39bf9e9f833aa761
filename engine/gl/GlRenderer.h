// GlRenderer: the OpenGL 3.3 core backend of the engine's Renderer (through libepoxy).
//
// Draws every camera in depth order with its clear mode, the visible MeshRenderers (opaque first,
// then render queue 3000 and above back to front), then the UI's DrawList over everything.
// Shaders are picked by the material's shader name:
//   "Game/PaintingFace"  the numbered painting face: fill from the vertex colour, the number from
//                        the 8 x 8 atlas ("_Number", default the built-in atlas) by uv at
//                        "_NumberAlpha", no number once painted (vertex alpha 0), cells with
//                        uv2.x 0 not drawn, a thin cell outline; numbers dark on light fills and
//                        light on dark ones; it wins over model faces in its plane
//   "Unlit/..."          vertex colour x "_Color" x "_MainTex", no lighting
//   anything else        the same lit by the first directional light and the ambient colour
//                        ("Game/CustomVoxel", the 3D model, and "Standard"); the 3D model's
//                        faces are culled from behind (the voxel builder's clockwise winding)
//   sky box material     a vertical gradient from "_BottomColor" to "_TopColor"
// Every mesh shader honours "_Alpha" (opacity) and "_ClipY" (cuts model-space y above it; 0 or
// less cuts nothing); all but the painting face, a flat picture, take the scene's fog. Renderer
// property blocks override material values.
// With SetSkipUnchanged a frame whose inputs (cameras, lights, visible meshes and their versions,
// the material values the shaders read, the UI list) hash as the last drawn one's is not drawn,
// and drew() says so: a still screen then costs the host no swap either.
// Meshes and textures upload only when their version changed (meshes only what changed). Needs a current GL
// context on the calling thread for its whole life. Left out: shadow maps, point lights, MSAA, render
// textures.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/gl/GlMeshCache.h"
#include "engine/gl/GlProgram.h"
#include "engine/gl/GlTextureCache.h"
#include "engine/gl/GlUiPass.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace engine {
class MeshRenderer;
class Node;
class Material;
class MaterialPropertyBlock;
namespace ui {
class DrawList;
}
} // namespace engine

namespace engine::gl {

struct GlFrameStats {
    int cameras = 0;
    int drawCalls = 0;
    int64_t triangles = 0;
};

class GlRenderer : public Renderer {
public:
    GlRenderer();
    ~GlRenderer() override;

    // Builds the shaders and the number atlas. False (after log lines) when the shaders do not
    // build on this driver; the renderer then draws nothing but the clear colours.
    bool Init();

    void Render(Scene& scene, Screen& screen) override;
    bool ReadPixels(Camera& camera, int width, int height, std::vector<uint8_t>& rgba) override;
    // The frame that Render just drew (before the host swaps buffers), rows bottom-up.
    bool ReadFrame(int width, int height, std::vector<uint8_t>& rgba);

    // Where the UI pass gets its list each frame; none: no UI pass.
    void SetUiSource(std::function<const ui::DrawList*()> source) { uiSource_ = std::move(source); }

    // Frames that would look as the last drawn one are skipped (a still window); off by default.
    void SetSkipUnchanged(bool on) { skipUnchanged_ = on; }
    // Whether the last Render drew a frame.
    bool drew() const { return drew_; }
    // The next frame is drawn whatever it holds (the window was exposed or resized).
    void Redraw() { drawnKey_ = 0; }

    const TexturePtr& numberAtlas() const { return numberAtlas_; }
    const GlFrameStats& lastFrame() const { return stats_; }
    int64_t meshUploads() const { return meshes_.uploads(); }
    int64_t meshUploadBytes() const { return meshes_.uploadedBytes(); }

private:
    struct Item;
    struct FrameLights;
    void CollectRenderers();
    uint64_t FrameKey(const Screen& screen, const ui::DrawList* list) const;
    void DrawCamera(Camera& camera, const Screen& screen);
    void ClearCamera(Camera& camera, const PixelRect& rect);
    void DrawItem(const Item& item, const Mat4& viewProj, Vec3 cameraPos, const FrameLights& lights);
    GlProgram* ProgramFor(const Material* material, bool* painting, bool* lit);

    bool ready_ = false;
    GlProgram lit_, painting_, sky_;
    GLuint skyVao_ = 0;
    GlMeshCache meshes_;
    GlTextureCache textures_;
    GlUiPass ui_;
    TexturePtr numberAtlas_;
    std::function<const ui::DrawList*()> uiSource_;
    std::vector<Item> items_;
    std::vector<GLenum> reportedErrors_;
    GlFrameStats stats_;
    bool skipUnchanged_ = false;
    bool drew_ = false;
    uint64_t drawnKey_ = 0; // 0: none drawn yet
};

} // namespace engine::gl
