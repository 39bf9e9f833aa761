// The finish window, the step panel, the settings, the rating window and feedback mail, the
// guide, the check box, the screenshot saver and the templates of them all.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <sqlite3.h>
#include <sys/resource.h>

#include "WindowsFixture.h"
#include "camera/CameraMove.h"
#include "config/ExcelDataMgr.h"
#include "config/LocalizationMgr.h"
#include "config/LocalizationText.h"
#include "engine/core/Log.h"
#include "engine/platform/PicturesDir.h"
#include "engine/platform/Png.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameWindows.h"
#include "hub/GameRespons.h"
#include "savedata/DateManager.h"
#include "sound/SoundManager.h"
#include "ui/UIWindowContentCheck.h"
#include "voxel/VoxelController.h"
#include "windows/FeedbackLinks.h"
#include "windows/Panel_GameFinish.h"
#include "windows/Panel_Guide.h"
#include "windows/Panel_NoSave.h"
#include "windows/Panel_Set.h"
#include "windows/Panel_Settlement.h"
#include "windows/Panel_Star.h"
#include "windows/Panel_Time.h"
#include "windows/Panel_noad.h"
#include "windows/Popu_Noad.h"
#include "windows/ScreenShot.h"

namespace windowstest {
namespace {

TEST_F(WindowsTest, EveryTemplateHoldsWhatItsWindowLooksUp) {
    Start();
    const std::vector<const UIWindowClass*> classes = ColouringWindowClasses();
    // Comparing with an empty list, rather than testing empty(), makes a failure print what the
    // check reported.
    EXPECT_EQ(CheckWindowContent(run(), classes, true), std::vector<std::string>{});
}

TEST_F(WindowsTest, TheGameShowsTheWindowsByName) {
    Start();
    for (std::string_view name : {"Panel_Settlement", "Panel_GameFinish", "Panel_Time", "Panel_Set",
                                  "Panel_Star", "Panel_Guide", "Panle_Loading", "Panel_noad"}) {
        SCOPED_TRACE(name);
        GameWindows::Show(name);
        Frames(1);
        EXPECT_TRUE(GameWindows::IsShown(name));
        GameWindows::Hide(name);
        Frames(1);
        EXPECT_FALSE(GameWindows::IsShown(name));
    }
}

// A quick scene change must not flash the loading window; a long load shows it.
TEST_F(WindowsTest, TheLoadingWindowShowsItselfOnlyWhenALoadLasts) {
    Start();
    // IsShown is true from the first moment, so visibility is judged by the two nodes that the
    // reveal turns on.
    auto seen = [](Panle_Loading* w) { return Active(w, "Sky") && Active(w, "Card"); };
    Panle_Loading* loading = Show<Panle_Loading>();
    EXPECT_TRUE(loading->IsShown()) << "it takes the taps of a load at once";
    EXPECT_FALSE(seen(loading));
    // Stopping a quarter of a second short leaves room for frames already run; the further 0.3
    // seconds then lands just past the delay.
    Seconds(Panle_Loading::kRevealDelay - 0.25f); // the show's own frames count too
    EXPECT_FALSE(seen(loading));
    Seconds(0.3f);
    EXPECT_TRUE(seen(loading));
    loading->Hide();
    Frames(2);
    loading = Show<Panle_Loading>();
    EXPECT_FALSE(seen(loading)) << "a second load waits again";
    loading->Hide();
    Frames(2);
    // The same window takes this argument to skip the delay, so its nodes are up with no waiting.
    loading = Show<Panle_Loading>(std::string(GameWindows::kLoadingAtOnce));
    EXPECT_TRUE(seen(loading));
}

// Its sky runs as the menu's: blue at the top, pink at the bottom.
TEST_F(WindowsTest, TheLoadingSkyRunsAsTheMenusDoes) {
    Start();
    Panle_Loading* loading = Show<Panle_Loading>(std::string(GameWindows::kLoadingAtOnce));
    auto* sky = loading->node()->Find("Sky")->GetComponent<engine::ui::Image>();
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->gradient, engine::ui::GradientMode::Vertical);
    // The vertical gradient takes its top from gradientColor and its bottom from the image's own
    // color, so swapping the two would turn the sky over.
    EXPECT_EQ(sky->gradientColor.ToColor32(), (engine::Color32{0xBF, 0xE0, 0xFF, 0xFF})) << "the top";
    EXPECT_EQ(sky->color.ToColor32(), (engine::Color32{0xFF, 0xE9, 0xF1, 0xFF})) << "the bottom";
}

// ---- finish window ----

class FinishTest : public WindowsTest {
protected:
    // Holds the argument of each Btn_Return in order: 0 when leaving by Next, 1 when leaving for
    // the scenery.
    std::vector<int> returns;
    int stops = 0;
    // Pass true for a player who has already seen the scenery guide, false for one who has not.
    // The listeners are added after Start, and a test may call this again for a new run: a single
    // press then still gives a single record.
    void Begin(bool sceneGuide) {
        Start();
        DateManager::Instance()->userDate.SceneGuide = sceneGuide;
        GameRespons::Btn_Return.Add([this](int t) { returns.push_back(t); });
        GameRespons::StopRotation.Add([this] { ++stops; });
    }
    // Sorting order of the Canvas on a node, or -1 if it has none. The node itself must exist.
    int Order(BaseWindow* w, std::string_view path) {
        auto* canvas = w->node()->Find(path)->GetComponent<engine::ui::Canvas>();
        return canvas ? canvas->sortingOrder : -1;
    }
};

// Showing the window with no argument stands for a model without a scenery; the second showing,
// with a name, brings the scenery button back on a window that had hidden it.
TEST_F(FinishTest, WithoutAModelOnlyTheWayBackIsOffered) {
    Begin(true);
    Panel_GameFinish* w = Show<Panel_GameFinish>();
    EXPECT_TRUE(Active(w, "btn_next"));
    EXPECT_FALSE(Active(w, "btn_GOTO SCENES"));
    EXPECT_FALSE(Active(w, "Mask"));
    w->Hide();
    Frames(2);
    Show<Panel_GameFinish>("Ferris Wheel");
    EXPECT_TRUE(Active(w, "btn_next"));
    EXPECT_TRUE(Active(w, "btn_GOTO SCENES"));
}

TEST_F(FinishTest, ButtonsLeaveForTheirPlaces) {
    for (auto [button, target] : {std::pair{"btn_next", 0}, std::pair{"btn_GOTO SCENES", 1}}) {
        SCOPED_TRACE(button);
        // These members belong to the fixture and outlive a run, so they are cleared before the
        // next case starts its own.
        returns.clear();
        stops = 0;
        Begin(true);
        Panel_GameFinish* w = Show<Panel_GameFinish>("Ferris Wheel");
        Press(w, button);
        EXPECT_EQ(returns, std::vector<int>{target});
        EXPECT_EQ(stops, 1);
        EXPECT_FALSE(w->IsShown());
    }
}

// After a real finish, the finish window's buttons stand below the finished model on screen,
// clear of its base, whether the model is tall, wide, or large and of no scenery.
TEST_F(FinishTest, ItsButtonsStandClearOfTheFinishedModel) {
    for (const char* model : {"路灯", "小汽车", "梦幻城堡"}) {
        SCOPED_TRACE(model);
        Begin(true);
        game->InitMap(model);
        // The result is left unchecked here because the next line asserts the flag that the
        // painting loop depends on.
        host->RunUntil([&] { return !game->IsLoadingModel() && game->FlashSceneing; }, 1200);
        ASSERT_TRUE(game->FlashSceneing);
        // Every level painted in list order, as taps would record it.
        while (game->curentState != CurentState::GamOverState) {
            // The next level may be painted once FlashSceneing is set again, so each round waits
            // for it before touching the boxes.
            ASSERT_TRUE(host->RunUntil([&] { return game->FlashSceneing; }, 1200));
            // Boxes whose IsColouring is already nonzero are skipped, so no point is recorded
            // twice. RecordPoint follows the mark, which keeps the box and the record in step.
            for (SceneBox* box : game->SceneBoxs)
                if (box->IsColouring == 0) {
                    box->IsColouring = 1;
                    game->RecordPoint(box->id);
                }
            // The boxes were marked directly and not through taps, so the count is brought level
            // by hand before NextScene moves on.
            game->CurrentCount = game->CurrentScene;
            game->NextScene();
        }
        // The settlement panel comes up by itself after the last level; the generous bound leaves
        // time for whatever plays before it.
        ASSERT_TRUE(host->RunUntil([&] { return Shown<Panel_Settlement>(); }, 60 * 60));
        Panel_Settlement* settlement = Find<Panel_Settlement>();
        Seconds(0.5f); // the panel pops in
        Press(settlement, "Setitem/Get_Limt/get_ad");
        // The claim button may lead to an offer or straight to the finish window, so the wait
        // accepts either and an offer is then declined.
        ASSERT_TRUE(
            host->RunUntil([&] { return settlement->OfferShown() || Shown<Panel_GameFinish>(); }, 5 * 60));
        if (settlement->OfferShown()) Press(settlement, "Setitem/Watch_Limt/giveup");
        ASSERT_TRUE(Shown<Panel_GameFinish>());
        Frames(30);

        // The model's lowest point on screen, over the corners of its meshes' bounds.
        engine::Camera* eye = game->cameraMove->MainCamera;
        // Starts far above any screen position, so the first projected corner replaces it.
        float modelBottom = 1e9f;
        for (engine::Node* part : VoxelController::Instance()->runTimeTransParent) {
            auto* renderer = part->GetComponent<engine::MeshRenderer>();
            ASSERT_TRUE(renderer && renderer->sharedMesh);
            const engine::Bounds b = renderer->sharedMesh->bounds;
            // The three bits of the corner number pick the maximum or minimum on x, y and z.
            // Corner 5, binary 101, takes maximum x, minimum y and maximum z; 0 to 7 covers the
            // whole box.
            for (int corner = 0; corner < 8; ++corner) {
                const engine::Vec3 local{corner & 1 ? b.Max().x : b.Min().x,
                                         corner & 2 ? b.Max().y : b.Min().y,
                                         corner & 4 ? b.Max().z : b.Min().z};
                // Each corner goes from the part's local space to the world and then to the
                // screen. Screen y grows upwards, so the smallest value is the lowest point.
                // Bounds enclose the mesh, so the result may lie a little below the real outline,
                // which makes the check stricter.
                modelBottom = std::min(
                    modelBottom, eye->WorldToScreenPoint(part->LocalToWorld().MultiplyPoint3x4(local)).y);
            }
        }
        Panel_GameFinish* w = Find<Panel_GameFinish>();
        for (const char* button :
             {"btn_next", "btn_GOTO SCENES", "btn_share", "btn_openfolder", "ShareToast"}) {
            if (!Active(w, button)) continue; // a model of no scenery offers only the way back
            engine::Vec2 c[4];
            w->node()->Find(button)->GetComponent<engine::ui::RectTransform>()->GetScreenCorners(c);
            // The highest of the four corners is the button's top edge, whatever order the corners
            // come in.
            const float top = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
            EXPECT_LT(top, modelBottom) << button << " reaches up onto the model";
        }
    }
}

// The guide needs both an unseen SceneGuide flag and a scenery button. The event asks for it, and
// pressing the button marks it seen and leaves for the scenery.
TEST_F(FinishTest, TheSceneryGuideShowsOnceAndOnlyTheSceneryButtonCanBeTapped) {
    Begin(false);
    Panel_GameFinish* w = Show<Panel_GameFinish>("Ferris Wheel");
    GameRespons::ShowGuid_GotoScene.Raise();
    Frames(1);
    ASSERT_TRUE(w->GuideShowing());
    EXPECT_TRUE(Active(w, "btn_GOTO SCENES/hand"));
    // The mask and the scenery button are lifted to the same order above the window's base depth,
    // so the mask covers the rest of the window while the button stays within reach.
    EXPECT_EQ(Order(w, "Mask"), w->MinPanelDepth + Panel_GameFinish::kGuideLift);
    EXPECT_EQ(Order(w, "btn_GOTO SCENES"), w->MinPanelDepth + Panel_GameFinish::kGuideLift);
    auto guide = events.Named("s_props_guide");
    // The event must have been sent exactly once by now; the last check of this test compares with
    // the same count.
    ASSERT_EQ(guide.size(), 1u);
    EXPECT_EQ(std::get<std::string>(guide[0]->params.at("style")), "active");

    Press(w, "btn_GOTO SCENES");
    EXPECT_TRUE(DateManager::Instance()->userDate.SceneGuide);
    EXPECT_EQ(returns, std::vector<int>{1});
    // The guide's end is checked a frame after the press, once the window has been updated.
    Frames(1);
    EXPECT_FALSE(w->GuideShowing());
    // The Canvas existed just to lift the button. With it gone, the button sorts with the rest of
    // its window again.
    EXPECT_EQ(w->node()->Find("btn_GOTO SCENES")->GetComponent<engine::ui::Canvas>(), nullptr);

    // Seen once: the next finish has no guide.
    Show<Panel_GameFinish>("Ferris Wheel");
    GameRespons::ShowGuid_GotoScene.Raise();
    Frames(1);
    EXPECT_FALSE(w->GuideShowing());
    EXPECT_EQ(events.Named("s_props_guide").size(), 1u);
}

// A model without a scenery has no scenery button: the guide would only cover Next. It stays
// unseen and comes with the first finish that has the button, also on the same window reused.
TEST_F(FinishTest, WithoutTheSceneryButtonTheGuideWaitsAndNextLeaves) {
    Begin(false);
    // This pointer is used to the end of the test although later calls to Show do not assign it:
    // the same window object is shown again.
    Panel_GameFinish* w = Show<Panel_GameFinish>();
    GameRespons::ShowGuid_GotoScene.Raise();
    Frames(1);
    EXPECT_FALSE(w->GuideShowing());
    EXPECT_FALSE(Active(w, "btn_GOTO SCENES/hand"));
    EXPECT_TRUE(events.Named("s_props_guide").empty());
    // The flag must stay false here, or the later finish with a scenery would never show the
    // guide.
    EXPECT_FALSE(DateManager::Instance()->userDate.SceneGuide) << "not seen yet";
    Press(w, "btn_next");
    EXPECT_EQ(returns, std::vector<int>{0});
    EXPECT_FALSE(w->IsShown());
    Frames(2);

    Show<Panel_GameFinish>("Ferris Wheel");
    GameRespons::ShowGuid_GotoScene.Raise();
    Frames(1);
    EXPECT_TRUE(w->GuideShowing()) << "the first finish with a scenery shows it";
    // Hidden by code and not through the scenery button, so the guide is still open when the
    // window goes away.
    w->Hide();
    Frames(2);
    Show<Panel_GameFinish>();
    EXPECT_FALSE(w->GuideShowing()) << "a guide left open does not carry to a finish without the button";
    EXPECT_FALSE(Active(w, "btn_GOTO SCENES/hand"));
}

// ---- step panel ----

TEST(StepCountdownText, ShowsHoursMinutesAndSecondsLeft) {
    struct Case {
        int period, elapsed;
        const char* shows;
    };
    // 7384 seconds are 2 × 3600 + 3 × 60 + 4, hence 02:03:04. An elapsed time of 400 in a period
    // of 360 is held at zero and does not go negative.
    for (const Case& c : {Case{360, 0, "00:06:00"}, Case{360, 359, "00:00:01"}, Case{360, 360, "00:00:00"},
                          Case{7384, 0, "02:03:04"}, Case{360, 400, "00:00:00"}}) {
        SCOPED_TRACE(c.shows);
        EXPECT_EQ(Panel_Time::CountdownText(c.period, c.elapsed), c.shows);
    }
}

TEST_F(WindowsTest, TheStepPanelFollowsTheGame) {
    Start();
    Panel_Time* w = Show<Panel_Time>();
    // The capacity and the step count come as separate events, and the fill is their ratio: 1500
    // of 3000 gives 0.5.
    GameRespons::UpdateLimt.Raise(3000);
    GameRespons::UpdatenumberUI.Raise(1500);
    EXPECT_EQ(w->Text("StepTime/stepnumber"), "1500");
    EXPECT_EQ(w->Text("StepTime/limt"), "3000");
    EXPECT_FLOAT_EQ(w->fill(), 0.5f);
    // The event carries the seconds already elapsed. A refill period is six minutes, so 60 elapsed
    // leaves 300, shown as 00:05:00.
    GameRespons::UpdatetimeUI.Raise(60);
    EXPECT_EQ(w->Text("StepTime/time"), "00:05:00");
    // Full steps do not refill: no countdown, "Full" in the player's language.
    GameRespons::UpdatenumberUI.Raise(3000);
    EXPECT_EQ(w->Text("StepTime/time"), "Full");
    // The ratio is not capped at one: 4500 / 3000 = 1.5.
    GameRespons::UpdatenumberUI.Raise(4500); // more than the capacity: the fill says so
    EXPECT_FLOAT_EQ(w->fill(), 1.5f);
    EXPECT_EQ(w->Text("StepTime/time"), "Full");
    // 4500 is below the new capacity of 6000, so the countdown returns, still with the 60 seconds
    // heard earlier.
    GameRespons::UpdateLimt.Raise(6000); // a raised cap refills again
    EXPECT_EQ(w->Text("StepTime/time"), "00:05:00");
    // A capacity of zero must give an empty fill and not a division by zero. It does not count as
    // full either: the next time event shows a countdown although 4500 steps are held.
    GameRespons::UpdateLimt.Raise(0);
    EXPECT_FLOAT_EQ(w->fill(), 0.0f);
    GameRespons::UpdatetimeUI.Raise(0);
    EXPECT_EQ(w->Text("StepTime/time"), "00:06:00");
    EXPECT_EQ(w->Text("Popup/content_ima/Text"), "×2000");

    // The scene is set before the event is raised, because the layout is chosen from the game's
    // current scene at that moment.
    game->curentGameScene = GameScene::ColouringScene;
    GameRespons::ChanggeUILaout.Raise();
    EXPECT_EQ(w->StepPanelPosition(), Panel_Time::kMiddle);
    // The brush animation pointer follows the layout: it points at one node with the panel in the
    // middle and at another with the panel on the left.
    EXPECT_EQ(w->HuaBi_amin_left->name(), "HuaBi_amin");
    game->curentGameScene = GameScene::MainUIScene;
    GameRespons::ChanggeUILaout.Raise();
    EXPECT_EQ(w->StepPanelPosition(), Panel_Time::kLeft);
    EXPECT_EQ(w->HuaBi_amin_left->name(), "HuaBi_amin_time");
}

// A dimming window draws above the step panel, so its scrim dims the pill as well.
TEST_F(WindowsTest, DimmingWindowsDrawAboveTheStepPanel) {
    Start();
    Panel_Time* steps = Show<Panel_Time>();
    // Canvases without overrideSorting are passed over, since their own sortingOrder has no
    // effect. The result is the highest order at which a part of the window really draws.
    auto topOf = [](BaseWindow* w) {
        std::vector<engine::ui::Canvas*> panels;
        w->node()->GetComponentsInChildren(panels, true);
        int top = 0;
        for (engine::ui::Canvas* c : panels)
            if (c->overrideSorting) top = std::max(top, c->sortingOrder);
        return top;
    };
    for (BaseWindow* w : std::initializer_list<BaseWindow*>{Show<Panel_Set>(), Show<Panel_Guide>()}) {
        SCOPED_TRACE(w->windowName());
        // Without a collider background there would be no scrim, and the depth comparison would
        // say nothing about dimming.
        ASSERT_TRUE(w->HasColliderBg());
        EXPECT_GT(w->MinPanelDepth, topOf(steps));
    }
}

// The offer opens in two ways, by the out-of-steps event and by a tap on the ring. Accepting it
// closes the popup and raises StepAD with a callback, and the reward animation waits for that
// callback.
TEST_F(WindowsTest, TheStepOfferAndItsNotice) {
    Start();
    Panel_Time* w = Show<Panel_Time>();
    EXPECT_FALSE(Active(w, "Popup"));
    GameRespons::ShowPopStepAD.Raise();
    EXPECT_TRUE(Active(w, "Popup"));
    auto shown = events.Named("s_step_ad_show");
    ASSERT_EQ(shown.size(), 1u);
    // The parameter is sent as text, so the game's step count is turned into a string before
    // comparing.
    EXPECT_EQ(std::get<std::string>(shown[0]->params.at("stepnumber")), std::to_string(game->stepnum));
    Press(w, "Popup/close_pop");
    EXPECT_FALSE(Active(w, "Popup"));

    // The listener stands in for the video player. It keeps the completion callback instead of
    // calling it, so the test decides when the video has ended.
    std::vector<std::function<void()>> asked;
    GameRespons::StepAD.Add([&](std::function<void()> done) { asked.push_back(std::move(done)); });
    Press(w, "StepTime/btn_time");
    EXPECT_TRUE(Active(w, "Popup"));
    Press(w, "Popup/Watch_boom");
    EXPECT_FALSE(Active(w, "Popup"));
    ASSERT_EQ(asked.size(), 1u);
    // Calling the stored callback plays the end of the video, which starts the brush animation;
    // the animation is over again within 1.1 seconds.
    asked[0]();
    EXPECT_TRUE(Active(w, "HuaBi_amin_time"));
    Seconds(1.1f);
    EXPECT_FALSE(Active(w, "HuaBi_amin_time"));

    GameRespons::ShowNoStepAD.Raise();
    EXPECT_TRUE(Active(w, "Popup_noad"));
    Press(w, "Popup_noad/watch");
    EXPECT_FALSE(Active(w, "Popup_noad"));
}

// ---- screenshots ----

TEST_F(WindowsTest, AScreenshotGoesToThePicturesFolderAndAFolderThatCannotBeWrittenIsANotice) {
    Start();
    Panel_Time* w = Show<Panel_Time>();
    ScreenShot* shot = w->screenShot();
    ASSERT_NE(shot, nullptr);
    // The game reaches the saver through its own pointer, which must be the panel's component and
    // not a second one.
    EXPECT_EQ(game->screenShot, shot);

    // The folder is redirected before the press, so the picture stays inside the test's data.
    shot->folder = data / "Pictures" / "Tessera";
    Press(w, "StepTime/screenShot");
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(shot->folder))
        files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    EXPECT_EQ(name.rfind("ARScreenShot", 0), 0u);
    EXPECT_EQ(name.substr(name.size() - 4), ".png");
    // Reading the file back shows that a decodable image was written and not just a file with the
    // right name.
    auto png = engine::ReadPng(files[0]);
    ASSERT_TRUE(png.has_value());
    EXPECT_GT(png->width, 0);
    EXPECT_TRUE(Active(w, "Toast"));
    EXPECT_EQ(w->node()->Find("Toast/Text")->GetComponent<LocalizationText>()->keyString(),
              Panel_Time::kSavedKey);
    // Waiting past the toast's life also means the toast checked below belongs to the second
    // press.
    Seconds(2.2f);
    EXPECT_FALSE(Active(w, "Toast"));

