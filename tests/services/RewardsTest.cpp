// Rewarded videos on the desktop: the reward card, the plain back-end, the back-end singleton and
// the A/B tag record.
#include <algorithm>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "GatewayFixture.h"
#include "config/LocalizationText.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"
#include "game/GameManager.h"
#include "services/AdMgr.h"
#include "services/Panel_Reward.h"
#include "services/RewardCard.h"
#include "services/SDKDate.h"
#include "services/SDKManager.h"
#include "ui/UIManager.h"

namespace servicestest {
namespace {

// Every outcome a completion heard, in order.
struct Outcomes {
    std::vector<bool> heard;
    // The closure holds a pointer to this object, so an Outcomes has to stay alive and in place
    // for as long as a request made with it can still complete.
    std::function<void(bool)> Completion() {
        return [this](bool watched) { heard.push_back(watched); };
    }
};

// Window pixels of the card's close button (1080 × 1920 screen: canvas units are pixels): the
// card is 900 × 860 around the centre, the button 88 in from its top right corner.
constexpr engine::Vec2 kClosePx{540 + 450 - 88, 960 + 430 - 88};

class RewardCardTest : public GatewayTest {
protected:
    Panel_Reward* Card() { return UIManager::Instance()->FindWindow<Panel_Reward>(); }
    // Card() gives null while no reward window exists, so the pointer is tested before IsShown().
    bool CardShown() { return Card() && Card()->IsShown(); }
    // Press and release use the same pointer id at the same point with no frame between them,
    // which makes a click without a drag.
    void Tap(engine::Vec2 px) {
        auto& events = engine::ui::UiSystem::Of(host->run()).events();
        events.PointerDown(0, px);
        events.PointerUp(0, px);
    }
    // Joins the names of all active icons. Two icons left on would give a run-together name and
    // none would give empty text, so comparing with a single name also proves that exactly one is
    // showing.
    std::string ActiveIcon() {
        engine::Node* icons = Card()->node()->Find("Card/Icons");
        std::string active;
        for (size_t i = 0; i < icons->ChildCount(); ++i)
            if (icons->GetChild(i)->activeSelf()) active += icons->GetChild(i)->name();
        return active;
    }
};

// Ten frames are one second here, so a frame adds 0.1 s / 2 s = 0.05 to the fill. The tolerance of
// 0.06 therefore allows the fill to be one frame off.
TEST_F(RewardCardTest, TheCardFillsForTwoSecondsOfGameTimeThenGrantsOnce) {
    StartWithCard();
    AdMgr::Init();
    ASSERT_TRUE(AdMgr::IsCanPlayVideo());
    Outcomes outcomes;
    AdMgr::ShowRewardVideo("Item_bomb_AD", outcomes.Completion());
    ASSERT_TRUE(CardShown());
    Frames(10); // 1 s
    EXPECT_TRUE(outcomes.heard.empty());
    EXPECT_NEAR(Card()->fill(), 0.5f, 0.06f);
    EXPECT_NEAR(Card()->FindComponent<engine::ui::Image>("Card/Track/Fill")->fillAmount(), 0.5f, 0.06f);
    // 19 frames, or 1.9 s, so the card must still be pending. The next two frames carry it to 2.1
    // s, past the end without relying on the exact frame that reaches it.
    Frames(9);
    EXPECT_TRUE(outcomes.heard.empty()) << "granted before the two seconds were up";
    Frames(2);
    EXPECT_EQ(outcomes.heard, std::vector<bool>{true});
    EXPECT_FALSE(CardShown());
    // Three more seconds, longer than a whole fill, would expose a second grant from a card that
    // kept running after it was hidden.
    Frames(30);
    EXPECT_EQ(outcomes.heard, std::vector<bool>{true});
    // The shown card is reported as a video impression.
    EXPECT_EQ(EventNames(), std::vector<std::string>{"s_video_impressions"});
    EXPECT_EQ(Events()[0]["params"].dump(), R"({"POS":"POS"})");
}

TEST_F(RewardCardTest, ClosingTheCardFirstGivesFalseExactlyOnce) {
    StartWithCard();
    Outcomes outcomes;
    AdMgr::ShowRewardVideo("Item_hint_AD", outcomes.Completion());
    // Half a second in, the fill is at about a quarter, so the close comes well before the grant.
    Frames(5);
    Tap(kClosePx);
    Frames(1);
    EXPECT_EQ(outcomes.heard, std::vector<bool>{false});
    EXPECT_FALSE(CardShown());
    Frames(40); // the fill's end would have come here
    EXPECT_EQ(outcomes.heard, std::vector<bool>{false});
}

TEST_F(RewardCardTest, TheBackKeyOrAnyHideCountsAsClosing) {
    StartWithCard();
    Outcomes outcomes;
    AdMgr::ShowRewardVideo("Item_Brush_AD", outcomes.Completion());
    Frames(2);
    // Hides the card without touching its close button, so the false has to come from the hide
    // itself. The 40 frames that follow are 4 s, enough for a fill that was still running to add a
    // wrong true.
    UIManager::Instance()->HideAllWindow();
    Frames(40);
    EXPECT_EQ(outcomes.heard, std::vector<bool>{false});
}

// The replaced completion is dropped without an outcome: it hears neither true nor false, which is
// why the first list must still be empty at the end.
TEST_F(RewardCardTest, ANewRequestReplacesThePendingCompletionAndRestartsTheCard) {
    StartWithCard();
    Outcomes first, second;
    AdMgr::ShowRewardVideo("Item_bomb_AD", first.Completion());
    Frames(15); // 1.5 s into the first card
    AdMgr::ShowRewardVideo("Item_limit_AD", second.Completion());
    EXPECT_EQ(Card()->rewardKey(), "Reward: step limit");
    Frames(10); // 2.5 s after the first request, 1 s after the second
    EXPECT_TRUE(second.heard.empty()) << "the second card kept the first one's fill";
    // 21 frames after the second request, or 2.1 s, its own two seconds are over. The first
    // request is then 3.6 s old.
    Frames(11);
    EXPECT_TRUE(first.heard.empty());
    EXPECT_EQ(second.heard, std::vector<bool>{true});
}

TEST_F(RewardCardTest, TheCardNamesWhatEachPlacementGives) {
    struct Case {
        const char* placement;
        const char* key;
        const char* icon;
    };
    const Case cases[] = {
        {"Item_PaintBucket_AD", "Reward: paint bucket", "bucket"},
        {"Item_PaintBucket_4_AD", "Reward: paint bucket", "bucket"},
        {"Item_hint_AD", "Reward: magnifier", "magnifier"},
        {"Item_hint_10_AD", "Reward: magnifier", "magnifier"},
        {"Item_bomb_AD", "Reward: bomb", "bomb"},
        {"Item_bomb_6_AD", "Reward: bomb", "bomb"},
        {"Item_Brush_AD", "Reward: paint steps", "steps"},
        {"Item_Brush0_AD", "Reward: paint steps", "steps"},
        {"Item_limit_AD", "Reward: step limit", "capacity"},
        {"Item_Rainbow_AD", "Reward: a little gift", "gift"},
        {"", "Reward: a little gift", "gift"},
    };
    StartWithCard();
    // Brings the card up once so that its title can be read; the title is the same for every
    // placement and is not part of the table.
    AdMgr::ShowRewardVideo("Item_bomb_AD", [](bool) {});
    EXPECT_EQ(Card()->FindComponent<LocalizationText>("Card/Title")->keyString(), Panel_Reward::kTitleKey);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        // A new capture for each case keeps warnings of earlier placements out of this one's
        // count.
        engine::LogCapture log;
        // No frame runs between the cases, so each request replaces the one before it and has to
        // refill the texts and icons of a card that is already showing.
        AdMgr::ShowRewardVideo(c.placement, [](bool) {});
        EXPECT_EQ(Card()->FindComponent<LocalizationText>("Card/Reward")->keyString(), c.key);
        EXPECT_EQ(ActiveIcon(), c.icon);
        // A placement the content lookup does not know still gets a card, but must log exactly one
        // warning; a known one must log none.
        EXPECT_EQ(log.Texts(engine::LogLevel::Warning).size(),
                  RewardCardContentFor(c.placement).known ? 0u : 1u);
    }
}

TEST(RewardCardTexts, EveryTextTheCardShowsHasARowInEveryLanguage) {
    // The table is read from the source tree, without an engine. If it can't be opened the map
    // stays empty and each key below fails with a count of 0.
    std::ifstream in(fs::path(TESSERA_SOURCE_DIR) / "assets/tables/language.tsv");
    std::map<std::string, size_t> filled; // key → non-empty cells
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream row(line);
        // Splitting on tabs may drop an empty last cell, which does no harm because empty cells
        // are not counted.
        for (std::string cell; std::getline(row, cell, '\t');)
            cells.push_back(cell);
        if (!cells.empty())
            filled[cells[0]] =
                size_t(std::count_if(cells.begin(), cells.end(), [](auto& c) { return !c.empty(); }));
    }
    std::vector<std::string> keys = {std::string(Panel_Reward::kTitleKey)};
    for (const char* placement :
         {"Item_PaintBucket_AD", "Item_hint_AD", "Item_bomb_AD", "Item_Brush_AD", "Item_limit_AD", "?"})
        keys.emplace_back(RewardCardContentFor(placement).textKey);
    // Looking up a key that has no row inserts a count of 0, so a missing row fails with the key's
    // name in the message.
    for (const std::string& key : keys)
        EXPECT_EQ(filled[key], 13u) << key; // the key and twelve languages
}

