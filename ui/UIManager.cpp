/*
 * Runs the windows' whole life: loading the template, placing the window in its layer, showing,
 * hiding and destroying it. InitWindow registers a window in m_AllWindowsDic, and
 * m_ShownWindowsDic holds the ones on screen; both are keyed by window id. OnInit must find the UI
 * root and its canvas first, because without them GetWindowRoot has no layer to give and no window
 * can be created. Code that changes the shown set also raises m_CheckTopWindowFlag, so that
 * GetCurrentTopWindow searches again. The back key and the per-frame key hook depend on that
 * result.
 */
#include "ui/UIManager.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "config/LocalizationText.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/res/Resources.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "ui/UIEventListener.h"
#include "ui/UIFullScreenRect.h"
#include "ui/UIResourceDefine.h"

using engine::Log;
using engine::Node;
using engine::ui::Canvas;

namespace {

// Searches depth first, the node itself included, and gives the first match. With `activeOnly`, an
// inactive node ends the search of its whole subtree.
Node* FindByName(Node* node, std::string_view name, bool activeOnly) {
    if (!node || (activeOnly && !node->activeInHierarchy())) return nullptr;
    if (node->name() == name) return node;
    for (size_t i = 0; i < node->ChildCount(); ++i)
        if (Node* found = FindByName(node->GetChild(i), name, activeOnly)) return found;
    return nullptr;
}

bool ExcludedTag(const Node& node) {
    for (std::string_view tag : UIResourceDefine::excludeTagsForUIRoot)
        if (node.CompareTag(tag)) return true;
    return false;
}

// Panels are the canvases that sort on their own order.
bool IsPanel(const Canvas* c) {
    return c && c->enabled() && !c->IsDestroyed() && c->overrideSorting;
}

// `includeInactive` decides whether canvases on hidden nodes count: layering against other windows
// leaves them out, renumbering a window's own panels takes them in.
std::vector<Canvas*> Panels(Node* node, bool includeInactive) {
    std::vector<Canvas*> all;
    node->GetComponentsInChildren(all, includeInactive);
    std::erase_if(all, [](Canvas* c) { return !IsPanel(c); });
    return all;
}

bool HasExtension(std::string_view path) {
    size_t slash = path.rfind('/');
    // A dot counts only after the last slash: "ui/Menu.prefab" has an extension, "ui.v2/Menu" has
    // none.
    size_t dot = path.rfind('.');
    return dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
}

} // namespace

// ---- WindowDic ----

BaseWindow* UIManager::WindowDic::Find(WindowId id) const {
    for (const auto& [key, w] : items_)
        if (key == id) return w;
    return nullptr;
}

bool UIManager::WindowDic::Contains(const BaseWindow* w) const {
    return std::any_of(items_.begin(), items_.end(), [w](const auto& item) { return item.second == w; });
}

// Keeps one entry per id. A known id gets the new window in its old position; a new id goes to the
// end, so iteration follows the order of insertion.
void UIManager::WindowDic::Set(WindowId id, BaseWindow* w) {
    for (auto& item : items_)
        if (item.first == id) {
            item.second = w;
            return;
        }
    items_.emplace_back(id, w);
}

void UIManager::WindowDic::Remove(WindowId id) {
    std::erase_if(items_, [id](const auto& item) { return item.first == id; });
}

// Matches the pointer, not the id, so if another window has since taken over the id, its entry
// stays.
void UIManager::WindowDic::Remove(const BaseWindow* w) {
    std::erase_if(items_, [w](const auto& item) { return item.second == w; });
}

// Returns a copy, so callers can hide or destroy windows in a loop while the dictionary itself
// changes.
std::vector<BaseWindow*> UIManager::WindowDic::Windows() const {
    std::vector<BaseWindow*> out;
    for (const auto& item : items_)
        out.push_back(item.second);
    return out;
}

// ---- start ----