    // A file where the folder should be: nothing is written, the player is told, the log says why.
    std::ofstream(data / "blocked") << "not a folder";
    shot->folder = data / "blocked" / "Tessera";
    // The capture must exist before the press to see the error logged during it.
    engine::LogCapture log;
    Press(w, "StepTime/screenShot");
    EXPECT_TRUE(log.HasErrors());
    EXPECT_EQ(w->node()->Find("Toast/Text")->GetComponent<LocalizationText>()->keyString(),
              Panel_Time::kNotSavedKey);
    EXPECT_TRUE(w->IsShown());
    Frames(2);
}

// The toast's pill is its text's measured size plus room on every side, in every script: Thai's
// tall marks and a long Russian line alike stay clear of its edge.
TEST_F(WindowsTest, TheToastFitsItsTextWithRoomAroundIt) {
    // Start(false) runs the game without video offers, which is what turns the event raised below
    // into a toast.
    Start(false);
    Panel_Time* w = Show<Panel_Time>();
    for (const char* language : {"en", "th", "ru"}) {
        SCOPED_TRACE(language);
        // The language changes before the toast is raised, so the pill is measured for the new
        // text and font.
        LocalizationMgr::CheckSystemLanguage(false, language);
        GameRespons::ShowPopStepAD.Raise(); // no video offer: the notice instead
        Frames(1);
        ASSERT_TRUE(Active(w, "Toast"));
        auto* text = w->node()->Find("Toast/Text")->GetComponent<engine::ui::Text>();
        const engine::Vec2 pill =
            w->node()->Find("Toast")->GetComponent<engine::ui::RectTransform>()->sizeDelta();
        const engine::Vec2 box = text->rectTransform()->sizeDelta();
        // A line wider than the maximum wraps, so the box needs no more than the smaller of the
        // two widths. The half unit here and below absorbs rounding.
        EXPECT_GE(box.x, std::min(text->preferredWidth(), Panel_Time::kToastMaxText) - 0.5f);
        EXPECT_GE(box.y, text->preferredHeight() - 0.5f);
        // The padding counts twice, once for each side, so the pill must exceed the text box by at
        // least that sum.
        EXPECT_GE(pill.x - box.x, 2 * Panel_Time::kToastPadding.x - 0.5f);
        EXPECT_GE(pill.y - box.y, 2 * Panel_Time::kToastPadding.y - 0.5f);
    }
    // The language is static state that outlives this test, so it is put back for the tests that
    // follow.
    LocalizationMgr::CheckSystemLanguage(false, "en");
}

