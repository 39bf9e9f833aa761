#include "app/SdlHost.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fmt/ranges.h>

#include "app/CommandLine.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Png.h"
#include "engine/render/Screen.h"
// Last: on X11 these bring Xlib's macros (None, Bool, Status), which would clash with the names above.
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#undef None
#endif

namespace {

constexpr int kSamples = 4;

bool EnvSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Why no window could be opened, for a start that found only SDL's drawing-into-memory drivers.
std::string NoDisplayReason() {
    std::vector<std::string> named;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (EnvSet(variable)) named.push_back(fmt::format("{}={}", variable, std::getenv(variable)));
    if (named.empty()) return "DISPLAY and WAYLAND_DISPLAY are unset";
    return fmt::format("{} cannot be opened (is its server running?)", fmt::join(named, " and "));
}

} // namespace

// The context goes before the window it was made for, and the subsystems go last. Each handle is
// tested because Open can return false with only the window made.
SdlHost::~SdlHost() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (window_ || context_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool SdlHost::Open(const CommandLine& options) {
    // X11 converts the window title to the locale's encoding; in the "C" locale every non-ASCII
    // name would turn to question marks.
    std::setlocale(LC_CTYPE, "");
    // Touches stay touches and the mouse stays the mouse: the input layer does its own mapping.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        noDisplay_ = NoDisplayReason();
        engine::Log::Error(fmt::format("cannot start the video system: {}", SDL_GetError()));
        return false;
    }
    // SDL falls back to drawing into memory when it cannot open a display (none named, or a dead
    // X server); a player would see nothing. Asked for by name (SDL_VIDEODRIVER), that driver is a
    // choice and is kept.
    std::string driver = videoDriver();
    if ((driver == "offscreen" || driver == "dummy") && !EnvSet("SDL_VIDEODRIVER")) {
        noDisplay_ = NoDisplayReason();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    // Multisampling when the driver offers it, else none: edges of the voxels are the first thing
    // the eye catches.
    if (!CreateWindow(options, kSamples) && !CreateWindow(options, 0)) return false;
    SDL_SetWindowMinimumSize(window_, 180, 240);
    SDL_GL_MakeCurrent(window_, context_);
#ifndef __EMSCRIPTEN__ // the page's WebGL 2 context is OpenGL ES 3.0, multisampled by its attributes
    if (epoxy_gl_version() < 33) {
        engine::Log::Error(fmt::format("OpenGL 3.3 is needed, the driver gives {}.{}",
                                       epoxy_gl_version() / 10, epoxy_gl_version() % 10));
        return false;
    }
#endif
    int samples = 0;
    if (SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples) == 0) samples_ = samples;
#ifndef __EMSCRIPTEN__
    if (samples_ > 0) glEnable(GL_MULTISAMPLE);
#endif
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    engine::Log::Info(
        fmt::format("window on {}: {}, {}", videoDriver(), renderer ? renderer : "unknown renderer",
                    samples_ > 0 ? fmt::format("{}x multisampling", samples_) : "no multisampling"));
    fullscreen_ = options.fullscreen;
    if (fullscreen_) FillDisplay();
    RealDrawableSize(drawableWidth_, drawableHeight_);
    return true;
}

bool SdlHost::CreateWindow(const CommandLine& options, int samples) {
#ifdef __EMSCRIPTEN__ // WebGL 2
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("Tessera", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.windowWidth,
                               options.windowHeight, flags);
    if (window_) context_ = SDL_GL_CreateContext(window_);
    if (window_ && context_) return true;
    // Only the last try reports: a refused multisampled visual is expected on some drivers.
    if (samples == 0)
        engine::Log::Error(
            fmt::format("cannot open a window with an OpenGL 3.3 core context: {}", SDL_GetError()));
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
}

void SdlHost::SetIcon(const std::filesystem::path& png) {
    if (!window_) return;
    std::optional<engine::PngImage> image = engine::ReadPng(png);
    if (!image) {
        engine::Log::Warning(fmt::format("no window icon: {} cannot be read", png.string()));
        return;
    }
    // The engine's images run bottom-up, SDL's top-down.
    size_t row = size_t(image->width) * 4;
    std::vector<uint8_t> pixels(image->rgba.size());
    for (int y = 0; y < image->height; ++y)
        std::memcpy(&pixels[size_t(y) * row], &image->rgba[size_t(image->height - 1 - y) * row], row);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), image->width, image->height, 32,
                                                              image->width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(window_, surface); // SDL copies the pixels
    SDL_FreeSurface(surface);
    iconSet_ = true;
}

std::string SdlHost::videoDriver() const {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver ? driver : "";
}

void SdlHost::SetVsync(bool on) {
    // Adaptive vsync first (tears rather than stutters when a frame is late), then plain vsync.
    if (!on || SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(on ? 1 : 0);
    // A driver may accept the call and still not wait (Xvfb); what it reports is what counts.
    vsync_ = on && SDL_GL_GetSwapInterval() != 0;
}

void SdlHost::SetFullscreen(bool on) {
    if (!window_ || SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
    fullscreen_ = on;
    if (on) FillDisplay();
}

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {
// A window manager that follows the desktop conventions names itself on the root window.
bool WindowManagerRuns(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == 0) return false;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool named =
        XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType, &type,
                           &format, &items, &after, &data) == Success &&
        items > 0;
    if (data) XFree(data);
    return named;
}
} // namespace
#endif

