// GlProgram: one linked GLSL program and its uniform locations.
//
// Sources are written without a #version line; the program adds the desktop one ("330 core") so
// that the same text builds under "300 es" on phones. The sources keep to what both dialects
// allow: explicit attribute and output locations, precision qualifiers, no geometry stages.
// A compile or link failure is logged with the driver's message and leaves the program invalid;
// drawing with an invalid program draws nothing.
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <unordered_map>

namespace engine::gl {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    bool Build(const std::string& name, const char* vertexSource, const char* fragmentSource);
    bool valid() const { return id_ != 0; }
    GLuint id() const { return id_; }
    void Use() const { glUseProgram(id_); }
    // -1 for a uniform the program does not have (the driver may drop unused ones).
    GLint Uniform(const char* name);

private:
    GLuint id_ = 0;
    std::string name_;
    std::unordered_map<std::string, GLint> uniforms_;
};

} // namespace engine::gl