class PlainBackEndTest : public GatewayTest {};

TEST_F(PlainBackEndTest, NoVideoIsEverAvailableAndARequestHearsFalseLaterWithoutAWindow) {
    StartPlain();
    EXPECT_FALSE(AdMgr::IsCanPlayVideo());
    EXPECT_FALSE(AdMgr::IsCanPlayVideo("Item_bomb_AD"));
    Outcomes outcomes;
    AdMgr::ShowRewardVideo("Item_bomb_AD", outcomes.Completion());
    EXPECT_TRUE(outcomes.heard.empty()) << "the completion ran inside its own request";
    Frames(3);
    EXPECT_EQ(outcomes.heard, std::vector<bool>{false});
    // Asks for the manager without creating it, so the check can't cause what it looks for. Having
    // no manager at all also means no window was opened.
    UIManager* manager = UIManager::InstanceNotAutoCreate();
    EXPECT_TRUE(!manager || !manager->FindWindow<Panel_Reward>());
}

TEST_F(PlainBackEndTest, AResultFromAnotherThreadReachesTheCompletionOnTheMainThread) {
    StartPlain();
    SDKManager* backEnd = SDKManager::Instance();
    // A default thread id belongs to no thread, so it marks that the completion has not run yet.
    std::thread::id heardOn;
    backEnd->PlayVideoComplete = [&](bool) { heardOn = std::this_thread::get_id(); };
    // Joining first means the result has been handed over before the next check, so an unchanged
    // id shows that it is waiting for a frame and was not run on the worker.
    std::thread([backEnd] { backEnd->DeliverVideoResult(true); }).join();
    EXPECT_EQ(heardOn, std::thread::id{});
    Frames(1);
    EXPECT_EQ(heardOn, std::this_thread::get_id());
    EXPECT_FALSE(backEnd->HasPendingVideo());
}

