/*
 * Exercises the round trip of background work: RunOnWorker hands a task to the WorkerPool, the
 * task passes its result to PostToMainThread, and the result waits in the MainThreadQueue until
 * Engine::Frame drains it. InstallThreads must come first, or both calls run the work on the spot.
 * Variables touched only by drained functions need no lock, while those changed on a worker are
 * atomic. Further tests cover exceptions, shutdown, teardown with work in flight and a pool with
 * no threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/Threads.h"
#include "engine/platform/WorkerPool.h"

namespace engine {
namespace {

// Frames until `done` holds or about five seconds pass.
template <class Pred>
bool FrameUntil(Engine& engine, Pred done) {
    for (int i = 0; i < 5000 && !done(); ++i) {
        engine.Frame(1 / 60.f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asks once more, because the last frame may have been the one that satisfied the condition.
    return done();
}

TEST(Threads, OneWorkerHandsResultsBackInSubmissionOrderOnTheMainThread) {
    Engine engine;
    // A single worker takes tasks one after another, which is what makes the result order
    // predictable.
    InstallThreads(engine, 1);
    const auto mainThread = std::this_thread::get_id();
    std::vector<int> results;
    std::atomic<int> offMain{0};
    bool allOnMain = true;
    for (int i = 0; i < 100; ++i)
        RunOnWorker([i, mainThread, &offMain, &results, &allOnMain] {
            if (std::this_thread::get_id() != mainThread) ++offMain;
            PostToMainThread([i, mainThread, &results, &allOnMain] {
                allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
                results.push_back(i * i);
            });
        });
    // After this every task has run and posted its result, so the single frame below can deliver
    // all 100.
    engine.Get<WorkerPool>().WaitIdle();
    EXPECT_TRUE(results.empty()) << "results must wait for the frame's drain";
    engine.Frame(1 / 60.f);
    ASSERT_EQ(results.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(results[i], i * i);
    EXPECT_EQ(offMain.load(), 100);
    EXPECT_TRUE(allOnMain);
}

TEST(Threads, SeveralWorkersDeliverEveryResultExactlyOnce) {
    Engine engine;
    InstallThreads(engine, 4);
    EXPECT_EQ(engine.Get<WorkerPool>().threadCount(), 4);
    // Four workers may finish in any order, so deliveries are counted per slot. A total of 500
    // with every slot at 1 rules out both a lost and a repeated result.
    std::vector<int> seen(500, 0);
    int delivered = 0;
    for (int i = 0; i < 500; ++i)
        RunOnWorker(
            [i, &seen, &delivered] { PostToMainThread([i, &seen, &delivered] { ++seen[i], ++delivered; }); });
    ASSERT_TRUE(FrameUntil(engine, [&] { return delivered == 500; }));
    for (int i = 0; i < 500; ++i)
        EXPECT_EQ(seen[i], 1) << i;
}

TEST(MainThreadQueue, WorkPostedDuringADrainRunsInTheNextDrain) {
    MainThreadQueue queue;
    std::vector<std::string> order;
    // A drain runs only what was queued when it began. "a" posts "c" behind "b", so the first
    // drain returns 2 and leaves 1 pending. Otherwise a function that keeps reposting itself could
    // hold up a frame forever.
    queue.Post([&] {
        order.push_back("a");
        queue.Post([&] { order.push_back("c"); });
    });
    queue.Post([&] { order.push_back("b"); });
    EXPECT_EQ(queue.Drain(), 2u);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(queue.Pending(), 1u);
    EXPECT_EQ(queue.Drain(), 1u);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(MainThreadQueue, AThrowingFunctionIsLoggedAndTheRestStillRun) {
    MainThreadQueue queue;
    LogCapture log;
    bool after = false;
    // The exception must stop at the queue, or it would leave Drain and the second function would
    // never run.
    queue.Post([] { throw std::runtime_error("boom"); });
    queue.Post([&] { after = true; });
    queue.Drain();
    EXPECT_TRUE(after);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "main-thread task failed: boom"));
}

TEST(WorkerPool, AThrowingTaskIsLoggedAndTheWorkerKeepsServing) {
    LogCapture log;
    WorkerPool pool(1);
    std::atomic<bool> ran{false};
    // An exception escaping a thread's function ends the process, so the pool has to catch it.
    // With one worker, the next task also shows that the same thread carried on.
    pool.Submit([] { throw std::runtime_error("bad level data"); });
    pool.Submit([&] { ran = true; });
    pool.WaitIdle();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "worker task failed: bad level data"));
}

TEST(WorkerPool, ShutdownFinishesTheRunningTaskDropsQueuedOnesAndRefusesNewOnes) {
    LogCapture log;
    auto pool = std::make_unique<WorkerPool>(1);
    std::promise<void> started, release;
    std::shared_future<void> releaseFuture = release.get_future().share();
    std::atomic<bool> firstFinished{false};
    std::atomic<int> queuedRan{0};
    // The first task reports that it has started and then blocks, holding the only worker until
    // the test releases it.
    pool->Submit([&, releaseFuture] {
        started.set_value();
        releaseFuture.wait();
        firstFinished = true;
    });
    // Without this wait the first task might still be queued at shutdown and be dropped with the
    // others.
    started.get_future().wait();
    for (int i = 0; i < 10; ++i)
        pool->Submit([&] { ++queuedRan; });

    // Shutdown blocks until the running task ends, so it needs its own thread while this one holds
    // the release.
    auto shutdown = std::async(std::launch::async, [&] { pool->Shutdown(); });
    EXPECT_EQ(shutdown.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout)
        << "shutdown must wait for the running task";
    release.set_value();
    ASSERT_EQ(shutdown.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "shutdown hung";
    EXPECT_TRUE(firstFinished);
    EXPECT_EQ(queuedRan.load(), 0);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "worker pool shut down; 10 queued task(s) dropped"));
    EXPECT_FALSE(pool->Submit([&] { ++queuedRan; }));
    // Destroying a pool that is already shut down must not bring the dropped tasks back.
    pool.reset();
    EXPECT_EQ(queuedRan.load(), 0);
}

TEST(Threads, TearingTheRunDownWithWorkInFlightDropsUndrainedResults) {
    // The tasks share ownership of the counter, so it stays valid however late one of them runs.
    auto delivered = std::make_shared<std::atomic<int>>(0);
    {
        Engine engine;
        InstallThreads(engine, 2);
        // At 200 microseconds each on two workers, 50 tasks need about 5 ms, so the engine is
        // normally destroyed with work still running or queued. No frame is called, so nothing is
        // ever drained.
        for (int i = 0; i < 50; ++i)
            RunOnWorker([delivered] {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                PostToMainThread([delivered] { ++*delivered; });
            });
    }
    EXPECT_EQ(delivered->load(), 0) << "nothing may run on the main thread after the run is gone";
}

TEST(Threads, WithoutAPoolOrQueueTheWorkRunsOnTheMainThreadAfterAnError) {
    Engine engine;
    LogCapture log;
    bool ran = false, posted = false;
    // Both calls finish before they return, which lets the flags be checked right away. Each logs
    // one error, hence the count of two.
    RunOnWorker([&] { ran = true; });
    PostToMainThread([&] { posted = true; });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(posted);
    EXPECT_EQ(log.Texts(LogLevel::Error).size(), 2u);
}

// The browser build's pool: no threads, its tasks run on the main thread a slice a frame.
TEST(Threads, APoolWithoutThreadsRunsItsTasksOnTheMainThreadDuringFrames) {
    Engine engine;
    InstallThreads(engine, 0);
    EXPECT_EQ(engine.Get<WorkerPool>().threadCount(), 0);
    const auto mainThread = std::this_thread::get_id();
    // Plain variables are enough here, as no second thread exists.
    std::vector<int> ran, results;
    bool onMain = true, inPool = true;
    for (int i = 0; i < 3; ++i)
        RunOnWorker([&, i] {
            ran.push_back(i);
            onMain = onMain && std::this_thread::get_id() == mainThread;
            inPool = inPool && WorkerPool::Current() == engine.Find<WorkerPool>();
            // A task's follow-up queues behind the others rather than running inside this one.
            if (i == 0) RunOnWorker([&] { ran.push_back(10); });
            PostToMainThread([&, i] { results.push_back(i); });
        });
    EXPECT_TRUE(ran.empty()) << "nothing runs before a frame";
    engine.Frame(1 / 60.f); // runs the tasks; their results wait for the next frame's drain
    // Task 0 queues its follow-up behind 1 and 2, and the same frame still gets to it, giving 0,
    // 1, 2, 10.
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 10}));
    EXPECT_TRUE(results.empty());
    engine.Frame(1 / 60.f);
    EXPECT_EQ(results, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(onMain);
    EXPECT_TRUE(inPool);
    // The current pool is set only while one of its tasks runs.
    EXPECT_EQ(WorkerPool::Current(), nullptr);
}

TEST(WorkerPool, WithoutThreadsASliceStopsAtItsBudgetAndWaitIdleRunsTheRest) {
    WorkerPool pool(0);
    int ran = 0;
    for (int i = 0; i < 5; ++i)
        pool.Submit([&ran] {
            ++ran;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        });
    // The budget is checked between tasks, not during one: the first sleeps 2 ms, overruns the 1
    // ms budget, and no second task starts.
    pool.RunQueued(std::chrono::milliseconds(1)); // one task at least, then the budget is spent
    EXPECT_EQ(ran, 1);
    // No worker exists to wait for, so the calling thread runs the remaining four tasks itself.
    pool.WaitIdle();
    EXPECT_EQ(ran, 5);
    pool.Submit([&ran] { ++ran; });
    pool.Shutdown(); // drops what never ran, as a pool with threads does
    // The sixth task was dropped by the shutdown, so even a generous budget finds nothing to run
    // and the count stays at 5.
    pool.RunQueued(std::chrono::seconds(1));
    EXPECT_EQ(ran, 5);
}

} // namespace
} // namespace engine