Node* UIManager::FindUiRoot() {
    // Tries three sources in turn: an active node with the root's name, the parent of the first
    // usable root canvas, and finally the root template. May give nullptr, which OnInit reports.
    engine::Scene& scene = engine::Engine::Current().scene();
    for (const auto& root : scene.roots())
        if (Node* found = FindByName(root.get(), UIResourceDefine::uiRootName, true)) return found;
    // The first root canvas decides: when it is itself a scene root there is no parent to take.
    Canvas* first = nullptr;
    for (size_t i = 0; i < scene.roots().size() && !first; ++i) {
        std::vector<Canvas*> canvases;
        scene.roots()[i]->GetComponentsInChildren(canvases, false);
        for (Canvas* c : canvases)
            if (c->enabled() && c->isRootCanvas() && !ExcludedTag(*c->node())) {
                first = c;
                break;
            }
    }
    if (first && first->node()->parent()) return first->node()->parent();
    auto* res = engine::Engine::Current().Find<engine::Resources>();
    Node* created = res ? res->Instantiate(UIResourceDefine::uiRootPath) : nullptr;
    // Renamed so that a later search by name finds this root instead of creating another.
    if (created) created->SetName(std::string(UIResourceDefine::uiRootName));
    return created;
}

void UIManager::OnInit() {
    RegisterLocalizationText(); // window templates use localised labels
    BaseWindow::ResetClickDebounce();
    // Only the base orders are set here; the layer nodes stay null until GetWindowRoot first needs
    // them.
    for (UIWindowType type : kUIWindowTypes)
        m_WindowRootDic[type] = WindowRoot{nullptr, int(type)};

    uiRootTrans = FindUiRoot();
    if (!uiRootTrans) {
        Log::Error("UIManager : Can not find UIRoot!");
        return;
    }
    // Takes the first direct child with a Canvas; a canvas deeper down is not considered. The
    // layers are created under this node.
    for (size_t i = 0; i < uiRootTrans->ChildCount() && !m_uiRootCanvas; ++i)
        m_uiRootCanvas = uiRootTrans->GetChild(i)->GetComponent<Canvas>();
    if (!m_uiRootCanvas) {
        Log::Error("UIManager : Can not find Canvas Root!");
        return;
    }
    m_uiCamera = uiRootTrans->Find(UIResourceDefine::uiCameraName);
    for (size_t i = 0; i < uiRootTrans->ChildCount() && !m_uiCamera; ++i)
        if (uiRootTrans->GetChild(i)->GetComponent<engine::Camera>()) m_uiCamera = uiRootTrans->GetChild(i);
    // Kept across scene changes, like the manager; only a scene root can be kept.
    if (!uiRootTrans->parent()) uiRootTrans->SetDontDestroyOnLoad(true);

    // Adopts windows already placed under the UI root, hidden ones included. They keep their
    // placement, and those without a registered class are named after their node.
    std::vector<BaseWindow*> present;
    uiRootTrans->GetComponentsInChildren(present, true);
    for (BaseWindow* w : present) {
        if (m_AllWindowsDic.Contains(w)) continue;
        if (!InitWindow(w, UIWindowRegistry::Find(typeid(*w).hash_code()), false)) continue;
        // Hidden windows get their depth and background when they are first shown, in
        // RealShowWindow.
        if (w->node()->activeInHierarchy()) {
            AdjustBaseWindowDepth(w);
            AddColliderBgForWindow(w);
        }
    }
}

void UIManager::OnDestroy() {
    BaseWindow::ResetClickDebounce();
    ComponentSingleton::OnDestroy();
}

// ---- creation ----

engine::TemplatePtr UIManager::LoadWindowTemplate(std::string_view path) {
    // The cache key is the path as requested, not the one finally loaded. Failed loads are not
    // cached, so the next request tries again.
    if (auto it = m_TemplateCache.find(path); it != m_TemplateCache.end()) return it->second;
    auto* res = engine::Engine::Current().Find<engine::Resources>();
    if (!res) return nullptr;
    static constexpr std::array<std::string_view, 2> kTemplateExtensions = {".json", ""};
    std::string load(path);
    // When the path can't be resolved as it stands, its extension is dropped before loading:
    // "ui/Menu.prefab" is then loaded as "ui/Menu".
    if (!res->ResolvePath(load, kTemplateExtensions) && HasExtension(load)) load.erase(load.rfind('.'));
    engine::TemplatePtr t = res->LoadTemplate(load);
    if (t) m_TemplateCache.emplace(std::string(path), t);
    return t;
}

