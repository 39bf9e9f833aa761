/*
 * Drives the window manager on a running engine: windows are made from templates, shown, hidden
 * and destroyed, and Frames steps the engine so that delays, late destruction and fades move on.
 * The probe windows write each hook into calls, with its data and whether the window was shown or
 * locked at that moment, and the tests compare these records. The manager looks for its root when
 * it starts, so a test that prepares the scene does so before its first call of Manager(). Created
 * windows are in m_AllWindowsDic and shown ones also in m_ShownWindowsDic; many checks read the
 * two directly.
 */
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "engine/input/Input.h"
#include "engine/ui/Image.h"

namespace uitest {
namespace {

using engine::LogCapture;
using engine::LogLevel;

// Adds nothing to WindowTest; the type gives these tests a suite name of their own.
class UIManagerTest : public WindowTest {};

// ---- start ----

TEST_F(UIManagerTest, StartBuildsTheRootFromItsTemplateWithOneEntryPerLayer) {
    UIManager& m = Manager();
    ASSERT_NE(m.uiRootTrans, nullptr);
    EXPECT_EQ(m.uiRootTrans->name(), "UI Root");
    EXPECT_TRUE(m.uiRootTrans->dontDestroyOnLoad());
    ASSERT_NE(m.m_uiRootCanvas, nullptr);
    EXPECT_EQ(m.m_uiRootCanvas->node()->name(), "Canvas");
    ASSERT_NE(m.m_uiCamera, nullptr);
    EXPECT_EQ(m.m_uiCamera->name(), "UICamera");
    // The size is compared first, because operator[] in the loop could otherwise hide a missing
    // entry.
    ASSERT_EQ(m.m_WindowRootDic.size(), std::size(kUIWindowTypes));
    for (UIWindowType t : kUIWindowTypes) {
        // The number of a window type is also the draw order at which its layer begins, so
        // renumbering the enum moves the layers.
        EXPECT_EQ(m.m_WindowRootDic[t].baseOrder, int(t));
        EXPECT_EQ(m.m_WindowRootDic[t].node, nullptr) << "layer roots are made on first need";
    }
    // The first request makes the node under the canvas, named after the type with "Root" added.
    // The second request below must give the same node back.
    engine::Node* layer = m.GetWindowRoot(UIWindowType::Popup2);
    EXPECT_EQ(layer->name(), "Popup2Root");
    EXPECT_EQ(layer->parent(), m.m_uiRootCanvas->node());
    EXPECT_EQ(m.GetWindowRoot(UIWindowType::Popup2), layer);

    // The root, the manager and the windows outlive a scene change.
    WinA* w = m.ShowWindow<WinA>();
    // Clears the scene while a window is shown. Root, layer node and window must all still be in
    // place after a frame.
    run->scene().ClearScene();
    Frames(1);
    EXPECT_EQ(UIManager::InstanceNotAutoCreate(), &m);
    EXPECT_EQ(run->scene().Find("UI Root/Canvas/NormalRoot"), w->node()->parent());
    EXPECT_TRUE(w->IsShown() && w->node()->activeInHierarchy());
}

TEST_F(UIManagerTest, StartAdoptsAnExistingRootAndInitialisesTheWindowsUnderIt) {
    UIWindowRegistry::Register<StarWin>(); // so that its declared settings are known
    auto& scene = run->scene();
    engine::Node* root = scene.CreateNode("UI Root");
    scene.CreateNode("UICamera", root);
    // The canvas is not called "Canvas" here, so the manager has to find it by its component.
    engine::Node* canvas = scene.CreateNode("Panels", root);
    canvas->AddComponent<engine::ui::Canvas>();
    engine::Node* shown = run->Get<engine::Resources>().Instantiate(std::string(kWindow), canvas);
    auto* present = shown->AddComponent<StarWin>();
    engine::Node* hidden = run->Get<engine::Resources>().Instantiate(std::string(kWindow), canvas);
    // Switched off before the component is added, so the window is inactive when the manager finds
    // it.
    hidden->SetActive(false);
    auto* asleep = hidden->AddComponent<WinB>();

    UIManager& m = Manager();
    EXPECT_EQ(m.uiRootTrans, root);
    EXPECT_EQ(m.m_uiRootCanvas->node(), canvas);
    // Both windows are registered and initialised exactly once, whether active or not. The casts
    // give the list one element type.
    for (ProbeWindow* w : {static_cast<ProbeWindow*>(present), static_cast<ProbeWindow*>(asleep)}) {
        EXPECT_EQ(m.m_AllWindowsDic.Find(w->windowId()), w);
        EXPECT_EQ(w->Count("OnInit"), 1);
        EXPECT_EQ(w->Count("OnInitEnd"), 1);
    }
    // The active window is moved from "Panels" to the root of its own layer and gets that layer's
    // first draw order, 800.
    EXPECT_EQ(present->node()->parent(), m.GetWindowRoot(UIWindowType::Top2));
    EXPECT_EQ(present->MinPanelDepth, 800);
    EXPECT_TRUE(present->HasColliderBg());
    EXPECT_EQ(asleep->MinPanelDepth, 1) << "an inactive window gets no draw order";
    EXPECT_FALSE(asleep->HasColliderBg());
}

TEST_F(UIManagerTest, StartTakesTheParentOfTheFirstRootCanvas) {
    // No node is called "UI Root" here, so the manager falls back on the canvas and takes its
    // parent as the root, whatever the name.
    engine::Node* holder = run->scene().CreateNode("Holder");
    engine::Node* canvas = run->scene().CreateNode("Canvas", holder);
    canvas->AddComponent<engine::ui::Canvas>();
    EXPECT_EQ(Manager().uiRootTrans, holder);
    EXPECT_EQ(Manager().m_uiRootCanvas->node(), canvas);
}

TEST_F(UIManagerTest, StartFailuresAreLoggedAndLeaveNoWindows) {
    struct Case {
        const char* name;
        // Runs on the fresh scene and folder, before the manager starts.
        void (*prepare)(const std::filesystem::path& root, engine::Engine& engine);
        const char* error;
    };
    const Case cases[] = {
        {"no root and no root template",
         [](const std::filesystem::path& root, engine::Engine&) {
             std::filesystem::remove(root / "UIPrefabs/UI Root.json");
         },
         "UIManager : Can not find UIRoot!"},
        {"a root without a panel",
         [](const std::filesystem::path&, engine::Engine& r) { r.scene().CreateNode("UI Root"); },
         "UIManager : Can not find Canvas Root!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The manager looks for its root once, at its start, so each case needs an engine on which
        // it has not started. Both cases share one test, so the fixture is taken down and set up
        // by hand.
        TearDown();
        SetUp();
        c.prepare(dir, *run);
        // Has to exist before Manager() is called, since the error is logged during the start.
        LogCapture log;
        UIManager& m = Manager();
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.error));
        // The manager object exists even after a failed start, and showing a window then gives
        // null and a second error.
        EXPECT_EQ(m.ShowWindow<WinA>(), nullptr);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "CreateWindow() failed! window = WinA"));
        EXPECT_TRUE(m.m_AllWindowsDic.empty());
    }
}

