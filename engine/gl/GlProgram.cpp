/*
 * Compiles a vertex and a fragment shader from text, links them into one program and looks up
 * uniforms by name. Build takes ownership of the program name only after a successful link; on
 * failure it logs, cleans up what it made and returns false. Uniform locations are cached, so
 * Build has to succeed before the first look-up.
 */
#include "engine/gl/GlProgram.h"

#include "engine/core/Log.h"

namespace engine::gl {
namespace {

#ifdef __EMSCRIPTEN__
// WebGL 2 is OpenGL ES 3.0; its fragment stage has no default float precision.
constexpr const char* kVersionLine = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
constexpr const char* kVersionLine = "#version 330 core\n";
#endif

GLuint Compile(const std::string& name, GLenum stage, const char* source) {
    GLuint shader = glCreateShader(stage);
    const char* parts[] = {kVersionLine, source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    char info[2048] = {};
    glGetShaderInfoLog(shader, sizeof info, nullptr, info);
    Log::Error(fmt::format("shader \"{}\" ({}) does not compile: {}", name,
                           stage == GL_VERTEX_SHADER ? "vertex" : "fragment", info));
    glDeleteShader(shader);
    return 0;
}

} // namespace

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

bool GlProgram::Build(const std::string& name, const char* vertexSource, const char* fragmentSource) {
    name_ = name;
    GLuint vs = Compile(name, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    // Tested after both compiles, so errors in both stages are logged in one run.
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // A shader attached to a program is only marked for deletion here and goes away with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[2048] = {};
        glGetProgramInfoLog(program, sizeof info, nullptr, info);
        Log::Error(fmt::format("shader \"{}\" does not link: {}", name, info));
        glDeleteProgram(program);
        return false;
    }
    id_ = program;
    return true;
}

GLint GlProgram::Uniform(const char* name) {
    auto it = uniforms_.find(name);
    if (it != uniforms_.end()) return it->second;
    GLint location = id_ ? glGetUniformLocation(id_, name) : -1;
    // A location of -1 is cached as well, and glUniform calls silently ignore it, so callers need
    // not test for it.
    uniforms_.emplace(name, location);
    return location;
}

} // namespace engine::gl