BaseWindow* UIManager::CreateWindow(const UIWindowClass& windowClass) {
    auto fail = [&] {
        Log::Error(fmt::format("CreateWindow() failed! window = {}", windowClass.name));
        return nullptr;
    };
    if (windowClass.resPath.empty()) {
        Log::Error(fmt::format("UIManager : window id {} ({}) has no template path", windowClass.id,
                               windowClass.name));
        return fail();
    }
    engine::TemplatePtr t = LoadWindowTemplate(windowClass.resPath);
    if (!t) {
        Log::Error(fmt::format("UIManager : can not load the template of window {}, path = {}",
                               windowClass.name, windowClass.resPath));
        return fail();
    }
    auto& run = engine::Engine::Current();
    Node* node = run.Get<engine::Resources>().Instantiate(t);
    if (!node) return fail();
    BaseWindow* w = windowClass.getOrAdd(*node);
    // InitWindow fails before it registers the window, so destroying the node is all the cleanup
    // needed.
    if (!InitWindow(w, &windowClass, true)) {
        run.scene().Destroy(node);
        return fail();
    }
    return w;
}

// Shared by created and adopted windows. The order matters: the property must be complete before
// the layer is chosen from it, and the window is registered before OnInitEnd, so that hook can
// already find it through the manager. False means there was no layer to put it in.
bool UIManager::InitWindow(BaseWindow* w, const UIWindowClass* windowClass, bool resetPlacement) {
    // The dictionary key comes from the object's real type, while ShowWindow looks windows up by
    // windowClass.id. The two must agree, or a second show would create a second window.
    w->windowId_ = typeid(*w).hash_code();
    w->windowName_ = windowClass ? windowClass->name : w->node()->name();
    w->MinPanelDepth = 1;
    if (!w->EnsurePanel())
        Log::Warning(
            fmt::format("UIManager : window {} has no Canvas of its own with overrideSorting; one is set up",
                        w->windowName_));
    // The registered property is only the starting point; OnInitProperty may change any of it,
    // windowType included.
    if (windowClass) w->m_WindowProperty = windowClass->property;
    w->OnInitProperty(w->m_WindowProperty);
    w->OnInit();
    w->OnRefreshLanguage();
    Node* layer = GetWindowRoot(w->m_WindowProperty.windowType);
    if (!layer) return false;
    Node* node = w->node();
    // A new instance is put at the layer's origin, unrotated and at scale 1. An adopted one only
    // changes parent, and only when it sits outside its layer.
    if (resetPlacement) {
        node->SetParent(layer, false);
        node->SetLocalPosition({0, 0, 0});
        node->SetLocalRotation({});
        node->SetLocalScale({1, 1, 1});
    } else if (node->parent() != layer) {
        node->SetParent(layer, false);
    }
    m_AllWindowsDic.Set(w->windowId_, w);
    w->OnInitEnd();
    return true;
}

Node* UIManager::GetWindowRoot(UIWindowType type) {
    // Creates the layer node on first use, stretched over the root canvas, and returns the same
    // node afterwards. Gives nullptr while there is no root canvas.
    WindowRoot& root = m_WindowRootDic[type];
    root.baseOrder = int(type);
    if (root.node) return root.node;
    if (!m_uiRootCanvas || !m_uiRootCanvas->node()) return nullptr;
    auto& scene = engine::Engine::Current().scene();
    root.node = scene.CreateNode(std::string(UIWindowTypeName(type)) + "Root", m_uiRootCanvas->node());
    engine::ui::RequireRect(root.node)->Stretch();
    return root.node;
}

