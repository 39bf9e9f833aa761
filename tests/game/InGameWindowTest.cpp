// The in-game window on a real run: the colour bar built from a level's colours, the slide and the
// reselection when a colour is finished, the percentage, the tool buttons' "AD" and their popups,
// the moving offer's timing, the idle hint, the paint-bucket guide, and the template's nodes.
#include "tests/game/ColouringFixture.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "config/LocalizationText.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/res/Resources.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiComponents.h"
#include "hub/EventSender.h"
#include "hub/GameRespons.h"
#include "savedata/DateManager.h"
#include "services/DesktopServices.h"
#include "ui/UIManager.h"
#include "ui/UIPortraitFrame.h"
#include "ui/UIWindowContentCheck.h"
#include "windows/Panel_Set.h"
#include "windows/Panel_Time.h"
#include "windows/Panle_Game.h"

namespace {

using engine::Vec2;

constexpr const char* kSmall = "路灯";

// A random source that gives the values it is told, then repeats the last.
struct FixedRandom : engine::Random {
    std::vector<float> values;
    size_t next = 0;
    // With no values it gives 0. Otherwise the index stops at the last entry, so {0.5, 0.1} yields
    // 0.5, 0.1, 0.1 and so on.
    float Value() override {
        if (values.empty()) return 0;
        float v = values[std::min(next, values.size() - 1)];
        ++next;
        return v;
    }
};

// Keeps each event with its parameters in the order sent. A test points game->Event_sDK at a local
// Recorder and sets it back to null at the end, since the pointer must not outlive the local.
struct Recorder : EventSender {
    std::vector<std::pair<std::string, AnalyticsParams>> events;
    void SendEvent(const std::string& name, const AnalyticsParams& params) override {
        events.push_back({name, params});
    }
};

class InGameWindowTest : public ColouringTest {
protected:
    // The run's rewarded videos: the reward card, or (false) none at all, as with --no-rewards.
    bool videos = true;
    void BeforeGame(engine::Engine& run) override {
        InstallDesktopServices(run, {.rewards = videos, .analytics = false, .dataDir = {}});
    }
    void SetUp() override {
        ColouringTest::SetUp();
        Open(kSmall);
        window = UIManager::Instance()->FindWindow<Panle_Game>();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->IsShown());
        Seconds(0.6f); // the load's own automatic selection
    }
    // Turns seconds into frames at 60 a second. Adding 0.5 rounds to the nearest frame, as the
    // cast alone would lose one whenever the float product falls just under a whole number: 0.35 s
    // is 21 frames.
    void Seconds(float s) { Frames(int(s * 60 + 0.5f)); }
    // Colours numbered 3, 1 and 7; 1 is already complete.
    ColorSummary ThreeColours() {
        ColorSummary summary;
        summary.Add({40, 40, 120, 255}, 3, 5, 0);   // dark: a white label
        summary.Add({200, 90, 90, 255}, 1, 4, 4);   // complete
        summary.Add({250, 240, 100, 255}, 7, 2, 1); // light: an ink label
        return summary;
    }
    // colorBlocks is indexed by the colour number, not by the place in the bar, so Block(7) is
    // right even when 7 is the second button shown.
    ColorBlock& Block(int number) { return *window->colorBlocks[size_t(number)]; }
    Vec2 At(int number) { return Block(number).rect->anchoredPosition(); }
    // A tap on a window button, as the debounce lets one through.
    void Press(engine::Node* node) {
        // A failed ASSERT leaves only this helper; the calling test goes on. The click is made on
        // the button itself, not at a screen position as with Tap, and the wait afterwards lets
        // the debounce run out before the next press.
        ASSERT_NE(node, nullptr);
        node->GetComponent<engine::ui::Button>()->Click();
        Seconds(0.2f);
    }

    Panle_Game* window = nullptr;
};

