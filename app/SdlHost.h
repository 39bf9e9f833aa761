// SdlHost: the desktop window, its OpenGL context and the platform events of one run.
//
// Opens an SDL2 window (resizable, high-DPI aware, optionally full screen) with an OpenGL 3.3 core
// context through which libepoxy resolves every GL call, and turns SDL's events into the engine's:
// input events into the run's Input, focus loss and minimising into Engine::Pause(true) (and
// back), closing into Engine::Quit(). The run's Screen always holds the drawable size in pixels,
// which on a high-DPI display is larger than the window's size in points; pointer positions are
// converted to those pixels with the origin at the bottom-left.
// Not here: the renderer itself (engine/gl), audio (AudioDevice), the frame loop (Program).
#pragma once

#include <memory>
#include <string>

#include "app/DesktopInput.h"

struct SDL_Window;
union SDL_Event;
struct CommandLine;

namespace engine {
class Engine;
}

class SdlHost {
public:
    SdlHost() = default;
    ~SdlHost();
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // Opens the window and the GL context; false after an error line.
    bool Open(const CommandLine& options);
    // Handles every pending event. While minimised it waits for events instead of spinning.
    void PumpEvents(engine::Engine& run);
    void Present();
    void SetVsync(bool on);
    void SetTitle(const std::string& title);

    int drawableWidth() const { return drawableWidth_; }
    int drawableHeight() const { return drawableHeight_; }
    bool minimised() const { return minimised_; }

private:
    void HandleEvent(engine::Engine& run, const SDL_Event& e);
    void HandleInput(const SDL_Event& e);
    void UpdateScreen(engine::Engine& run);
    engine::Vec2 MousePixels(int x, int y) const;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<DesktopInput> input_;
    int windowWidth_ = 0, windowHeight_ = 0;
    int drawableWidth_ = 0, drawableHeight_ = 0;
    bool minimised_ = false;
    bool focused_ = true;
};
