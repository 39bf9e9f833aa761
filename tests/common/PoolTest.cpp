/*
 * Covers two helpers: the pools that hand used objects out again, and the runner that calls
 * actions after a time or a number of frames. The pool tests compare object identity to prove
 * reuse. The runner tests step the engine by fixed sixtieths of a second, so the frame in which an
 * action runs can be told exactly.
 */
#include <gtest/gtest.h>

#include "common/CSObjectPool.h"
#include "common/DelayedActionRunner.h"
#include "engine/core/Log.h"

namespace {

struct Thing {
    int uses = 0;
};

TEST(CSObjectPool, ReusesPushedObjectsAndRunsHooks) {
    int pops = 0, pushes = 0;
    CSObjectPool<Thing> pool([&](Thing& t) { ++pops, ++t.uses; }, [&](Thing&) { ++pushes; });
    auto a = pool.Pop();
    pool.Push(a);
    auto b = pool.Pop();
    EXPECT_EQ(a, b);
    // The pop hook also ran for the freshly made object, so one object popped twice has two uses.
    EXPECT_EQ(b->uses, 2);
    EXPECT_EQ(pops, 2);
    EXPECT_EQ(pushes, 1);
}

TEST(CSObjectPool, RefusesTheObjectOnTopAndIgnoresNothing) {
    engine::LogCapture log;
    CSObjectPool<Thing> pool;
    auto a = pool.Pop();
    pool.Push(a);
    pool.Push(a);
    pool.Push(nullptr);
    // The second push of the same object is refused with an error, the null push is dropped
    // without one; a single entry remains.
    EXPECT_EQ(pool.CountInactive(), 1u);
    auto errors = log.Texts(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(
        errors[0].rfind("CSObjectPool error. Trying to push object that is already in the pool, obj = ", 0),
        0u);
}

TEST(ListPool, GivesEmptyListsAndKeepsTheirCapacity) {
    engine::Engine run;
    auto list = ListPool<int>::Pop();
    list->assign(100, 1);
    // Kept for comparison, since the pointer itself is moved into the pool.
    auto* raw = list.get();
    ListPool<int>::Push(std::move(list));
    auto again = ListPool<int>::Pop();
    EXPECT_EQ(again.get(), raw);
    EXPECT_TRUE(again->empty());
    EXPECT_GE(again->capacity(), 100u);
}

TEST(DelayedActionRunner, RunsBySecondsAndFramesAndIgnoresMissingActions) {
    engine::Engine run;
    std::vector<std::string> got;
    auto* r = DelayedActionRunner::Instance();
    r->DelayedAction(0.05f, [&] { got.push_back("0.05s@" + std::to_string(run.time().frameCount)); });
    r->DelayedActionFrames(1, [&] { got.push_back("1f@" + std::to_string(run.time().frameCount)); });
    r->DelayedAction(0.1f, nullptr);
    // The empty action was not queued, which leaves two.
    EXPECT_EQ(r->PendingCount(), 2u);
    for (int i = 0; i < 4; ++i)
        run.Frame(1.0f / 60.0f);
    // 3 frames of 1/60 s make 0.05 s, so the timed action runs in frame 3, after the one-frame
    // action.
    EXPECT_EQ(got, (std::vector<std::string>{"1f@1", "0.05s@3"}));
    EXPECT_EQ(r->PendingCount(), 0u);
}

TEST(DelayedActionRunner, PendingActionsDieWithTheRunner) {
    engine::Engine run;
    bool ran = false;
    DelayedActionRunner::Instance()->DelayedAction(0.01f, [&] { ran = true; });
    run.scene().DestroyImmediate(DelayedActionRunner::Instance()->node());
    // Five frames are about 0.083 s, well past the 0.01 s delay.
    for (int i = 0; i < 5; ++i)
        run.Frame(1.0f / 60.0f);
    EXPECT_FALSE(ran);
}

} // namespace
