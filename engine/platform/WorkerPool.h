// WorkerPool: a few threads that run submitted tasks, first in, first out.
//
// A task runs on some worker, never on the caller; it hands its result back by posting to the
// pool's MainThreadQueue (PostToMainThread does that from inside a task). Tasks must not touch
// nodes, components or the preferences store: those belong to the main thread.
// Shutdown (also run by the destructor) stops taking tasks, drops those that have not started
// (logged with their count) and waits for the running ones to return; a task that never returns
// therefore blocks shutdown, so long work should check its own stop flag. There are no futures,
// priorities or cancellation of single tasks.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class MainThreadQueue;

class WorkerPool {
public:
    // At least one thread. `results` is where tasks' PostToMainThread calls go (may be null).
    explicit WorkerPool(int threads, MainThreadQueue* results = nullptr);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // False (with a warning) once the pool is shutting down; the task is then dropped.
    bool Submit(std::function<void()> task);
    // Blocks until no task is queued or running. Not from one of the pool's own tasks.
    void WaitIdle();
    void Shutdown();

    int threadCount() const { return static_cast<int>(threads_.size()); }
    MainThreadQueue* results() const { return results_; }
    // The pool whose worker is calling, or null on any other thread.
    static WorkerPool* Current();

private:
    void Run();

    MainThreadQueue* results_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> tasks_;
    std::vector<std::thread> threads_;
    size_t running_ = 0;
    bool stopping_ = false;
};

} // namespace engine