TEST(ScreenShotName, IsTheTimeAsAFileTime) {
    // A file time counts steps of 100 nanoseconds from the start of 1601, so the Unix epoch is
    // already a large number.
    EXPECT_EQ(ScreenShot::FileTime(engine::WallTime{}), "116444736000000000");
    // One second is 10,000,000 steps and five microseconds are 50, so the value grows by
    // 10,000,050. Rounding to whole milliseconds would lose the final 50.
    EXPECT_EQ(
        ScreenShot::FileTime(engine::WallTime{} + std::chrono::seconds(1) + std::chrono::microseconds(5)),
        "116444736010000050");
}

// These tests change the process environment, so SetUp records the variables involved and TearDown
// puts them back.
class PicturesDirTest : public ::testing::Test {
protected:
    // The process id keeps test programs running at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("tessera-pictures-" + std::to_string(::getpid()));
    // An empty optional means the variable was not set, which differs from being set to an empty
    // string: TearDown unsets the first and restores the second.
    std::map<std::string, std::optional<std::string>> saved;
    void SetUp() override {
        for (const char* name : {"HOME", "XDG_PICTURES_DIR", "XDG_CONFIG_HOME"}) {
            const char* v = std::getenv(name);
            saved[name] = v ? std::optional<std::string>(v) : std::nullopt;
        }
        fs::create_directories(dir / "config");
    }
    void TearDown() override {
        for (auto& [name, value] : saved)
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        fs::remove_all(dir);
    }
};

