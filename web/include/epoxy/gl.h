// The browser build's stand-in for libepoxy: WebGL 2 is OpenGL ES 3.0, whose calls emscripten
// links directly, so the game's GL code includes this in place of <epoxy/gl.h>.
#pragma once

#include <GLES3/gl3.h>

// Desktop-only names the game passes where ES has no such switch (multisampling is a context
// attribute there); WebGL reports them as invalid enums and goes on.
#ifndef GL_MULTISAMPLE
#define GL_MULTISAMPLE 0x809D
#endif

inline int epoxy_gl_version() {
    return 30;
}
inline bool epoxy_is_desktop_gl() {
    return false;
}
