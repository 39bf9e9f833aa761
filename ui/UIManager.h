// UIManager: the one window manager — creates windows from their templates on first use, keeps
// them for reuse, shows and hides them, stacks them by layer, puts backgrounds under them and
// hands the back key to the topmost one.
//
// The UI root is the scene's "UI Root" node (or the parent of the first root canvas, or a new one
// built from "UIPrefabs/UI Root"); its first child with a Canvas is the root panel, under which
// each layer gets a stretched node "<Layer>Root" on first need. A window is the template's root
// node with the window class's component; its own canvas sorts on its own order. Showing numbers
// the window's panels from one above the highest active panel of its layer (never below the
// layer's value), so the window shown last in a layer draws on top. The top window is the shown
// window with the greatest MinPanelDepth; every frame it hears OnInputKeyUpdate. The back key
// (Escape) goes to the shown windows from the top down until one's OnAndroidBackDown takes it.
// Showing a shown or locked window, or hiding a hidden or locked one, does nothing. Failures are
// one log line and no window. There is at most one window per class; its id is the class's hash.
// A window that opens with motion (BaseWindow::OpensWithMotion) fades in over kOpenSeconds while
// its panel scales from kOpenScale to 1 (out-back), and fades out over kCloseSeconds while the
// panel shrinks back (in-quad); a hide with `animate` false and a destroy skip the fade-out.
#pragma once

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "common/ComponentSingleton.h"
#include "common/DelayedActionRunner.h"
#include "engine/res/Template.h"
#include "ui/BaseWindow.h"
#include "ui/UIWindowContextData.h"
#include "ui/UIWindowProperty.h"
#include "ui/UIWindowRegistry.h"

namespace engine::ui {
class Canvas;
}

class UIManager : public ComponentSingleton<UIManager> {
public:
    using WindowId = size_t;
    static constexpr float kOpenSeconds = 0.25f;
    static constexpr float kCloseSeconds = 0.15f;
    static constexpr float kOpenScale = 0.92f;

    struct WindowRoot {
        engine::Node* node = nullptr; // created on first need
        int baseOrder = 0;
    };
    // Window id → window, kept in insertion order so that ties are settled by who came first.
    class WindowDic {
    public:
        BaseWindow* Find(WindowId id) const;
        bool Contains(const BaseWindow* w) const;
        void Set(WindowId id, BaseWindow* w);
        void Remove(WindowId id);
        void Remove(const BaseWindow* w);
        size_t size() const { return items_.size(); }
        bool empty() const { return items_.empty(); }
        auto begin() const { return items_.begin(); }
        auto end() const { return items_.end(); }
        // The windows, for walks that may change the dictionary.
        std::vector<BaseWindow*> Windows() const;

    private:
        std::vector<std::pair<WindowId, BaseWindow*>> items_;
    };

    engine::Node* uiRootTrans = nullptr;
    engine::ui::Canvas* m_uiRootCanvas = nullptr;
    // The "UICamera" child (or the first child with a camera). The UI draws as a screen overlay,
    // so nothing needs a camera on it; it is kept for code that places things relative to it.
    engine::Node* m_uiCamera = nullptr;
    std::map<UIWindowType, WindowRoot> m_WindowRootDic;
    WindowDic m_AllWindowsDic;
    WindowDic m_ShownWindowsDic;
    bool m_CheckTopWindowFlag = true;
    BaseWindow* m_TopWindowCache = nullptr;
    std::map<std::string, engine::TemplatePtr, std::less<>> m_TemplateCache;

    // ---- show ----
    // The window of class T, created first if needed; also when it was already shown or locked
    // (then left as it was). nullptr when it could not be created.
    template <class T>
    T* ShowWindow(UIWindowContextData* data = nullptr) {
        return dynamic_cast<T*>(ShowWindow(UIWindowRegistry::Register<T>(), data));
    }
    template <class T>
    T* ShowWindow(UIWindowContextData data) {
        return ShowWindow<T>(&data);
    }
    // The same for a class known at run time; onComplete runs after a show that happened.
    BaseWindow* ShowWindow(const UIWindowClass& windowClass, UIWindowContextData* data = nullptr,
                           std::function<void()> onComplete = {});
    // By registered class name ("Panel_Set"); an unknown name is an error line and nullptr.
    BaseWindow* ShowWindow(std::string_view className, UIWindowContextData* data = nullptr);
    // Shows after `delay` game seconds (negative counts as 0); the data is copied.
    template <class T>
    void ShowWindowDelay(float delay, UIWindowContextData* data = nullptr) {
        ShowWindowDelay(UIWindowRegistry::Register<T>(), delay, data);
    }
    void ShowWindowDelay(const UIWindowClass& windowClass, float delay, UIWindowContextData* data = nullptr);
    // Creates and prepares the window without showing it (its node stays inactive).
    template <class T>
    T* PreLoadWindow() {
        return dynamic_cast<T*>(PreLoadWindow(UIWindowRegistry::Register<T>()));
    }
    BaseWindow* PreLoadWindow(const UIWindowClass& windowClass);

