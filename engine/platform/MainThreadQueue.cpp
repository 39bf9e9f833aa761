/*
 * Passes functions between threads through one vector guarded by a mutex: posters append to it,
 * and the owner, the thread that constructed the queue, swaps it out and runs the batch.
 */
#include "engine/platform/MainThreadQueue.h"

#include <cassert>
#include <exception>

#include "engine/core/Log.h"

namespace engine {

MainThreadQueue::MainThreadQueue() : owner_(std::this_thread::get_id()) {}

void MainThreadQueue::Post(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(fn));
}

size_t MainThreadQueue::Drain() {
    assert(std::this_thread::get_id() == owner_ && "MainThreadQueue::Drain off the main thread");
    std::vector<std::function<void()>> batch;
    {
        // The lock covers only the swap, so a running task can call Post on this queue without
        // deadlocking.
        std::lock_guard lock(mutex_);
        batch.swap(pending_);
    }
    for (auto& fn : batch) {
        try {
            fn();
        } catch (const std::exception& e) {
            Log::Error(fmt::format("main-thread task failed: {}", e.what()));
        } catch (...) {
            Log::Error("main-thread task failed with an unknown exception");
        }
    }
    return batch.size();
}

size_t MainThreadQueue::Pending() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

} // namespace engine