TEST_F(PlainBackEndTest, TheBackEndIsOneNodeAndNoneOnceTheAppQuits) {
    engine::Engine& run = StartPlain();
    SDKManager* backEnd = SDKManager::Instance();
    ASSERT_NE(backEnd, nullptr);
    EXPECT_EQ(SDKManager::Instance(), backEnd);
    EXPECT_EQ(backEnd->node()->name(), "(singleton)SDKManager");
    // The cast tells the two back-ends apart: null here means the plain one was chosen, and the
    // same cast succeeds after StartWithCard() below.
    EXPECT_EQ(dynamic_cast<RewardCard*>(backEnd), nullptr);

    // Capturing starts before the quit, and the first warning must be the singleton's, so the quit
    // itself may not log a warning ahead of it.
    engine::LogCapture log;
    run.Quit();
    EXPECT_EQ(SDKManager::Instance(), nullptr);
    EXPECT_FALSE(AdMgr::IsCanPlayVideo());
    // After the quit the request is dropped: the completion must not hear even false, unlike a
    // plain back-end that is still running.
    AdMgr::ShowRewardVideo("Item_bomb_AD", [](bool) { ADD_FAILURE() << "a completion after the quit"; });
    ASSERT_FALSE(log.Texts(engine::LogLevel::Warning).empty());
    EXPECT_TRUE(
        log.Texts(engine::LogLevel::Warning)[0].ends_with(" singleton already destroyed! returning null."));

    // The next run starts with a back-end again: the card this time.
    StartWithCard();
    ASSERT_NE(SDKManager::Instance(), nullptr);
    EXPECT_NE(dynamic_cast<RewardCard*>(SDKManager::Instance()), nullptr);
}