// An absolute XDG_PICTURES_DIR is taken as it is. Without one, the line in user-dirs.dirs counts,
// with $HOME expanded. A relative value is ignored, and with nothing usable the folder is Pictures
// under the home directory.
TEST_F(PicturesDirTest, FollowsTheUsersFolders) {
    struct Case {
        const char* env;      // XDG_PICTURES_DIR, or nullptr
        const char* userDirs; // the line in user-dirs.dirs, or nullptr
        std::string expect;
    };
    const std::string home = (dir / "home").string();
    const Case cases[] = {
        {"/srv/pics", nullptr, "/srv/pics"},
        {nullptr, "XDG_PICTURES_DIR=\"$HOME/Bilder\"", home + "/Bilder"},
        {"relative/pics", nullptr, home + "/Pictures"},
        {nullptr, nullptr, home + "/Pictures"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expect);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        if (c.env)
            ::setenv("XDG_PICTURES_DIR", c.env, 1);
        else
            ::unsetenv("XDG_PICTURES_DIR");
        // Clears what an earlier case wrote, so its line cannot decide this one; removing a
        // missing file is no error.
        fs::remove(dir / "config" / "user-dirs.dirs");
        // The file opens with a comment line, so the reader has to get past lines that are not
        // settings.
        if (c.userDirs)
            std::ofstream(dir / "config" / "user-dirs.dirs") << "# written by xdg-user-dirs\n"
                                                             << c.userDirs << "\n";
        EXPECT_EQ(engine::PicturesDir(), fs::path(c.expect));
        // The environment changes between cases in one process, so both functions must look it up
        // on each call; a cached answer would fail from the second case on.
        EXPECT_EQ(ScreenShot::DefaultFolder(), fs::path(c.expect) / "Tessera");
    }
}