// ---- creation and hooks ----

TEST_F(UIManagerTest, FirstShowCreatesThenRunsEveryHookInOrderWithTheLockAroundOnShow) {
    UIWindowContextData ctx("Castle");
    WinA* w = Manager().ShowWindow<WinA>(&ctx);
    ASSERT_NE(w, nullptr);
    // The first five hooks belong to creation and the last three to showing. The window counts as
    // shown from OnShow on, not yet in OnBeforeShow. The lock is held during OnShow alone, so it
    // is already gone in OnAfterShow.
    const std::vector<std::string> shown = {"OnAwake",
                                            "OnInitProperty",
                                            "OnInit",
                                            "OnRefreshLanguage",
                                            "OnInitEnd",
                                            "OnBeforeShow(Castle)",
                                            "OnShow(Castle) shown locked",
                                            "OnAfterShow(Castle) shown"};
    EXPECT_EQ(w->calls, shown);
    EXPECT_TRUE(w->IsShown());
    EXPECT_FALSE(w->IsLock());
    EXPECT_EQ(w->node()->parent(), Manager().GetWindowRoot(UIWindowType::Normal));
    EXPECT_EQ(Manager().m_ShownWindowsDic.Find(w->windowId()), w);
    EXPECT_EQ(w->windowName(), "WinA");

    // OnStart is not part of ShowWindow; it comes with the next frame, after the show hooks.
    Frames(1);
    EXPECT_EQ(w->calls.back(), "OnStart shown");

    w->calls.clear();
    UIWindowContextData bye("bye");
    Manager().HideWindow<WinA>(true, &bye);
    // The mirror of showing: the window still counts as shown in OnBeforeHide and OnHide, the lock
    // is held during OnHide, and OnAfterHide sees it hidden.
    const std::vector<std::string> hidden = {"OnBeforeHide(bye) shown", "OnHide(bye) shown locked",
                                             "OnAfterHide(bye)"};
    EXPECT_EQ(w->calls, hidden);
    EXPECT_FALSE(w->node()->activeSelf());
    EXPECT_EQ(Manager().m_ShownWindowsDic.Find(w->windowId()), nullptr);

    // Shown again: the same window, only the show hooks.
    w->calls.clear();
    EXPECT_EQ(Manager().ShowWindow<WinA>(), w);
    // No creation hooks this time, and no brackets because no data was passed.
    const std::vector<std::string> again = {"OnBeforeShow", "OnShow shown locked", "OnAfterShow shown"};
    EXPECT_EQ(w->calls, again);
    EXPECT_TRUE(w->node()->activeSelf());
}