// Full screen is the window manager's to grant; an X server without one leaves the window as it
// was while SDL counts it display-sized. The window is then made to cover the display itself.
void SdlHost::FillDisplay() {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    SDL_Rect bounds;
    if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11 ||
        SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &bounds) != 0)
        return;
    int w = 0, h = 0;
    RealDrawableSize(w, h);
    if ((w == bounds.w && h == bounds.h) || WindowManagerRuns(info.info.x11.display)) return;
    XMoveResizeWindow(info.info.x11.display, info.info.x11.window, bounds.x, bounds.y, unsigned(bounds.w),
                      unsigned(bounds.h));
    XSync(info.info.x11.display, False);
    engine::Log::Info(fmt::format("full screen: no window manager resized the window; it now covers {}x{}",
                                  bounds.w, bounds.h));
#endif
}

// The size the window really has on the screen, which is what GL draws into; SDL's own count may
// hold the size it asked for. Elsewhere than X11 the two agree.
void SdlHost::RealDrawableSize(int& w, int& h) const {
    SDL_GL_GetDrawableSize(window_, &w, &h);
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return;
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (XGetGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &width, &height, &border,
                     &depth) &&
        width > 0 && height > 0) {
        w = int(width);
        h = int(height);
    }
#endif
}

void SdlHost::WaitForEvent(std::chrono::steady_clock::duration longest) {
    int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(longest).count());
    if (ms > 0) SDL_WaitEventTimeout(nullptr, ms);
}

void SdlHost::UpdateScreen(engine::Engine& run) {
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GL_GetDrawableSize(window_, &pw, &ph);
    // Where SDL's count and the real window part (a mode change no window manager carried out),
    // the real size rules, in window points as well as pixels.
    if (int rw = 0, rh = 0; (RealDrawableSize(rw, rh), rw != pw || rh != ph)) {
        const float scale = pw > 0 ? float(w) / float(pw) : 1.0f;
        pw = rw;
        ph = rh;
        w = int(float(rw) * scale);
        h = int(float(rh) * scale);
    }
    windowWidth_ = w;
    windowHeight_ = h;
    drawableWidth_ = pw;
    drawableHeight_ = ph;
    engine::Screen& screen = engine::Screen::Of(run);
    screen.width = pw;
    screen.height = ph;
    screen.dpiScale = w > 0 ? float(pw) / float(w) : 1.0f;
}

bool SdlHost::PumpEvents(engine::Engine& run) {
    if (!input_) input_ = std::make_unique<DesktopInput>(engine::Input::Of(run));
    UpdateScreen(run);
    SDL_Event e;
    bool any = false;
    while (SDL_PollEvent(&e)) {
        HandleEvent(run, e);
        any = true;
    }
    UpdateScreen(run);
    return any;
}

void SdlHost::HandleEvent(engine::Engine& run, const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        run.Quit();
        break;
    case SDL_DROPFILE:
        if (e.drop.file) dropped_.emplace_back(e.drop.file);
        SDL_free(e.drop.file);
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
            minimised_ = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            minimised_ = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            focused_ = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused_ = true;
            break;
        case SDL_WINDOWEVENT_HIDDEN:
            shown_ = false;
            break;
        case SDL_WINDOWEVENT_SHOWN:
            shown_ = true;
            break;
        default:
            break;
        }
        // A phone pauses the app whenever it goes to the background: here, losing focus.
        run.Pause(minimised_ || !focused_);
        // A drag cut off by a lost focus would otherwise hold its finger down for ever.
        if (minimised_ || !focused_) input_->ReleaseAll();
        break;
    default:
        if (!HandleShortcut(e)) HandleInput(e);
        break;
    }
}

bool SdlHost::HandleShortcut(const SDL_Event& e) {
    if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return false;
    SDL_Keycode key = e.key.keysym.sym;
    bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
    const engine::KeyCode code = key == SDLK_F11                              ? engine::KeyCode::F11
                                 : key == SDLK_RETURN || key == SDLK_KP_ENTER ? engine::KeyCode::Return
                                                                              : engine::KeyCode::None;
    return Shortcut(code, alt, e.type == SDL_KEYDOWN && !e.key.repeat);
}

bool SdlHost::Shortcut(engine::KeyCode key, bool alt, bool press) {
    if (key != engine::KeyCode::F11 && !(alt && key == engine::KeyCode::Return)) return false;
    // The game never sees these keys, so an Alt+Enter is not also a Return.
    if (press) SetFullscreen(!fullscreen_);
    return true;
}

