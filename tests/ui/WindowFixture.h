// A run with resources in a temp folder (the real UI root template plus small window templates
// written here), and probe windows that record every hook they hear.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/res/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"
#include "ui/BaseWindow.h"
#include "ui/UIManager.h"

namespace uitest {

// Records each hook as "Hook", "Hook(context name)", with " shown" / " locked" as they were then.
class ProbeWindow : public BaseWindow {
public:
    // Entries stay in the order the hooks ran, so a whole sequence can be compared. An entry made
    // while shown and locked reads "OnShow(name) shown locked".
    std::vector<std::string> calls;
    std::vector<std::string> clicks; // names of the buttons OnClickCollider heard
    // Clicks, back key presses and key updates are counted apart and add nothing to calls.
    int bgClicks = 0;
    int backDowns = 0;
    bool takesBackKey = true; // what OnAndroidBackDown answers
    int keyUpdates = 0;
    // The node last passed to OnAddBgMask, null until then. It is not owned, so do not use it once
    // that node is destroyed.
    engine::Node* addedBg = nullptr;
    // Runs inside OnShow, letting a test act on the window in the middle of a show. Left empty, it
    // is skipped.
    std::function<void(ProbeWindow&)> duringShow;

    // How often a hook ran (its entry up to the flags).
    int Count(std::string_view hook) const {
        // Cuts each entry at its first space and compares what is left as a whole. "OnShow(Ctx)
        // shown" is therefore counted by "OnShow(Ctx)" and not by "OnShow", while an entry without
        // a space is compared in full. A context name holding a space would be cut short too.
        return int(std::count_if(calls.begin(), calls.end(),
                                 [&](const std::string& c) { return c.substr(0, c.find(' ')) == hook; }));
    }

protected:
    // The flags must come last, each with a leading space, because Count takes the first space as
    // the end of the hook. Null data leaves out the parentheses.
    void Note(std::string hook, UIWindowContextData* data = nullptr) {
        if (data) hook += "(" + data->name + ")";
        if (IsShown()) hook += " shown";
        if (IsLock()) hook += " locked";
        calls.push_back(hook);
    }
    // Leaves the property untouched; a subclass that overrides this calls it first to keep the
    // entry in calls.
    void OnInitProperty(UIWindowProperty&) override { Note("OnInitProperty"); }
    void OnInit() override { Note("OnInit"); }
    void OnInitEnd() override { Note("OnInitEnd"); }
    void OnAddBgMask(engine::Node* bg) override {
        addedBg = bg;
        Note("OnAddBgMask");
    }
    void OnBeforeShow(UIWindowContextData* d) override { Note("OnBeforeShow", d); }
    void OnShow(UIWindowContextData* d) override {
        // Noted before duringShow runs, so hooks set off by that callback are listed after this
        // OnShow.
        Note("OnShow", d);
        if (duringShow) duringShow(*this);
    }
    void OnAfterShow(UIWindowContextData* d) override { Note("OnAfterShow", d); }
    void OnBeforeHide(UIWindowContextData* d) override { Note("OnBeforeHide", d); }
    void OnHide(UIWindowContextData* d) override { Note("OnHide", d); }
    void OnAfterHide(UIWindowContextData* d) override { Note("OnAfterHide", d); }
    void OnClickCollider(engine::Node* button) override { clicks.push_back(button->name()); }
    void OnClickBgMask() override { ++bgClicks; }
    void OnResetWindow() override { Note("OnResetWindow"); }
    void OnRefreshLanguage() override { Note("OnRefreshLanguage"); }
    void OnInputKeyUpdate() override { ++keyUpdates; }
    bool OnAndroidBackDown() override {
        // Counted whatever the answer, so a test can tell a window that declined the key from one
        // that was not asked.
        ++backDowns;
        return takesBackKey;
    }
    void OnAwake() override { Note("OnAwake"); }
    void OnStart() override { Note("OnStart"); }
    void OnDestroyWindow() override { Note("OnDestroyWindow"); }
};

// Template paths carry no extension here; Write appends ".json" when it makes the file.
inline constexpr std::string_view kWindow = "UIPrefabs/Test/Window";

// WinA and WinB share one template and settings and differ in type alone, so a difference in
// behaviour cannot come from the layout.
struct WinA : ProbeWindow {
    static constexpr UIResPathAttribute UIResPath{kWindow};
};
struct WinB : ProbeWindow {
    static constexpr UIResPathAttribute UIResPath{kWindow};
};
struct LoadingWin : ProbeWindow {
    static constexpr UIResPathAttribute UIResPath{kWindow};
    static constexpr UIWindowProperty UIProperty{UIWindowType::Top};
};
struct RatingWin : ProbeWindow {
    static constexpr UIResPathAttribute UIResPath{kWindow};
    static constexpr UIWindowProperty UIProperty{UIWindowType::Top2};
};
// A 400 × 400 window over a black background.
struct StarWin : ProbeWindow {
    // Centred on the 1080 × 1920 screen, it covers x 340 to 740 and y 760 to 1160, which leaves
    // background around it to tap.
    static constexpr UIResPathAttribute UIResPath{"UIPrefabs/Test/Small"};
    static constexpr UIWindowProperty UIProperty{UIWindowType::Top2, UIWindowBgMaskMode::Black};
};
// Declares its settings in OnInitProperty only; its template brings its own "_WindowBg".
struct OwnBgWin : ProbeWindow {
    static constexpr UIResPathAttribute UIResPath{"UIPrefabs/Test/WithBg"};

protected:
    void OnInitProperty(UIWindowProperty& p) override {
        // The base call records the hook; without it this override would be missing from calls.
        ProbeWindow::OnInitProperty(p);
        p.windowType = UIWindowType::Popup;
        p.bgMaskMode = UIWindowBgMaskMode::Normal;
    }
};
struct ClearBgWin : ProbeWindow {
    static constexpr UIResPathAttribute UIResPath{kWindow};
    static constexpr UIWindowProperty UIProperty{UIWindowType::Popup2, UIWindowBgMaskMode::Normal};
};
// A button in the lower left corner, clear of the other templates' buttons.
struct SideWin : ProbeWindow {
    static constexpr UIResPathAttribute UIResPath{"UIPrefabs/Test/Side"};
    static constexpr UIWindowProperty UIProperty{UIWindowType::Popup};
};
struct FixedWin : ProbeWindow {
    static constexpr UIResPathAttribute UIResPath{"UIPrefabs/Test/Side"};
    static constexpr UIWindowProperty UIProperty{UIWindowType::Fixed};
};
struct KeptWin : ProbeWindow {
    static constexpr UIResPathAttribute UIResPath{"UIPrefabs/Test/Side"};
    // The designated initializer leaves the other settings at their defaults.
    static constexpr UIWindowProperty UIProperty{.dontDestroy = true};
};
// Declares no UIResPath of its own, for the case of a window without a template path.
struct NoPathWin : ProbeWindow {};
struct MissingWin : ProbeWindow {
    // SetUp writes no template under this path, so the load has nothing to find.
    static constexpr UIResPathAttribute UIResPath{"UIPrefabs/Test/Nope"};
};
struct ExtensionWin : ProbeWindow {
    // The file on disk is Window.json, so this path leads to it only if the ".prefab" ending is
    // dropped.
    static constexpr UIResPathAttribute UIResPath{"UIPrefabs/Test/Window.prefab"};
};
// A template without a canvas of its own.
struct BareWin : ProbeWindow {
    static constexpr UIResPathAttribute UIResPath{"UIPrefabs/Test/Bare"};
};

// Window pixels of the templates' buttons (1080 × 1920 screen, canvas units = pixels).
inline constexpr engine::Vec2 kOkPx{540, 660};     // "Btn_Ok" of Window and WithBg
// Pixels count upwards from the bottom, with the screen centre at (540, 960). Popup is offset by
// (0, 500) and its button sits at its centre, giving 960 + 500 = 1460.
inline constexpr engine::Vec2 kInnerPx{540, 1460}; // "Popup/Btn_Inner" of Window
// The offset (-400, -800) from the centre gives 540 - 400 = 140 and 960 - 800 = 160. Change these
// constants together with the templates in SetUp.
inline constexpr engine::Vec2 kSidePx{140, 160};   // "Btn_Side" of Side
inline constexpr engine::Vec2 kSmallPx{540, 960};  // "Btn_Ok" of Small

class WindowTest : public ::testing::Test {
protected:
    std::filesystem::path dir;
    std::unique_ptr<engine::Engine> run;