TEST_F(UIManagerTest, ShowingAShownOrLockedWindowAndHidingAHiddenOrLockedOneDoNothing) {
    WinA* w = Manager().ShowWindow<WinA>();
    w->calls.clear();
    EXPECT_EQ(Manager().ShowWindow<WinA>(), w);
    // A locked window refuses to be hidden, and further down it refuses to be shown. Each refusal
    // is silent, so the empty record at the end covers them.
    w->Lock();
    Manager().HideWindow(w);
    EXPECT_TRUE(w->IsShown());
    w->UnLock();
    w->Hide();
    w->calls.clear();
    w->Lock();
    EXPECT_EQ(Manager().ShowWindow<WinA>(), w) << "a locked window is still given back";
    EXPECT_FALSE(w->IsShown());
    w->UnLock();
    // The window is hidden by now, so this call and the next have nothing to do. A caller must not
    // count on the completion when the window may already be hidden.
    Manager().HideWindow(w);
    bool completed = false;
    Manager().HideWindow(w, [&] { completed = true; });
    EXPECT_TRUE(w->calls.empty());
    EXPECT_FALSE(completed) << "no hide happened, so no completion";
}

TEST_F(UIManagerTest, HidingFromInsideOnShowDoesNothing) {
    // PreLoadWindow stops between creation and showing: the init hooks have run, the node is
    // inactive and no show hook was called.
    WinA* w = Manager().PreLoadWindow<WinA>();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->node()->activeSelf());
    EXPECT_FALSE(w->IsShown());
    EXPECT_EQ(w->Count("OnInit"), 1);
    EXPECT_EQ(w->Count("OnBeforeShow"), 0);
    // Runs inside OnShow while the lock is held, so Hide is ignored. A nested ShowWindow gives the
    // same window back and does not start a second show.
    w->duringShow = [](ProbeWindow& self) {
        self.Hide();
        EXPECT_EQ(UIManager::Instance()->ShowWindow<WinA>(), &self);
    };
    EXPECT_EQ(Manager().ShowWindow<WinA>(), w);
    EXPECT_EQ(w->Count("OnInit"), 1) << "a preloaded window is not made again";
    EXPECT_EQ(w->Count("OnBeforeHide"), 0);
    EXPECT_TRUE(w->IsShown());
    EXPECT_EQ(Manager().m_ShownWindowsDic.Find(w->windowId()), w);
}

