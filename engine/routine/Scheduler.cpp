/*
 * Runs routines, delayed actions and tweens against the engine's frame clock. Start resumes a
 * routine up to its first wait; after that, two passes test each routine's leaf with Ready and
 * resume those that are due. Stopping only sets a flag, and Collect later frees the coroutine
 * frames. passRunning_ holds Collect back during a pass, so indexes into routines_ stay valid
 * while routine code starts or stops others.
 */
#include "engine/routine/Scheduler.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Engine.h"

namespace engine {

// Float game time summed frame by frame lands a hair short of a wait's end (3 x 1/60 < 0.05);
// a routine waiting 0.05 s at 60 frames a second must resume on the third frame, not the fourth.
constexpr double kTimeSlack = 1e-5;

Scheduler::~Scheduler() {
    // Destroying the root frame is enough: an awaited child is held by a ChildAwaiter in its
    // parent's frame, whose destructor destroys it.
    for (auto& r : routines_)
        if (r->root) r->root.destroy();
    routines_.clear();
}

RoutineHandle Scheduler::Start(Component* owner, Routine routine) {
    auto state = std::make_unique<RoutineState>();
    state->id = ++nextId_;
    state->owner = owner;
    state->root = routine.Release();
    if (!state->root) return {};
    state->root.promise().root = state.get();
    state->leaf = &state->root.promise();
    RoutineState* s = state.get();
    // Stored before the first resume, so the scheduler can already find the routine while its code
    // runs. The state sits on the heap, so s stays valid if that code starts others and routines_
    // reallocates.
    routines_.push_back(std::move(state));
    Resume(*s);
    RoutineHandle h{s->id};
    if (!passRunning_) Collect();
    return h;
}

void Scheduler::Resume(RoutineState& s) {
    // stopped is tested again here because a WaitUntil predicate run by Ready may itself have
    // stopped the routine.
    if (s.stopped || !s.leaf) return;
    s.running = true;
    Routine::Handle::from_promise(*s.leaf).resume();
    s.running = false;
    if (s.root.promise().done) s.stopped = true;
}

bool Scheduler::Ready(const Routine::promise_type& p, bool endOfFramePass) const {
    int64_t frame = time_->frameCount;
    using K = Routine::WaitKind;
    if (endOfFramePass) return p.kind == K::EndOfFrame;
    switch (p.kind) {
    case K::None:
        return true;
    case K::Seconds:
        // The frame test makes even a zero-second wait last until a later frame.
        return frame > p.frame && time_->time + kTimeSlack >= p.until;
    case K::Realtime:
        return frame > p.frame && time_->realtimeSinceStartup + kTimeSlack >= p.until;
    case K::Frames:
        return static_cast<double>(frame) >= p.until;
    case K::Until:
        return frame > p.frame && (!p.predicate || p.predicate());
    case K::EndOfFrame:
        return false;
    case K::Child:
        return false;
    }
    return false;
}

void Scheduler::ResumeRoutines() {
    passRunning_ = true;
    size_t count = routines_.size(); // routines started during the pass wait for the next one
    for (size_t i = 0; i < count; ++i) {
        RoutineState& s = *routines_[i];
        if (s.stopped || !s.leaf || !Ready(*s.leaf, false)) continue;
        Resume(s);
    }
    passRunning_ = false;
    Collect();
}

void Scheduler::ResumeEndOfFrame() {
    passRunning_ = true;
    size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineState& s = *routines_[i];
        if (s.stopped || !s.leaf || !Ready(*s.leaf, true)) continue;
        Resume(s);
    }
    // Still inside the pass, so a Stop made by an action leaves the freeing to the Collect below.
    RunDelayed(true);
    passRunning_ = false;
    Collect();
}

void Scheduler::Stop(RoutineHandle handle) {
    for (auto& r : routines_)
        if (r->id == handle.id) r->stopped = true;
    if (!passRunning_) Collect();
}

void Scheduler::StopAll(Component* owner) {
    bool any = false;
    for (auto& r : routines_)
        if (r->owner == owner && !r->stopped) r->stopped = any = true;
    if (any && !passRunning_) Collect();
}

bool Scheduler::IsRunning(RoutineHandle handle) const {
    for (const auto& r : routines_)
        if (r->id == handle.id) return !r->stopped;
    return false;
}

size_t Scheduler::RoutineCount() const {
    return static_cast<size_t>(
        std::count_if(routines_.begin(), routines_.end(), [](const auto& r) { return !r->stopped; }));
}

void Scheduler::Collect() {
    // A stopped routine that is still on the stack (it stopped itself) is freed once it suspends.
    auto keep = std::stable_partition(routines_.begin(), routines_.end(),
                                      [](const auto& r) { return !r->stopped || r->running; });
    // The states leave routines_ before any frame is destroyed, because that runs the destructors
    // of the routine's locals, which may call back into the scheduler.
    std::vector<std::unique_ptr<RoutineState>> gone;
    for (auto it = keep; it != routines_.end(); ++it)
        gone.push_back(std::move(*it));
    routines_.erase(keep, routines_.end());
    for (auto& g : gone)
        if (g->root) g->root.destroy();
}

uint64_t Scheduler::Delay(float seconds, std::function<void()> action, bool realtime) {
    double now = realtime ? time_->realtimeSinceStartup : time_->time;
    delayed_.push_back({++nextId_, now + seconds, realtime, false, false, std::move(action)});
    return nextId_;
}

uint64_t Scheduler::DelayFrames(int frames, std::function<void()> action, bool endOfFrame) {
    // A negative count is taken as 0, due at the next RunDelayed of the matching pass; 5 asked for
    // in frame 100 gives 105.
    double due = static_cast<double>(time_->frameCount + std::max(0, frames));
    delayed_.push_back({++nextId_, due, false, true, endOfFrame, std::move(action)});
    return nextId_;
}

void Scheduler::CancelDelay(uint64_t id) {
    // Only the action is cleared, and RunDelayed drops the entry later. Erasing here would shift
    // the indexes of its loop when one action cancels another.
    for (auto& d : delayed_)
        if (d.id == id) d.action = nullptr;
}

void Scheduler::RunDelayed(bool endOfFramePass) {
    size_t count = delayed_.size();
    for (size_t i = 0; i < count; ++i) {
        Delayed& d = delayed_[i];
        if (!d.action || d.endOfFrame != endOfFramePass) continue;
        bool due = d.frames ? static_cast<double>(time_->frameCount) >= d.due
                            : (d.realtime ? time_->realtimeSinceStartup : time_->time) + kTimeSlack >= d.due;
        if (!due) continue;
        // Moved out and cleared first, so the action runs once and outlives its slot if delayed_
        // reallocates during the call.
        auto fn = std::move(d.action);
        d.action = nullptr;
        fn(); // may add delays: index access stays valid, references do not
    }
    delayed_.erase(
        std::remove_if(delayed_.begin(), delayed_.end(), [](const Delayed& d) { return !d.action; }),
        delayed_.end());
}

void Scheduler::AdvanceTweensAndDelays() {
    // Tweens go first, so an action due this frame runs after they have advanced.
    tweens_.Advance(time_->deltaTime, time_->unscaledDeltaTime);
    RunDelayed(false);
}

Scheduler& CurrentScheduler() {
    return Engine::Current().scheduler();
}

} // namespace engine
