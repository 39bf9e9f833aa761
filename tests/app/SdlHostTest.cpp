// The host's platform events on a real SDL window (a private Xvfb): window state reaches the
// engine as pause and quit, and mouse and keys reach Input in pixels with the origin bottom-left.
#include "app/SdlHost.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "tests/e2e/screenshot/Xvfb.h"

namespace {

// Opens a 300x400 window on a private display and drives it through SDL's own event queue, so
// events take the same way into the host as real ones.
class SdlHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // The display has to run before the window opens; where it cannot start, the tests are
        // skipped with the reason.
        if (!xvfb_.Start(&why)) GTEST_SKIP() << why;
        CommandLine options;
        options.windowWidth = 300;
        options.windowHeight = 400;
        ASSERT_TRUE(host_.Open(options));
        host_.PumpEvents(run_); // let the window settle
    }
    // Queues a window event with only the type and the kind of change filled in. SDL copies the
    // event, so the local one may go out of scope.
    void WindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);
    }
    void Frame() {
        // Events are pumped before the engine's frame, so what was queued shows in that same
        // frame.
        host_.PumpEvents(run_);
        run_.Frame(1.0f / 60);
    }

    // Members are destroyed in reverse order, so the display outlives the host and its window.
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
    // Pausing and resuming must not count as a request to quit.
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
    // SDL counts y from the top, Input from the bottom, and the position is the pixel's centre: x
    // = 10 + 0.5, y = 400 - 20 - 0.5 = 379.5.
    EXPECT_EQ(input.GetTouch(0).position, (engine::Vec2{10.5f, 379.5f}));
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_TRUE(input.GetKeyDown(engine::KeyCode::Escape)) << "Escape is the back key";
}

} // namespace