TEST_F(UIManagerTest, HideFromOnAfterShowLeavesTheWindowHiddenAndUnregistered) {
    // A type of its own, and so a window of its own, which takes its template and settings from
    // WinA. The lock is released before OnAfterShow, so this Hide takes effect, unlike one made in
    // OnShow.
    struct HideAfterShow : WinA {
    protected:
        void OnAfterShow(UIWindowContextData*) override { Hide(); }
    };
    auto* w = Manager().ShowWindow<HideAfterShow>();
    // ShowWindow returns the window although it is hidden again by then, so a result that is not
    // null does not prove that the window is visible.
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->IsShown());
    // The window must not be registered as shown after the hook, or it would stay in the list with
    // no hide to remove it.
    EXPECT_TRUE(Manager().m_ShownWindowsDic.empty());
    EXPECT_EQ(Manager().GetCurrentTopWindow(), nullptr);
}

TEST_F(UIManagerTest, CreationFailuresAreLoggedAndGiveNoWindow) {
    LogCapture log;
    EXPECT_EQ(Manager().ShowWindow<NoPathWin>(), nullptr);
    // The message contains the id, which comes from the type's hash and differs between platforms,
    // so the text is built here.
    size_t id = typeid(NoPathWin).hash_code();
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             fmt::format("UIManager : window id {} (NoPathWin) has no template path", id)));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "CreateWindow() failed! window = NoPathWin"));

    EXPECT_EQ(Manager().ShowWindow<MissingWin>(), nullptr);
    EXPECT_TRUE(log.Contains(
        LogLevel::Error,
        "UIManager : can not load the template of window MissingWin, path = UIPrefabs/Test/Nope"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "CreateWindow() failed! window = MissingWin"));
    EXPECT_TRUE(Manager().m_AllWindowsDic.empty());

    // Drops the errors of the two failed windows, so that HasErrors speaks for the next call
    // alone.
    log.Clear();
    EXPECT_NE(Manager().ShowWindow<ExtensionWin>(), nullptr)
        << "a path with an extension is retried without it";
    EXPECT_FALSE(log.HasErrors());

    // An unknown class name is refused with an error and null, like the other failures.
    EXPECT_EQ(Manager().ShowWindow("NoSuchWindow"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "UIManager : unknown window class NoSuchWindow"));
}

TEST_F(UIManagerTest, AWindowWithoutItsOwnPanelIsWarnedAboutAndGetsOne) {
    LogCapture log;
    BareWin* w = Manager().ShowWindow<BareWin>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(log.Contains(
        LogLevel::Warning,
        "UIManager : window BareWin has no Canvas of its own with overrideSorting; one is set up"));
    // The missing canvas is added with sorting switched on, and the window gets the first order of
    // its layer like one whose template is complete.
    ASSERT_NE(w->windowCanvas(), nullptr);
    EXPECT_TRUE(w->windowCanvas()->overrideSorting);
    EXPECT_EQ(w->windowCanvas()->sortingOrder, 100);
    EXPECT_NE(w->touchReceiver(), nullptr);
}

TEST_F(UIManagerTest, AClassKnownAtRunTimeIsShownByItsRegistration) {
    // Registering makes the class reachable by its name and returns the record with its declared
    // settings.
    const UIWindowClass& c = UIWindowRegistry::Register<SideWin>();
    EXPECT_EQ(c.name, "SideWin");
    EXPECT_EQ(c.property.windowType, UIWindowType::Popup);
    BaseWindow* byName = Manager().ShowWindow("SideWin");
    ASSERT_NE(byName, nullptr);
    // The lookup by type finds the window made by name, so both ways share one entry.
    EXPECT_EQ(Manager().FindWindow<SideWin>(), byName);
    EXPECT_EQ(byName->WindowProperty().windowType, UIWindowType::Popup);
}