    // ---- hide ----
    template <class T>
    void HideWindow(bool animate = true, UIWindowContextData* data = nullptr) {
        HideWindow(FindWindow<T>(), animate, data);
    }
    template <class T, std::invocable F>
    void HideWindow(F&& onComplete, UIWindowContextData* data = nullptr) {
        HideWindowThen(FindWindow<T>(), std::function<void()>(std::forward<F>(onComplete)), data);
    }
    void HideWindow(BaseWindow* window, bool animate = true, UIWindowContextData* data = nullptr);
    // onComplete runs after a hide that happened.
    template <std::invocable F>
    void HideWindow(BaseWindow* window, F&& onComplete, UIWindowContextData* data = nullptr) {
        HideWindowThen(window, std::function<void()>(std::forward<F>(onComplete)), data);
    }
    // Hides now, destroys one frame later.
    template <class T>
    void HideWindowAndDestroy() {
        HideWindowAndDestroy(typeid(T).hash_code(), engine::TypeName<T>());
    }
    // Every shown window at once, Fixed ones only when asked.
    void HideAllWindow(bool includeFixed = false);

    // ---- find ----
    // The existing window of class T; when there is none and autoCreateIfNotExist, or it is hidden
    // and autoShowIfNotShown, what ShowWindow<T>() gives.
    template <class T>
    T* GetWindow(bool autoCreateIfNotExist = false, bool autoShowIfNotShown = false) {
        T* w = FindWindow<T>();
        if (!w) return autoCreateIfNotExist ? ShowWindow<T>() : nullptr;
        if (!w->IsShown() && autoShowIfNotShown) return ShowWindow<T>();
        return w;
    }
    template <class T>
    T* FindWindow() const {
        return dynamic_cast<T*>(m_AllWindowsDic.Find(typeid(T).hash_code()));
    }
    // The shown window with the greatest MinPanelDepth (the first met on a tie), or nullptr.
    BaseWindow* GetCurrentTopWindow();
    // The layer's root node, created on first need; nullptr without a root panel.
    engine::Node* GetWindowRoot(UIWindowType type);

    // ---- destroy and reset ----
    template <class T>
    void DestroyWindow() {
        if (BaseWindow* w = m_AllWindowsDic.Find(typeid(T).hash_code()))
            DestroyWindow(w);
        else
            LogNotExist("destroy", engine::TypeName<T>());
    }
    void DestroyWindow(BaseWindow* window);
    // Every window whose dontDestroy is false.
    void DestroyAllWindow();
    template <class T>
    void ResetWindow() {
        ResetWindow(m_AllWindowsDic.Find(typeid(T).hash_code()), engine::TypeName<T>());
    }

    void RefreshAllWindowsLanguage();
    // Drops a window whose node went away without DestroyWindow (BaseWindow calls it).
    void ForgetWindow(BaseWindow* window);

protected:
    void OnInit() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Node* FindUiRoot();
    BaseWindow* CreateWindow(const UIWindowClass& windowClass);
    engine::TemplatePtr LoadWindowTemplate(std::string_view path);
    bool InitWindow(BaseWindow* window, const UIWindowClass* windowClass, bool resetPlacement);
    void AdjustBaseWindowDepth(BaseWindow* window);
    void AddColliderBgForWindow(BaseWindow* window);
    void RealShowWindow(BaseWindow* window, UIWindowContextData* data);
    void HideWindowThen(BaseWindow* window, std::function<void()> onComplete, UIWindowContextData* data,
                        bool animate = true);
    static void StartMotion(BaseWindow* window, bool opening);
    static void EndMotion(BaseWindow* window);
    void HideWindowAndDestroy(WindowId id, std::string name);
    void ResetWindow(BaseWindow* window, std::string_view name);
    void PassBackKey();
    static void LogNotExist(std::string_view what, std::string_view name);
};
