// The host's platform events on a real SDL window (a private Xvfb): window state reaches the
// engine as pause and quit, and mouse and keys reach Input in pixels with the origin bottom-left.
#include "app/SdlHost.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/CommandLine.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "tests/e2e/screenshot/Xvfb.h"

// Last: Xlib's macros (None, Success, Bool) would break the headers above.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Opens a real window on an X server started for the test and passes its events to an engine
// without any game content. Tests queue SDL events, then call Frame to deliver them and look at
// the host, the engine or the X window itself.
class SdlHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // The display must be up before the host opens its window; where it cannot start, the test
        // is skipped and not failed.
        if (!xvfb_.Start(&why)) GTEST_SKIP() << why;
        // A UTF-8 locale in the environment, as a desktop session has; the host must take it up.
        setenv("LC_ALL", "C.UTF-8", 1);
        CommandLine options;
        options.windowWidth = 300;
        options.windowHeight = 400;
        ASSERT_TRUE(host_.Open(options));
        // Events from opening the window are handled here, so they do not mix with those a test
        // queues.
        host_.PumpEvents(run_); // let the window settle
    }
    // Only queues the event, so the real window does not change state. SDL copies the event, which
    // is why a local variable is enough, and nothing reaches the engine before the next Frame.
    void WindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);
    }
    void Frame() {
        // Events go in before the engine's frame, so that this frame already sees them.
        host_.PumpEvents(run_);
        run_.Frame(1.0f / 60);
    }

    // Fills in only the key code and modifiers; the scancode stays zero.
    void Key(SDL_Keycode key, Uint16 mod, bool down = true) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    // SDL_WINDOW_FULLSCREEN_DESKTOP is made of more than one bit and contains
    // SDL_WINDOW_FULLSCREEN, so the masked flags are compared with the whole value, not just
    // tested for non-zero.
    bool SdlFullscreen() const {
        return (SDL_GetWindowFlags(host_.window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
               SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    // The X window's property, as text (WM_NAME) or raw 32-bit items (_NET_WM_ICON).
    Display* XDisplay() const {
        SDL_SysWMinfo info;
        // SDL_GetWindowWMInfo reads the version from the struct and fails if it has not been
        // filled in.
        SDL_VERSION(&info.version);
        return SDL_GetWindowWMInfo(host_.window(), &info) ? info.info.x11.display : nullptr;
    }
    ::Window XWindow() const {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        return SDL_GetWindowWMInfo(host_.window(), &info) ? info.info.x11.window : 0;
    }

    // The order matters: members are destroyed in reverse, so the window's host goes before the
    // display it is on.
    tessera::testing::XvfbDisplay xvfb_;
    SdlHost host_;
    engine::Engine run_;
};

TEST_F(SdlHostTest, ScreenIsTheDrawableSize) {
    Frame();
    EXPECT_EQ(engine::Screen::Of(run_).width, host_.drawableWidth());
    EXPECT_EQ(engine::Screen::Of(run_).height, host_.drawableHeight());
    EXPECT_EQ(host_.drawableWidth(), 300);
    EXPECT_EQ(host_.drawableHeight(), 400);
}

TEST_F(SdlHostTest, FocusLossAndMinimisingPauseAndCloseQuits) {
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Frame();
    EXPECT_TRUE(run_.paused());
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    Frame();
    EXPECT_FALSE(run_.paused());
    WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    Frame();
    EXPECT_TRUE(run_.paused());
    WindowEvent(SDL_WINDOWEVENT_RESTORED);
    Frame();
    EXPECT_FALSE(run_.paused());
    // Shows that none of the focus and minimise events asked to quit, so the request below comes
    // from SDL_QUIT.
    EXPECT_FALSE(run_.quitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    Frame();
    EXPECT_TRUE(run_.quitRequested());
}

TEST_F(SdlHostTest, MouseAndKeysReachInputInBottomLeftPixels) {
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 10;
    down.button.y = 20; // from the top
    SDL_PushEvent(&down);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&key);
    Frame();
    engine::Input& input = engine::Input::Of(run_);
    ASSERT_EQ(input.touchCount(), 1);
    // Positions refer to the middle of a pixel and y is flipped in the window's height of 400: x
    // is 10 + 0.5 = 10.5 and y is 400 - 20.5 = 379.5. The left button is reported both as a touch
    // and as mouse button 0.
    EXPECT_EQ(input.GetTouch(0).position, (engine::Vec2{10.5f, 379.5f}));
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_TRUE(input.GetKeyDown(engine::KeyCode::Escape)) << "Escape is the back key";
}

TEST_F(SdlHostTest, F11AndAltEnterToggleFullScreenAndAreNotGameKeys) {
    ASSERT_FALSE(host_.fullscreen());
    Key(SDLK_F11, KMOD_NONE);
    Frame();
    EXPECT_TRUE(host_.fullscreen());
    EXPECT_TRUE(SdlFullscreen());
    Key(SDLK_F11, KMOD_NONE, false);
    // Alt+Enter has to undo what F11 did, so both shortcuts are shown to work on the same state.
    Key(SDLK_RETURN, KMOD_LALT);
    Frame();
    EXPECT_FALSE(host_.fullscreen());
    EXPECT_FALSE(SdlFullscreen());
    EXPECT_FALSE(engine::Input::Of(run_).GetKeyDown(engine::KeyCode::Return)) << "Alt+Enter is not a Return";
    // The release comes first, so that the plain Return counts as a new press.
    Key(SDLK_RETURN, KMOD_LALT, false);
    Key(SDLK_RETURN, KMOD_NONE);
    Frame();
    EXPECT_FALSE(host_.fullscreen()) << "a plain Return is the game's";
    EXPECT_TRUE(engine::Input::Of(run_).GetKeyDown(engine::KeyCode::Return));
}

TEST_F(SdlHostTest, AWindowNobodyLooksAtIsNotWatched) {
    EXPECT_TRUE(host_.watched());
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Frame();
    EXPECT_FALSE(host_.watched());
    // Focus is given back in the same batch, so being hidden is the only reason left for not being
    // watched. The next batch isolates minimising in the same way.
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    WindowEvent(SDL_WINDOWEVENT_HIDDEN);
    Frame();
    EXPECT_FALSE(host_.watched());
    WindowEvent(SDL_WINDOWEVENT_SHOWN);
    WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    Frame();
    EXPECT_FALSE(host_.watched());
    WindowEvent(SDL_WINDOWEVENT_RESTORED);
    Frame();
    EXPECT_TRUE(host_.watched());
}

TEST_F(SdlHostTest, VsyncIsWhatTheDriverReports) {
    host_.SetVsync(true);
    // A driver may refuse vsync, so the host is compared with the interval SDL reports and not
    // with true. Turning it off is expected to work everywhere.
    EXPECT_EQ(host_.vsync(), SDL_GL_GetSwapInterval() != 0);
    host_.SetVsync(false);
    EXPECT_FALSE(host_.vsync());
    EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);
}

TEST_F(SdlHostTest, MultisamplesWhereTheDriverOffersIt) {
    // Starts at -1, so a query that writes nothing cannot pass for a context without
    // multisampling.
    GLint samples = -1;
    glGetIntegerv(GL_SAMPLES, &samples);
    EXPECT_EQ(samples, host_.samples()) << "what the host reports is what the context has";
    EXPECT_TRUE(host_.samples() == 0 || host_.samples() >= 4) << host_.samples();
}

TEST_F(SdlHostTest, TheTitleKeepsNonAsciiNames) {
    const std::string title = "Tessera — 螺旋桨飞机";
    host_.SetTitle(title);
    Display* display = XDisplay();
    ASSERT_NE(display, nullptr);
    XTextProperty property{};
    ASSERT_NE(XGetWMName(display, XWindow(), &property), 0);
    char** list = nullptr;
    int count = 0;
    // Converts the property from whatever encoding it was stored in to UTF-8. A positive result
    // would mean that some characters could not be converted, so only Success is accepted.
    ASSERT_EQ(Xutf8TextPropertyToTextList(display, &property, &list, &count), Success);
    ASSERT_GE(count, 1);
    EXPECT_EQ(std::string(list[0]), title) << "WM_NAME, which window lists without _NET_WM_NAME show";
    // The list and the property's value are separate allocations by Xlib, each with its own way of
    // being freed.
    XFreeStringList(list);
    XFree(property.value);
}

TEST_F(SdlHostTest, TheWindowGetsTheGamesIcon) {
    {
        // The inner scope ends the capture before the real icon is set, so it counts only what the
        // missing file logs.
        engine::LogCapture log;
        host_.SetIcon("/no/such/icon.png");
        EXPECT_FALSE(host_.iconSet());
        EXPECT_EQ(log.Texts(engine::LogLevel::Warning).size(), 1u) << "a missing icon is one warning";
    }
    host_.SetIcon(std::filesystem::path(TESSERA_RESOURCES_DIR) / "Icons" / "tessera.png");
    EXPECT_TRUE(host_.iconSet());
    Display* display = XDisplay();
    ASSERT_NE(display, nullptr);
    Atom icon = XInternAtom(display, "_NET_WM_ICON", False), type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // Asks for two 32-bit items from offset 0, since _NET_WM_ICON begins with the width and height
    // and the pixels are not needed.
    ASSERT_EQ(XGetWindowProperty(display, XWindow(), icon, 0, 2, False, XA_CARDINAL, &type, &format, &items,
                                 &after, &data),
              Success);
    ASSERT_EQ(items, 2u) << "no _NET_WM_ICON on the window";
    // Xlib hands back items of format 32 as an array of long, even where a long has 64 bits, so
    // reading them as 32-bit integers would give wrong values there.
    const long* size = reinterpret_cast<const long*>(data);
    EXPECT_EQ(size[0], 256);
    EXPECT_EQ(size[1], 256);
    XFree(data);
}

} // namespace
