// Threads of a run: the worker pool and the main-thread queue as Engine services.
//
// InstallThreads provides a MainThreadQueue and a WorkerPool whose results go to it, and drains the
// queue at the start of every frame (FramePhase::Input), so a result posted by a worker is seen by
// the next frame's Update. The run tears them down pool first: running tasks finish and may still
// post, then the queue drops whatever was not drained. Besides the workers and the main thread,
// only the preferences store starts a thread: its writer (engine/prefs).
#pragma once

#include <functional>

namespace engine {

class Engine;

void InstallThreads(Engine& engine, int workers);

// Submits to the current run's pool (from inside a task: to the task's own pool). A run without a
// pool runs the task at once, on the main thread, after an error line, so that the work is not lost.
void RunOnWorker(std::function<void()> task);
// From a pool worker: posts to that pool's queue. From the main thread: posts to the current run's
// queue, or runs at once (after an error line) when the run has none.
void PostToMainThread(std::function<void()> fn);

} // namespace engine