// ---- settings ----

TEST_F(WindowsTest, TheSwitchesHoldAcrossRuns) {
    // Each further Start in this test begins a new run on the same data, so a switch keeps its
    // position only if it was saved.
    Start();
    Panel_Set* w = Show<Panel_Set>();
    ASSERT_TRUE(w->sound_con && w->music_con);
    EXPECT_TRUE(w->sound_con->on());
    EXPECT_TRUE(w->music_con->on());
    Press(w, "bg/sound/sound_btn");
    // The knob slides to its place, so its position is read after the movement has had time to
    // end.
    Seconds(0.4f);
    EXPECT_FALSE(w->sound_con->on());
    EXPECT_FALSE(Active(w, "bg/sound/choice"));
    // Off puts the knob at minus kKnobX, to the left of the centre.
    EXPECT_FLOAT_EQ(
        w->node()->Find("bg/sound/hand")->GetComponent<engine::ui::RectTransform>()->anchoredPosition().x,
        -Toogle_com::kKnobX);
    // The sound manager keeps the inverse: switched off in the window means soundOff is true.
    EXPECT_TRUE(SoundManager::Instance()->soundOff);

    struct Step {
        const char* press; // pressed in this run, after checking
        bool soundOn, musicOn;
    };
    // A step lists what the new run must find, then what to press for the one after. Sound was
    // switched off above, so the first finds false and true and turns the music off. The second
    // finds both off and turns the sound on. The last finds true and false and presses nothing.
    for (const Step& s : {Step{"bg/music/music_btn", false, true}, Step{"bg/sound/sound_btn", false, false},
                          Step{nullptr, true, false}}) {
        Start();
        // The window pointer from the run before is replaced here, as it belongs to a run that has
        // ended.
        w = Show<Panel_Set>();
        EXPECT_EQ(w->sound_con->on(), s.soundOn);
        EXPECT_EQ(w->music_con->on(), s.musicOn);
        EXPECT_EQ(Active(w, "bg/sound/choice"), s.soundOn);
        EXPECT_EQ(Active(w, "bg/music/choice"), s.musicOn);
        // The saved switch must also reach the sound manager at the start of a run, not just the
        // picture in the window.
        EXPECT_EQ(SoundManager::Instance()->ISBGMON(), s.musicOn);
        if (s.press) Press(w, s.press);
    }
    Press(w, "bg/close");
    EXPECT_FALSE(w->IsShown());
}

// ---- rating window and feedback ----