TEST_F(PlainBackEndTest, AdMgrInitConnectsItsEventsOnce) {
    StartWithCard();
    AdMgr::Init();
    AdMgr::Init();
    SDKManager* backEnd = SDKManager::Instance();
    ASSERT_EQ(backEnd->OnVideoClicked.size(), 1u);
    // Calls the connected handler directly, as no video is there to be clicked. A handler
    // connected twice would report the event twice.
    backEnd->OnVideoClicked[0]();
    EXPECT_EQ(EventNames(), std::vector<std::string>{"s_video_click_in"});
}

class SDKDateTest : public GatewayTest {};

TEST_F(SDKDateTest, TheTagRoundTripsThroughTheRealStoreAcrossRuns) {
    struct Case {
        std::string tag;
        bool abStep;
    };
    for (const Case& c : {Case{"mapinfo_B", false}, Case{"mapinfo", true}, Case{"", false}}) {
        SCOPED_TRACE(c.tag);
        StartPlain();
        SDKDate saved;
        saved.Date_Tag.Tag = c.tag;
        saved.Date_Tag.ABStep = c.abStep;
        saved.SaveSdkDate_tag();
        StartPlain(); // a new run on the same data folder
        GameManager* game = GameManager::Instance();
        // Starts the game with the opposite value, so the later check passes only if InitDate()
        // writes it. For "mapinfo" with true, the game begins at false.
        game->ABStep = !c.abStep;
        SDKDate loaded;
        loaded.InitDate();
        EXPECT_EQ(loaded.Date_Tag.Tag, c.tag);
        EXPECT_EQ(loaded.Date_Tag.ABStep, c.abStep);
        EXPECT_EQ(game->ABStep, c.abStep) << "the colouring game did not get the loaded ABStep";
        EXPECT_EQ(host->run().Get<engine::Prefs>().GetString("ABStep"), c.abStep ? "True" : "False");
    }
}

TEST_F(SDKDateTest, TheLoadOverwritesTheDefaultsWhateverIsStored) {
    struct Case {
        const char* what;
        // No value means the key is not written at all, which is a different case from storing
        // some text.
        std::optional<std::string> stored; // the text under "ABStep"
        bool abStep;
    };
    // Only the exact text "True" loads as true; "true" and "1" both load as false.
    const Case cases[] = {
        {"absent", std::nullopt, false}, {"True", "True", true},  {"lower case", "true", false},
        {"False", "False", false},       {"garbage", "1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Engine& run = StartPlain();
        // Runs share one data folder, so without this the text stored by the previous case would
        // still be there. It also leaves the tag absent in every case.
        run.Get<engine::Prefs>().DeleteAll();
        if (c.stored) run.Get<engine::Prefs>().SetString("ABStep", *c.stored);
        SDKDate date;
        date.InitDate();
        EXPECT_EQ(date.Date_Tag.ABStep, c.abStep);
        EXPECT_EQ(date.Date_Tag.Tag, "") << "an absent tag is empty text, not the constructor's \"-1\"";
    }
}

} // namespace
} // namespace servicestest
