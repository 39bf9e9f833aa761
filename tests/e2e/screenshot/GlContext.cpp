/*
 * Brings up the private X server, SDL video, a hidden window and its context in that order,
 * stopping at the first failure and keeping its reason.
 */
#include "tests/e2e/screenshot/GlContext.h"

#include <SDL.h>

namespace tessera::testing {

GlContext::GlContext(int width, int height) {
    if (!xvfb_.Start(&whyNot_)) return;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        whyNot_ = SDL_GetError();
        return;
    }
    video_ = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ = SDL_CreateWindow("tessera test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window_) context_ = SDL_GL_CreateContext(window_);
    if (!context_) whyNot_ = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
}

// Undoes only the steps that succeeded, in reverse. The X server is a member, so it is destroyed
// after this body and outlives SDL's use of it.
GlContext::~GlContext() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace tessera::testing