TEST(FeedbackMail, EscapesAsAFormWithSpacesAsPercentTwenty) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Escaping works on UTF-8 bytes, so each of the two Chinese characters becomes three percent
    // codes. A plus sign must be escaped as %2B, or a form decoder would read it as a space.
    for (const Case& c :
         {Case{"Tessera", "Tessera"}, Case{"a b+c", "a%20b%2Bc"}, Case{"邮件", "%E9%82%AE%E4%BB%B6"},
          Case{"x&y=z?\n", "x%26y%3Dz%3F%0A"}, Case{"", ""}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(FeedbackLinks::Escape(c.in), c.out);
    }
    // The subject is also appended to the body, after the two line breaks that the body text
    // brings along.
    EXPECT_EQ(FeedbackLinks::MailUrl("me@example.org", "Tessera", "Hi there\n\n"),
              "mailto:me@example.org?subject=Tessera&body=Hi%20there%0A%0ATessera");
}

class StarTest : public WindowsTest {
protected:
    bool Mail(const std::string& url) { return url.rfind("mailto:", 0) == 0; }
};

// Fewer than five stars (or none yet) write to us; five open the game's page. The choice is
// kept between shows.
TEST_F(StarTest, TheChoiceSendsAMailOrOpensTheStorePage) {
    // Taps are node numbers counted from zero, so 4 is the fifth star. The last tap decides: after
    // {4, 3} four stars are chosen and the button writes a mail, while the text is still the
    // fiveStar one.
    struct Case {
        std::vector<int> taps; // star nodes tapped, in order, before "reward_btn"
        bool store;
        std::string_view text;
    };
    const Case cases[] = {
        {{}, false, Panel_Star::fourStar}, {{2}, false, Panel_Star::fourStar},
        {{4}, true, Panel_Star::fiveStar}, {{4, 3}, false, Panel_Star::fiveStar},
        {{}, false, Panel_Star::fiveStar}, // keeps the 4 of the last case
    };
    // A single run serves all the cases, because the last one depends on the choice made before
    // it; their order matters.
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "taps " << c.taps.size() << (c.taps.empty() ? -1 : c.taps.back()));
        opened.clear();
        Panel_Star* w = Show<Panel_Star>();
        // The stars come up dark at every showing here, although the earlier choice is still held
        // in currentStar.
        for (int star = 0; star < 5; ++star)
            EXPECT_FALSE(w->StarLit(star));
        for (int t : c.taps)
            Press(w, "bg/startlist/" + std::to_string(t));
        // Stars light up only after a tap in this showing. With currentStar at 4, stars 0 to 3 are
        // lit and star 4 stays dark.
        for (int star = 0; star < 5; ++star)
            EXPECT_EQ(w->StarLit(star), !c.taps.empty() && star < w->currentStar);
        EXPECT_EQ(w->text->keyString(), c.text);
        Press(w, "bg/reward_btn");
        // One press opens exactly one address, which also makes the index below valid.
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(Mail(opened[0]), !c.store);
        if (c.store) {
            EXPECT_EQ(opened[0], FeedbackLinks::kStorePage);
        }
        EXPECT_FALSE(w->IsShown());
    }
}

TEST_F(StarTest, TheMailIsAddressedAndWorded) {
    Start();
    Press(Show<Panel_Star>(), "bg/reward_btn");
    ASSERT_EQ(opened.size(), 1u);
    // The expected link is put together from the localized body, two line breaks and the name. The
    // line breaks go through Escape with the body, since raw ones may not stand in a URL.
    // GetString's result is used unchecked, so the key must have a text.
    const std::string expect =
        "mailto:" + std::string(FeedbackLinks::kFeedbackAddress) + "?subject=Tessera&body=" +
        FeedbackLinks::Escape(*LocalizationMgr::GetString(FeedbackLinks::kMailBodyKey) + "\n\n") + "Tessera";
    EXPECT_EQ(opened[0], expect);
    // The window and the shared helper must give the same link, as the feedback button uses it
    // too.
    EXPECT_EQ(FeedbackLinks::FeedbackMailUrl(), expect);
}

TEST_F(StarTest, AMailThatDoesNotOpenLeavesTheAddressOnShow) {
    Start();
    openerWorks = false;
    Panel_Star* w = Show<Panel_Star>();
    engine::LogCapture log;
    Press(w, "bg/reward_btn");
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(log.HasErrors());
    ASSERT_TRUE(w->IsShown()) << "the player can still write to us";
    EXPECT_TRUE(w->AddressShown());
    auto* address = w->FindComponent<engine::ui::Text>("bg/address");
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->text(), FeedbackLinks::kFeedbackAddress);
    // The address takes the place of the stars, so the row of stars is turned off while it shows.
    EXPECT_FALSE(w->FindNode("bg/startlist")->activeSelf());
    Press(w, "bg/close");
    EXPECT_FALSE(w->IsShown());
    // The failure state belongs to one showing. Showing the window again resets it, or the stars
    // would stay hidden for good.
    EXPECT_FALSE(Show<Panel_Star>()->AddressShown()) << "the next showing has its stars again";
    w->Hide();
    // Declining opens nothing.
    opened.clear();
    // The earlier pointer is still good for checking, because Show brings back the same window.
    for (const char* b : {"bg/cancle_btn", "bg/close"}) {
        Press(Show<Panel_Star>(), b);
        EXPECT_FALSE(w->IsShown()) << b;
    }
    EXPECT_TRUE(opened.empty());
}

// The feedback button works outside the rating window: EmailManager sits on a parent node and
// answers the button on its child named "email".
TEST_F(StarTest, TheFeedbackButtonWritesTheMail) {
    Start();
    engine::Node* holder = run().scene().CreateNode("Feedback");
    engine::Node* email = run().scene().CreateNode("email", holder);
    email->AddComponent<engine::ui::RectTransform>();
    auto* button = email->AddComponent<engine::ui::Button>();
    // Added after the child and its button exist, and given a frame before the click, so the
    // component can find the button and listen to it.
    holder->AddComponent<EmailManager>();
    Frames(1);
    button->Click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], FeedbackLinks::FeedbackMailUrl());
}