// ---- show ----

BaseWindow* UIManager::ShowWindow(const UIWindowClass& windowClass, UIWindowContextData* data,
                                  std::function<void()> onComplete) {
    // A window that is already shown is returned as it is: `data` is not delivered and
    // `onComplete` does not run. The same goes for a locked one below.
    BaseWindow* w = m_AllWindowsDic.Find(windowClass.id);
    if (w && w->m_IsShown) return w;
    if (!w && !(w = CreateWindow(windowClass))) return nullptr;
    if (w->m_IsLock) return w;
    RealShowWindow(w, data);
    if (onComplete) onComplete();
    return w;
}

BaseWindow* UIManager::ShowWindow(std::string_view className, UIWindowContextData* data) {
    const UIWindowClass* windowClass = UIWindowRegistry::Find(className);
    if (!windowClass) {
        Log::Error(fmt::format("UIManager : unknown window class {}", className));
        return nullptr;
    }
    return ShowWindow(*windowClass, data);
}

void UIManager::ShowWindowDelay(const UIWindowClass& windowClass, float delay, UIWindowContextData* data) {
    // The caller's data may be gone when the delay ends, so the action owns a copy. The window
    // class is held by address and must outlive the delay.
    std::shared_ptr<UIWindowContextData> copy = data ? std::make_shared<UIWindowContextData>(*data) : nullptr;
    const UIWindowClass* target = &windowClass;
    DelayedActionRunner::Instance()->DelayedAction(std::max(0.0f, delay), [target, copy] {
        if (auto* manager = UIManager::InstanceNotAutoCreate()) manager->ShowWindow(*target, copy.get());
    });
}

BaseWindow* UIManager::PreLoadWindow(const UIWindowClass& windowClass) {
    // A window that already exists is returned untouched, even if it is on screen. A new one is
    // created and switched off, so a later ShowWindow finds it without loading anything.
    if (BaseWindow* w = m_AllWindowsDic.Find(windowClass.id)) return w;
    BaseWindow* w = CreateWindow(windowClass);
    if (w) w->node()->SetActive(false);
    return w;
}

