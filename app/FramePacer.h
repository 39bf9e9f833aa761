// FramePacer: how long the frame loop waits before its next frame.
//
// A window whose swap waits for the display's refresh (vsync) needs no pacing; without vsync (a
// driver that refuses it, Xvfb) a still window would otherwise draw hundreds of frames a second,
// so the loop keeps to 60 a second (SwapCheck catches a driver that says its swap waits and does
// not). A window nobody looks at (unfocused, hidden, minimised) draws a few frames a second.
// Timed runs (--frames) and headless scripted runs go as fast as they can, as each of their frames
// is 1/60 s of game time anyway; a plain headless run keeps 60 a second. A still window (the last
// frame looked as the one before and was not drawn) wakes 20 times a second for the game's timers,
// and at once for an event. The schedule keeps a steady cadence and never tries to catch up on
// frames that came late.
#pragma once

#include <chrono>

struct PaceState {
    bool headless = false;
    bool timed = false;     // --frames N: quit after N frames
    bool fixedStep = false; // timed or scripted: 1/60 s of game time per frame
    bool vsync = false;     // the swap waits for the display
    bool watched = true;    // focused, shown and not minimised
    bool still = false;     // the last frame was not drawn: nothing on screen changed
};

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::microseconds kActive{16667}; // 60 frames a second
    static constexpr std::chrono::microseconds kIdle{200000};  // 5 frames a second
    // Under the longest frame step, so the game's clock loses no time while still.
    static constexpr std::chrono::microseconds kStill{50000};

    // The time between frames for the state; zero for no pacing.
    static std::chrono::microseconds Interval(const PaceState& state);
    // How long to wait from now for the next frame to start on schedule.
    Clock::duration Next(Clock::time_point now, std::chrono::microseconds interval);

private:
    Clock::time_point due_{};
};

// Whether a swap that the driver says waits for the display really does. Some report a swap
// interval and return at once (Mesa with vblank_mode=0, virtual displays); frames then come
// faster than any display refreshes, and the loop has to pace itself after all.
class SwapCheck {
public:
    static constexpr int kFrames = 30;                         // frames measured together
    static constexpr std::chrono::microseconds kFastest{4000}; // 250 a second, past any display

    // The time from one frame's start to the next's, with the swap meant to wait.
    void Frame(FramePacer::Clock::duration frame);
    // False for good once kFrames frames together took less than kFrames * kFastest.
    bool waits() const { return waits_; }

private:
    int frames_ = 0;
    FramePacer::Clock::duration total_{};
    bool waits_ = true;
};