TEST_F(InGameWindowTest, TheBarShowsTheUnfinishedColoursInNumberOrderAndSelectsTheFirstAfterTheLayout) {
    GameRespons::ReColors.Raise(ThreeColours());
    // Colour 1 has 4 of its 4 boxes done and is left out.
    EXPECT_EQ(window->BarNumbers(), (std::vector<int>{3, 7}));
    EXPECT_FALSE(Block(1).node()->activeSelf());
    EXPECT_EQ(Block(3).text->text(), "3");
    EXPECT_EQ(Block(3).text->color, engine::Color::White());
    EXPECT_NE(Block(7).text->color, engine::Color::White());
    // One of the two boxes of colour 7 is painted, so its fill is 1 / 2.
    EXPECT_FLOAT_EQ(Block(7).pro->fillAmount(), 0.5f);
    EXPECT_FALSE(Block(3).button->interactable()) << "a sliding button takes no taps";
    EXPECT_GT(At(3).x, 1000.0f) << "buttons slide in from the right";
    Seconds(0.35f);
    EXPECT_EQ(At(3), (Vec2{100, -90}));
    // The first button rests at x = 100 and each further one 215 to the right: 100 + 215 = 315.
    EXPECT_EQ(At(7), (Vec2{315, -90}));
    // The content is one pitch wider than the buttons it shows, so two buttons give 215 * 3 = 645
    // and, once one has left, 215 * 2 = 430.
    EXPECT_FLOAT_EQ(window->rect->sizeDelta().x, 215 * 3);

    // The flash makes the buttons take taps at once, but the automatic selection comes later: not
    // yet after 0.35 s, done by 0.45 s.
    GameRespons::SceneFlash.Raise(0);
    EXPECT_TRUE(Block(3).button->interactable());
    Seconds(0.35f);
    EXPECT_NE(window->SelectedNumber(), 3);
    Seconds(0.1f);
    EXPECT_EQ(window->SelectedNumber(), 3);
    EXPECT_EQ(game->CurrentNumber, "3");
    // Scale tells the selected button from the rest: full size for 3, 0.7 for 7.
    EXPECT_FLOAT_EQ(Block(3).node()->localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(Block(7).node()->localScale().x, 0.7f);
}

TEST_F(InGameWindowTest, AFinishedColourLeavesTheBarAndTheNextSlidesLeftThenIsSelected) {
    struct Case {
        const char* name;
        bool bomb;
        bool levelComplete;
    };
    for (Case c : {Case{"by hand", false, false}, Case{"by the bomb", true, false},
                   Case{"last of level", false, true}}) {
        SCOPED_TRACE(c.name);
        // The bar is rebuilt for each case, because the one before has finished colour 3 and moved
        // 7.
        GameRespons::ReColors.Raise(ThreeColours());
        GameRespons::SceneFlash.Raise(0);
        Seconds(0.5f);
        ASSERT_EQ(window->SelectedNumber(), 3);
        // Colour 3 starts with 0 of 5 boxes painted, so five raises finish it. The arguments are
        // the number, whether the level is now complete, and whether the bomb did it; level
        // completion comes only with the fifth raise, and only in the last case.
        for (int i = 0; i < 5; ++i)
            GameRespons::ShotColor.Raise(3, c.levelComplete && i == 4, c.bomb);
        EXPECT_FALSE(Block(3).node()->activeSelf());
        EXPECT_EQ(window->BarNumbers(), (std::vector<int>{7}));
        EXPECT_FLOAT_EQ(window->rect->sizeDelta().x, 215 * 2);
        if (c.bomb) {
            EXPECT_EQ(At(7), (Vec2{100, -90})) << "the bomb's slide is at once";
        } else {
            Seconds(0.1f);
            // Colour 7 travels from 315 to 100. After 0.1 s it must be strictly between the two,
            // with half a unit of margin at each end, and after 0.25 s it must have arrived.
            EXPECT_GT(At(7).x, 100.5f);
            EXPECT_LT(At(7).x, 314.5f);
        }
        Seconds(0.15f);
        EXPECT_EQ(At(7), (Vec2{100, -90}));
        Seconds(0.1f);
        // With the level complete nothing is selected next, which reads as -1, even though this
        // summary still lists 7 as unfinished.
        EXPECT_EQ(window->SelectedNumber(), c.levelComplete ? -1 : 7);
        if (!c.levelComplete) {
            EXPECT_EQ(game->CurrentNumber, "7");
        }
    }
}

TEST_F(InGameWindowTest, NumbersTheBarCannotIndexAreLeftOffAndLoggedOnce) {
    // The capture has to exist before the first raise, since the one expected warning is written
    // then or not at all.
    engine::LogCapture log;
    ColorSummary summary;
    summary.Add({10, 200, 10, 255}, 25, 3, 0);
    summary.Add({10, 10, 200, 255}, 2, 3, 0);
    GameRespons::ReColors.Raise(summary);
    // The same summary again, then a shot at the missing number: neither may crash, put 25 in the
    // bar or add a second warning line.
    GameRespons::ReColors.Raise(summary);
    GameRespons::ShotColor.Raise(25, false, false);
    EXPECT_EQ(window->BarNumbers(), (std::vector<int>{2}));
    size_t lines = 0;
    // The comparison counts as 1 or 0, so lines ends as the number of matching warnings.
    for (const std::string& line : log.Texts(engine::LogLevel::Warning))
        lines += line.find("colour number 25") != std::string::npos;
    EXPECT_EQ(lines, 1u);
}

TEST_F(InGameWindowTest, ThePercentageRoundsDownAndAFinishedModelOffersTheReplay) {
    struct Case {
        float progress;
        const char* text;
        bool replay;
    };
    // The edges of the rounding: 0.29f is stored slightly below 0.29 yet must not drop to 28.9%,
    // and 0.9999f is 99.99%, which goes down to 99.9% so that 100% and the replay button wait for
    // exactly 1.
    for (Case c : {Case{0, "0%", false}, Case{0.001f, "0.1%", false}, Case{0.25f, "25%", false},
                   Case{0.29f, "29%", false}, Case{0.9999f, "99.9%", false}, Case{1, "100%", true}}) {
        SCOPED_TRACE(c.text);
        // Switched on before every case so that the last one shows ShowAllPro itself turning it
        // off.
        window->Btn_Remove->SetActive(true);
        GameRespons::ShowAllPro.Raise(c.progress);
        EXPECT_EQ(window->text_pro->text(), c.text);
        EXPECT_EQ(window->Btn_Replay->activeSelf(), c.replay);
        EXPECT_EQ(window->Btn_Remove->activeSelf(), !c.replay);
        EXPECT_FLOAT_EQ(window->pro_vuale->fillAmount(), c.progress);
    }
}

TEST_F(InGameWindowTest, ABombCountOfZeroReadsADAndItsButtonOpensThePopupInsteadOfArming) {
    Currency& wallet = DateManager::Instance()->currency;
    // An empty tool together with Popup_Panle set is what makes the button open its popup.
    wallet.BoomCount = 0;
    wallet.Popup_Panle = true;
    // Writing the count does not redraw the badge; ReFlash does, for one tool: 0 is the bucket, 1
    // the magnifier, 2 the bomb.
    game->ReFlash(2);
    EXPECT_EQ(window->text_boom->text(), "AD");
    Press(window->Btn_Boom);
    EXPECT_TRUE(window->Popup_boom->activeSelf());
    // It dims the step panel too: it draws above it.
    auto* steps = UIManager::Instance()->ShowWindow<Panel_Time>();
    ASSERT_NE(steps, nullptr);
    auto* layer = window->Popup_boom->GetComponent<engine::ui::Canvas>();
    ASSERT_TRUE(layer && layer->overrideSorting) << "the popup draws on a panel of its own";
    // Both must be compared with sorting overridden, or the popup's order would be that of its
    // parent canvas and this number would say nothing.
    EXPECT_GT(layer->sortingOrder, steps->MinPanelDepth);
    const std::string grant =
        window->Popup_boom->Find("content_ima/Text")->GetComponent<engine::ui::Text>()->text();
    // A search backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(grant.rfind("×", 0), 0u) << grant << " is written with the multiplication sign";
    EXPECT_FALSE(game->IsUseBoom);
    EXPECT_FALSE(window->boom_choiceed->activeSelf());
    EXPECT_FALSE(wallet.first_Watch_Popup);
    // The box comes up unticked; closing so keeps the popup, closing ticked stops it.
    engine::Node* tick = window->Popup_boom->Find("trigger/gou");
    EXPECT_FALSE(tick->activeSelf());
    Press(window->Popup_boom->Find("Pop_close"));
    EXPECT_FALSE(window->Popup_boom->activeSelf());
    EXPECT_TRUE(wallet.Popup_Panle);
    Press(window->Btn_Boom);
    ASSERT_TRUE(window->Popup_boom->activeSelf()) << "an unticked close brings the popup back";
    Press(window->Popup_boom->Find("trigger"));
    EXPECT_TRUE(tick->activeSelf());
    Press(window->Popup_boom->Find("Pop_close"));
    EXPECT_FALSE(wallet.Popup_Panle);

    // With bombs in stock the same button arms the tool instead. It then stops taking taps, unlike
    // the bucket's button, which stays live so that a second tap disarms.
    wallet.BoomCount = 2;
    game->ReFlash(2);
    EXPECT_EQ(window->text_boom->text(), "2");
    Press(window->Btn_Boom);
    EXPECT_TRUE(game->IsUseBoom);
    EXPECT_TRUE(window->boom_choiceed->activeSelf());
    EXPECT_TRUE(window->tip_boom->activeSelf());
    EXPECT_FALSE(window->Btn_Boom->GetComponent<engine::ui::Button>()->interactable());
    // With no video to show, the controller asks for the notice; either of its buttons closes it.
    for (const char* button : {"noad_ok", "noad_close"}) {
        GameRespons::PopNoad_gamePanel.Raise();
        EXPECT_TRUE(window->Popup_noad->activeSelf());
        Press(window->Popup_noad->Find(button));
        EXPECT_FALSE(window->Popup_noad->activeSelf()) << button;
    }
    // Arming the bucket cancels the bomb in the window and in the controller.
    wallet.PaintbucketCount = 1;
    game->ReFlash(0);
    Press(window->Btn_Paintbucket);
    EXPECT_FALSE(game->IsUseBoom);
    EXPECT_FALSE(window->boom_choiceed->activeSelf());
    EXPECT_TRUE(game->IsUsePainBucket);
    EXPECT_TRUE(window->paint_choiceed->activeSelf());
}

// Each popup stores its own box: the hidden ones' boxes (ticked in the template) never speak.
TEST_F(InGameWindowTest, ClosingAToolPopupStoresOnlyItsOwnBox) {
    Currency& wallet = DateManager::Instance()->currency;
    // All three boxes start ticked. Opening the magnifier's popup clears only its own, so a close
    // that also read a hidden popup's box would switch Popup_Panle off and fail below.
    for (engine::Node* trigger :
         {window->triggerforPopu_bucket, window->triggerforPopu_light, window->triggerforPopu_boom})
        trigger->Find("gou")->SetActive(true);
    wallet.MagnifierCount = 0;
    wallet.Popup_Panle = true;
    game->ReFlash(1);
    Press(window->Btn_Magnifier);
    ASSERT_TRUE(window->Popup_light->activeSelf());
    Press(window->Popup_light->Find("Pop_close"));
    EXPECT_TRUE(wallet.Popup_Panle) << "the magnifier's box was left unticked";
    EXPECT_TRUE(window->triggerforPopu_boom->Find("gou")->activeSelf()) << "a hidden popup is left alone";
}

// Without rewarded videos nothing offers one: a used-up tool reads a red 0 and does nothing,
// no popup opens and the moving offer never comes.
class InGameWindowWithoutVideosTest : public InGameWindowTest {
protected:
    // The constructor runs before SetUp, in time for the services to be installed with this value;
    // setting it in a test body would come too late.
    InGameWindowWithoutVideosTest() { videos = false; }
};

TEST_F(InGameWindowWithoutVideosTest, AUsedUpToolReadsZeroAndNoVideoIsOffered) {
    Currency& wallet = DateManager::Instance()->currency;
    // These are the settings under which a used-up tool opens its popup when videos exist, so the
    // popups staying shut is down to the missing videos alone.
    wallet.Popup_Panle = true;
    wallet.first_Watch_Popup = false;
    wallet.PaintbucketCount = wallet.MagnifierCount = wallet.BoomCount = 0;
    for (int tool : {0, 1, 2})
        game->ReFlash(tool);
    struct Case {
        engine::Node* button;
        engine::ui::Text* badge;
        engine::Node* popup;
    };
    for (const Case& c : {Case{window->Btn_Paintbucket, window->text_PaintBucket, window->Popup_bucket},
                          Case{window->Btn_Magnifier, window->text_Magnifier, window->Popup_light},
                          Case{window->Btn_Boom, window->text_boom, window->Popup_boom}}) {
        SCOPED_TRACE(c.button->name());
        EXPECT_EQ(c.badge->text(), "0");
        Press(c.button);
        EXPECT_FALSE(c.popup->activeSelf());
        EXPECT_FALSE(window->Popup_noad->activeSelf());
    }
    EXPECT_FALSE(game->IsUsePainBucket);
    EXPECT_FALSE(game->IsUseBoom);
    // Past half way, where the early offer would otherwise turn up within about a second; twenty
    // seconds leave it ample time to appear.
    window->ShowAllPro(0.6f);
    Seconds(20);
    EXPECT_FALSE(window->OfferRunning());
    for (engine::Node* offer :
         {window->Bucket_Ani_bucket, window->Bucket_Ani_magnifier, window->Bucket_Ani_boom})
        EXPECT_FALSE(offer->activeSelf());
}

// The armed bucket's look covers its button; a tap there still reaches the button and puts the
// bucket down again, and the next tap arms it once more. Nothing is spent by arming.
TEST_F(InGameWindowTest, TappingTheArmedBucketAgainDisarmsIt) {
    Currency& wallet = DateManager::Instance()->currency;
    // Two buckets, so the badge stays above zero and every tap is about arming, not about the
    // popup.
    wallet.PaintbucketCount = 2;
    DateManager::Instance()->userDate.PropGuide = true;
    game->ReFlash(0);
    Frames(2);
    Vec2 corners[4];
    window->Btn_Paintbucket->GetComponent<engine::ui::RectTransform>()->GetScreenCorners(corners);
    // Corners 0 and 2 lie opposite each other, so their midpoint is the centre. The tap goes in by
    // screen position, since Press would reach the button even if the armed look on top swallowed
    // real taps.
    const Vec2 centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    for (bool armed : {true, false, true}) {
        SCOPED_TRACE(armed ? "arming" : "disarming");
        Tap(centre);
        Seconds(0.2f);
        EXPECT_EQ(game->IsUsePainBucket, armed);
        EXPECT_EQ(window->paint_choiceed->activeSelf(), armed);
        EXPECT_EQ(window->tip->activeSelf(), armed);
    }
    EXPECT_EQ(wallet.PaintbucketCount, 2);
}

// A bar with more swatches than fit shows a fade at each end that hides some, and none where the
// bar ends in view.
TEST_F(InGameWindowTest, TheBarShowsWhichWayItScrolls) {
    engine::Node* left = window->node()->Find("Scroll View/MoreLeft");
    engine::Node* right = window->node()->Find("Scroll View/MoreRight");
    ASSERT_TRUE(left && right);
    GameRespons::ReColors.Raise(ThreeColours());
    Seconds(0.4f);
    EXPECT_FALSE(left->activeSelf());
    EXPECT_FALSE(right->activeSelf()) << "two swatches fit";

    ColorSummary many;
    // Nine swatches need far more width than two: by the rule of one spare pitch, 215 * 10 = 2150
    // against 645. The red value changes with n because ColorSummary merges entries of equal RGB,
    // which would leave fewer swatches.
    for (int n = 1; n <= 9; ++n)
        many.Add({uint8_t(20 * n), 100, 200, 255}, n, 3, 0);
    GameRespons::ReColors.Raise(many);
    Seconds(0.4f);
    EXPECT_FALSE(left->activeSelf());
    EXPECT_TRUE(right->activeSelf());
    auto* scroll = window->colorparent->GetComponent<engine::ui::ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    // A normalized position of 1 is the right-hand end; the fades are read two frames later, once
    // the window has had time to follow.
    scroll->SetHorizontalNormalizedPosition(1);
    Frames(2);
    EXPECT_TRUE(left->activeSelf());
    EXPECT_FALSE(right->activeSelf()) << "scrolled to the end";
}

TEST_F(InGameWindowTest, TheEarlyOfferComesPastHalfWayAndThePeriodicOneAboutAHundredSecondsAfter) {
    auto random = std::make_unique<FixedRandom>();
    // Each offer picks its tool by a random value: 0.5 gives the magnifier and 0.1 the bucket. In
    // State they are 1 and 0.
    random->values = {0.5f, 0.1f}; // the magnifier, then the bucket
    // The run takes ownership here, so the values have to be set before the move; random is null
    // afterwards.
    run().SetRandom(std::move(random));
    // An offer that is leaving is still active while its "out" state plays, so it counts as shown
    // only outside that state.
    auto shown = [this](engine::Node* offer) {
        auto* animator = offer->GetComponent<engine::ui::Animator>();
        return offer->activeSelf() && animator->currentState() != "out";
    };
    Seconds(3);
    EXPECT_FALSE(shown(window->Bucket_Ani_magnifier) || shown(window->Bucket_Ani_bucket))
        << "not before half way";
    window->ShowAllPro(0.6f);
    // The limit is in frames: 61 is just over one second.
    ASSERT_TRUE(Until([&] { return shown(window->Bucket_Ani_magnifier); }, 61));
    EXPECT_EQ(window->State, 1);
    EXPECT_FALSE(window->Bucket_Ani_bucket->activeSelf());
    // The line takes 10 s to fill, so a fill of 0.08 is reached after 0.8 s: still locked at 0.7
    // s, open at 0.9 s.
    Seconds(0.7f);
    EXPECT_FALSE(window->Bucket_Ani_magnifier_btn->interactable()) << "clickable only past the 0.08 fill";
    Seconds(0.2f);
    EXPECT_TRUE(window->Bucket_Ani_magnifier_btn->interactable());
    // Together with the waits above this is 10.2 s since the offer came, just past the full line.
    Seconds(9.3f);
    EXPECT_FALSE(shown(window->Bucket_Ani_magnifier)) << "the line fills in 10 s, then the offer leaves";
    // Now about 105 s since the early offer came. The periodic one must not be there yet, but has
    // to arrive within the 8 s that follow.
    Seconds(95);
    EXPECT_FALSE(shown(window->Bucket_Ani_bucket)) << "only one early offer per showing";
    ASSERT_TRUE(Until([&] { return shown(window->Bucket_Ani_bucket); }, 8 * 60));
    EXPECT_EQ(window->State, 0);
    // A fill of 0.05 is 0.5 s of the 10: locked at 0.45 s, open at 0.6 s.
    Seconds(0.45f);
    EXPECT_FALSE(window->Bucket_Ani_bucket_btn->interactable());
    Seconds(0.15f);
    EXPECT_TRUE(window->Bucket_Ani_bucket_btn->interactable()) << "a periodic offer is clickable past 0.05";
}

TEST_F(InGameWindowTest, TakingAnOfferSendsItsEventsAndStartsTheVideo) {
    Recorder recorder;
    game->Event_sDK = &recorder;
    auto random = std::make_unique<FixedRandom>();
    random->values = {0.9f}; // the bomb
    run().SetRandom(std::move(random));
    window->ShowAllPro(0.6f);
    // Waits for the button to unlock and not just for the offer to appear, as a press before that
    // would not count as taking it.
    ASSERT_TRUE(Until([&] { return window->Bucket_Ani_boom_btn->interactable(); }, 3 * 60));
    Press(window->Bucket_Ani_boom);
    EXPECT_EQ(window->Bucket_Ani_boom->GetComponent<engine::ui::Animator>()->currentState(), "out");
    EXPECT_FALSE(window->Bucket_Ani_boom_btn->interactable());
    bool click = false;
    // The name is tested first, so the parameter is looked up only on the event that carries it;
    // at would throw on one without a "position".
    for (const auto& [name, params] : recorder.events)
        if (name == "s_video_click" && std::get<std::string>(params.at("position")) == "moving") click = true;
    EXPECT_TRUE(click) << "the moving bomb offer asked for its video";
    // The offer still counts as running after it was taken, although its animator is already in
    // "out".
    EXPECT_TRUE(window->OfferRunning());
    game->Event_sDK = nullptr;
}

TEST_F(InGameWindowTest, TwentySecondsWithoutPaintingHintAtTheMagnifier) {
    engine::ui::Animator* hint = window->Btn_ma_ani;
    // While this flag is set the idle time does not build up. Had the 25 s counted, the hint would
    // come as soon as the flag drops, and the check at 19.8 s would fail.
    game->isShotColor = true;
    Seconds(25);
    EXPECT_EQ(hint->currentState(), "New State") << "no hint while the player paints";
    game->isShotColor = false;
    Seconds(19.8f);
    EXPECT_EQ(hint->currentState(), "New State");
    // 19.8 + 0.3 = 20.1 s without painting, just past the limit.
    Seconds(0.3f);
    EXPECT_EQ(hint->currentState(), "New State 0");
    Seconds(1.5f);
    EXPECT_EQ(hint->currentState(), "New State") << "the hint plays once and returns";
}

TEST_F(InGameWindowTest, TheGuideLiftsTheBucketAboveItsMaskUntilTheBucketIsPressed) {
    Recorder recorder;
    game->Event_sDK = &recorder;
    GameRespons::PaintbucketGuide.Raise();
    EXPECT_TRUE(window->Mask->activeSelf());
    EXPECT_TRUE(window->hand->activeSelf());
    auto* lifted = window->Btn_Paintbucket->GetComponent<engine::ui::Canvas>();
    // The guide puts this canvas on the button to lift it out of the window's own draw order and
    // over the mask, and a TouchReceiver with it so that it can still be tapped there.
    ASSERT_NE(lifted, nullptr);
    EXPECT_TRUE(lifted->overrideSorting);
    // The order is relative to the window's depth, so the button stays above the mask wherever the
    // window itself is stacked.
    EXPECT_EQ(lifted->sortingOrder, window->MinPanelDepth + 700);
    EXPECT_GT(lifted->sortingOrder, window->Mask->GetComponent<engine::ui::Canvas>()->sortingOrder);
    EXPECT_NE(window->Btn_Paintbucket->GetComponent<engine::ui::TouchReceiver>(), nullptr);
    ASSERT_FALSE(recorder.events.empty());
    EXPECT_EQ(recorder.events.back().first, "s_props_guide");
    EXPECT_EQ(std::get<std::string>(recorder.events.back().second.at("style")), "active");
    Seconds(0.25f);
    EXPECT_LT(window->hand->localScale().x, 0.95f) << "the hand taps";

    // The press ends the guide and must take both added components off again, or the button would
    // go on drawing above popups and other windows.
    Press(window->Btn_Paintbucket);
    EXPECT_FALSE(window->Mask->activeSelf());
    EXPECT_FALSE(window->hand->activeSelf());
    EXPECT_EQ(window->Btn_Paintbucket->GetComponent<engine::ui::Canvas>(), nullptr);
    EXPECT_EQ(window->Btn_Paintbucket->GetComponent<engine::ui::TouchReceiver>(), nullptr);
    game->Event_sDK = nullptr;
}

TEST_F(InGameWindowTest, TheBackKeyClosesTheTopPopupFirstAndThenLeavesTheModel) {
    // Collects the target of every Btn_Return raise, so the test can tell both that none came
    // early and that exactly one came in the end.
    std::vector<int> returns;
    GameRespons::Btn_Return.Add([&](int target) { returns.push_back(target); });
    // The key goes down for one frame and up again, so each call is a separate press, followed by
    // enough time for the debounce.
    auto back = [&] {
        input->OnKey(engine::KeyCode::Escape, true);
        Frames(1);
        input->OnKey(engine::KeyCode::Escape, false);
        Seconds(0.2f);
    };
    Currency& wallet = DateManager::Instance()->currency;
    wallet.BoomCount = 0;
    wallet.Popup_Panle = true;
    game->ReFlash(2);
    Press(window->Btn_Boom);
    // The notice opens over the bomb popup, which leaves three things to close: notice, popup,
    // window. Each back press may take only one.
    GameRespons::PopNoad_gamePanel.Raise();
    ASSERT_TRUE(window->Popup_boom->activeSelf());
    ASSERT_TRUE(window->Popup_noad->activeSelf());

    back();
    EXPECT_FALSE(window->Popup_noad->activeSelf()) << "the notice on top goes first";
    EXPECT_TRUE(window->Popup_boom->activeSelf());
    back();
    EXPECT_FALSE(window->Popup_boom->activeSelf());
    EXPECT_TRUE(window->IsShown());
    EXPECT_TRUE(returns.empty()) << "still colouring";
    back();
    EXPECT_FALSE(window->IsShown());
    EXPECT_EQ(returns, std::vector<int>{0}) << "back to the menu, as the back button goes";
}

TEST_F(InGameWindowTest, DigitKeysPressTheBarInSlotOrderAndADestroyedWindowLeavesTheHub) {
    GameRespons::ReColors.Raise(ThreeColours());
    GameRespons::SceneFlash.Raise(0);
    Seconds(0.6f);
    // Digit keys count places in the bar, not colour numbers: the bar shows 3 and 7, so the key 2
    // selects 7.
    input->OnKey(engine::KeyCode::Alpha2, true);
    Frames(1);
    input->OnKey(engine::KeyCode::Alpha2, false);
    Seconds(0.2f);
    EXPECT_EQ(window->SelectedNumber(), 7);
    EXPECT_EQ(game->CurrentNumber, "7");

    // Other listeners stay on this slot, so the test expects one handler fewer rather than none.
    // The magnifier's slot below has the window as its last listener and must end empty.
    const size_t before = GameRespons::ShotColor.Count();
    UIManager::Instance()->DestroyWindow(window);
    Frames(1);
    EXPECT_EQ(GameRespons::ShotColor.Count(), before - 1);
    EXPECT_EQ(GameRespons::ShowPro_ani_magnifier.Count(), 0u);
    // A handler left behind would be called here with a destroyed window.
    GameRespons::ShotColor.Raise(3, false, false); // nobody left to call
}

// What covers the bar takes the keys: a popup of this window, the guide's mask, or a window over
// it that takes the taps. Uncovered again, the key selects.
TEST_F(InGameWindowTest, DigitKeysDoNothingUnderAPopupAndSelectOnceItHasGone) {
    GameRespons::ReColors.Raise(ThreeColours());
    GameRespons::SceneFlash.Raise(0);
    Seconds(0.6f);
    ASSERT_EQ(window->SelectedNumber(), 3);
    auto key = [&](engine::KeyCode code) {
        input->OnKey(code, true);
        Frames(1);
        input->OnKey(code, false);
        Seconds(0.2f);
    };
    struct Cover {
        const char* name;
        std::function<void(bool)> set;
    };
    // Wraps a node as a cover that is simply switched on and off, so that popups and mask share
    // the loop with the settings window, which is shown and hidden through UIManager.
    auto node = [](engine::Node* n) { return [n](bool on) { n->SetActive(on); }; };
    const std::vector<Cover> covers = {
        {"tool popup", node(window->Popup_light)},
        {"no-video popup", node(window->Popup_noad)},
        {"guide mask", node(window->Mask)},
        {"settings window",
         [](bool on) {
             if (on)
                 UIManager::Instance()->ShowWindow<Panel_Set>();
             else
                 UIManager::Instance()->HideWindow<Panel_Set>();
         }},
    };
    for (const Cover& c : covers) {
        SCOPED_TRACE(c.name);
        c.set(true);
        Frames(2);
        // Colour 3 is selected and key 2 stands for 7, so a key that slipped through would show as
        // a change of selection.
        key(engine::KeyCode::Alpha2);
        EXPECT_EQ(window->SelectedNumber(), 3) << "the key went under the cover";
        EXPECT_EQ(game->CurrentNumber, "3");
        c.set(false);
        // Leaves time for the cover to go, above all the settings window, so that it cannot still
        // block keys when the next cover is tested.
        Seconds(0.5f);
    }
    // The same key now works, which proves that it was the covers that stopped it and not a dead
    // key.
    key(engine::KeyCode::Alpha2);
    EXPECT_EQ(window->SelectedNumber(), 7);
}

TEST_F(InGameWindowTest, TheWheelOverTheBarScrollsItAndTheSwatchUnderThePointerLightsUp) {
    ColorSummary twenty;
    // Numbers 0 to 19 all fit the bar. The colour values stay within a byte: red climbs to 10 + 19
    // * 12 = 238 and green falls to 200 - 19 * 9 = 29, and each pair is different, so no two
    // entries merge.
    for (int i = 0; i < 20; ++i)
        twenty.Add({uint8_t(10 + i * 12), uint8_t(200 - i * 9), 90, 255}, i, 4, 0);
    GameRespons::ReColors.Raise(twenty);
    GameRespons::SceneFlash.Raise(0);
    Seconds(0.6f);
    ASSERT_EQ(window->BarNumbers().size(), 20u);
    // The swatch's local origin turned into screen coordinates, so the pointer lands on it
    // wherever the layout has put it.
    const Vec2 over = Block(1).rect->LocalToScreen({0, 0});
    input->OnPointerMove(over);
    Frames(2);
    EXPECT_TRUE(Block(1).hover->node()->activeSelf());
    EXPECT_FALSE(Block(0).hover->node()->activeSelf());

    const float before = window->rect->anchoredPosition().x;
    // A negative y is the wheel turned down. The content then moves left, so its x must fall, by
    // more than one unit to rule out rounding.
    input->OnWheel({0, -1});
    Frames(2);
    EXPECT_LT(window->rect->anchoredPosition().x, before - 1) << "wheel down moves on to the later colours";
}

// The template holds every node the window looks up, and builds without a warning.
TEST(InGameWindowContentTest, TheTemplatesHoldEveryNodeTheWindowLooksUp) {
    // The component types are registered before any template is built, since the templates name
    // them and this test does not use the fixture that sets up a game.
    engine::ui::RegisterUiComponents();
    RegisterUILayoutComponents();
    RegisterLocalizationText();
    engine::Engine run;
    engine::InstallResources(run, TESSERA_RESOURCES_DIR);
    std::vector<const UIWindowClass*> classes = {&UIWindowRegistry::Register<Panle_Game>()};
    // Only problems that mention this window or its colour button count here. Each is reported as
    // a failure of its own, so one run lists them all.
    for (const std::string& p : CheckWindowContent(run, classes, true))
        if (p.find("Panle_Game") != std::string::npos || p.find("ColorBtton") != std::string::npos)
            ADD_FAILURE() << p;
}

} // namespace
