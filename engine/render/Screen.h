// Screen: the size of the window (or phone screen) the game draws into, set by the host.
//
// Width and height are pixels; dpiScale is pixels per logical point (2 on a typical phone). The
// host writes these when the window opens or resizes; cameras and the UI read them. Of() gives the
// run's screen, providing a 1080 x 1920 portrait one when the host provided none (tests, headless).
// Not here: orientation, safe areas, multiple displays.
#pragma once

namespace engine {

class Engine;

struct Screen {
    int width = 1080;
    int height = 1920;
    float dpiScale = 1;

    static Screen& Of(Engine& run);
};

} // namespace engine