// ---- draw orders and the top window ----

TEST_F(UIManagerTest, DrawOrdersStackWindowsByLayerAndByShowOrder) {
    UIManager& m = Manager();
    // A window takes the layer's value when no active panel is there, else one more than the
    // highest. Its own panels are numbered on from it: WinA gets 100 and 101, so WinB starts at
    // 102.
    WinA* a = m.ShowWindow<WinA>();
    EXPECT_EQ(Order(a), 100) << "the first window of a layer starts at the layer's value";
    EXPECT_EQ(Order(a, "Popup"), 101) << "the window's panels keep their order, renumbered";
    WinB* b = m.ShowWindow<WinB>();
    EXPECT_EQ(Order(b), 102) << "above the highest active panel of the layer";
    EXPECT_EQ(Order(b, "Popup"), 103);

    // Windows in other layers do not count: this one starts at 600 although the Normal layer has
    // reached 103.
    auto* loading = m.ShowWindow<LoadingWin>();
    auto* rating = m.ShowWindow<RatingWin>();
    EXPECT_EQ(Order(loading), 600);
    EXPECT_EQ(Order(rating), 800);
    EXPECT_EQ(Order(rating, "Popup"), 801);
    auto* star = m.ShowWindow<StarWin>();
    EXPECT_EQ(star->MinPanelDepth, 802) << "Top2 already holds active panels";
    EXPECT_EQ(m.GetCurrentTopWindow(), star);

    // A window shown again goes above the ones shown since.
    m.HideWindow(a);
    // WinB still holds 102 and 103, so WinA comes back at 104. The order is given anew at each
    // show and not kept from the last one.
    m.ShowWindow<WinA>();
    EXPECT_EQ(Order(a), 104);
    EXPECT_EQ(Order(a, "Popup"), 105);
    // Alone in its layer it drops back to the layer's value.
    m.HideWindow(a);
    m.HideWindow(b);
    m.ShowWindow<WinA>();
    EXPECT_EQ(Order(a), 100);

    // With the star window gone, the top passes to the next highest order, the rating window at
    // 800.
    m.HideWindow(star);
    EXPECT_EQ(m.GetCurrentTopWindow(), rating);
    m.HideAllWindow();
    EXPECT_EQ(m.GetCurrentTopWindow(), nullptr);
}

// A window that does not take the back key (an always-shown strip) passes it to the one beneath;
// the first that takes it ends the pass.
TEST_F(UIManagerTest, TheBackKeyGoesDownTheShownWindowsUntilOneTakesIt) {
    auto* normal = Manager().ShowWindow<WinA>();
    auto* top = Manager().ShowWindow<LoadingWin>();
    top->takesBackKey = false;
    // One full press. The release and its frame matter: without them the second press would not be
    // a new key-down.
    auto press = [&] {
        engine::Input::Of(*run).OnKey(engine::KeyCode::Escape, true);
        Frames(1);
        engine::Input::Of(*run).OnKey(engine::KeyCode::Escape, false);
        Frames(1);
    };
    press();
    EXPECT_EQ(top->backDowns, 1);
    EXPECT_EQ(normal->backDowns, 1) << "passed on";
    top->takesBackKey = true;
    press();
    EXPECT_EQ(top->backDowns, 2);
    // Still 1 from the first press, since the window above took the second.
    EXPECT_EQ(normal->backDowns, 1) << "taken above it";
}