// The game asks when the completion begins, before the finish window exists in this run; the
// prompt waits for it and comes once: never again, in this run or the next, once it was asked.
TEST_F(FinishTest, TheRatingPromptComesUpOverTheFinishWindow) {
    Begin(true);
    // Raised with no finish window about, the request has to be remembered and not dropped; the
    // two frames show that nothing comes up too early.
    GameRespons::Showevaluate.Raise();
    Frames(2);
    EXPECT_FALSE(Shown<Panel_Star>());
    Panel_GameFinish* w = Show<Panel_GameFinish>("Ferris Wheel");
    // No frame is run here: the waiting prompt comes up as part of showing the finish window.
    EXPECT_TRUE(Shown<Panel_Star>());
    Press(Find<Panel_Star>(), "bg/close");
    w->Hide();
    Frames(2);
    // The remembered request was used up by the first showing, so a second finish window brings no
    // prompt.
    Show<Panel_GameFinish>("Ferris Wheel");
    EXPECT_FALSE(Shown<Panel_Star>());
    GameRespons::Showevaluate.Raise();
    Frames(2);
    EXPECT_FALSE(Shown<Panel_Star>()) << "asked once already";
    EXPECT_TRUE(GameWindows::RatingAsked());
    EXPECT_FALSE(GameWindows::AskRating()) << "the placement's ask is the same one";
}

// ---- guide, check box, no video ----

TEST_F(WindowsTest, TheGuideTurnsItsPagesAndIsSeenOnceClosed) {
    // The number tells listeners how the guide was closed: 0 by the close button, 1 by the button
    // on the last page. Both count as having seen it.
    for (auto [button, how] : {std::pair{"Image/close", 0}, std::pair{"Image/close_gui", 1}}) {
        SCOPED_TRACE(button);
        Start();
        std::vector<int> closed;
        GameRespons::CloseGuide.Add([&](int h) { closed.push_back(h); });
        Panel_Guide* w = Show<Panel_Guide>();
        ASSERT_EQ(w->page(), 0);
        // With fewer than two pages the turning loop below would press nothing and prove nothing.
        ASSERT_GE(w->pageCount(), 2);
        // Counting from 1 gives one press fewer than there are pages: with four pages, three
        // presses lead from page 0 to page 3.
        for (int i = 1; i < w->pageCount(); ++i)
            Press(w, "Image/btn_next");
        EXPECT_EQ(w->page(), w->pageCount() - 1);
        // The last page swaps the Next button for the closing one, so the player cannot turn past
        // the end.
        EXPECT_FALSE(Active(w, "Image/btn_next"));
        EXPECT_TRUE(Active(w, "Image/close_gui"));
        Press(w, button);
        EXPECT_FALSE(w->IsShown());
        EXPECT_TRUE(DateManager::Instance()->userDate.IsGuide);
        EXPECT_EQ(closed, std::vector<int>{how});
    }
}

// The zoom page tells a desktop player about the wheel and the drag, not a pinch, in every
// language the game ships.
TEST_F(WindowsTest, TheGuidesZoomPageNamesTheDesktopsControls) {
    Start();
    Panel_Guide* w = Show<Panel_Guide>();
    auto* label = w->node()->Find(Panel_Guide::kZoomPage)->GetComponent<LocalizationText>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->keyString(), Panel_Guide::kZoomDesktop);
    for (const char* device : {"ru", "ja", "fr"}) {
        // The window stays open while the language changes, so the label has to pick up the new
        // text by itself.
        LocalizationMgr::CheckSystemLanguage(false, device);
        // A missing text becomes an empty string here, which cannot match a label that has fallen
        // back to its key.
        EXPECT_EQ(LocalizationMgr::GetString(Panel_Guide::kZoomDesktop).value_or(""), label->text())
            << device;
        // Guards against a language in which the key itself is on show, untranslated.
        EXPECT_NE(label->text(), Panel_Guide::kZoomDesktop) << device;
    }
}

TEST_F(WindowsTest, TheCheckBoxStoresWhetherTheOfferMayComeBack) {
    Start();
    Panel_Time* w = Show<Panel_Time>();
    GameRespons::ShowPopStepAD.Raise();
    auto* box = w->node()->Find("Popup/trigger")->GetComponent<TriggerforPopu>();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->GetTriggerState()); // an offer comes up unticked
    // Taken by reference, so the later checks see the stored value change. True in Popup_Panle
    // means the offer may come up by itself again.
    Currency& currency = DateManager::Instance()->currency;
    Press(w, "Popup/close_pop");
    EXPECT_TRUE(currency.Popup_Panle) << "closed unticked: it comes back";
    GameRespons::ShowPopStepAD.Raise();
    ASSERT_TRUE(Active(w, "Popup"));
    EXPECT_FALSE(box->GetTriggerState()) << "unticked again when it comes back";
    Press(w, "Popup/trigger");
    EXPECT_TRUE(box->GetTriggerState());
    // The tick is made first and the popup closed after it; the record is checked once both are
    // done.
    Press(w, "Popup/close_pop");
    EXPECT_FALSE(currency.Popup_Panle);
    // Out of steps again: no popup, a notice instead; the step ring still opens the offer.
    GameRespons::ShowPopStepAD.Raise();
    EXPECT_FALSE(Active(w, "Popup"));
    EXPECT_TRUE(Active(w, "Toast"));
    // Compared with the localized text and not with the key, so it holds whichever language the
    // run uses.
    EXPECT_EQ(w->Text("Toast/Text"), LocalizationMgr::TextOrKey(Panel_Time::kNoStepsKey));
    Press(w, "StepTime/btn_time");
    EXPECT_TRUE(Active(w, "Popup"));
    // With ima at zero, neither the tap nor Init may touch the record, which stays false from the
    // earlier close.
    box->ima = 0; // a box that does not drive the record
    Press(w, "Popup/trigger");
    box->Init();
    EXPECT_FALSE(currency.Popup_Panle);
}

TEST_F(WindowsTest, WithoutVideosTheStepPanelOffersNone) {
    Start(false);
    Panel_Time* w = Show<Panel_Time>();
    EXPECT_FALSE(Active(w, "StepTime/btn_time/Icon")) << "no plus on the ring";
    EXPECT_TRUE(Active(w, "StepTime/btn_time/Steps")) << "the steps' brush in its place";
    // Without videos the ring looks different and a tap on it opens nothing, since there would be
    // nothing to accept.
    Press(w, "StepTime/btn_time");
    EXPECT_FALSE(Active(w, "Popup"));
    GameRespons::ShowPopStepAD.Raise();
    EXPECT_FALSE(Active(w, "Popup"));
    EXPECT_TRUE(Active(w, "Toast"));
    // No offer was shown, so none may be reported either.
    EXPECT_TRUE(events.Named("s_step_ad_show").empty());
}

