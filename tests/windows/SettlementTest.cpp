// The settlement: the free raise, the video offer and its grant, the countdown, the declines and
// the hand-over to the finish window.
#include <optional>

#include "WindowsFixture.h"
#include "config/ExcelDataMgr.h"
#include "engine/ui/Text.h"
#include "hub/GameRespons.h"
#include "savedata/DateManager.h"
#include "services/Panel_Reward.h"
#include "windows/Panel_GameFinish.h"
#include "windows/Panel_Settlement.h"
#include "windows/Panel_noad.h"

namespace windowstest {
namespace {

// Drives the settlement window by button presses and simulated seconds, then checks the step cap,
// the stored raise, the steps, the sent events and the window that follows. A test calls Begin
// first: it empties the data folder, starts a run and sets the guide flag, the countdown and the
// two listeners; Open then shows the window on that run. guideRaises and limits belong to the
// fixture and not to the run, so a loop that begins again and checks them has to clear them
// itself.
class SettlementTest : public WindowsTest {
protected:
    int guideRaises = 0;
    // Caps announced through UpdateLimt, in order: the free raise is at the front, the latest
    // raise at the back.
    std::vector<int> limits;

    // A first run on an empty data folder.
    void Begin(bool rewards, bool sceneGuide, int countdown = -1) {
        // The old run goes before its folder is emptied, as a live one could still hold files open
        // there or write them again.
        host.reset();
        fs::remove_all(data);
        fs::create_directories(data);
        Start(rewards);
        DateManager::Instance()->userDate.SceneGuide = sceneGuide;
        tuning().time_countdown = countdown;
        // The looping tests expect exactly one raise after several Begins, so these listeners must
        // not outlive the run they were added to.
        GameRespons::ShowGuid_GotoScene.Add([this] { ++guideRaises; });
        GameRespons::UpdateLimt.Add([this](int c) { limits.push_back(c); });
    }
    table::gamePropsDefine& tuning() { return *ExcelDataMgr::Instance()->GetgameProps(); }
    Panel_Settlement* Open() { return Show<Panel_Settlement>("Ferris Wheel"); }
    int cap() { return tuning().Power_topLimit; }
    // The saved part of the raise, without the base: a stored 10 goes with a cap of 3010.
    int stored() { return DateManager::Instance()->timeforGame.LimtStep; }
    std::string Label(BaseWindow* w, std::string_view path) {
        return w->node()->Find(path)->GetComponent<engine::ui::Text>()->text();
    }
    // The finish window is up for the settlement's model.
    void ExpectFinishShown() {
        // A failed ASSERT returns from this helper alone; the calling test carries on.
        ASSERT_TRUE(Shown<Panel_GameFinish>());
        EXPECT_FALSE(Shown<Panel_Settlement>());
        EXPECT_TRUE(Active(Find<Panel_GameFinish>(), "btn_GOTO SCENES"));
    }
    // The staus of the latest s_increasebrush_show: 1 once the claim leads to an offer, 0 when the
    // video is chosen, -1 when it is declined. Nullopt means no such event was sent, which a plain
    // 0 could not tell apart.
    std::optional<int64_t> Staus() {
        auto shown = events.Named("s_increasebrush_show");
        if (shown.empty()) return std::nullopt;
        return std::get<int64_t>(shown.back()->params.at("staus"));
    }
};

TEST_F(SettlementTest, ShowsTheRaisesAndStartsOnTheFirstPanel) {
    Begin(true, true);
    // Read before Open, because opening already raises the cap to 3010 while the label still shows
    // 3000 with +10 beside it.
    const int startCap = cap();
    Panel_Settlement* w = Open();
    EXPECT_EQ(w->str, "Ferris Wheel");
    EXPECT_TRUE(w->FirstPanelShown());
    EXPECT_FALSE(w->OfferShown());
    EXPECT_EQ(Label(w, "Setitem/Get_Limt/limt/Text"), "10");
    EXPECT_EQ(Label(w, "Setitem/Get_Limt/paintpen/Text"), std::to_string(startCap));
    EXPECT_EQ(Label(w, "Setitem/Get_Limt/paintpen/Text/Text"), "+10");
    EXPECT_EQ(Label(w, "Setitem/Watch_Limt/Image (1)/Text"), "+100");
    EXPECT_EQ(Label(w, "Setitem/Watch_Limt/Image/Text"), "×500");
}

// The free raise, then the video: a watched card raises 3000 → 3010 → 3110 and adds 500 steps; a
// closed card leaves 3010 and the steps as they were. Either way the finish window follows.
TEST_F(SettlementTest, TheOfferGrantsOnlyForAWatchedVideo) {
    for (bool watch : {true, false}) {
        SCOPED_TRACE(watch ? "watched" : "closed");
        limits.clear();
        guideRaises = 0;
        Begin(true, true);
        // The starting values are taken before Open for the same reason: the free 10 is granted
        // there.
        const int startCap = cap(), startSteps = game->stepnum, startStored = stored();
        ASSERT_EQ(startCap, 3000);
        Panel_Settlement* w = Open();
        Press(w, "Setitem/Get_Limt/get_ad");
        EXPECT_EQ(cap(), startCap + 10);
        EXPECT_EQ(stored(), startStored + 10);
        EXPECT_EQ(limits.front(), startCap + 10);
        EXPECT_EQ(Staus(), 1);
        ASSERT_EQ(events.Named("s_finish_claim").size(), 1u);
        EXPECT_FALSE(w->FirstPanelShown());
        EXPECT_TRUE(Active(w, "Setitem/Shangxian_anim"));
        // Long enough for the raise animation to end and the offer to take its place.
        Seconds(1.1f);
        ASSERT_TRUE(w->OfferShown());
        EXPECT_FALSE(w->CountdownShown());
        EXPECT_FALSE(Active(w, "Setitem/Shangxian_anim"));

        Press(w, "Setitem/Watch_Limt/reward_ad");
        EXPECT_EQ(Staus(), 0);
        EXPECT_EQ(events.Named("s_video_show").size(), 1u);
        Panel_Reward* card = Find<Panel_Reward>();
        ASSERT_TRUE(card && card->running());
        Seconds(1.0f); // past the settlement's 0.99 s close; the card is still filling
        ExpectFinishShown();
        EXPECT_EQ(guideRaises, 1);
        if (watch) {
            // The card fills after the settlement has closed, so the grant must not depend on that
            // window still being up.
            Seconds(1.5f);
            EXPECT_EQ(cap(), startCap + 110);
            EXPECT_EQ(stored(), startStored + 110);
            // The 500 steps are cut off at the ceiling, so a start close to it gains less.
            EXPECT_EQ(game->stepnum, std::min(startSteps + 500, GameManager::kStepCeiling));
            EXPECT_EQ(limits.back(), startCap + 110);
            EXPECT_EQ(events.Named("s_video_reward").size(), 1u);
        } else {
            Press(card, "Card/Btn_Close");
            // The same wait as for the watched card, so a late grant would show up here.
            Seconds(1.5f);
            EXPECT_EQ(cap(), startCap + 10);
            EXPECT_EQ(stored(), startStored + 10);
            EXPECT_EQ(game->stepnum, startSteps);
            EXPECT_TRUE(events.Named("s_video_reward").empty());
        }
    }
}

TEST_F(SettlementTest, TheRaiseSurvivesARestart) {
    Begin(true, true);
    Press(Open(), "Setitem/Get_Limt/get_ad");
    // Start, unlike Begin, keeps the data folder, so the 10 has to come back from the save.
    Start(true);
    EXPECT_EQ(DateManager::Instance()->timeforGame.LimtStep, 10);
    EXPECT_EQ(cap(), 3010);
}

// The free raise is kept when the player leaves the game on the first panel, and collecting it
// afterwards does not give it twice.
TEST_F(SettlementTest, QuittingOnTheFirstPanelKeepsTheFreeRaise) {
    Begin(true, true);
    ASSERT_EQ(cap(), 3000);
    Panel_Settlement* w = Open();
    // The raise is applied and stored on opening; the press below only brings the label up to
    // date.
    EXPECT_EQ(cap(), 3010);
    EXPECT_EQ(stored(), 10);
    Press(w, "Setitem/Get_Limt/get_ad");
    EXPECT_EQ(cap(), 3010);
    EXPECT_EQ(Label(w, "Setitem/Get_Limt/paintpen/Text"), "3010");
    Begin(true, true);
    Open();
    Start(true); // the game quit with the first panel up
    EXPECT_EQ(DateManager::Instance()->timeforGame.LimtStep, 10);
    EXPECT_EQ(cap(), 3010);
}

TEST_F(SettlementTest, BeforeTheSceneryGuideTheClaimLeadsStraightOn) {
    Begin(true, false);
    Panel_Settlement* w = Open();
    Press(w, "Setitem/Get_Limt/get_ad");
    EXPECT_FALSE(Staus().has_value());
    // The hand-over falls between 0.8 s and 1.2 s after the claim.
    Seconds(0.8f);
    EXPECT_TRUE(Shown<Panel_Settlement>());
    Seconds(0.4f);
    ExpectFinishShown();
    EXPECT_FALSE(w->OfferShown());
    EXPECT_EQ(guideRaises, 1);
}

// Without a scenery there is no guide to give way to: the claim offers the video as after it.
TEST_F(SettlementTest, ForAModelWithoutASceneryTheClaimOffersTheVideoBeforeTheGuideToo) {
    Begin(true, false);
    Panel_Settlement* w = Show<Panel_Settlement>();
    Press(w, "Setitem/Get_Limt/get_ad");
    EXPECT_EQ(Staus(), 1);
    Seconds(1.1f);
    EXPECT_TRUE(w->OfferShown());
    EXPECT_TRUE(Shown<Panel_Settlement>());
    EXPECT_EQ(guideRaises, 0);
}

TEST_F(SettlementTest, WithoutAVideoTheClaimLeadsOnAtOnce) {
    Begin(false, true);
    // No time passes between the press and the check: with rewards off there is no offer to wait
    // for.
    Press(Open(), "Setitem/Get_Limt/get_ad");
    ExpectFinishShown();
    EXPECT_EQ(cap(), 3010);
    EXPECT_EQ(guideRaises, 1);
}

TEST_F(SettlementTest, DecliningTheOfferGrantsNothingMore) {
    for (std::string_view button : {"Setitem/Watch_Limt/giveup", "Setitem/Watch_Limt/close"}) {
        SCOPED_TRACE(button);
        guideRaises = 0;
        Begin(true, true);
        Panel_Settlement* w = Open();
        Press(w, "Setitem/Get_Limt/get_ad");
        Seconds(1.1f);
        Press(w, button);
        EXPECT_EQ(Staus(), -1);
        ExpectFinishShown();
        EXPECT_EQ(cap(), 3010);
        EXPECT_EQ(guideRaises, 1);
        // Declining must not bring up the video card either.
        EXPECT_FALSE(Shown<Panel_Reward>());
    }
}

// time_countdown −1 waits for a button; 0 or more counts down once a second and then leaves
// for the finish window without the guide hand.
TEST_F(SettlementTest, TheCountdown) {
    struct Case {
        int countdown;
        float wait;
        bool stillShown;
        std::string shows;
    };
    // The wait starts 1 s after the claim, with the offer up. From 5, 3.1 s take off three and
    // show "2", and at 5.2 s the window has gone.
    const Case cases[] = {
        {-1, 12.0f, true, ""}, {5, 0.1f, true, "5"}, {5, 3.1f, true, "2"},
        {5, 5.2f, false, ""},  {0, 0.2f, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "countdown " << c.countdown << " after " << c.wait << " s");
        guideRaises = 0;
        Begin(true, true, c.countdown);
        Panel_Settlement* w = Open();
        Press(w, "Setitem/Get_Limt/get_ad");
        Seconds(1.0f);
        // A countdown of 0 may already have closed the offer by now, so that case is let through.
        ASSERT_TRUE(w->OfferShown() || c.countdown == 0);
        Seconds(c.wait);
        EXPECT_EQ(Shown<Panel_Settlement>(), c.stillShown);
        if (c.stillShown) {
            EXPECT_EQ(w->CountdownShown(), c.countdown >= 0);
            if (!c.shows.empty()) {
                EXPECT_EQ(Label(w, "Setitem/Watch_Limt/time"), c.shows);
            }
        } else {
            ExpectFinishShown();
            // Running out of time raises no guide hand, unlike the buttons, which raise it once.
            EXPECT_EQ(guideRaises, 0);
        }
    }
}

TEST_F(SettlementTest, EverySentEventNamesTheModelsListNumber) {
    Begin(true, true);
    game->CurrentIndex = 7;
    Panel_Settlement* w = Open();
    Press(w, "Setitem/Get_Limt/get_ad");
    Seconds(1.1f);
    Press(w, "Setitem/Watch_Limt/reward_ad");
    // Covers the whole card, so the events of the grant are among those checked.
    Seconds(3);
    // Without this, an empty list would pass the loop unchecked.
    ASSERT_FALSE(events.sent.empty());
    for (const SentEvent& e : events.sent) {
        if (!e.params.count("stage")) continue;
        SCOPED_TRACE(e.name);
        EXPECT_EQ(std::get<int64_t>(e.params.at("stage")), 7);
        // True for names that begin with s_video, such as s_video_show and s_video_reward.
        if (e.name.rfind("s_video", 0) == 0) {
            EXPECT_EQ(std::get<std::string>(e.params.at("position")), "fix");
            EXPECT_EQ(std::get<std::string>(e.params.at("type")), "porp6");
        }
    }
}

} // namespace
} // namespace windowstest
