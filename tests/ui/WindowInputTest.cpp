// Taps through windows: which window's button hears a tap, the shared click debounce, and the
// backgrounds under windows.
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace uitest {
namespace {

using engine::Vec2;

// WindowTest supplies the window manager, the taps and the frame stepping. Settle steps 20 frames
// of 10 ms, 200 ms in all, which is twice the 100 ms debounce, so a tap after it is judged on its
// own.
class WindowInputTest : public WindowTest {
protected:
    // Lets the debounce of an earlier tap run out.
    void Settle() { Frames(20, 0.01f); }
};

// The tap before Frames(1) still finds the listener added by hand. Starting the window replaces it
// with the window's own report, so oldListener stays at 1 from then on.
TEST_F(WindowInputTest, ButtonsAreWiredAtStartHiddenOnesIncludedAndLoseTheirOldListeners) {
    WinA* w = Manager().ShowWindow<WinA>();
    int oldListener = 0;
    w->FindComponent<engine::ui::Button>("Btn_Ok")->AddListener([&] { ++oldListener; });
    Tap(kOkPx);
    EXPECT_TRUE(w->clicks.empty()) << "buttons report only once the window has started";
    Frames(1);
    Settle();
    Tap(kOkPx);
    EXPECT_EQ(oldListener, 1) << "the tap before the start still reached the old listener";
    Settle();
    Tap(kOkPx);
    EXPECT_EQ(oldListener, 1);
    Settle();
    Tap(kInnerPx);
    Settle();
    // The button is activated only after the start, and nothing wires it again. Its tap is heard
    // only if the wiring at the start also visited inactive nodes.
    w->FindNode("Hidden")->SetActive(true);
    Tap({540 + 400, 960});
    // The two Btn_Ok entries are the taps after the start; the one before it left nothing here.
    const std::vector<std::string> heard = {"Btn_Ok", "Btn_Ok", "Btn_Inner", "Btn_Hidden"};
    EXPECT_EQ(w->clicks, heard);
}

TEST_F(WindowInputTest, ATapReachesTheTopmostWindowAndNeverAHiddenOrLockedOne) {
    WinA* bottom = Manager().ShowWindow<WinA>();
    LoadingWin* top = Manager().ShowWindow<LoadingWin>();
    Frames(1);
    Tap(kOkPx);
    EXPECT_EQ(top->clicks.size(), 1u);
    EXPECT_TRUE(bottom->clicks.empty());

    Settle();
    top->Hide();
    Tap(kOkPx);
    EXPECT_TRUE(bottom->clicks.size() == 1 && top->clicks.size() == 1) << "a hidden window takes no taps";

    Settle();
    // The checks below go on using top, so showing the type again must bring back the hidden
    // instance and not build another.
    Manager().ShowWindow<LoadingWin>();
    top->Lock();
    Tap(kOkPx);
    EXPECT_EQ(top->clicks.size(), 1u) << "a locked window ignores its buttons";
    EXPECT_EQ(bottom->clicks.size(), 1u) << "and still covers the window below";
}

// The wait belongs to all windows together, and an ignored tap restarts it as well. With the first
// tap at 0 ms, the release moves from 100 to 150 ms through the tap at 50 ms.
TEST_F(WindowInputTest, OneTapBlocksEveryWindowFor100MsAndEachTapRestartsTheWait) {
    WinA* a = Manager().ShowWindow<WinA>();
    SideWin* side = Manager().ShowWindow<SideWin>();
    Frames(1);
    Tap(kOkPx);
    Frames(5, 0.01f); // 50 ms
    Tap(kSidePx);
    EXPECT_EQ(a->clicks.size(), 1u);
    EXPECT_TRUE(side->clicks.empty()) << "a tap 50 ms after another, on another window, is ignored";
    Frames(7, 0.01f); // 120 ms after the first tap, 70 ms after the ignored one
    Tap(kOkPx);
    EXPECT_EQ(a->clicks.size(), 1u) << "the ignored tap pushed the release to 150 ms";
    // The tap at 120 ms was ignored too and moved the release to 220 ms. Twelve more frames bring
    // the clock to 240 ms, so the next tap counts.
    Frames(12, 0.01f);
    Tap(kSidePx);
    EXPECT_EQ(side->clicks.size(), 1u);
}

TEST_F(WindowInputTest, ABlackBackgroundCoversTheScreenUnderASmallWindowAndSwallowsTaps) {
    WinA* below = Manager().ShowWindow<WinA>();
    StarWin* star = Manager().ShowWindow<StarWin>();
    Frames(1);
    ASSERT_TRUE(star->HasColliderBg());
    engine::Node* bg = star->BgMaskObj();
    EXPECT_EQ(bg->name(), "_WindowBg");
    EXPECT_EQ(bg->parent(), star->node());
    EXPECT_EQ(bg->GetSiblingIndex(), 0) << "drawn beneath the window's content";
    EXPECT_EQ(star->addedBg, bg);
    auto* image = bg->GetComponent<engine::ui::Image>();
    EXPECT_FLOAT_EQ(image->color.a, 0.6f);
    EXPECT_FLOAT_EQ(image->color.r + image->color.g + image->color.b, 0.0f);

    // The background was created during this test, so the layout is run by hand before its corners
    // are read. Corners 0 and 2 are diagonal, which is enough to prove that it fills the 1080 x
    // 1920 screen.
    engine::ui::UiSystem::Of(*run).Layout();
    Vec2 corners[4];
    bg->GetComponent<engine::ui::RectTransform>()->GetScreenCorners(corners);
    EXPECT_NEAR(corners[0].x, 0, 0.01f);
    EXPECT_NEAR(corners[0].y, 0, 0.01f);
    EXPECT_NEAR(corners[2].x, 1080, 0.01f);
    EXPECT_NEAR(corners[2].y, 1920, 0.01f);

    Tap(kOkPx); // outside the small window, over the button of the window below
    EXPECT_EQ(star->bgClicks, 1);
    EXPECT_TRUE(below->clicks.empty());
    // No Settle is needed here: a tap on the background does not start the wait that holds back
    // buttons.
    Tap(kSmallPx);
    EXPECT_EQ(star->clicks.size(), 1u) << "the window's own button sits above its background";
    EXPECT_EQ(star->bgClicks, 1);
    star->Lock();
    Tap(kOkPx);
    EXPECT_EQ(star->bgClicks, 1) << "a locked window ignores its background";

    // Hidden and shown again: the same background, not a second one.
    star->UnLock();
    star->Hide();
    Manager().ShowWindow<StarWin>();
    EXPECT_EQ(star->BgMaskObj(), bg);
    EXPECT_EQ(star->Count("OnAddBgMask"), 1);
}

TEST_F(WindowInputTest, AnInvisibleBackgroundOrTheTemplatesOwnIsUsed) {
    ClearBgWin* clear = Manager().ShowWindow<ClearBgWin>();
    ASSERT_TRUE(clear->HasColliderBg());
    EXPECT_FLOAT_EQ(clear->BgMaskObj()->GetComponent<engine::ui::Image>()->color.a, 0.0f);
    // Hidden first, so that the later tap can only concern the next window.
    Manager().HideWindow(clear);

    OwnBgWin* own = Manager().ShowWindow<OwnBgWin>();
    EXPECT_EQ(own->WindowProperty().windowType, UIWindowType::Popup) << "set in OnInitProperty";
    EXPECT_EQ(own->BgMaskObj(), own->node()->Find("Frame/_WindowBg"));
    // A background made by the manager is black, with blue at 0. The 0.6 therefore shows that the
    // template's node was taken over and not recoloured.
    EXPECT_FLOAT_EQ(own->BgMaskObj()->GetComponent<engine::ui::Image>()->color.b, 0.6f)
        << "left as the template made it";
    Tap({100, 1800});
    EXPECT_EQ(own->bgClicks, 1);
}

} // namespace
} // namespace uitest