    void SetUp() override {
        // Runs for every test, before the engine exists; the templates below name their components
        // by type string.
        engine::ui::RegisterUiComponents();
        // Tells apart the tests of one process, while the process id tells apart test programs
        // running at once: the second test of process 4321 uses "tessera-ui-4321-2".
        static int serial = 0;
        dir = std::filesystem::temp_directory_path() /
              ("tessera-ui-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        // Must come before the copy and the writes, since neither copy_file nor ofstream creates
        // missing folders.
        std::filesystem::create_directories(dir / "UIPrefabs/Test");
        // Throws if the source is missing, which fails the test here and not later at a window
        // load.
        std::filesystem::copy_file(std::filesystem::path(TESSERA_SOURCE_DIR) /
                                       "assets/resources/UIPrefabs/UI Root.json",
                                   dir / "UIPrefabs/UI Root.json");
        // Btn_Ok belongs to the root canvas and Btn_Inner to a nested one with sorting order 5, so
        // both levels can be checked. Btn_Hidden sits below an inactive node, for the handling of
        // buttons that are not active at load.
        Write("UIPrefabs/Test/Window", R"({
          "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                         {"type": "Canvas", "overrideSorting": true}, {"type": "TouchReceiver"}],
          "children": [
            {"name": "Btn_Ok", "components": [{"type": "RectTransform", "sizeDelta": [300, 200], "anchoredPosition": [0, -300]},
                                              {"type": "Image"}, {"type": "Button"}]},
            {"name": "Popup", "components": [{"type": "RectTransform", "sizeDelta": [400, 400], "anchoredPosition": [0, 500]},
                                             {"type": "Canvas", "overrideSorting": true, "sortingOrder": 5}, {"type": "TouchReceiver"}],
             "children": [{"name": "Btn_Inner", "components": [{"type": "RectTransform", "sizeDelta": [200, 200]},
                                                               {"type": "Image"}, {"type": "Button"}]}]},
            {"name": "Hidden", "active": false, "children": [
              {"name": "Btn_Hidden", "components": [{"type": "RectTransform", "sizeDelta": [100, 100], "anchoredPosition": [400, 0]},
                                                    {"type": "Image"}, {"type": "Button"}]}]}
          ]})");
        Write("UIPrefabs/Test/Small", R"({
          "components": [{"type": "RectTransform", "sizeDelta": [400, 400]},
                         {"type": "Canvas", "overrideSorting": true}, {"type": "TouchReceiver"}],
          "children": [{"name": "Btn_Ok", "components": [{"type": "RectTransform", "sizeDelta": [200, 200]},
                                                         {"type": "Image"}, {"type": "Button"}]}]})");
        // "_WindowBg" lies under Frame and not directly under the root, so a lookup of direct
        // children alone would miss it. Its half-transparent colour makes it easy to tell from a
        // generated background.
        Write("UIPrefabs/Test/WithBg", R"({
          "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                         {"type": "Canvas", "overrideSorting": true}, {"type": "TouchReceiver"}],
          "children": [
            {"name": "Frame", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
             "children": [{"name": "_WindowBg", "components": [
               {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
               {"type": "Image", "color": [0.2, 0.4, 0.6, 0.5]}]}]},
            {"name": "Btn_Ok", "components": [{"type": "RectTransform", "sizeDelta": [300, 200], "anchoredPosition": [0, -300]},
                                              {"type": "Image"}, {"type": "Button"}]}]})");
        Write("UIPrefabs/Test/Side", R"({
          "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                         {"type": "Canvas", "overrideSorting": true}, {"type": "TouchReceiver"}],
          "children": [{"name": "Btn_Side", "components": [{"type": "RectTransform", "sizeDelta": [200, 200], "anchoredPosition": [-400, -800]},
                                                           {"type": "Image"}, {"type": "Button"}]}]})");
        // The root has neither a Canvas nor a TouchReceiver, though it still holds a button.
        Write("UIPrefabs/Test/Bare", R"({
          "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
          "children": [{"name": "Btn_Ok", "components": [{"type": "RectTransform", "sizeDelta": [300, 200], "anchoredPosition": [0, -300]},
                                                         {"type": "Image"}, {"type": "Button"}]}]})");
        // Created after the templates are written, so they are in place before resources are
        // pointed at the folder.
        run = std::make_unique<engine::Engine>();
        engine::InstallResources(*run, dir);
    }
    void TearDown() override {
        // The engine goes first, so its teardown still finds the folder in place.
        run.reset();
        std::filesystem::remove_all(dir);
    }

    // Takes a path relative to dir, without extension, in a folder that already exists. A second
    // write to the same path replaces the text. The temporary stream closes at the end of the
    // statement, so the file is complete on return.
    void Write(const std::string& path, const std::string& text) {
        std::ofstream(dir / (path + ".json")) << text;
    }
    // Dereferences the instance unchecked, so call it only while a manager exists.
    UIManager& Manager() { return *UIManager::Instance(); }
    // Steps the engine n times by dt seconds, so Frames(30) at the default step passes half a
    // second. Zero or a negative n does nothing.
    void Frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i)
            run->Frame(dt);
    }
    // Presses and releases pointer 0 at one pixel with no frame in between; a test that needs time
    // to pass calls Frames itself.
    void Tap(engine::Vec2 px) {
        auto& events = engine::ui::UiSystem::Of(*run).events();
        events.PointerDown(0, px);
        events.PointerUp(0, px);
    }
    // Reads the sorting order of the window's root canvas, or of the descendant at path, such as
    // "Popup". The node and its Canvas are used unchecked, so both must exist.
    static int Order(BaseWindow* w, std::string_view path = "") {
        engine::Node* n = path.empty() ? w->node() : w->node()->Find(path);
        return n->GetComponent<engine::ui::Canvas>()->sortingOrder;
    }
};

} // namespace uitest
