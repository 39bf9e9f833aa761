/*
 * Draws one UI list over the finished frame. Init builds the program and records the vertex
 * layout; Draw then streams the list into two reused buffers and issues an indexed draw per
 * command, with its own clip, texture and material. Depth testing and depth writes are left off,
 * so whoever draws next must set them.
 */
#include "engine/gl/GlUiPass.h"

#include <cmath>
#include <cstddef>

#include "engine/core/Log.h"
#include "engine/gl/GlShaderSources.h"

namespace engine::gl {

GlUiPass::~GlUiPass() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
    if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
}

bool GlUiPass::Init() {
    if (!program_.Build("UI", shaders::kUiVertex, shaders::kUiFragment)) return false;
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    // The vertex array stores this binding, so it must be made while vao_ is bound. The vertex
    // buffer is instead captured by each glVertexAttribPointer call.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    auto attribute = [](GLuint location, GLint components, size_t offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, sizeof(ui::DrawVertex),
                              reinterpret_cast<const void*>(offset));
    };
    attribute(0, 2, offsetof(ui::DrawVertex, position));
    attribute(1, 2, offsetof(ui::DrawVertex, uv));
    attribute(2, 4, offsetof(ui::DrawVertex, color));
    attribute(3, 2, offsetof(ui::DrawVertex, local));
    attribute(4, 4, offsetof(ui::DrawVertex, shape));
    glBindVertexArray(0);
    return true;
}

void GlUiPass::Draw(const ui::DrawList& list, int fbWidth, int fbHeight, GlTextureCache& textures) {
    if (!program_.valid() || list.commands.empty() || list.vertices.empty()) return;
    // Bound before the uploads, because the index buffer is reached through the vertex array.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    size_t vertexBytes = list.vertices.size() * sizeof(ui::DrawVertex);
    // Grow by doubling, and orphan the old storage so the driver need not wait for last frame.
    if (vertexBytes > vertexCapacity_) vertexCapacity_ = std::max(vertexBytes, vertexCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexCapacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vertexBytes), list.vertices.data());
    size_t indexBytes = list.indices.size() * sizeof(uint32_t);
    if (indexBytes > indexCapacity_) indexCapacity_ = std::max(indexBytes, indexCapacity_ * 2);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexCapacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(indexBytes), list.indices.data());

    // A list without a screen size is taken to be in frame buffer pixels, which makes the scale 1.
    float listW = list.screenSize.x > 0 ? list.screenSize.x : float(fbWidth);
    float listH = list.screenSize.y > 0 ? list.screenSize.y : float(fbHeight);
    float sx = fbWidth / listW, sy = fbHeight / listH;

    glViewport(0, 0, fbWidth, fbHeight);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Straight alpha for colour; keep the frame's alpha opaque so screenshots are not see-through.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    program_.Use();
    glUniform2f(program_.Uniform("uScreen"), listW, listH);
    glUniform1i(program_.Uniform("uTexture"), 0);
    glActiveTexture(GL_TEXTURE0);
    GLint materialLocation = program_.Uniform("uMaterial");

    for (const ui::DrawCommand& cmd : list.commands) {
        if (cmd.indexCount == 0) continue;
        // Added as size_t, so a large offset cannot wrap round and pass the check.
        if (size_t(cmd.indexOffset) + cmd.indexCount > list.indices.size()) {
            Log::Error("UI draw command runs past the index list; skipped");
            continue;
        }
        if (cmd.clipped) {
            if (cmd.clip.width <= 0 || cmd.clip.height <= 0) continue;
            glEnable(GL_SCISSOR_TEST);
            // Edges are rounded outwards to keep partly covered pixels: x 10.4 and width 5 at
            // scale 1.5 span 15.6 to 23.1, so the box runs from 15 to 24. No vertical flip is
            // needed, as the shader also puts y 0 at the bottom.
            GLint x = GLint(std::floor(cmd.clip.x * sx)), y = GLint(std::floor(cmd.clip.y * sy));
            GLint x1 = GLint(std::ceil((cmd.clip.x + cmd.clip.width) * sx));
            GLint y1 = GLint(std::ceil((cmd.clip.y + cmd.clip.height) * sy));
            glScissor(x, y, x1 - x, y1 - y);
        } else {
            // An earlier clipped command may have left the scissor test on.
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, textures.Get(cmd.texture));
        glUniform1i(materialLocation, int(cmd.material));
        // The last argument is a byte offset: index 6 starts at byte 24.
        glDrawElements(GL_TRIANGLES, GLsizei(cmd.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(size_t(cmd.indexOffset) * sizeof(uint32_t)));
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

} // namespace engine::gl
