/*
 * Checks who creates a singleton, how often it is initialised and when it goes away, for plain
 * objects and for components on scene nodes. Instance() creates or adopts one on demand, while
 * InstanceNotAutoCreate() only reports what is already there, so the tests use the latter to see
 * an absence without ending it. An instance made during an engine run is gone after that run.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "common/ComponentSingleton.h"
#include "common/SGSingleton.h"

namespace {

// Atomic because the constructor could run on several threads at once if creation were not
// guarded.
std::atomic<int> gConstructed{0};
std::atomic<int> gInits{0};

class Tables : public SGSingleton<Tables> {
public:
    Tables() {
        ++gConstructed;
        std::this_thread::sleep_for(std::chrono::milliseconds(5)); // widen the race window
    }
    int value = 0;

protected:
    void OnInit() override { ++gInits; }
};

TEST(SGSingleton, CreatedOnceAcrossThreadsWithOneInit) {
    gConstructed = gInits = 0;
    // Drops any instance left from before, so that the threads race for the first creation.
    Tables::DestroyInstance();
    std::vector<std::thread> threads;
    std::vector<Tables*> seen(16);
    // Each thread writes only its own slot of a vector sized beforehand, so the results need no
    // lock.
    for (int i = 0; i < 16; ++i)
        threads.emplace_back([&, i] { seen[i] = Tables::Instance(); });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(gConstructed.load(), 1);
    EXPECT_EQ(gInits.load(), 1);
    for (Tables* t : seen)
        EXPECT_EQ(t, seen[0]);
    // No engine run exists here to tear the instance down, so the test does it.
    Tables::DestroyInstance();
    EXPECT_EQ(Tables::InstanceNotAutoCreate(), nullptr);
}

TEST(SGSingleton, BelongsToTheRunThatCreatedIt) {
    {
        engine::Engine run;
        Tables::Instance()->value = 7;
    }
    EXPECT_EQ(Tables::InstanceNotAutoCreate(), nullptr) << "torn down with its run";
}

class Manager : public ComponentSingleton<Manager> {
public:
    int inits = 0;

protected:
    void OnInit() override { ++inits; }
};

TEST(ComponentSingleton, CreatesItsNamedNodeOnFirstAccess) {
    engine::Engine run;
    EXPECT_EQ(Manager::InstanceNotAutoCreate(), nullptr);
    Manager* m = Manager::Instance();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->node()->name(), "[Manager]");
    EXPECT_TRUE(m->node()->dontDestroyOnLoad());
    EXPECT_EQ(Manager::Instance(), m);
    EXPECT_EQ(m->inits, 1);
}

TEST(ComponentSingleton, AdoptsTheFirstCreatedAndClearsOnDestroy) {
    engine::Engine run;
    Manager* placed = run.scene().CreateNode("GameRoot")->AddComponent<Manager>();
    EXPECT_EQ(Manager::InstanceNotAutoCreate(), placed);
    EXPECT_EQ(placed->inits, 1);
    Manager* second = run.scene().CreateNode("Other")->AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), placed) << "a later one does not replace the instance";
    // OnInit is for the adopted instance only; the second component stays uninitialised.
    EXPECT_EQ(second->inits, 0);
    run.scene().DestroyImmediate(placed->node());
    // The second component is still in the scene, but it does not move up by itself.
    EXPECT_EQ(Manager::InstanceNotAutoCreate(), nullptr);
}

TEST(ComponentSingleton, AdoptsAnInactiveSceneComponentOnAccess) {
    engine::Engine run;
    engine::Node* n = run.scene().CreateNode("Holder");
    n->SetActive(false);
    Manager* m = n->AddComponent<Manager>(); // not awake: its node is inactive
    EXPECT_EQ(Manager::InstanceNotAutoCreate(), nullptr);
    // Access through Instance() finds the component on the inactive node and initialises it,
    // instead of making a new node.
    EXPECT_EQ(Manager::Instance(), m);
    EXPECT_EQ(m->inits, 1);
}

} // namespace
