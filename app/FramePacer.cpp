#include "app/FramePacer.h"

#include <algorithm>

std::chrono::microseconds FramePacer::Interval(const PaceState& state) {
    if (state.timed || (state.headless && state.fixedStep)) return {};
    if (state.headless) return kActive;
    if (!state.watched) return kIdle;
    if (state.still) return kStill;
    return state.vsync ? std::chrono::microseconds{} : kActive;
}

FramePacer::Clock::duration FramePacer::Next(Clock::time_point now, std::chrono::microseconds interval) {
    if (interval.count() == 0) {
        due_ = now;
        return {};
    }
    // A late frame moves the schedule rather than being followed by a burst of short ones; a wait
    // cut short (an event woke an idle window) starts the schedule again from now.
    due_ = std::max(std::min(due_, now) + interval, now);
    return due_ - now;
}

void SwapCheck::Frame(FramePacer::Clock::duration frame) {
    if (!waits_) return;
    total_ += frame;
    if (++frames_ < kFrames) return;
    waits_ = total_ >= kFrames * kFastest;
    frames_ = 0;
    total_ = {};
}
