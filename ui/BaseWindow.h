// BaseWindow: a screen of the game (menu, in-game bar, loading, pop-ups), built from a template
// and driven by UIManager through the hooks below.
//
// A window class derives from BaseWindow, declares where it comes from as class-level data (see
// UIWindowRegistry.h) and overrides the hooks it needs; every hook is empty by default. The
// manager calls them in this order:
//   creation  OnInitProperty (property) → OnInit → OnRefreshLanguage → OnInitEnd
//   show      OnAddBgMask (background, first show with a background) → OnBeforeShow → OnShow →
//             OnAfterShow; the window is locked from OnBeforeShow until OnAfterShow
//   hide      OnBeforeHide → OnHide → OnAfterHide; locked from OnBeforeHide to the end
//   taps      OnClickCollider (the tapped button's node), OnClickBgMask; neither while locked
//   other     OnResetWindow, OnRefreshLanguage, OnInputKeyUpdate (top window, every frame),
//             OnAndroidBackDown (back key, from the top window down until one takes it)
//   motion    OpensWithMotion, MotionPanel: a window that says so fades in while its panel scales
//             up, and fades out while it scales down; the hide itself (hooks, state) is at once,
//             only the node stays drawn, deaf to taps, until the fade ends
//   engine    OnAwake (created), OnStart (after its buttons are wired), OnUpdate, OnLateUpdate,
//             OnDestroyWindow (deleted)
// Buttons: when the window starts, every button under it (hidden ones too) loses its listeners
// and reports to OnClickCollider instead. One tap anywhere blocks every window's buttons for
// 0.1 s of game time (touchQuick), and each tap, even a blocked one, restarts that 0.1 s, so a
// double tap never runs an action twice. Buttons made later can join with BindButton.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Node.h"
#include "engine/tween/Tween.h"
#include "ui/BaseWindowComponent.h"
#include "ui/UIWindowContextData.h"
#include "ui/UIWindowProperty.h"

namespace engine::ui {
class Button;
}

class UIManager;

class BaseWindow : public BaseWindowComponent {
public:
    // How long one tap blocks every window's buttons, in game seconds.
    static constexpr float kClickDebounceSeconds = 0.1f;
    // Shared by every window: a tap was taken less than kClickDebounceSeconds ago.
    static inline bool touchQuick = false;

    // The draw order of the window's lowest panel; the manager renumbers the panels on show.
    int32_t MinPanelDepth = 1;

    const UIWindowProperty& WindowProperty() const { return m_WindowProperty; }
    bool IsShown() const { return m_IsShown; }
    bool IsLock() const { return m_IsLock; }
    bool HasColliderBg() const { return m_BgMaskObj != nullptr; }
    // Hidden, but still fading out.
    bool IsLeaving() const { return m_IsLeaving; }
    engine::Node* BgMaskObj() const { return m_BgMaskObj; }
    // The hash code of the window's class, and the class's name, for logs.
    size_t windowId() const { return windowId_; }
    const std::string& windowName() const { return windowName_; }

    // Hide through the manager; Close hides and then destroys (animate false: destroys at once;
    // a shown window that is locked is left as it is). Both do nothing without a manager.
    void Hide();
    void Close(bool animate = true);
    void Lock() { m_IsLock = true; }
    void UnLock() { m_IsLock = false; }

    // The descendant at a path ("Scroll View/Viewport/Content"), or nullptr with an error line
    // naming the window and the path: a template that lost a node the code needs.
    engine::Node* FindNode(std::string_view path) const;
    template <class C>
    C* FindComponent(std::string_view path) const {
        engine::Node* n = FindNode(path);
        return n ? n->GetComponent<C>() : nullptr;
    }
    // Routes a button's taps to OnClickCollider through the shared debounce, replacing its
    // listeners (what Start does for the buttons present then).
    void BindButton(engine::ui::Button* button);
    // Forgets a pending debounce; the manager calls it when it starts, so each run starts clean.
    static void ResetClickDebounce();

protected:
    BaseWindow() = default;

    virtual void OnInitProperty(UIWindowProperty& /*property*/) {}
    virtual void OnInit() {}
    virtual void OnInitEnd() {}
    virtual void OnAddBgMask(engine::Node* /*bg*/) {}
    virtual void OnBeforeShow(UIWindowContextData* /*data*/) {}
    virtual void OnShow(UIWindowContextData* /*data*/) {}
    virtual void OnAfterShow(UIWindowContextData* /*data*/) {}
    virtual void OnBeforeHide(UIWindowContextData* /*data*/) {}
    virtual void OnHide(UIWindowContextData* /*data*/) {}
    virtual void OnAfterHide(UIWindowContextData* /*data*/) {}
    virtual void OnClickCollider(engine::Node* /*button*/) {}
    virtual void OnClickBgMask() {}
    virtual void OnResetWindow() {}
    virtual void OnRefreshLanguage() {}
    virtual void OnInputKeyUpdate() {}
    // The back key (Escape): true when the window used it (closed a popup, itself, or went back a
    // screen); a window that gives false passes it to the window beneath.
    virtual bool OnAndroidBackDown() { return false; }
    // Panel windows open and close with the shared motion; full-screen ones appear at once.
    virtual bool OpensWithMotion() const { return false; }
    // The node that scales with the motion (the panel), or nullptr to fade only.
    virtual engine::Node* MotionPanel() const { return nullptr; }
    virtual void OnAwake() {}
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnDestroyWindow() {}

    UIWindowProperty m_WindowProperty;
    bool m_IsShown = false;
    bool m_IsLock = false;
    bool m_IsLeaving = false;
    engine::Node* m_BgMaskObj = nullptr;
    engine::TweenRef m_Motion;

private:
    friend class UIManager;
    void Awake() final;
    void Start() final;
    void Update() final;
    void LateUpdate() final;
    void OnDestroy() final;
    void OnButtonTap(engine::Node* button);

    size_t windowId_ = 0;
    std::string windowName_;
    // The latest tap's number: only its release clears touchQuick.
    static inline uint64_t lastTap_ = 0;
};