TEST_F(UIManagerTest, TheTopWindowHearsTheBackKeyAndKeyUpdatesEveryFrame) {
    auto* normal = Manager().ShowWindow<WinA>();
    auto* top = Manager().ShowWindow<LoadingWin>();
    engine::Input::Of(*run).OnKey(engine::KeyCode::Escape, true);
    Frames(1);
    engine::Input::Of(*run).OnKey(engine::KeyCode::Escape, false);
    // Three frames in all, one with the key down and two after its release: three key updates, but
    // a single back-key call.
    Frames(2);
    EXPECT_EQ(top->backDowns, 1);
    EXPECT_EQ(top->keyUpdates, 3);
    // The window beneath hears nothing, neither the key, which the top window takes, nor the
    // updates, which go to the top window alone.
    EXPECT_EQ(normal->backDowns + normal->keyUpdates, 0);
    Manager().HideWindow(top);
    Frames(1);
    EXPECT_EQ(normal->keyUpdates, 1);
}

// ---- find, hide all, destroy ----

TEST_F(UIManagerTest, GetWindowCreatesOrShowsOnlyWhenAsked) {
    UIManager& m = Manager();
    // The first flag allows creation, the second asks for showing. With both false this is a plain
    // lookup, which must not even make the layer's root.
    EXPECT_EQ(m.GetWindow<WinA>(false, false), nullptr);
    EXPECT_TRUE(m.m_AllWindowsDic.empty());
    EXPECT_EQ(m.m_WindowRootDic[UIWindowType::Normal].node, nullptr) << "nothing was created";

    // A window created this way is shown too, although the second flag is false; that flag matters
    // only for a window that already exists.
    WinA* a = m.GetWindow<WinA>(true, false);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->IsShown());
    m.HideWindow(a);
    EXPECT_EQ(m.GetWindow<WinA>(false, false), a);
    EXPECT_FALSE(a->IsShown());
    EXPECT_EQ(m.GetWindow<WinA>(false, true), a);
    EXPECT_TRUE(a->IsShown());
}

TEST_F(UIManagerTest, HideAllSkipsFixedWindowsUnlessAsked) {
    UIManager& m = Manager();
    auto* fixed = m.ShowWindow<FixedWin>();
    auto* a = m.ShowWindow<WinA>();
    auto* top = m.ShowWindow<LoadingWin>();
    m.HideAllWindow();
    EXPECT_FALSE(a->IsShown());
    EXPECT_FALSE(top->IsShown());
    EXPECT_TRUE(fixed->IsShown());
    EXPECT_EQ(a->Count("OnAfterHide"), 1) << "hiding all runs the hide hooks with no data";
    // With true, fixed windows are hidden as well.
    m.HideAllWindow(true);
    EXPECT_FALSE(fixed->IsShown());
    EXPECT_TRUE(m.m_ShownWindowsDic.empty());
}

TEST_F(UIManagerTest, ADestroyedWindowIsMadeAfreshFromItsTemplateWhenShownAgain) {
    UIManager& m = Manager();
    WinA* old = m.ShowWindow<WinA>();
    // Marks the old object. The new one may be given the same address, so comparing pointers would
    // prove nothing.
    old->clicks.push_back("state of the old window");
    engine::Node* oldNode = old->node();
    // The window leaves both tables and its node goes inactive at once, but the node is removed
    // only with the next frame. That is why oldNode can still be read below.
    m.DestroyWindow<WinA>();
    EXPECT_EQ(m.FindWindow<WinA>(), nullptr);
    EXPECT_TRUE(m.m_ShownWindowsDic.empty());
    EXPECT_EQ(m.GetCurrentTopWindow(), nullptr);
    EXPECT_FALSE(oldNode->activeInHierarchy());
    Frames(1);
    EXPECT_EQ(m.GetWindowRoot(UIWindowType::Normal)->ChildCount(), 0u);

    WinA* fresh = m.ShowWindow<WinA>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->clicks.empty());
    EXPECT_EQ(fresh->Count("OnInit"), 1);
    EXPECT_EQ(Order(fresh), 100);

    LogCapture log;
    // WinB was never made here. Destroying or resetting it logs an error and changes nothing, and
    // it must not be created just for that.
    m.DestroyWindow<WinB>();
    m.ResetWindow<WinB>();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "the window is not exist, can't destroy it! window = WinB"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "the window is not exist, can't reset it! window = WinB"));
    m.ResetWindow<WinA>();
    EXPECT_EQ(fresh->Count("OnResetWindow"), 1);
}

