/*
 * Checks the shared event slots of GameRespons, the way GameManager finds or makes its one
 * controller, how ColorSummary merges colours, and how the controller's accessors reach the
 * records kept in DateManager. The slot tests add small lambdas, raise a slot and look at what was
 * recorded. The controller tests each build a fresh engine::Engine first, because the controller
 * lives on a node of that engine's scene.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/prefs/Prefs.h"
#include "game/GameManager.h"
#include "hub/GameRespons.h"
#include "savedata/DateManager.h"

namespace {

// The slots are static and outlive a test, while the handlers capture the test's locals by
// reference. Emptying them in TearDown keeps a later raise from calling into variables that are
// gone.
class Hub : public ::testing::Test {
protected:
    void TearDown() override { GameRespons::ClearAll(); }
};

TEST_F(Hub, RaiseCallsHandlersInTheOrderAdded) {
    std::vector<std::string> got;
    GameRespons::LoadModle.Add(
        [&](const std::string& n, int l) { got.push_back("a:" + n + std::to_string(l)); });
    GameRespons::LoadModle.Add([&](const std::string& n, int) { got.push_back("b:" + n); });
    GameRespons::LoadModle.Raise("plane", 256);
    EXPECT_EQ(got, (std::vector<std::string>{"a:plane256", "b:plane"}));
}

TEST_F(Hub, EmptySlotDoesNothingAndRemovedHandlersAreNotCalled) {
    GameRespons::SceneFlash.Raise(3);
    int a = 0, b = 0;
    HubHandlerId ida = GameRespons::SceneFlash.Add([&](int) { ++a; });
    GameRespons::SceneFlash.Add([&](int) { ++b; });
    // Removal goes by the id that Add returned, so the second handler on the same slot keeps
    // working.
    GameRespons::SceneFlash.Remove(ida);
    GameRespons::SceneFlash.Raise(1);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
}

TEST_F(Hub, HandlersAddedOrRemovedDuringARaiseDoNotChangeThatRaise) {
    std::vector<std::string> got;
    HubHandlerId second = 0;
    // second is captured by reference because its id is known only after the next Add; by the time
    // of the raise it holds the real value. On the second raise Remove gets an id already taken
    // out, which must do no harm, and another "added" handler joins that is not called yet, so the
    // list holds just one.
    GameRespons::ShowAllPro.Add([&](float) {
        got.push_back("first");
        GameRespons::ShowAllPro.Remove(second);
        GameRespons::ShowAllPro.Add([&](float) { got.push_back("added"); });
    });
    second = GameRespons::ShowAllPro.Add([&](float) { got.push_back("second"); });
    GameRespons::ShowAllPro.Raise(0.5f);
    EXPECT_EQ(got, (std::vector<std::string>{"first", "second"}));
    got.clear();
    GameRespons::ShowAllPro.Raise(0.5f);
    EXPECT_EQ(got, (std::vector<std::string>{"first", "added"})) << "the next raise sees the changes";
}

TEST_F(Hub, RemoveOwnerTakesEveryHandlerOfOneListenerFromEverySlot) {
    int window = 0, camera = 0;
    int owner = 0;
    // Only the address of owner matters, as an identity; its value is not used. The camera handler
    // below is added without an owner and so survives RemoveOwner.
    GameRespons::ColouringOver.Add([&] { ++window; }, &owner);
    GameRespons::ShotColor.Add([&](int, bool, bool) { ++window; }, &owner);
    GameRespons::ColouringOver.Add([&] { ++camera; });
    GameRespons::RemoveOwner(&owner);
    GameRespons::ColouringOver.Raise();
    GameRespons::ShotColor.Raise(1, false, false);
    EXPECT_EQ(window, 0);
    EXPECT_EQ(camera, 1);
}

TEST_F(Hub, ClearAllEmptiesEverySlot) {
    GameRespons::Game_Start.Add([] {});
    GameRespons::StepAD.Add([](std::function<void()> done) { done(); });
    GameRespons::ClearAll();
    for (HubSlotBase* s : GameRespons::AllSlots())
        EXPECT_EQ(s->Count(), 0u);
    // The total is pinned, so a slot added to or dropped from AllSlots needs this number changed
    // too.
    EXPECT_EQ(GameRespons::AllSlots().size(), 45u);
}

// The scene holds the controller: the one it holds is the instance everything reaches, and no
// second controller appears. The saved data is not linked until the start routine reads it, so a
// pause or quit before then stores nothing over it.
TEST(GameManagerInstance, TheControllerTheSceneHoldsIsTheInstance) {
    engine::Engine run;
    engine::Node* scene = run.scene().CreateNode("GameManager");
    GameManager* held = scene->AddComponent<GameManager>();
    // Asked before Instance, which would make a controller if none were found and so hide a
    // failure here.
    EXPECT_EQ(GameManager::InstanceNotAutoCreate(), held);
    EXPECT_EQ(GameManager::Instance(), held);
    EXPECT_EQ(run.scene().Find("[GameManager]"), nullptr) << "no second controller is made";
    EXPECT_EQ(held->dateManager, nullptr);
    EXPECT_FALSE(held->StartupOver());
    EXPECT_EQ(held->curentState, CurentState::NUll) << "only start-up leaves the initial state";
}

// Without one in the scene, the first access makes the controller on its own node, once.
TEST(GameManagerInstance, FirstAccessMakesTheControllerOnItsOwnNodeOnce) {
    engine::Engine run;
    EXPECT_EQ(GameManager::InstanceNotAutoCreate(), nullptr);
    GameManager* gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->node()->name(), "[GameManager]");
    EXPECT_EQ(gm->node()->parent(), nullptr);
    EXPECT_EQ(GameManager::Instance(), gm);
}

TEST(ColorSummary, EntriesMatchOnRgbAndKeepFirstMetOrder) {
    ColorSummary s;
    s.Add({255, 0, 0, 255}, 3, 10, 1);
    s.Add({0, 0, 255, 255}, 1, 4, 0);
    // Same red, green and blue as the first entry, only the alpha differs: Add returns that entry
    // and drops 9, 99 and 99.
    ColorCounts red = s.Add({255, 0, 0, 128}, 9, 99, 99);
    EXPECT_EQ(s.size(), 2u);
    EXPECT_EQ((*red)[0], 3) << "the first box met gives the number";
    (*red)[2] += 1;
    // red refers to the stored counts, so adding one through it turns the 1 given at the first Add
    // into 2 for Find as well.
    EXPECT_EQ((*s.Find({255, 0, 0, 0}))[2], 2) << "counts are shared";
    EXPECT_EQ(s.entries()[1].first, (engine::Color32{0, 0, 255, 255}));
}

} // namespace

namespace {

TEST(GameManagerAccessors, ReachTheSavedRecords) {
    engine::Engine run;
    engine::InstallPrefs(run, "");
    GameManager* gm = GameManager::Instance();
    DateManager* data = DateManager::Instance();
    data->userDate.IsGuide = true;
    data->userDate.PropGuide = false;
    data->creatModel.usingNames = {"tree"};
    gm->GetUserDate().BoomCount = 9;
    // Despite its name GetUserDate hands out the currency record, by reference: the 9 written
    // through it shows up there.
    EXPECT_EQ(data->currency.BoomCount, 9) << "GetUserDate gives the tool counts";
    EXPECT_TRUE(gm->IsGuid());
    EXPECT_FALSE(gm->GetProp());
    EXPECT_EQ(gm->GetUsesingName(), (std::vector<std::string>{"tree"}));
    gm->GetGuide().CreatSceneGuide = true;
    gm->SaveGuide();
    EXPECT_EQ(run.Get<engine::Prefs>().GetString("guide"), R"({"CreatSceneGuide":true})");
}

} // namespace
