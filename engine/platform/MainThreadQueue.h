// MainThreadQueue: the way back to the main thread.
//
// Any thread may Post a function; the frame loop calls Drain once per frame (FramePhase::Input, see
// InstallThreads) and runs, in posting order, what was posted before that drain began. Work posted
// while a drain runs waits for the next one, so a task that reposts itself cannot stall a frame.
// A function that throws is logged and the drain goes on. What is still queued when the queue is
// destroyed is dropped, never run. It does not order work across several queues, and it has no
// priorities or timers (delayed actions live in the scheduler).
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    MainThreadQueue();
    MainThreadQueue(const MainThreadQueue&) = delete;
    MainThreadQueue& operator=(const MainThreadQueue&) = delete;

    // Safe from any thread.
    void Post(std::function<void()> fn);
    // Main thread only. Runs what was queued when the call began; returns how many ran.
    size_t Drain();
    size_t Pending() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
    std::thread::id owner_;
};

} // namespace engine
