/*
 * Runs submitted tasks from one locked queue, either on worker threads in Run or on the caller in
 * RunQueued. mutex_ guards tasks_, running_ and stopping_; wake_ tells workers of new work or
 * shutdown, and idle_ tells WaitIdle that nothing is queued or running. Both paths set tPool,
 * which is how Current finds the pool, and call RunGuarded outside the lock, so a task may submit
 * more work.
 */
#include "engine/platform/WorkerPool.h"

#include <algorithm>
#include <cassert>
#include <exception>

#include "engine/core/Log.h"

namespace engine {
namespace {

thread_local WorkerPool* tPool = nullptr;

// An exception leaving a thread's function would end the process, so it is caught here and the
// worker goes on.
void RunGuarded(const std::function<void()>& task) {
    try {
        task();
    } catch (const std::exception& e) {
        Log::Error(fmt::format("worker task failed: {}", e.what()));
    } catch (...) {
        Log::Error("worker task failed with an unknown exception");
    }
}

} // namespace

WorkerPool::WorkerPool(int threads, MainThreadQueue* results) : results_(results) {
    int count = kThreaded ? std::max(0, threads) : 0;
    threads_.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        threads_.emplace_back([this] { Run(); });
}

WorkerPool::~WorkerPool() {
    Shutdown();
}

bool WorkerPool::Submit(std::function<void()> task) {
    if (!task) return false;
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            tasks_.push_back(std::move(task));
            wake_.notify_one();
            return true;
        }
    }
    Log::Warning("worker pool is shutting down; a submitted task was dropped");
    return false;
}

void WorkerPool::WaitIdle() {
    assert(tPool != this && "WaitIdle from one of the pool's own tasks never returns");
    if (threads_.empty()) {
        RunQueued(std::chrono::steady_clock::duration::max());
        return;
    }
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return tasks_.empty() && running_ == 0; });
}

void WorkerPool::Shutdown() {
    size_t dropped = 0;
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && threads_.empty()) return;
        stopping_ = true;
        dropped = tasks_.size();
        tasks_.clear();
        wake_.notify_all();
    }
    // Joined without the lock, which a worker needs in order to see stopping_ and leave its loop.
    for (auto& t : threads_)
        if (t.joinable()) t.join();
    threads_.clear();
    // Clearing the queue can leave the pool idle without a worker finishing a task, so waiters are
    // woken here too.
    idle_.notify_all();
    if (dropped > 0) Log::Warning(fmt::format("worker pool shut down; {} queued task(s) dropped", dropped));
}

void WorkerPool::RunQueued(std::chrono::steady_clock::duration budget) {
    if (!threads_.empty()) return;
    const auto start = std::chrono::steady_clock::now();
    // Restored at the end, because the caller may itself be inside another pool's task.
    WorkerPool* outer = tPool;
    tPool = this;
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(mutex_);
            if (stopping_ || tasks_.empty()) break;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        RunGuarded(task);
        // Tested only after a task, so a zero budget still runs one and a long task can overrun
        // its slice.
        if (std::chrono::steady_clock::now() - start >= budget) break;
    }
    tPool = outer;
}

WorkerPool* WorkerPool::Current() {
    return tPool;
}

void WorkerPool::Run() {
    tPool = this;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        // Tested before front(), since shutdown wakes workers with an empty queue.
        if (stopping_) break;
        std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        ++running_;
        lock.unlock();
        RunGuarded(task);
        task = nullptr; // captured state is released on the worker, before the pool looks idle
        lock.lock();
        --running_;
        if (tasks_.empty() && running_ == 0) idle_.notify_all();
    }
}

} // namespace engine
