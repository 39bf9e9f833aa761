/*
 * Turns UI triangles into batches: callers set the texture, material and clip, append vertices,
 * and each triangle asks Current for a command matching that state. State calls record no command
 * by themselves, so a change undone before the next triangle costs no extra batch.
 */
#include "engine/ui/DrawList.h"

namespace engine::ui {

void DrawList::Clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
    clipStack_.clear();
    texture_.reset();
    material_ = DrawMaterial::Plain;
}

void DrawList::SetState(const TexturePtr& texture, DrawMaterial material) {
    texture_ = texture;
    material_ = material;
}

void DrawList::PushClip(const ClipRect& clip) {
    // Storing the intersection makes the top entry the whole effective clip: {0,0,100,100} then
    // {50,50,100,100} stores {50,50,50,50}, and a pop restores the outer one.
    clipStack_.push_back(clipStack_.empty() ? clip : clipStack_.back().Intersect(clip));
}

void DrawList::PopClip() {
    if (!clipStack_.empty()) clipStack_.pop_back();
}

DrawCommand& DrawList::Current() {
    bool clipped = !clipStack_.empty();
    ClipRect clip = clipped ? clipStack_.back() : ClipRect{};
    if (!commands.empty()) {
        DrawCommand& last = commands.back();
        if (last.texture == texture_ && last.material == material_ && last.clipped == clipped &&
            (!clipped || last.clip == clip))
            return last;
    }
    DrawCommand cmd;
    cmd.texture = texture_;
    cmd.material = material_;
    cmd.clipped = clipped;
    cmd.clip = clip;
    cmd.indexOffset = static_cast<uint32_t>(indices.size());
    commands.push_back(cmd);
    return commands.back();
}

uint32_t DrawList::AddVertices(const DrawVertex* v, size_t count) {
    auto base = static_cast<uint32_t>(vertices.size());
    vertices.insert(vertices.end(), v, v + count);
    return base;
}

void DrawList::AddTriangle(uint32_t base, uint32_t a, uint32_t b, uint32_t c) {
    // Must come before the pushes: a new command takes its offset from indices.size(), so after
    // two triangles it starts at 6.
    DrawCommand& cmd = Current();
    indices.push_back(base + a);
    indices.push_back(base + b);
    indices.push_back(base + c);
    cmd.indexCount += 3;
}

void DrawList::AddQuad(const DrawVertex (&corners)[4]) {
    uint32_t base = AddVertices(corners, 4);
    AddTriangle(base, 0, 1, 2);
    AddTriangle(base, 0, 2, 3);
}

} // namespace engine::ui
