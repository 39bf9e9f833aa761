// The scenery window: the order of its cards, the guide's condition and its mask and hand, the
// taps on finished and unfinished models, the tray's fold, the ways back to the menu, and taps
// while a colouring game is being opened.
#include "SceneryFixture.h"
#include "camera/CameraMove.h"
#include "config/LocalizationText.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiSystem.h"
#include "scenery/CameraMove_CreateScenery.h"
#include "scenery/SquareColumn.h"
#include "windows/Panel_Time.h"
#include "windows/Panle_Menu.h"

namespace scenerytest {
namespace {

using Placeable = Panel_CreateScenery::Placeable;

// The three rule tests call static functions with plain values, so they need no running game.
// Comparing the whole list checks order, progress values and omissions together, so a tie broken
// differently fails as surely as a missing model.
TEST(PanelCreateSceneryRules, CardsAreTheUnplacedModelsMostAdvancedFirstInAStableOrder) {
    const std::vector<std::string> models = {"a", "b", "c", "d", "e"};
    struct Case {
        std::vector<std::string> placed;
        std::map<std::string, float> pros;
        Placeable expected;
    } cases[] = {
        // no progress anywhere: the scenery's order
        {{}, {}, {{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}, {"e", 0}}},
        // equal progress keeps the scenery's order; a model without progress counts as 0
        {{}, {{"c", 0.5f}, {"a", 0.5f}, {"e", 1}}, {{"e", 1}, {"a", 0.5f}, {"c", 0.5f}, {"b", 0}, {"d", 0}}},
        // placed models are left out whatever their progress
        {{"e", "b"}, {{"e", 1}, {"d", 0.2f}}, {{"d", 0.2f}, {"a", 0}, {"c", 0}}},
        {{"a", "b", "c", "d", "e"}, {{"a", 1}}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Panel_CreateScenery::PlaceableModels(models, c.placed, c.pros), c.expected);
}

// The first two rows meet all three conditions, with counts of one and above. Each later row
// breaks exactly one: no cards, no finished model, already dismissed. A failure therefore points
// at the condition that went wrong.
TEST(PanelCreateSceneryRules, TheGuideNeedsACardAFinishedModelAndNoDismissal) {
    struct Case {
        size_t cards;
        int32_t completcount;
        bool dismissed, due;
    } cases[] = {{1, 1, false, true},
                 {3, 2, false, true},
                 {0, 1, false, false},
                 {2, 0, false, false},
                 {2, 1, true, false}};
    for (const Case& c : cases)
        EXPECT_EQ(Panel_CreateScenery::GuideDue(c.cards, c.completcount, c.dismissed), c.due)
            << c.cards << " " << c.completcount << " " << c.dismissed;
}

// One scale serves both sides, so the shape is kept: 400x200 is scaled by 192/400 = 0.48 to
// 192x96. Small pictures grow as well: 64x64 is tripled to 192x192.
TEST(PanelCreateSceneryRules, PicturesFitTheirLongerSideTo192) {
    EXPECT_EQ(Panel_CreateScenery::PictureSize(400, 200), engine::Vec2(192, 96));
    EXPECT_EQ(Panel_CreateScenery::PictureSize(100, 400), engine::Vec2(48, 192));
    EXPECT_EQ(Panel_CreateScenery::PictureSize(64, 64), engine::Vec2(192, 192));
}

class SceneryWindowTest : public SceneryTest {
protected:
    // Gives the rectangle of the node that holds the cards, the same node under which Place finds
    // a card by its model's name.
    engine::ui::RectTransform* Row(Panel_CreateScenery* window) {
        return window->node()
            ->Find("Scroll View/Viewport/Content")
            ->GetComponent<engine::ui::RectTransform>();
    }
};

TEST_F(SceneryWindowTest, TheCardsFollowProgressAndTheRowIsSizedForThem) {
    Start();
    const std::vector<std::string> town = ModelsOf(kTown);
    // The test names the first four models and copies the rest from begin() + 4, which would run
    // past the end of a shorter list.
    ASSERT_GE(town.size(), 4u);
    // town[2] gets its half before town[0] does, yet town[0] is expected first. Ties must follow
    // the scenery's order, not the order in which progress was set.
    Finish(town[3]);
    Finish(town[2], 0.5f);
    Finish(town[0], 0.5f);
    Panel_CreateScenery* window = Open(kTown);
    std::vector<std::string> expected = {town[3], town[0], town[2], town[1]};
    expected.insert(expected.end(), town.begin() + 4, town.end());
    EXPECT_EQ(window->Cards(), expected);
    // Each card takes 202 of width and the row keeps another 202 beyond them, so four cards would
    // give 1010. The height does not depend on the number of cards.
    EXPECT_EQ(Row(window)->sizeDelta(), engine::Vec2(202.0f * float(town.size()) + 202, 219.85f));
    EXPECT_EQ(Row(window)->anchoredPosition(), engine::Vec2(-540, 110));
    const Panel_CreateScenery::Item& item = window->items.at(town[2]);
    EXPECT_FLOAT_EQ(item.pro, 0.5f);
    ASSERT_NE(item.bg, nullptr);
    EXPECT_FLOAT_EQ(item.bg->fillAmount(), 0.5f);
    EXPECT_TRUE(window->items.at(town[3]).trans->CompareTag("UI_Scene_Model"));
}

TEST_F(SceneryWindowTest, PlacingHidesTheCardAtOnceAndAFullSceneryListsNothing) {
    Start();
    const std::vector<std::string> town = ModelsOf(kTown);
    for (const std::string& m : town)
        Finish(m);
    Panel_CreateScenery* window = Open(kTown);
    // A placed model keeps its entry in items and its node is merely inactive. The lookup with
    // at() on the next line relies on that, while Cards() already leaves the model out.
    Place(window, town[0]);
    EXPECT_FALSE(window->items.at(town[0]).trans->activeSelf());
    EXPECT_EQ(window->Cards().size(), town.size() - 1);
    EXPECT_EQ(SavedScenery(kTown)["usingNames"], json({town[0]}));
    // Starts at 1 because town[0] is already placed and its card is hidden.
    for (size_t i = 1; i < town.size(); ++i)
        Place(window, town[i]);
    EXPECT_TRUE(window->Cards().empty());
    // With no cards the width formula leaves just its constant part, 202 * 0 + 202.
    EXPECT_EQ(Row(window)->sizeDelta().x, 202);
    Leave(window);
    // Opening again shows that the empty tray comes from the recorded placements and not merely
    // from cards hidden during the first visit.
    window = Open(kTown);
    EXPECT_TRUE(window->Cards().empty());
    EXPECT_EQ(Row(window)->sizeDelta().x, 202);
}

TEST_F(SceneryWindowTest, TheGuidePointsAtTheFirstCardOnceAfterAFinishedModel) {
    Start();
    const std::vector<std::string> town = ModelsOf(kTown);
    // The finished model is second in the scenery's order, so progress has to move it to the
    // front. Finding the hand there shows that the guide follows the sorted cards and not the
    // scenery's list.
    Finish(town[1]);
    // Finish writes progress but leaves this counter alone, so the guide's condition has to be met
    // by hand.
    Data().userDate.completcount = 1;
    Panel_CreateScenery* window = Open(kTown);
    ASSERT_TRUE(window->GuideShowing());
    engine::Node* hand = window->node()->Find("Scroll View/Viewport/Content/" + town[1] + "/hand");
    ASSERT_NE(hand, nullptr) << "the hand stands on the first card";
    EXPECT_TRUE(hand->activeSelf());
    EXPECT_EQ(hand->localPosition(), Panel_CreateScenery::kHandOnCard);
    // The assertion on the count also guards the index [0] on the next line.
    ASSERT_EQ(events.Named("s_props_guide").size(), 1u);
    EXPECT_EQ(std::get<std::string>(events.Named("s_props_guide")[0]->params.at("style")), "active");
    // Leaving without a tap keeps the guide for the next opening, hand and all.
    Leave(window);
    window = Open(kTown);
    ASSERT_TRUE(window->GuideShowing());
    auto* list = window->node()->Find("Scroll View")->GetComponent<engine::ui::ScrollRect>();
    EXPECT_FALSE(list->horizontal) << "the list stands still under the hand";
    // Tapping the card under the hand ends the guide: the list scrolls again and the dismissal is
    // saved, unlike leaving through the back button above.
    Place(window, town[1]);
    EXPECT_FALSE(window->GuideShowing());
    EXPECT_TRUE(list->horizontal);
    EXPECT_EQ(Saved("guide")["CreatSceneGuide"], true);
    Leave(window);
    // An unplaced finished model is there again and the counter is still 1, so the saved dismissal
    // is the one thing left to hold the guide back.
    Finish(town[2]);
    EXPECT_FALSE(Open(kTown)->GuideShowing()) << "once dismissed it stays away";
}

// A card tapped before the guide ever showed leaves it due: it shows at the first opening after
// a finished model.
TEST_F(SceneryWindowTest, ATapBeforeTheGuideShowedLeavesItToCome) {
    Start();
    const std::vector<std::string> town = ModelsOf(kTown);
    Finish(town[0]);
    // The model has full progress but the counter is 0, so the card can be tapped and placed while
    // no guide is showing.
    Data().userDate.completcount = 0;
    Panel_CreateScenery* window = Open(kTown);
    ASSERT_FALSE(window->GuideShowing());
    Place(window, town[0]);
    // The tap closed no guide, so it must not mark one as seen. If it did, the opening below could
    // not show it.
    EXPECT_FALSE(Data().guide.CreatSceneGuide);
    Leave(window);
    Data().userDate.completcount = 1;
    Finish(town[1]);
    EXPECT_TRUE(Open(kTown)->GuideShowing());
}

// A guide points, it never traps: under its mask a tap still reaches the back buttons and the
// tray's fold, and the guide put away with the tray comes back with it.
TEST_F(SceneryWindowTest, DuringTheGuideTheWaysOutTakeTaps) {
    Start();
    const std::vector<std::string> town = ModelsOf(kTown);
    Finish(town[1]);
    Data().userDate.completcount = 1;
    Panel_CreateScenery* window = Open(kTown);
    ASSERT_TRUE(window->GuideShowing());
    // Asks the UI which node takes a tap at the middle of the given node, taken as the mean of two
    // opposite corners: (0, 0) and (10, 4) give (5, 2). A hit on a descendant counts, since a
    // child may cover its parent there. A missing node or rectangle counts as not tappable.
    auto tappable = [&](const std::string& path) {
        engine::Node* n = window->node()->Find(path);
        auto* rect = n ? n->GetComponent<engine::ui::RectTransform>() : nullptr;
        if (!rect) return false;
        engine::Vec2 corners[4];
        rect->GetScreenCorners(corners);
        auto& ui = engine::ui::UiSystem::Of(run());
        ui.Layout();
        engine::Node* hit = ui.Raycast((corners[0] + corners[2]) * 0.5f).node;
        return hit && (hit == n || hit->IsChildOf(n));
    };
    for (const char* way : {"btn_backtoScenes", "Btn_Choosemodel", "Scroll View/Btn_Close"})
        EXPECT_TRUE(tappable(way)) << way;
    EXPECT_TRUE(tappable("Scroll View/Viewport/Content/" + town[1])) << "the card it points at";
    EXPECT_FALSE(tappable("Scroll View/Viewport/Content/" + town[0])) << "the mask covers the rest";

    // Folding the tray hides the guide without setting the dismissal flag, which is why unfolding
    // it can bring the guide back. Leaving with the guide up keeps the flag unset too.
    Press(window, "Scroll View/Btn_Close");
    EXPECT_FALSE(window->GuideShowing());
    EXPECT_FALSE(Data().guide.CreatSceneGuide) << "put away, not seen";
    Press(window, "btn_add");
    EXPECT_TRUE(window->GuideShowing());
    Leave(window);
    EXPECT_TRUE(Shown<Panle_Menu>());
    EXPECT_FALSE(Data().guide.CreatSceneGuide);
}

TEST_F(SceneryWindowTest, TheBackKeyClosesTheGuideBeforeItLeaves) {
    Start();
    Finish(ModelsOf(kTown)[1]);
    Data().userDate.completcount = 1;
    Panel_CreateScenery* window = Open(kTown);
    ASSERT_TRUE(window->GuideShowing());
    // One press does one thing: the first is used up by the guide and saves the dismissal, the
    // second leaves. BackKey lets the key go and runs frames in between, so the second call is a
    // new press.
    BackKey();
    EXPECT_FALSE(window->GuideShowing());
    EXPECT_TRUE(window->IsShown()) << "still in the scenery";
    EXPECT_EQ(Saved("guide")["CreatSceneGuide"], true) << "a guide closed is a guide seen";
    BackKey();
    EXPECT_FALSE(window->IsShown());
    EXPECT_TRUE(Shown<Panle_Menu>());
}

TEST_F(SceneryWindowTest, NoGuideBeforeTheFirstFinishedModel) {
    Start();
    Data().userDate.completcount = 0;
    EXPECT_FALSE(Open(kTown)->GuideShowing());
}

TEST_F(SceneryWindowTest, TappingAnUnfinishedModelLeavesTheSceneryAndStartsItsGame) {
    Start();
    const std::string model = ModelsOf(kTown).at(0);
    // With 0.3 against 0 for the others this model becomes the first card. The guide's hand is
    // then on it, and the mask leaves it open to the tap.
    Finish(model, 0.3f);
    Data().userDate.completcount = 1; // the guide points at it, and goes with the window
    Panel_CreateScenery* window = Open(kTown);
    ASSERT_TRUE(window->GuideShowing());
    Seconds(1);
    Place(window, model);
    EXPECT_FALSE(window->IsShown());
    EXPECT_FALSE(window->GuideShowing());
    EXPECT_EQ(game->squareColumn->CurrentTerrain, nullptr);
    ASSERT_EQ(events.Named("create_return").size(), 1u);
    EXPECT_TRUE(Data().creatModel.usingNames.empty()) << "nothing is placed";
    ASSERT_TRUE(game->IsLoadingModel());
    // Loading also ends when it fails, so the empty LoadError below is what tells success apart.
    ASSERT_TRUE(Until([this] { return !game->IsLoadingModel(); }));
    EXPECT_EQ(game->LoadError(), "");
    EXPECT_EQ(game->CurrentName, model);
    EXPECT_EQ(game->curentGameScene, GameScene::ColouringScene);
}

// The level data behind an unfinished card does not read: the scenery opens again with its
// terrain and tray, the step panel tells the player, and the camera holds the new terrain.
TEST_F(SceneryWindowTest, AModelThatFailsToOpenFromItsCardReopensTheScenery) {
    const std::string model = "路灯";
    // This entry is a link to the shipped folder, and removing it leaves the target untouched. A
    // real folder of single-file links takes its place, so one file can differ for this test.
    fs::remove(resources / "2d_X");
    fs::create_directories(resources / "2d_X");
    for (const auto& entry : fs::directory_iterator(fs::path(TESSERA_RESOURCES_DIR) / "2d_X"))
        fs::create_symlink(entry.path(), resources / "2d_X" / entry.path().filename());
    // The link has to go before the write: opening it for output would follow it and overwrite the
    // shipped level data.
    fs::remove(resources / "2d_X" / (model + ".json"));
    std::ofstream(resources / "2d_X" / (model + ".json")) << "{not json";
    Start();
    // A model of another scenery would have no card here to tap. It is given no progress, so the
    // tap starts its game instead of placing it.
    ASSERT_EQ(GameManager::SceneryOf(model), kTown);
    Panel_CreateScenery* window = Open(kTown);
    engine::LogCapture log;
    Place(window, model);
    ASSERT_TRUE(Until([this] { return !game->IsLoadingModel(); }));
    EXPECT_NE(game->LoadError(), "");
    Seconds(0.5f);
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(window->CurrentSceneName, kTown);
    // The full number of cards shows that the failed opening placed nothing.
    EXPECT_EQ(window->Cards().size(), ModelsOf(kTown).size());
    EXPECT_EQ(game->curentGameScene, GameScene::CreatScene);
    ASSERT_NE(game->squareColumn->CurrentTerrain, nullptr);
    // Leaving for the game dropped the old terrain, so the camera's pointer must have been set
    // anew to the one just built.
    EXPECT_EQ(game->createScenery->boxs, game->squareColumn->CurrentTerrain);
    Panel_Time* steps = Find<Panel_Time>();
    ASSERT_NE(steps, nullptr);
    EXPECT_TRUE(Active(steps, "Toast"));
    EXPECT_EQ(steps->node()->Find("Toast/Text")->GetComponent<LocalizationText>()->keyString(),
              Panel_Time::kOpenFailedKey);
}

TEST_F(SceneryWindowTest, TapsWaitWhileAColouringGameIsBeingOpened) {
    Start();
    const std::string model = ModelsOf(kTown).at(0);
    Finish(model);
    Panel_CreateScenery* window = Open(kTown);
    // The flag reads the other way round from its name: false is the state in which taps are
    // ignored, here on a card and on the back button alike.
    game->Loading = false;
    Place(window, model);
    Press(window, "btn_backtoScenes");
    EXPECT_TRUE(window->IsShown());
    EXPECT_TRUE(Data().creatModel.usingNames.empty());
    // The same tap works once the flag is true again, so it was the flag that held it back. The
    // model is listed once: the earlier tap was dropped, not kept for later.
    game->Loading = true;
    Place(window, model);
    EXPECT_EQ(Data().creatModel.usingNames, std::vector<std::string>{model});
}

TEST_F(SceneryWindowTest, TheTrayFoldsAwayAndComesBack) {
    Start();
    Panel_CreateScenery* window = Open(kTown);
    Press(window, "Scroll View/Btn_Close");
    EXPECT_FALSE(Active(window, "Scroll View"));
    EXPECT_TRUE(Active(window, "btn_add"));
    Press(window, "btn_add");
    EXPECT_TRUE(Active(window, "Scroll View"));
    EXPECT_FALSE(Active(window, "btn_add"));
}

TEST_F(SceneryWindowTest, TheBackButtonsOpenTheMenuOnScenesOrGallery) {
    Start();
    struct Case {
        const char* button;
        const char* tab;
    } cases[] = {{"btn_backtoScenes", "Scenes"}, {"Btn_Choosemodel", "Gallery"}, {"Escape", "Scenes"}};
    // Each pass opens the scenery afresh, as the one before ended in the menu. Escape is not a
    // node of the window, so it goes through the key input instead of Press.
    for (const Case& c : cases) {
        Panel_CreateScenery* window = Open(kTown);
        if (c.button == std::string("Escape"))
            BackKey();
        else
            Press(window, c.button);
        EXPECT_FALSE(window->IsShown()) << c.button;
        EXPECT_EQ(game->squareColumn->CurrentTerrain, nullptr) << c.button;
        ASSERT_TRUE(Shown<Panle_Menu>()) << c.button;
        EXPECT_EQ(Find<Panle_Menu>()->Tab(), c.tab);
        EXPECT_TRUE(game->cameraMove->MainCamera->orthographic) << c.button;
        EXPECT_EQ(game->curentGameScene, GameScene::MainUIScene);
        ASSERT_FALSE(events.Named("game_scene_finish").empty());
        // Events from earlier passes stay recorded, since Start clears them just once, so the
        // latest one is read. The assertion above keeps back() off an empty list.
        EXPECT_EQ(std::get<std::string>(events.Named("game_scene_finish").back()->params.at("stage")), kTown);
    }
}

} // namespace
} // namespace scenerytest
