// WorkerPool: a few threads that run submitted tasks, first in, first out.
//
// A task runs on some worker, never on the caller; it hands its result back by posting to the
// pool's MainThreadQueue (PostToMainThread does that from inside a task). Tasks must not touch
// nodes, components or the preferences store: those belong to the main thread.
// Shutdown (also run by the destructor) stops taking tasks, drops those that have not started
// (logged with their count) and waits for the running ones to return; a task that never returns
// therefore blocks shutdown, so long work should check its own stop flag. There are no futures,
// priorities or cancellation of single tasks.
// A pool of no threads, which is what the platform gives where it has none (the browser build
// without shared memory), runs nothing by itself: tasks wait in the queue and RunQueued, once a
// frame on the main thread, runs them for a slice of time; they still post their results through
// the queue, so callers see the same order of events as with threads.
#pragma once

#include <chrono>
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
    // `threads` threads (none where the platform has no threads). `results` is where tasks' PostToMainThread
    // calls go (may be null).
    explicit WorkerPool(int threads, MainThreadQueue* results = nullptr);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // False (with a warning) once the pool is shutting down; the task is then dropped.
    bool Submit(std::function<void()> task);
    // Blocks until no task is queued or running. Not from one of the pool's own tasks.
    void WaitIdle();
    void Shutdown();
    // A pool without threads: runs queued tasks on the caller until the queue is empty or
    // `budget` has passed (at least one task). Does nothing in a pool with threads.
    void RunQueued(std::chrono::steady_clock::duration budget);

    // False where the platform starts no threads; every pool then runs its tasks in RunQueued.
    static constexpr bool kThreaded =
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
        false;
#else
        true;
#endif

    int threadCount() const {
        return static_cast<int>(threads_.size());
    }
    MainThreadQueue* results() const {
        return results_;
    }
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
