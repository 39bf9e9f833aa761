// SdlHost: the desktop window, its OpenGL context and the platform events of one run.
//
// Opens an SDL2 window (resizable, high-DPI aware, optionally full screen, with the game's icon)
// with an OpenGL 3.3 core context, 4x multisampled when the driver offers it, through which
// libepoxy resolves every GL call, and turns SDL's events into the engine's: input events into the
// run's Input, focus loss and minimising into Engine::Pause(true) (and back), closing into
// Engine::Quit(). F11 and Alt+Enter switch full screen on and off. The run's Screen always holds
// the drawable size in pixels, which on a high-DPI display is larger than the window's size in
// points; pointer positions are converted to those pixels with the origin at the bottom-left.
// Without a display to open (none named, or one named whose server does not answer, so that SDL
// fails or falls back to its offscreen driver) Open fails and noDisplay() says why, rather than
// running invisibly.
// Not here: the renderer itself (engine/gl), audio (AudioDevice), the frame loop (Program).
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/DesktopInput.h"
#include "engine/input/KeyCode.h"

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
    // Handles every pending event; true when there was any (input, an expose, a resize ...).
    bool PumpEvents(engine::Engine& run);
    // The files dropped on the window since the last call, in order.
    std::vector<std::string> TakeDroppedFiles() { return std::exchange(dropped_, {}); }
    void Present();
    // Asks for the swap to wait for the display; vsync() tells whether the driver agreed.
    void SetVsync(bool on);
    void SetTitle(const std::string& title);
    void SetFullscreen(bool on);
    // The window's own keys, F11 and Alt+Enter (full screen on and off, on a press); true when
    // the key is one of them, which the game then never sees. A scripted key comes here too.
    bool Shortcut(engine::KeyCode key, bool alt, bool press);
    // The window's icon from a PNG file; a warning line when it cannot be read.
    void SetIcon(const std::filesystem::path& png);
    bool iconSet() const { return iconSet_; }
    // Sleeps until an event arrives or the time is up, leaving the event for PumpEvents.
    void WaitForEvent(std::chrono::steady_clock::duration longest);

    int drawableWidth() const { return drawableWidth_; }
    int drawableHeight() const { return drawableHeight_; }
    bool minimised() const { return minimised_; }
    bool fullscreen() const { return fullscreen_; }
    bool vsync() const { return vsync_; }
    // Someone may be looking: focused, shown and not minimised.
    bool watched() const { return focused_ && shown_ && !minimised_; }
    // Why Open failed for want of a display ("DISPLAY=:5 cannot be opened ..."); "" otherwise.
    const std::string& noDisplay() const { return noDisplay_; }
    // The multisample count the context got (0: none).
    int samples() const { return samples_; }
    SDL_Window* window() const { return window_; }
    // SDL's video driver ("x11", "wayland", "offscreen" ...), empty before Open.
    std::string videoDriver() const;

private:
    bool CreateWindow(const CommandLine& options, int samples);
    void FillDisplay();
    void RealDrawableSize(int& w, int& h) const;
    // F11 and Alt+Enter; true when the key was one of them.
    bool HandleShortcut(const SDL_Event& e);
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
    bool shown_ = true;
    bool fullscreen_ = false;
    bool vsync_ = false;
    std::string noDisplay_;
    int samples_ = 0;
    bool iconSet_ = false;
    std::vector<std::string> dropped_;
};
