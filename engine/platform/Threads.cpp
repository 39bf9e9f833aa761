/*
 * Connects the worker pool and the main-thread queue to a run and routes work between them.
 * RunOnWorker and PostToMainThread first ask which pool's task is executing on this thread, and
 * turn to the current run only outside a task.
 */
#include "engine/platform/Threads.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/WorkerPool.h"

namespace engine {

void InstallThreads(Engine& engine, int workers) {
    auto& queue = engine.Provide<MainThreadQueue>(std::make_unique<MainThreadQueue>());
    // The queue is provided first because the pool keeps a pointer to it.
    engine.Provide<WorkerPool>(std::make_unique<WorkerPool>(workers, &queue));
    engine.AddFrameHook(FramePhase::Input, [&engine] {
        // Drained before the pool's slice, so what a task in that slice posts waits for the next
        // frame's drain.
        if (auto* q = engine.Find<MainThreadQueue>()) q->Drain();
        // A pool without threads runs its tasks here, a slice a frame, so that frames keep coming.
        if (auto* pool = engine.Find<WorkerPool>()) pool->RunQueued(std::chrono::milliseconds(8));
    });
}

void RunOnWorker(std::function<void()> task) {
    if (!task) return;
    WorkerPool* pool = WorkerPool::Current();
    if (!pool) {
        Engine* run = Engine::TryCurrent();
        pool = run ? run->Find<WorkerPool>() : nullptr;
    }
    if (pool) {
        pool->Submit(std::move(task));
        return;
    }
    Log::Error("RunOnWorker: this run has no worker pool; the task runs on the main thread");
    task();
}

void PostToMainThread(std::function<void()> fn) {
    if (!fn) return;
    // Also holds for tasks that RunQueued runs on the main thread, so their results are queued
    // rather than run in the middle of the task.
    if (WorkerPool* pool = WorkerPool::Current()) {
        if (MainThreadQueue* q = pool->results())
            q->Post(std::move(fn));
        else
            Log::Error("PostToMainThread: this worker pool has no main-thread queue; the result was dropped");
        return;
    }
    Engine* run = Engine::TryCurrent();
    if (MainThreadQueue* q = run ? run->Find<MainThreadQueue>() : nullptr) {
        q->Post(std::move(fn));
        return;
    }
    Log::Error("PostToMainThread: this run has no main-thread queue; the function runs at once");
    fn();
}

} // namespace engine