// Places the window above the active panels of its own layer. Hidden windows don't count, so their
// old orders don't push new ones up.
void UIManager::AdjustBaseWindowDepth(BaseWindow* w) {
    const WindowRoot& root = m_WindowRootDic[w->m_WindowProperty.windowType];
    if (!root.node) return;
    int highest = -1;
    for (Canvas* c : Panels(root.node, false))
        highest = std::max(highest, c->sortingOrder);
    // An empty layer leaves `highest` at -1, and the layer's base order applies. With a base of
    // 100 and a highest panel of 102, the window starts at 103.
    int depth = std::max(highest + 1, root.baseOrder);
    if (depth == w->MinPanelDepth) return;
    // Renumbers the window's panels without gaps, hidden ones included, in their existing order:
    // orders 1, 5, 5 with depth 103 become 103, 104, 105. The stable sort keeps equal orders in
    // the sequence they were found.
    std::vector<Canvas*> own = Panels(w->node(), true);
    std::stable_sort(own.begin(), own.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (size_t i = 0; i < own.size(); ++i)
        own[i]->sortingOrder = depth + int(i);
    w->MinPanelDepth = depth;
}

void UIManager::AddColliderBgForWindow(BaseWindow* w) {
    const UIWindowProperty& property = w->m_WindowProperty;
    // m_BgMaskObj marks the work as done, so a window shown again keeps its background and
    // OnAddBgMask does not run twice.
    if (w->m_BgMaskObj || property.bgMaskMode == UIWindowBgMaskMode::None) return;
    // A background node in the template is used as it stands, with its own look; only a missing
    // one is built here.
    Node* bg = FindByName(w->node(), UIResourceDefine::windowBgName, false);
    if (!bg) {
        Node* parent = w->node();
        Canvas* lowest = nullptr;
        // The background goes under the window's lowest panel, as its first child, so it draws
        // behind the window's content.
        for (Canvas* c : Panels(w->node(), true))
            if (!lowest || c->sortingOrder < lowest->sortingOrder) lowest = c;
        if (lowest) parent = lowest->node();
        if (!parent) {
            Log::Error(fmt::format("AddColliderBgForWindow() failed! window = {}", w->windowName_));
            return;
        }
        bg =
            engine::Engine::Current().scene().CreateNode(std::string(UIResourceDefine::windowBgName), parent);
        bg->SetAsFirstSibling();
        engine::ui::RequireRect(bg);
        bg->AddComponent<UIFullScreenRect>();
        auto* image = bg->AddComponent<engine::ui::Image>();
        // Only Black mode darkens the screen. Other modes that get this far build a fully
        // transparent image, which is there for its taps.
        float alpha = property.bgMaskMode == UIWindowBgMaskMode::Black ? property.bgMaskAlpha : 0.0f;
        image->color = {0, 0, 0, alpha};
    }
    // The state is checked at the time of the tap, so a background still visible during a fade-out
    // does not call OnClickBgMask.
    UIEventListener::Get(bg)->onClick = [w](Node*, engine::ui::PointerEventData&) {
        if (!w->m_IsLock && !w->m_IsLeaving) w->OnClickBgMask();
    };
    w->m_BgMaskObj = bg;
    w->OnAddBgMask(bg);
}

void UIManager::RealShowWindow(BaseWindow* w, UIWindowContextData* data) {
    EndMotion(w); // a window shown again while it fades out comes back whole
    // Must follow EndMotion: a window cut off in its fade-out is inactive by then, so its own
    // panels are not counted as ones to rise above.
    AdjustBaseWindowDepth(w);
    AddColliderBgForWindow(w);
    w->OnBeforeShow(data);
    w->m_IsShown = true;
    // The lock spans OnShow but is released before OnAfterShow. HideWindowThen ignores locked
    // windows, so a Hide called in OnShow has no effect, while one called in OnAfterShow works.
    w->m_IsLock = true;
    w->node()->SetActive(true);
    if (w->OpensWithMotion()) StartMotion(w, true);
    w->OnShow(data);
    w->m_IsLock = false;
    w->OnAfterShow(data);
    // OnAfterShow may have hidden or destroyed the window already.
    if (w->m_IsShown && m_AllWindowsDic.Contains(w)) m_ShownWindowsDic.Set(w->windowId_, w);
    m_CheckTopWindowFlag = true;
}

// ---- hide ----

void UIManager::HideWindow(BaseWindow* window, bool animate, UIWindowContextData* data) {
    HideWindowThen(window, {}, data, animate);
}

void UIManager::HideWindowThen(BaseWindow* w, std::function<void()> onComplete, UIWindowContextData* data,
                               bool animate) {
    // Hidden and locked windows are left alone, and then `onComplete` does not run either. A
    // caller that destroys the window in it must expect that.
    if (!w || !w->m_IsShown || w->m_IsLock) return;
    w->OnBeforeHide(data);
    // A Hide called from within OnHide now stops at the check above, so the hooks can't nest.
    w->m_IsLock = true;
    w->OnHide(data);
    // Everything about the hide happens now; a window with motion only stays drawn while it fades.
    if (animate && w->OpensWithMotion() && w->node()->activeSelf())
        StartMotion(w, false);
    else
        w->node()->SetActive(false);
    w->m_IsShown = false;
    w->m_IsLock = false;
    w->OnAfterHide(data);
    m_ShownWindowsDic.Remove(w);
    m_CheckTopWindowFlag = true;
    if (onComplete) onComplete();
}

// Starts the fade and, when there is a panel, its scaling, replacing any motion still running.
// EndMotion must follow in every case, since it restores opacity, scale and touch and switches off
// a window that was leaving.
void UIManager::StartMotion(BaseWindow* w, bool opening) {
    w->m_Motion.Kill();
    auto* canvas = w->node()->GetComponent<Canvas>();
    Node* panel = w->MotionPanel();
    auto* receiver = w->node()->GetComponent<engine::ui::TouchReceiver>();
    // While this is set, button and background taps are ignored, although the node is still
    // active.
    w->m_IsLeaving = !opening;
    if (!opening && receiver) receiver->SetEnabled(false);
    const engine::Ease ease = opening ? engine::Ease::OutBack : engine::Ease::InQuad;
    auto apply = [canvas, panel, opening, ease](float t) {
        // t runs 0 → 1 in both directions; the fade is linear, the panel's scale eased.
        const float shown = opening ? t : 1 - t;
        if (canvas) canvas->alpha = shown;
        const float eased = engine::Evaluate(ease, t);
        // Opening goes from kOpenScale to 1, closing the other way. If kOpenScale were 0.8,
        // closing at t = 0.5 would give an eased 0.25 and a scale of 0.95. OutBack passes 1 before
        // it settles, so an opening panel briefly grows beyond full size.
        const float s = opening ? kOpenScale + (1 - kOpenScale) * eased : 1 - (1 - kOpenScale) * eased;
        if (panel) panel->SetLocalScale({s, s, 1});
    };
    // Sets the starting state at once; otherwise an opening window could be drawn opaque and at
    // full size before the tween's first step.
    apply(0);
    // The tween's getter and setter are separate lambdas, so they share the progress value through
    // this pointer. The tween itself runs linearly because `apply` does the easing; easing here
    // too would bend the curve twice.
    auto progress = std::make_shared<float>(0.0f);
    w->m_Motion = engine::DOFloat(
                      w->node(), [progress] { return *progress; },
                      [progress, apply](float t) {
                          *progress = t;
                          apply(t);
                      },
                      1.0f, opening ? kOpenSeconds : kCloseSeconds)
                      .SetEase(engine::Ease::Linear)
                      .OnComplete([w] { EndMotion(w); });
}

// Puts the window back as it stands without motion: opaque, its panel at full size, taking taps,
// and, when it was fading out, no longer drawn.
void UIManager::EndMotion(BaseWindow* w) {
    // RealShowWindow also calls this in the middle of a fade; a tween left running would overwrite
    // the values restored below.
    w->m_Motion.Kill();
    if (auto* canvas = w->node()->GetComponent<Canvas>()) canvas->alpha = 1;
    if (Node* panel = w->MotionPanel()) panel->SetLocalScale({1, 1, 1});
    if (auto* receiver = w->node()->GetComponent<engine::ui::TouchReceiver>()) receiver->SetEnabled(true);
    // Clearing the flag here makes a second call harmless to a window that has been shown again:
    // it is no longer switched off.
    if (w->m_IsLeaving) {
        w->m_IsLeaving = false;
        w->node()->SetActive(false);
    }
}

void UIManager::HideWindowAndDestroy(WindowId id, std::string name) {
    HideWindow(m_AllWindowsDic.Find(id));
    // The window is looked up again by id one frame later, since it may have been destroyed
    // meanwhile. The name travels along only for the error line, as there may be no window left to
    // ask.
    DelayedActionRunner::Instance()->DelayedActionFrames(1, [id, name = std::move(name)] {
        auto* manager = UIManager::InstanceNotAutoCreate();
        if (!manager) return;
        if (BaseWindow* w = manager->m_AllWindowsDic.Find(id))
            manager->DestroyWindow(w);
        else
            LogNotExist("destroy", name);
    });
}

void UIManager::HideAllWindow(bool includeFixed) {
    // Loops over a copy, because HideWindow removes entries from m_ShownWindowsDic.
    for (BaseWindow* w : m_ShownWindowsDic.Windows())
        if (includeFixed || w->m_WindowProperty.windowType != UIWindowType::Fixed) HideWindow(w);
}

// ---- top window and back key ----

BaseWindow* UIManager::GetCurrentTopWindow() {
    // The search runs only after the flag was raised; until then the cached window is returned,
    // which may be nullptr when nothing is shown.
    if (!m_CheckTopWindowFlag) return m_TopWindowCache;
    m_TopWindowCache = nullptr;
    // The strict comparison lets the window shown earlier win when two have the same depth;
    // PassBackKey orders ties the same way.
    for (const auto& [id, w] : m_ShownWindowsDic)
        if (!m_TopWindowCache || w->MinPanelDepth > m_TopWindowCache->MinPanelDepth) m_TopWindowCache = w;
    m_CheckTopWindowFlag = false;
    return m_TopWindowCache;
}

void UIManager::Update() {
    // The top window is fixed before the back key is handled, so a window uncovered by that key
    // gets its first OnInputKeyUpdate in the next frame.
    BaseWindow* top = GetCurrentTopWindow();
    if (!top) return;
    if (engine::Input::Of(engine::Engine::Current()).GetKeyDown(engine::KeyCode::Escape)) PassBackKey();
    // The back key may have closed it.
    if (m_AllWindowsDic.Contains(top)) top->OnInputKeyUpdate();
}

void UIManager::PassBackKey() {
    // Sorted from the highest depth down on a copy, as a window may close itself or others on the
    // way. A locked window is passed over, and the key goes on to the one beneath.
    std::vector<BaseWindow*> shown = m_ShownWindowsDic.Windows();
    std::stable_sort(shown.begin(), shown.end(),
                     [](BaseWindow* a, BaseWindow* b) { return a->MinPanelDepth > b->MinPanelDepth; });
    for (BaseWindow* w : shown) {
        // A window closed by one above it in this pass is no longer there to hear it.
        if (!m_ShownWindowsDic.Contains(w) || w->IsLock()) continue;
        if (w->OnAndroidBackDown()) return;
    }
}

// ---- destroy and reset ----

void UIManager::LogNotExist(std::string_view what, std::string_view name) {
    Log::Error(fmt::format("the window is not exist, can't {} it! window = {}", what, name));
}

void UIManager::DestroyWindow(BaseWindow* w) {
    // Looked up by pointer, so a second destroy of the same window while its node still exists
    // ends in an error line.
    if (!w || !m_AllWindowsDic.Contains(w)) {
        LogNotExist("destroy", w ? w->windowName_ : "null");
        return;
    }
    // Removed from both dictionaries before the node goes, so that when OnDestroy reaches
    // ForgetWindow there is no entry left to drop.
    m_ShownWindowsDic.Remove(w);
    m_AllWindowsDic.Remove(w);
    m_CheckTopWindowFlag = true;
    if (m_TopWindowCache == w) m_TopWindowCache = nullptr;
    Node* node = w->node();
    // Detached first, so the layer's panel scan in AdjustBaseWindowDepth no longer meets this
    // window's canvases.
    node->SetParent(nullptr, false);
    engine::Engine::Current().scene().Destroy(node);
}

void UIManager::DestroyAllWindow() {
    // Windows whose property sets dontDestroy stay, shown or not. The copy is needed because
    // DestroyWindow removes entries.
    for (BaseWindow* w : m_AllWindowsDic.Windows())
        if (!w->m_WindowProperty.dontDestroy) DestroyWindow(w);
}

void UIManager::ResetWindow(BaseWindow* w, std::string_view name) {
    if (!w) {
        LogNotExist("reset", name);
        return;
    }
    w->OnResetWindow();
}

void UIManager::RefreshAllWindowsLanguage() {
    for (BaseWindow* w : m_AllWindowsDic.Windows())
        w->OnRefreshLanguage();
}

void UIManager::ForgetWindow(BaseWindow* w) {
    // Called from the window's OnDestroy, so it only drops pointers and calls no hooks. It matters
    // for windows deleted without DestroyWindow, for example along with a parent node; a cached
    // top window would otherwise be used in the next Update.
    m_ShownWindowsDic.Remove(w);
    m_AllWindowsDic.Remove(w);
    if (m_TopWindowCache == w) m_TopWindowCache = nullptr;
    m_CheckTopWindowFlag = true;
}
