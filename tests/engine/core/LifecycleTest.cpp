/*
 * Runs an engine's scene frame by frame and checks which component callbacks arrive, in what order
 * and how often. Components append strings to one shared trace; a test acts on nodes, steps a
 * frame, compares the trace with an expected list, and often clears it first so that earlier
 * callbacks don't count. The later tests look at node state instead: child lists, path and tag
 * lookup, and world transforms. Much of it turns on Destroy being split in two, with the disabling
 * immediate and OnDestroy held back to the end of the frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Tween.h"

using namespace engine;

namespace {

// Points at the running test's vector and owns nothing. While it is null, Trace drops its text, so
// callbacks outside a test's span are harmless.
std::vector<std::string>* gTrace = nullptr;
void Trace(const std::string& s) {
    if (gTrace) gTrace->push_back(s);
}

class Recorder : public Component {
public:
    explicit Recorder(std::string id) : id_(std::move(id)) {}
    void Awake() override { Trace(id_ + ".Awake"); }
    void OnEnable() override { Trace(id_ + ".OnEnable"); }
    void Start() override { Trace(id_ + ".Start"); }
    void Update() override { Trace(id_ + ".Update"); }
    void LateUpdate() override { Trace(id_ + ".LateUpdate"); }
    void OnDisable() override { Trace(id_ + ".OnDisable"); }
    void OnDestroy() override { Trace(id_ + ".OnDestroy"); }

private:
    std::string id_;
};

// Marks the phases of a frame without an id, so a test should hold one probe at a time. The
// routine and the tween both begin in Start, hence the first frame is a warm-up.
class FrameOrderProbe : public Component {
public:
    void Start() override {
        StartRoutine(Loop());
        // The setter ignores its value; it is there to show when in the frame tweens are advanced.
        DOFloat(
            node(), [] { return 0.0f; }, [](float) { Trace("tween"); }, 1, 10);
    }
    void Update() override { Trace("Update"); }
    void LateUpdate() override { Trace("LateUpdate"); }
    void OnDestroy() override { Trace("OnDestroy"); }
    Routine Loop() {
        // One turn of the loop spans a frame: it resumes in the routine phase, then again at that
        // frame's end, and then waits for the next frame.
        for (;;) {
            co_await NextFrame{};
            Trace("routine");
            co_await WaitForEndOfFrame{};
            Trace("endOfFrame");
        }
    }
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override { gTrace = &trace; }
    // Runs before the members are destroyed, so whatever the engine's destructor calls on leftover
    // components is not recorded.
    void TearDown() override { gTrace = nullptr; }
    // A fixed step instead of measured time keeps the runs repeatable.
    void Frame() { run.Frame(1.0f / 60.0f); }
    std::vector<std::string> trace;
    // Declared after trace and so destroyed before it.
    Engine run;
};

TEST_F(SceneTest, LifecycleCallsArriveInOrderAndOnce) {
    Node* n = run.scene().CreateNode("a");
    n->AddComponent<Recorder>("a");
    // Awake and OnEnable come from within AddComponent; Start waits for the first frame and is not
    // repeated in the second.
    EXPECT_EQ(trace, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    trace.clear();
    Frame();
    Frame();
    EXPECT_EQ(trace,
              (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate", "a.Update", "a.LateUpdate"}));
    trace.clear();
    // The frame spent inactive adds nothing to the trace, and activating again brings OnEnable
    // without a second Awake.
    n->SetActive(false);
    Frame();
    n->SetActive(true);
    EXPECT_EQ(trace, (std::vector<std::string>{"a.OnDisable", "a.OnEnable"}));
    trace.clear();
    run.scene().Destroy(n);
    EXPECT_EQ(trace, (std::vector<std::string>{"a.OnDisable"}));
    EXPECT_EQ(run.scene().Find("a"), nullptr) << "a node being destroyed is no longer found";
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"a.OnDisable", "a.OnDestroy"}));
    EXPECT_TRUE(run.scene().roots().empty());
}

TEST_F(SceneTest, ComponentOnInactiveNodeWakesWhenActivated) {
    Node* n = run.scene().CreateNode("n");
    n->SetActive(false);
    // On an inactive node even Awake is held back, until SetActive(true) below.
    n->AddComponent<Recorder>("c");
    Frame();
    EXPECT_TRUE(trace.empty());
    n->SetActive(true);
    Frame();
    EXPECT_EQ(trace,
              (std::vector<std::string>{"c.Awake", "c.OnEnable", "c.Start", "c.Update", "c.LateUpdate"}));
}

TEST_F(SceneTest, FrameRunsUpdateRoutinesTweensLateEndOfFrameDestroyInThatOrder) {
    Node* n = run.scene().CreateNode("probe");
    n->AddComponent<FrameOrderProbe>();
    Frame(); // Start: routine waits for the next frame
    trace.clear();
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"Update", "routine", "tween", "LateUpdate", "endOfFrame"}));
    trace.clear();
    run.scene().Destroy(n);
    Frame();
    // Inactive at once (no Update, no routine), gone at the end of the frame with its tweens.
    EXPECT_EQ(trace, (std::vector<std::string>{"tween", "OnDestroy"}));
}

TEST_F(SceneTest, UpdateSkipsComponentsDestroyedOrAddedDuringThePass) {
    struct Killer : Component {
        Node* victim = nullptr;
        void Update() override {
            Trace("killer");
            // The victim has yet to be updated in this pass, as k was made before v. Its OnDisable
            // comes at once and its Update is skipped, but the node lives until the end of the
            // frame, which is why the next line may still use it.
            scene()->Destroy(victim);
            victim->scene()->CreateNode("late")->AddComponent<Recorder>("late");
        }
    };
    Node* k = run.scene().CreateNode("k");
    Node* v = run.scene().CreateNode("v");
    k->AddComponent<Killer>()->victim = v;
    v->AddComponent<Recorder>("v");
    trace.clear();
    // A single frame, because a second Killer update would reach for a victim that is gone. Start
    // precedes the whole update pass, so v.Start is traced before "killer", while "late" wakes at
    // once but gets no Start or Update yet.
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"v.Start", "killer", "v.OnDisable", "late.Awake",
                                               "late.OnEnable", "v.OnDestroy"}));
}

TEST_F(SceneTest, DestroyingAParentDestroysChildrenFirstAndOnce) {
    Node* p = run.scene().CreateNode("p");
    Node* c = run.scene().CreateNode("c", p);
    p->AddComponent<Recorder>("p");
    c->AddComponent<Recorder>("c");
    run.scene().Destroy(c);
    // The child is now due for destruction twice, by its own call and through its parent, yet must
    // hear OnDestroy once.
    run.scene().Destroy(p);
    trace.clear();
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"c.OnDestroy", "p.OnDestroy"}));
}

// A component that lets go of something in OnDestroy (a canvas its UI list, a slot its hub) must
// hear it even when its node goes in the same frame, in either order, or at once.
TEST_F(SceneTest, AComponentDestroyedWithItsNodeInOneFrameHearsOnDestroyOnce) {
    enum Order { kComponentFirst, kNodeFirst, kNodeAtOnce };
    for (Order order : {kComponentFirst, kNodeFirst, kNodeAtOnce}) {
        Node* p = run.scene().CreateNode("p");
        Node* c = run.scene().CreateNode("c", p);
        Recorder* layer = c->AddComponent<Recorder>("layer");
        c->AddComponent<Recorder>("other");
        trace.clear();
        if (order != kNodeFirst) run.scene().Destroy(layer);
        if (order == kNodeAtOnce)
            run.scene().DestroyImmediate(p);
        else
            run.scene().Destroy(p);
        // The pointer is still good here because Destroy(p) has only queued the node. After
        // DestroyImmediate it would not be, so that order queues the component beforehand.
        if (order == kNodeFirst) run.scene().Destroy(layer);
        Frame(); // the end of the frame must not touch the component that went with its node
        EXPECT_EQ(std::count(trace.begin(), trace.end(), "layer.OnDestroy"), 1) << order;
        EXPECT_EQ(std::count(trace.begin(), trace.end(), "other.OnDestroy"), 1) << order;
        EXPECT_TRUE(run.scene().roots().empty());
    }
}

TEST_F(SceneTest, DestroyingThousandsOfSiblingsLeavesTheRest) {
    Node* parent = run.scene().CreateNode("boxs");
    for (int i = 0; i < 5000; ++i)
        run.scene().CreateNode(std::to_string(i), parent);
    // Destroyed children keep their place until the frame ends, so index i still means node i
    // throughout the loop. The odd names remain: 2500 of them, with index 2499 holding 2 * 2499 +
    // 1 = 4999.
    for (int i = 0; i < 5000; i += 2)
        run.scene().Destroy(parent->GetChild(static_cast<size_t>(i)));
    Frame();
    ASSERT_EQ(parent->ChildCount(), 2500u);
    EXPECT_EQ(parent->GetChild(0)->name(), "1");
    EXPECT_EQ(parent->GetChild(2499)->name(), "4999");
}

// The frame walks its own list of components with frame calls; destroying many of them (and of
// the passive ones) compacts both lists without losing or reordering the survivors.
TEST_F(SceneTest, UpdatesKeepTheirOrderWhenManyComponentsGo) {
    struct Passive : Component {
        // Passing false keeps the component out of the frame calls; a "passive" in the trace would
        // show that it was updated after all.
        Passive() : Component(false) {}
        void Update() override { Trace("passive"); }
    };
    std::vector<Node*> doomed;
    for (int i = 0; i < 300; ++i) {
        Node* n = run.scene().CreateNode("n" + std::to_string(i));
        n->AddComponent<Passive>();
        // Keeps 50, 150 and 250, spread among 297 doomed nodes, so that compaction has gaps to
        // close on both sides of each survivor.
        if (i % 100 == 50) {
            n->AddComponent<Recorder>("keep" + std::to_string(i));
        } else {
            n->AddComponent<Recorder>("gone");
            doomed.push_back(n);
        }
    }
    for (Node* n : doomed)
        run.scene().Destroy(n);
    // Carries out the destroys and also uses up the survivors' Start calls, leaving late.Start as
    // the only one in the traced frame.
    Frame();
    Node* late = run.scene().CreateNode("late");
    late->AddComponent<Recorder>("late");
    trace.clear();
    Frame();
    EXPECT_EQ(trace,
              (std::vector<std::string>{"late.Start", "keep50.Update", "keep150.Update", "keep250.Update",
                                        "late.Update", "keep50.LateUpdate", "keep150.LateUpdate",
                                        "keep250.LateUpdate", "late.LateUpdate"}));
}

TEST_F(SceneTest, FindByPathSiblingIndexAndTags) {
    Node* root = run.scene().CreateNode("UI Root");
    Node* view = run.scene().CreateNode("Scroll View", root);
    Node* port = run.scene().CreateNode("Viewport", view);
    Node* content = run.scene().CreateNode("Content", port);
    Node* other = run.scene().CreateNode("Other", view);
    // A node's path starts below the node itself, whereas the scene's path starts with the root's
    // name.
    EXPECT_EQ(root->Find("Scroll View/Viewport/Content"), content);
    EXPECT_EQ(run.scene().Find("UI Root/Scroll View/Other"), other);
    EXPECT_EQ(root->Find("Scroll View/Missing"), nullptr);
    EXPECT_EQ(other->GetSiblingIndex(), 1);
    other->SetAsFirstSibling();
    EXPECT_EQ(view->GetChild(0), other);
    EXPECT_EQ(port->GetSiblingIndex(), 1);
    content->SetTag("box");
    EXPECT_EQ(run.scene().FindWithTag("box"), content);
    // Content itself stays active; its inactive parent is enough to hide it.
    port->SetActive(false);
    EXPECT_EQ(run.scene().FindWithTag("box"), nullptr) << "inactive nodes are not found by tag";
}

TEST_F(SceneTest, WorldTransformsFollowParents) {
    Node* p = run.scene().CreateNode("p");
    Node* c = run.scene().CreateNode("c", p);
    p->SetLocalPosition({10, 0, 0});
    p->SetLocalEulerAngles({0, 90, 0});
    p->SetLocalScale({2, 2, 2});
    c->SetLocalPosition({1, 0, 0});
    // Scale, then rotation, then translation: (1, 0, 0) becomes (2, 0, 0), then (0, 0, -2), then
    // (10, 0, -2).
    Vec3 w = c->position();
    EXPECT_NEAR(w.x, 10, 1e-4);
    EXPECT_NEAR(w.z, -2, 1e-4) << "left-handed: +90 about y turns +x into -z";
    // Under a parent scaled by 2, a world height of 5 means a local y of 2.5, so detaching the
    // node has to recompute its local position to hold the height.
    c->SetPosition({0, 5, 0});
    EXPECT_NEAR(c->position().y, 5, 1e-4);
    c->SetParent(nullptr);
    EXPECT_NEAR(c->position().y, 5, 1e-4) << "re-parenting keeps the world position";
    uint64_t before = p->subtreeStamp();
    Node* c2 = run.scene().CreateNode("c2", p);
    c2->SetLocalPosition({0, 1, 0});
    EXPECT_GT(p->subtreeStamp(), before) << "a child's move marks the parent's subtree";
    // Read again after the child has settled, so that the comparison below sees the parent's own
    // move alone.
    uint64_t after = p->subtreeStamp();
    p->SetLocalPosition({0, 0, 0});
    EXPECT_EQ(p->subtreeStamp(), after) << "the node's own move is not a subtree change";
}

TEST(EngineRun, TeardownRunsAfterSceneAndRunsCanFollowEachOther) {
    std::vector<std::string> trace;
    gTrace = &trace;
    {
        Engine run;
        run.scene().CreateNode("x")->AddComponent<Recorder>("x");
        run.AddTeardown([&] { trace.push_back("teardown"); });
    }
    // No frame was run, so the engine's destructor alone destroyed the component, and then ran the
    // teardown.
    EXPECT_EQ(trace.back(), "teardown");
    EXPECT_EQ(trace[trace.size() - 2], "x.OnDestroy");
    EXPECT_EQ(Engine::TryCurrent(), nullptr);
    Engine second;
    EXPECT_EQ(&Engine::Current(), &second);
    // The vector is local to this test, so the global must let go of it before it disappears.
    gTrace = nullptr;
}

} // namespace
