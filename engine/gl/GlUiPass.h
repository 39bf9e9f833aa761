// GlUiPass: draws the UI's DrawList over the frame.
//
// The list's vertices stream into one buffer each frame; commands draw in order with straight
// alpha blending, no depth, and a scissor for clipped commands. The list is built in window
// pixels for its screenSize; when the frame buffer is larger (a high-DPI window) everything is
// scaled to fit, clip rectangles included.
#pragma once

#include <epoxy/gl.h>

#include "engine/gl/GlProgram.h"
#include "engine/gl/GlTextureCache.h"
#include "engine/ui/DrawList.h"

namespace engine::gl {

class GlUiPass {
public:
    GlUiPass() = default;
    ~GlUiPass();
    GlUiPass(const GlUiPass&) = delete;
    GlUiPass& operator=(const GlUiPass&) = delete;

    bool Init();
    void Draw(const ui::DrawList& list, int framebufferWidth, int framebufferHeight,
              GlTextureCache& textures);

private:
    GlProgram program_;
    GLuint vao_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
    size_t vertexCapacity_ = 0, indexCapacity_ = 0;
};

} // namespace engine::gl