TEST_F(UIManagerTest, DestroyAllKeepsDontDestroyWindows) {
    UIManager& m = Manager();
    m.ShowWindow<WinA>();
    auto* kept = m.ShowWindow<KeptWin>();
    // Never shown, yet destroyed with the others: DestroyAllWindow goes by the created windows,
    // not the shown ones.
    m.PreLoadWindow<WinB>();
    m.DestroyAllWindow();
    EXPECT_EQ(m.FindWindow<WinA>(), nullptr);
    EXPECT_EQ(m.FindWindow<WinB>(), nullptr);
    EXPECT_EQ(m.FindWindow<KeptWin>(), kept);
    EXPECT_EQ(m.m_AllWindowsDic.size(), 1u);
}

TEST_F(UIManagerTest, HideAndDestroyWaitsAFrameAndCloseDestroys) {
    UIManager& m = Manager();
    WinA* a = m.ShowWindow<WinA>();
    m.HideWindowAndDestroy<WinA>();
    EXPECT_FALSE(a->IsShown());
    // Hidden at once but still registered; the destruction follows in a later frame, so the
    // pointer stays usable until then.
    EXPECT_EQ(m.FindWindow<WinA>(), a);
    Frames(2);
    EXPECT_EQ(m.FindWindow<WinA>(), nullptr);

    // Close removes the window at once either way, but the hide hooks run only with animate. Work
    // done in OnAfterHide is therefore skipped by Close(false). The object can still be read until
    // the next frame.
    for (bool animate : {true, false}) {
        WinB* b = m.ShowWindow<WinB>();
        b->Close(animate);
        EXPECT_EQ(b->Count("OnAfterHide"), animate ? 1 : 0);
        EXPECT_EQ(m.FindWindow<WinB>(), nullptr);
        Frames(1);
    }
}

TEST_F(UIManagerTest, AWindowWhoseNodeIsDestroyedElsewhereIsForgotten) {
    UIManager& m = Manager();
    WinA* a = m.ShowWindow<WinA>();
    // Destroys the node past the manager, which must then drop its pointer from both tables
    // instead of keeping a dead one.
    run->scene().Destroy(a->node());
    Frames(1);
    EXPECT_EQ(m.FindWindow<WinA>(), nullptr);
    EXPECT_EQ(m.GetCurrentTopWindow(), nullptr);
    EXPECT_NE(m.ShowWindow<WinA>(), nullptr);
}

TEST_F(UIManagerTest, ShowWindowDelayWaitsGameTimeAndKeepsACopyOfTheData) {
    UIManager& m = Manager();
    {
        // This data is gone at the end of the block, long before the window appears, so the
        // manager must have kept a copy.
        UIWindowContextData ctx("later");
        m.ShowWindowDelay<WinA>(0.5f, &ctx);
    }
    m.ShowWindowDelay<WinB>(-3);
    Frames(1, 0.1f);
    EXPECT_NE(m.FindWindow<WinB>(), nullptr) << "a negative delay counts as 0";
    // 0.4 s have passed here and 0.6 s after the next two frames. Checking on both sides of 0.5
    // keeps the test away from rounding at the exact moment.
    Frames(3, 0.1f);
    EXPECT_EQ(m.FindWindow<WinA>(), nullptr);
    Frames(2, 0.1f);
    ASSERT_NE(m.FindWindow<WinA>(), nullptr);
    EXPECT_EQ(m.FindWindow<WinA>()->Count("OnBeforeShow(later)"), 1);
}

TEST_F(UIManagerTest, RefreshLanguageReachesHiddenWindowsToo) {
    UIManager& m = Manager();
    WinA* a = m.ShowWindow<WinA>();
    WinB* b = m.PreLoadWindow<WinB>();
    m.RefreshAllWindowsLanguage();
    // One call came with the creation and one from the refresh. The preloaded window was never
    // shown and still has both.
    EXPECT_EQ(a->Count("OnRefreshLanguage"), 2);
    EXPECT_EQ(b->Count("OnRefreshLanguage"), 2);
}

