/*
 * Records what a routine waits for and passes control between nested routines. Each wait stores
 * its kind and details in the promise, where Scheduler::Ready tests them later. Awaiting a child
 * moves root->leaf down to it and finishing moves it back, so the scheduler resumes the innermost
 * routine directly.
 */
#include "engine/routine/Routine.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/routine/Scheduler.h"

namespace engine {

using P = Routine::promise_type;

std::coroutine_handle<> P::FinalAwaiter::await_suspend(Handle h) noexcept {
    P& p = h.promise();
    p.done = true;
    // A parent continues within the same resume, not a frame later; a root routine returns control
    // to Scheduler::Resume.
    if (p.parent) {
        if (p.root) p.root->leaf = p.parent;
        return p.parentHandle;
    }
    return std::noop_coroutine();
}

std::coroutine_handle<> P::ChildAwaiter::await_suspend(Handle caller) noexcept {
    P& c = child.promise();
    P& p = caller.promise();
    c.parent = &p;
    c.parentHandle = caller;
    c.root = p.root;
    p.kind = WaitKind::Child;
    if (p.root) p.root->leaf = &c;
    return child;
}

// The coroutine then reaches its final suspend, so an awaiting parent continues as if the child
// had ended normally.
void P::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("routine ended by an exception: ") + e.what());
    } catch (...) {
        Log::Error("routine ended by an exception");
    }
}

static int64_t Frame() {
    return CurrentScheduler().time().frameCount;
}

std::suspend_always P::await_transform(WaitForSeconds w) {
    kind = WaitKind::Seconds;
    until = CurrentScheduler().time().time + w.seconds;
    frame = Frame();
    return {};
}

std::suspend_always P::await_transform(WaitForSecondsRealtime w) {
    kind = WaitKind::Realtime;
    until = CurrentScheduler().time().realtimeSinceStartup + w.seconds;
    frame = Frame();
    return {};
}

std::suspend_always P::await_transform(NextFrame) {
    kind = WaitKind::Frames;
    frame = Frame();
    until = static_cast<double>(frame + 1);
    return {};
}

std::suspend_always P::await_transform(WaitFrames w) {
    kind = WaitKind::Frames;
    frame = Frame();
    // A count below 1 still waits one frame; 3 asked for in frame 10 gives 13.
    until = static_cast<double>(frame + (w.frames < 1 ? 1 : w.frames));
    return {};
}

std::suspend_always P::await_transform(const WaitUntil& w) {
    kind = WaitKind::Until;
    frame = Frame();
    predicate = std::move(*w.predicate);
    // WaitUntil has no destructor to free this.
    delete w.predicate;
    return {};
}

std::suspend_always P::await_transform(WaitForEndOfFrame) {
    kind = WaitKind::EndOfFrame;
    frame = Frame();
    return {};
}

} // namespace engine
