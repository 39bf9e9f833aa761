/*
 * Checks tweens on a node's position and scale, stepping an engine by 0.1 s a frame so that the
 * expected values can be worked out by hand. Covered are delays, loops, killing, completion
 * callbacks and the death of the target node; the easing curves are tested on their own through
 * Evaluate.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/tween/Tween.h"

using namespace engine;

namespace {

class TweenTest : public ::testing::Test {
protected:
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            run.Frame(0.1f);
    }
    // Must stay above node, whose initialiser already uses the engine.
    Engine run;
    Node* node = run.scene().CreateNode("n");
};

TEST_F(TweenTest, ReachesTheEndValueAndCompletesOnce) {
    int completed = 0;
    DOLocalMove(node, {10, 0, 0}, 0.5f).SetEase(Ease::OutBack).OnComplete([&] { ++completed; });
    Frames(2);
    EXPECT_GT(node->localPosition().x, 0);
    // The bound lies above 10 because OutBack may overshoot its target on the way.
    EXPECT_LT(node->localPosition().x, 10.5f);
    Frames(10);
    EXPECT_FLOAT_EQ(node->localPosition().x, 10);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(run.scheduler().tweens().ActiveCount(), 0u);
}

TEST_F(TweenTest, StartValueIsReadAfterTheDelay) {
    DOLocalMove(node, {4, 0, 0}, 0.2f).SetEase(Ease::Linear).SetDelay(0.3f);
    Frames(1);
    node->SetLocalPosition({2, 0, 0});
    Frames(2); // delay over, tween begins from 2
    Frames(1);
    // Half of the 0.2 s has passed, so x is midway from 2 to 4. Had the start been read before the
    // delay, it would be midway from 0 and give 2.
    EXPECT_NEAR(node->localPosition().x, 3, 1e-4);
    Frames(3);
    EXPECT_FLOAT_EQ(node->localPosition().x, 4);
}

TEST_F(TweenTest, YoyoLoopsEndWhereTheyStarted) {
    int completed = 0;
    DOLocalMove(node, {1, 0, 0}, 0.2f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo).OnComplete([&] {
        ++completed;
    });
    Frames(2);
    EXPECT_NEAR(node->localPosition().x, 1, 1e-4);
    Frames(2);
    EXPECT_NEAR(node->localPosition().x, 0, 1e-4);
    // Two passes count as one tween, so the callback fires after the second only.
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, EndlessLoopRunsUntilKilled) {
    TweenRef t = DOLocalMove(node, {1, 0, 0}, 0.2f).SetLoops(-1, LoopType::Restart);
    // 5 seconds, or 25 passes.
    Frames(50);
    EXPECT_TRUE(t.IsActive());
    t.Kill();
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, KillStopsWhereItIsAndCompleteJumpsToTheEnd) {
    int completed = 0;
    TweenRef a = DOScale(node, {3, 3, 3}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    Frames(5);
    // A plain Kill leaves the value where it is and skips OnComplete; Kill(true) below sets the
    // end value and calls it, without a frame in between.
    a.Kill();
    Vec3 s = node->localScale();
    Frames(5);
    EXPECT_EQ(node->localScale(), s);
    EXPECT_EQ(completed, 0);
    TweenRef b = DOScale(node, {5, 5, 5}, 1.0f).OnComplete([&] { ++completed; });
    b.Kill(true);
    EXPECT_FLOAT_EQ(node->localScale().x, 5);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, TweensDieWithTheirNode) {
    int completed = 0;
    DOLocalMove(node, {1, 1, 1}, 1.0f).OnComplete([&] { ++completed; });
    run.scene().Destroy(node);
    Frames(20);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(run.scheduler().tweens().ActiveCount(), 0u);
}

TEST(Ease, CurvesStartAtZeroAndEndAtOne) {
    for (Ease e :
         {Ease::Linear, Ease::OutQuad, Ease::OutBack, Ease::InOutCirc, Ease::InOutSine, Ease::InBack}) {
        EXPECT_NEAR(Evaluate(e, 0), 0, 1e-5);
        EXPECT_NEAR(Evaluate(e, 1), 1, 1e-5);
    }
    EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1.0f) << "out-back overshoots";
    // 1 - (1 - 0.5)² = 0.75.
    EXPECT_NEAR(Evaluate(Ease::OutQuad, 0.5f), 0.75f, 1e-5);
}

} // namespace