// A panel window that opens and closes with the shared motion; its button is the panel.
struct MovingWin : ProbeWindow {
    static constexpr UIResPathAttribute UIResPath{"UIPrefabs/Test/Small"};
    // The template path and layer are static members, so they belong to the type and are known
    // before a window exists.
    static constexpr UIWindowProperty UIProperty{UIWindowType::Top2, UIWindowBgMaskMode::Black};

protected:
    bool OpensWithMotion() const override { return true; }
    engine::Node* MotionPanel() const override { return node()->Find("Btn_Ok"); }
};

TEST_F(UIManagerTest, AWindowWithMotionFadesInAndOutButItsStateChangesAtOnce) {
    Frames(1);
    MovingWin* w = Manager().ShowWindow<MovingWin>();
    ASSERT_NE(w, nullptr);
    auto* canvas = w->node()->GetComponent<engine::ui::Canvas>();
    engine::Node* panel = w->node()->Find("Btn_Ok");
    // The first values are set within ShowWindow itself, so the window is never drawn whole before
    // the fade begins.
    EXPECT_FLOAT_EQ(canvas->alpha, 0);
    EXPECT_FLOAT_EQ(panel->localScale().x, UIManager::kOpenScale);
    Frames(6); // 0.1 s
    EXPECT_GT(canvas->alpha, 0.2f);
    EXPECT_LT(canvas->alpha, 0.8f);
    // 18 frames since the show, about 0.3 s, by when the opening has ended.
    Frames(12);
    EXPECT_FLOAT_EQ(canvas->alpha, 1);
    EXPECT_FLOAT_EQ(panel->localScale().x, 1);

    Manager().HideWindow(w);
    // For the program the window is hidden at once and the hooks have run; only the drawing goes
    // on. The node's active state therefore does not tell whether a window is shown.
    EXPECT_FALSE(w->IsShown());
    EXPECT_EQ(w->Count("OnAfterHide"), 1);
    EXPECT_TRUE(w->node()->activeSelf()) << "drawn while it fades out";
    EXPECT_TRUE(w->IsLeaving());
    Tap(kSmallPx);
    Frames(1);
    EXPECT_TRUE(w->clicks.empty()) << "a leaving window takes no taps";
    EXPECT_LT(canvas->alpha, 1);
    // At least 11 frames since the hide, about 0.18 s. The node is now off and its alpha back at
    // 1, ready for the next show.
    Frames(10); // past 0.15 s
    EXPECT_FALSE(w->node()->activeSelf());
    EXPECT_FALSE(w->IsLeaving());
    EXPECT_FLOAT_EQ(canvas->alpha, 1);

    // Shown again half way out, it comes back whole and stays.
    Manager().ShowWindow<MovingWin>();
    Frames(20);
    Manager().HideWindow(w);
    // About 0.07 s into the fade of 0.15 s, so the window is still leaving when it is shown again.
    Frames(4);
    Manager().ShowWindow<MovingWin>();
    EXPECT_TRUE(w->IsShown());
    EXPECT_FALSE(w->IsLeaving());
    // Runs well past the moment at which the earlier hide would have switched the node off, so an
    // end of the fade that was not cancelled would show here.
    Frames(20);
    EXPECT_TRUE(w->node()->activeSelf());
    EXPECT_FLOAT_EQ(canvas->alpha, 1);
    Tap(kSmallPx);
    Frames(1);
    // One click in total: the tap made while the window was leaving was dropped, not kept for
    // later.
    EXPECT_EQ(w->clicks, std::vector<std::string>{"Btn_Ok"});

    // A hide without animation goes at once.
    Manager().HideWindow(w, false);
    EXPECT_FALSE(w->node()->activeSelf());
}

} // namespace
} // namespace uitest
