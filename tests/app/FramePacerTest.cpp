// Frame pacing: which runs wait between frames and for how long, and that the schedule keeps
// its cadence without bursts after a late frame or a wait cut short.
#include "app/FramePacer.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

TEST(FramePacer, IntervalForEveryKindOfRun) {
    struct Case {
        const char* what;
        PaceState state;
        microseconds interval;
    };
    const microseconds none{0};
    const Case cases[] = {
        {"window with vsync", {.vsync = true}, none},
        {"window without vsync (Xvfb)", {.vsync = false}, FramePacer::kActive},
        {"unfocused or minimised window with vsync", {.vsync = true, .watched = false}, FramePacer::kIdle},
        {"unfocused window without vsync", {.vsync = false, .watched = false}, FramePacer::kIdle},
        {"timed window run", {.timed = true, .fixedStep = true}, none},
        {"timed run of an unwatched window", {.timed = true, .fixedStep = true, .watched = false}, none},
        {"headless timed run", {.headless = true, .timed = true, .fixedStep = true}, none},
        {"headless scripted run", {.headless = true, .fixedStep = true}, none},
        {"plain headless run", {.headless = true}, FramePacer::kActive},
        {"still window with vsync", {.vsync = true, .still = true}, FramePacer::kStill},
        {"still window without vsync", {.still = true}, FramePacer::kStill},
        {"still unwatched window", {.watched = false, .still = true}, FramePacer::kIdle},
        {"still timed run", {.timed = true, .fixedStep = true, .still = true}, none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FramePacer::Interval(c.state).count(), c.interval.count()) << c.what;
    EXPECT_EQ(FramePacer::kActive.count(), 16667);
    EXPECT_LE(1000000 / FramePacer::kIdle.count(), 5) << "an unwatched window draws a few frames a second";
    EXPECT_LT(FramePacer::kStill.count(), 100000) << "a still window's frames step the clock by real time";
}

TEST(FramePacer, KeepsACadenceAndNeverBursts) {
    FramePacer pacer;
    FramePacer::Clock::time_point t{};
    t += std::chrono::seconds(10);
    const microseconds step = FramePacer::kActive;
    EXPECT_EQ(pacer.Next(t, step).count(), 0) << "the first frame starts at once";
    // A frame that took 5 ms waits the rest of its 1/60 s.
    EXPECT_EQ(pacer.Next(t + milliseconds(5), step), step - milliseconds(5));
    // The next frame is due one interval after the last one was due, not after it ended.
    t += step;
    EXPECT_EQ(pacer.Next(t + milliseconds(2), step), step - milliseconds(2));
    t += step;
    // A frame 50 ms late starts the next one at once, and the one after keeps a full interval.
    EXPECT_EQ(pacer.Next(t + milliseconds(50), step).count(), 0);
    EXPECT_EQ(pacer.Next(t + milliseconds(50), step), step) << "no burst of short frames to catch up";
}

TEST(FramePacer, AWaitCutShortStartsTheScheduleAgain) {
    FramePacer pacer;
    FramePacer::Clock::time_point t{};
    t += std::chrono::seconds(10);
    pacer.Next(t, FramePacer::kIdle);
    ASSERT_EQ(pacer.Next(t, FramePacer::kIdle), FramePacer::kIdle); // due at t + 200 ms
    t += milliseconds(20);                                          // an event wakes the loop
    EXPECT_EQ(pacer.Next(t, FramePacer::kActive), FramePacer::kActive)
        << "a window looked at again keeps 60 frames a second, not the idle schedule";
    EXPECT_EQ(pacer.Next(t, microseconds(0)).count(), 0);
}

TEST(SwapCheck, FramesFasterThanAnyDisplayMeanTheSwapDoesNotWait) {
    struct Case {
        const char* what;
        microseconds frame;
        int frames;
        bool waits;
    };
    const Case cases[] = {
        {"a 60 Hz display", microseconds(16667), 300, true},
        {"a 240 Hz display", microseconds(4167), 300, true},
        {"one frame short of a whole measure", microseconds(100), SwapCheck::kFrames - 1, true},
        {"a swap that returns at once (2,500 frames a second)", microseconds(400), SwapCheck::kFrames, false},
        {"just past any display", SwapCheck::kFastest - microseconds(1), SwapCheck::kFrames, false},
    };
    for (const Case& c : cases) {
        SwapCheck check;
        for (int i = 0; i < c.frames; ++i)
            check.Frame(c.frame);
        EXPECT_EQ(check.waits(), c.waits) << c.what;
    }
}

TEST(SwapCheck, OneLongFrameDoesNotHideAFastSwapForGoodAndAVerdictStays) {
    SwapCheck check;
    check.Frame(std::chrono::milliseconds(500)); // the first frame, loading
    for (int i = 1; i < SwapCheck::kFrames; ++i)
        check.Frame(microseconds(300));
    EXPECT_TRUE(check.waits()) << "the first measure holds the long frame";
    for (int i = 0; i < SwapCheck::kFrames; ++i)
        check.Frame(microseconds(300));
    EXPECT_FALSE(check.waits()) << "the next measure is all fast";
    for (int i = 0; i < 10 * SwapCheck::kFrames; ++i)
        check.Frame(microseconds(16667)); // now paced by the loop itself
    EXPECT_FALSE(check.waits()) << "pacing makes frames slow again; that proves nothing about the swap";
}

} // namespace