TEST_F(WindowsTest, TheNoVideoWindowAndNotice) {
    Start();
    // Both buttons do no more than close the window, and each round shows it anew.
    for (const char* b : {"bg/watch", "bg/close"}) {
        Panel_noad* w = Show<Panel_noad>();
        Press(w, b);
        EXPECT_FALSE(w->IsShown()) << b;
    }
    Panel_Time* time = Show<Panel_Time>();
    engine::Node* notice = time->node()->Find("Popup_noad");
    // The component is put on a node inside the step panel, where it serves as a handler of its
    // own and not as a window. OnButton returns whether it took the button: false must leave the
    // notice open, true closes it.
    auto* plain = notice->AddComponent<Popu_Noad>();
    notice->SetActive(true);
    // As a plain node it answers "close" and "ok" only.
    EXPECT_FALSE(plain->OnButton(time->node()->Find("Popup_noad/watch")));
    EXPECT_TRUE(notice->activeSelf());
    EXPECT_TRUE(plain->OnButton(time->node()->Find("Popup_noad/close")));
    EXPECT_FALSE(notice->activeSelf());
}

// The notice says why in the player's language, once each time saving starts to fail, and the
// writes held meanwhile reach the disk once it has room again (a file size limit of one byte is
// what a full disk looks like to the store).
TEST_F(WindowsTest, TheNoSaveNoticeSaysWhyOnceInThePlayersLanguageAndSavingResumes) {
    Start();
    // The language is set directly so that the exact French wording can be compared. It is static
    // state and is set back to English after the loop.
    LocalizationMgr::currentLanguageName = "c_french";
    const std::pair<engine::SaveTrouble, const char*> texts[] = {
        {engine::SaveTrouble::ReadOnly,
         "Impossible d’enregistrer la progression : le dossier de données est en lecture seule."},
        {engine::SaveTrouble::Full,
         "Impossible d’enregistrer la progression : le disque est plein. Elle sera "
         "enregistrée dès qu’il y aura de la place."}};
    for (const auto& [trouble, french] : texts) {
        // KeyFor turns the kind of trouble into a text key, and the window gets that key as its
        // argument to choose the message.
        Panel_NoSave* w = Show<Panel_NoSave>(std::string(Panel_NoSave::KeyFor(trouble)));
        EXPECT_EQ(w->FindComponent<LocalizationText>("bg/Text")->text(), french);
        Press(w, "bg/ok");
        EXPECT_FALSE(w->IsShown());
    }
    LocalizationMgr::currentLanguageName = "c_english";

    // SaveWatch is added by hand here; it is the part that notices failing writes, shows the
    // notice and tries again at intervals.
    run().scene().CreateNode("SaveWatch")->AddComponent<SaveWatch>();
    engine::Prefs& prefs = run().Get<engine::Prefs>();
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Writing past the file size limit raises SIGXFSZ, which ends the process by default. Ignored,
    // the write fails with an error instead, and the store can report it.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    // Just the soft limit is lowered. The hard limit keeps its value, because an unprivileged
    // process could not raise it again afterwards.
    struct rlimit full = {1, saved.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    // False says that the value did not reach the disk; it is held in memory and written later.
    EXPECT_FALSE(prefs.SetString("userdate", R"({"Gametimes":9})"));
    Frames(2);
    ASSERT_TRUE(Shown<Panel_NoSave>());
    EXPECT_EQ(Find<Panel_NoSave>()->FindComponent<LocalizationText>("bg/Text")->keyString(),
              Panel_NoSave::kFullKey);
    Press(Find<Panel_NoSave>(), "bg/close");
    // A second failing write during the same trouble adds to what is held but must not bring the
    // notice back.
    EXPECT_FALSE(prefs.SetString("currency", "{}"));
    // One second more than the retry interval makes sure that a retry has been tried, and has
    // failed, before the check.
    Seconds(SaveWatch::kRetrySeconds + 1);
    EXPECT_FALSE(Shown<Panel_NoSave>()) << "once while the trouble lasts";
    // The limit is lifted before the signal handler is restored. The other way round, a write in
    // between could end the process.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    Seconds(SaveWatch::kRetrySeconds + 1);
    EXPECT_EQ(prefs.heldWrites(), 0u) << "the held writes went through on their own";
    // A second Prefs opened on the same folder reads from the disk, so a value that is merely in
    // memory would not pass.
    EXPECT_EQ(engine::Prefs::Open(data)->GetString("userdate"), R"({"Gametimes":9})");
    EXPECT_FALSE(Shown<Panel_NoSave>());
}

// A run faster than real time (a script) could play on for seconds while a store is still in the
// writer's hands: half a second of play after the hand-over, the store is waited for.
TEST_F(WindowsTest, AStoreStillBeingWrittenAfterHalfASecondOfPlayIsWaitedFor) {
    Start();
    run().scene().CreateNode("SaveWatch")->AddComponent<SaveWatch>();
    engine::Prefs& prefs = run().Get<engine::Prefs>();
    sqlite3* other = nullptr; // holds the file's write lock, so that the writer waits for it
    ASSERT_EQ(sqlite3_open(prefs.path().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once; a plain BEGIN would wait until the first
    // write and block nobody.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        // The braces end the batch before any frame runs, so the store is on its way to the writer
        // when play goes on.
        engine::Prefs::Batch batch(&prefs);
        prefs.SetString("userdate", R"({"Gametimes":4})");
    }
    Frames(2);
    EXPECT_TRUE(prefs.writing()) << "not waited for at once";
    // The lock is released from another thread because this one is expected to block inside
    // Seconds until the write lands. Released here afterwards, it would never be reached.
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    // This much play takes far less real time than the 300 milliseconds the lock is held. The
    // write can be finished on return only if the frames stopped to wait for it.
    Seconds(SaveWatch::kLandSeconds);
    EXPECT_FALSE(prefs.writing());
    // The thread uses the connection, so it must have ended before the connection is closed.
    release.join();
    sqlite3_close(other);
    EXPECT_EQ(engine::Prefs::Open(data)->GetString("userdate"), R"({"Gametimes":4})");
}

} // namespace
} // namespace windowstest