// For an 800 x 600 window with a 1600 x 1200 drawable, point (0, 0) at the top left becomes (1,
// 1199), and y = 599 on the bottom row becomes 1.
engine::Vec2 SdlHost::MousePixels(int x, int y) const {
    // Window points, y down, to frame-buffer pixels, y up, at the centre of the pixel.
    float sx = windowWidth_ > 0 ? float(drawableWidth_) / float(windowWidth_) : 1.0f;
    float sy = windowHeight_ > 0 ? float(drawableHeight_) / float(windowHeight_) : 1.0f;
    return {(float(x) + 0.5f) * sx, (float(windowHeight_ - y) - 0.5f) * sy};
}

namespace {

// SDL numbers the middle button 2 and the right one 3; here right is 1 and middle 2. Other buttons
// give -1, which HandleInput drops.
int ButtonIndex(uint8_t sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return -1;
    }
}

// The three range tests rely on letters, digits and function keys being consecutive in both
// enumerations: SDLK_c is A + 2. Keys not listed become None.
engine::KeyCode KeyOf(SDL_Keycode key) {
    using engine::KeyCode;
    if (key >= SDLK_a && key <= SDLK_z) return KeyCode(int(KeyCode::A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return KeyCode(int(KeyCode::Alpha0) + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return KeyCode(int(KeyCode::F1) + (key - SDLK_F1));
    switch (key) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: // the phone's back button
        return KeyCode::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KeyCode::Return;
    case SDLK_SPACE:
        return KeyCode::Space;
    case SDLK_BACKSPACE:
        return KeyCode::Backspace;
    case SDLK_TAB:
        return KeyCode::Tab;
    case SDLK_DELETE:
        return KeyCode::Delete;
    case SDLK_LEFT:
        return KeyCode::LeftArrow;
    case SDLK_RIGHT:
        return KeyCode::RightArrow;
    case SDLK_UP:
        return KeyCode::UpArrow;
    case SDLK_DOWN:
        return KeyCode::DownArrow;
    case SDLK_LSHIFT:
        return KeyCode::LeftShift;
    case SDLK_RSHIFT:
        return KeyCode::RightShift;
    case SDLK_LCTRL:
        return KeyCode::LeftControl;
    case SDLK_RCTRL:
        return KeyCode::RightControl;
    case SDLK_PAGEUP:
        return KeyCode::PageUp;
    case SDLK_PAGEDOWN:
        return KeyCode::PageDown;
    case SDLK_HOME:
        return KeyCode::Home;
    case SDLK_END:
        return KeyCode::End;
    case SDLK_PLUS:
    // SDL reports the key without its Shift level, so on layouts where plus is Shift and "=", the
    // press arrives as SDLK_EQUALS.
    case SDLK_EQUALS:
    case SDLK_KP_PLUS:
        return KeyCode::Plus;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
        return KeyCode::Minus;
    default:
        return KeyCode::None;
    }
}

} // namespace

void SdlHost::HandleInput(const SDL_Event& e) {
    engine::Vec2 screen{float(drawableWidth_), float(drawableHeight_)};
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break; // fingers come as finger events
        int button = ButtonIndex(e.button.button);
        if (button < 0) break;
        engine::Vec2 p = MousePixels(e.button.x, e.button.y);
        if (e.type == SDL_MOUSEBUTTONDOWN) {
            // Hold the mouse while a button is down, so a drag that leaves the window still ends.
            SDL_CaptureMouse(SDL_TRUE);
            input_->MouseDown(button, p, (SDL_GetModState() & KMOD_SHIFT) != 0, screen);
        } else {
            input_->MouseUp(button, p);
            // The state is a mask of the buttons still held, so letting go of one button during a
            // two-button drag keeps the capture.
            if (SDL_GetMouseState(nullptr, nullptr) == 0) SDL_CaptureMouse(SDL_FALSE);
        }
        break;
    }
    case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) input_->MouseMove(MousePixels(e.motion.x, e.motion.y));
        break;
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        // SDL negates the wheel values when the system scrolls in the "natural" direction;
        // multiplying by -1 restores the usual sign.
        float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        input_->Wheel({e.wheel.preciseX * flip, e.wheel.preciseY * flip});
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Finger positions are fractions of the window from 0 to 1, y down. On a 1600 x 1200
        // drawable, (0.25, 0.25) becomes (400, 900), in the same space as MousePixels.
        engine::Vec2 p{e.tfinger.x * screen.x, (1.0f - e.tfinger.y) * screen.y};
        int64_t id = int64_t(e.tfinger.fingerId);
        if (e.type == SDL_FINGERDOWN) input_->FingerDown(id, p);
        if (e.type == SDL_FINGERMOTION) input_->FingerMove(id, p);
        if (e.type == SDL_FINGERUP) input_->FingerUp(id, p);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Auto-repeat is dropped, so a held key gives one press and one release.
        if (e.key.repeat) break;
        input_->Key(KeyOf(e.key.keysym.sym), e.type == SDL_KEYDOWN);
        break;
    default:
        break;
    }
}

void SdlHost::SetTitle(const std::string& title) {
    if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

void SdlHost::Present() {
    SDL_GL_SwapWindow(window_);
}
