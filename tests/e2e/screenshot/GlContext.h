// GlContext: a hidden window with an OpenGL 3.3 core context on a private X server, for tests and
// benchmarks that draw through the GL renderer. Without Xvfb or a driver it holds no context and
// says why, for GTEST_SKIP or SkipWithError.
#pragma once

#include <string>

#include "tests/e2e/screenshot/Xvfb.h"

struct SDL_Window;

namespace tessera::testing {

class GlContext {
public:
    GlContext(int width, int height);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    bool ok() const { return context_ != nullptr; }
    // Empty when ok().
    const std::string& whyNot() const { return whyNot_; }

private:
    XvfbDisplay xvfb_;
    bool video_ = false;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::string whyNot_;
};

} // namespace tessera::testing
