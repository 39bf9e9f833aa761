/*
 * Checks when routines start, resume and stop, with frames stepped by hand so that each wait has
 * one exact resume frame. The Waiter and UntilWaiter components hold the coroutines and count
 * steps or note the frame number at which they went on. The tests start these through
 * StartRoutine, run frames, and look at those records and at the scheduler's RoutineCount, which
 * must fall to 0 once a routine has ended or been stopped.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/routine/Routine.h"

using namespace engine;

namespace {

class Waiter : public Component {
public:
    std::vector<int64_t> resumedAt;
    int steps = 0;
    Routine Wait(float seconds) {
        co_await WaitForSeconds{seconds};
        resumedAt.push_back(Engine::Current().time().frameCount);
    }
    Routine Counting() {
        for (;;) {
            ++steps;
            co_await NextFrame{};
        }
    }
    Routine Inner() {
        co_await WaitFrames{2};
        // Negated to tell Inner's entries from Outer's, as both write to the same vector.
        resumedAt.push_back(-Engine::Current().time().frameCount);
    }
    Routine Outer() {
        co_await Inner();
        resumedAt.push_back(Engine::Current().time().frameCount);
    }
    // The stop comes from inside the running body, which still goes on to its next co_await; it
    // must never pass that point, so the second increment is not reached.
    Routine StopsItself() {
        ++steps;
        StopAllRoutines();
        co_await NextFrame{};
        ++steps;
    }
};

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override { w = run.scene().CreateNode("w")->AddComponent<Waiter>(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            run.Frame(1.0f / 60.0f);
    }
    Engine run;
    Waiter* w = nullptr;
};

// A wait ends on the first frame whose time reaches it: 0.02 s is past frame 1 (0.0167) and so
// ends on frame 2 (0.0333). Zero seconds still waits for frame 1.
TEST(Routines, WaitForSecondsResumesOnTheRightFrame) {
    struct Case {
        float seconds;
        int64_t frame;
    };
    // Started before frame 1; at 60 frames a second game time is k/60 at frame k.
    for (Case c : {Case{0.05f, 3}, Case{1.0f, 60}, Case{0.0f, 1}, Case{0.02f, 2}}) {
        Engine fresh;
        auto* waiter = fresh.scene().CreateNode("w")->AddComponent<Waiter>();
        waiter->StartRoutine(waiter->Wait(c.seconds));
        for (int i = 0; i < 70; ++i)
            fresh.Frame(1.0f / 60.0f);
        ASSERT_EQ(waiter->resumedAt.size(), 1u) << c.seconds;
        EXPECT_EQ(waiter->resumedAt[0], c.frame) << c.seconds;
    }
}

TEST_F(RoutineTest, StartRunsAtOnceToTheFirstWait) {
    w->StartRoutine(w->Counting());
    // The step before the first co_await runs inside StartRoutine, with no frame needed; three
    // frames then add one each, making 4.
    EXPECT_EQ(w->steps, 1);
    Frames(3);
    EXPECT_EQ(w->steps, 4);
}

TEST_F(RoutineTest, StoppedRoutineNeverResumes) {
    RoutineHandle h = w->StartRoutine(w->Counting());
    Frames(2);
    w->StopRoutine(h);
    int at = w->steps;
    Frames(5);
    EXPECT_EQ(w->steps, at);
    EXPECT_FALSE(run.scheduler().IsRunning(h));
}

// Reactivating the node does not revive them: the count stays where it was and the scheduler holds
// none.
TEST_F(RoutineTest, DeactivatingTheNodeStopsItsRoutinesForGood) {
    w->StartRoutine(w->Counting());
    w->node()->SetActive(false);
    int at = w->steps;
    Frames(3);
    w->node()->SetActive(true);
    Frames(3);
    EXPECT_EQ(w->steps, at);
    EXPECT_EQ(run.scheduler().RoutineCount(), 0u);
}

TEST_F(RoutineTest, DisablingTheComponentKeepsRoutinesRunning) {
    w->StartRoutine(w->Counting());
    w->SetEnabled(false);
    Frames(2);
    // One step at the start plus one for each of two frames: unlike an inactive node, a disabled
    // component does not stop its routines.
    EXPECT_EQ(w->steps, 3);
}

TEST_F(RoutineTest, DestroyedOwnerRoutineNeverResumes) {
    w->StartRoutine(w->Wait(0.05f));
    // The wait would have ended on frame 3, well within the ten frames run below.
    run.scene().Destroy(w->node());
    Frames(10);
    EXPECT_TRUE(run.scene().roots().empty());
    EXPECT_EQ(run.scheduler().RoutineCount(), 0u);
}

TEST_F(RoutineTest, StartOnInactiveNodeDoesNotRun) {
    w->node()->SetActive(false);
    // The returned handle tests false, and not even the part before the first wait has run.
    EXPECT_FALSE(w->StartRoutine(w->Counting()));
    EXPECT_EQ(w->steps, 0);
}

TEST_F(RoutineTest, AwaitedRoutineRunsToItsEndThenTheCallerGoesOn) {
    w->StartRoutine(w->Outer());
    Frames(3);
    // Inner waits two frames and writes -2; Outer goes on in that same frame, without losing one,
    // and writes 2.
    EXPECT_EQ(w->resumedAt, (std::vector<int64_t>{-2, 2}));
}

TEST_F(RoutineTest, RoutineThatStopsItselfEndsSafely) {
    w->StartRoutine(w->StopsItself());
    Frames(3);
    EXPECT_EQ(w->steps, 1);
    EXPECT_EQ(run.scheduler().RoutineCount(), 0u);
}

TEST_F(RoutineTest, DelayedActionsBySecondsAndFrames) {
    std::vector<std::string> got;
    run.scheduler().Delay(0.05f, [&] { got.push_back("s@" + std::to_string(run.time().frameCount)); });
    run.scheduler().DelayFrames(2, [&] { got.push_back("f@" + std::to_string(run.time().frameCount)); });
    // Would be due on frame 1, ahead of the other two, had it not been cancelled.
    uint64_t cancelled = run.scheduler().Delay(0.01f, [&] { got.push_back("cancelled"); });
    run.scheduler().CancelDelay(cancelled);
    Frames(5);
    // Order follows the due time, not the order of the calls: 0.05 s is reached on frame 3, after
    // the two-frame delay.
    EXPECT_EQ(got, (std::vector<std::string>{"f@2", "s@3"}));
}

} // namespace

namespace {

class UntilWaiter : public engine::Component {
public:
    bool flag = false;
    int resumed = 0;
    engine::Routine Wait() {
        // The shared token gives the predicate something it owns; reading it on every check shows
        // that the capture is still alive while the routine is suspended.
        auto token = std::make_shared<int>(7);
        auto owning = [this, token] { return flag && *token == 7; }; // owns a capture: passed by name
        co_await engine::WaitUntil{owning};
        ++resumed;
        co_await engine::WaitUntil{[this] { return !flag; }};
        ++resumed;
    }
};

TEST(Routines, WaitUntilChecksEachFrameAndItsCapturesLiveUntilTheRoutineEnds) {
    engine::Engine run;
    auto* w = run.scene().CreateNode("w")->AddComponent<UntilWaiter>();
    w->StartRoutine(w->Wait());
    run.Frame(0.1f);
    EXPECT_EQ(w->resumed, 0);
    w->flag = true;
    run.Frame(0.1f);
    EXPECT_EQ(w->resumed, 1);
    // The flag is still true, so the second wait, for false, keeps holding.
    run.Frame(0.1f);
    EXPECT_EQ(w->resumed, 1);
    w->flag = false;
    run.Frame(0.1f);
    EXPECT_EQ(w->resumed, 2);
    EXPECT_EQ(run.scheduler().RoutineCount(), 0u);
}

// The routine is dropped while suspended in WaitUntil, with its token still held, and the count is
// 0 without another frame.
TEST(Routines, AWaitingRoutineIsFreedCleanlyWithItsOwner) {
    engine::Engine run;
    auto* w = run.scene().CreateNode("w")->AddComponent<UntilWaiter>();
    w->StartRoutine(w->Wait());
    run.Frame(0.1f);
    run.scene().DestroyImmediate(w->node());
    EXPECT_EQ(run.scheduler().RoutineCount(), 0u);
}

} // namespace
