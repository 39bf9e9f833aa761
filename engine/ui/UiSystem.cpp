/*
 * Turns registered canvases into screen rectangles, then walks the resulting trees for drawing and
 * hit testing. Layout() works top-down from root canvases and leaves a rectangle and matrix on the
 * transforms it reaches; drawing and raycasting only read those, so a layout has to come before
 * either. Both share Panels() for the order between panels and StartsOtherPanel() for where one
 * panel's walk stops, which keeps what is hit in step with what is seen. A frame hook passes input
 * to the event system, and a callback on Input answers whether a pointer is over the UI.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

namespace {

// The axis-aligned box around the four corners, so a rotated rectangle gets a larger box than
// itself: a 100 by 100 square turned 45 degrees gives about 141 by 141.
ClipRect ScreenBounds(const RectTransform& rt) {
    Vec2 c[4];
    rt.GetScreenCorners(c);
    float x0 = c[0].x, y0 = c[0].y, x1 = c[0].x, y1 = c[0].y;
    for (const Vec2& p : c) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Takes a length rather than the first entry alone, so that rotation doesn't change the result: a
// scale of 2 turned 90 degrees has entries 0 and 2 in magnitude, still giving 2.
float PixelScale(const Mat4& m) {
    return std::sqrt(m.m[0][0] * m.m[0][0] + m.m[0][1] * m.m[0][1]);
}

// A canvas that interrupts the panel being walked: its subtree belongs to another panel (override
// sorting) or is not drawn at all (a disabled canvas).
bool StartsOtherPanel(const Node* node) {
    auto* c = node->GetComponent<Canvas>();
    return c && (!c->enabled() || c->overrideSorting);
}

} // namespace

UiSystem::UiSystem(Engine& run) : run_(run), events_(std::make_unique<EventSystem>(*this)) {
    // Input is provided first, so that it outlives this system at teardown and its frame hook
    // runs before ours.
    ConnectInput(Input::Of(run));
    // The hook captures this, so its id is kept for the destructor to remove it.
    inputHook_ = run.AddFrameHook(FramePhase::Input, [this] { FeedInput(); });
}

void UiSystem::ConnectInput(Input& input) {
    input.pointerOverUi = [this](int pointerId) {
        // Looked up on each call instead of capturing the parameter, so the answer follows the
        // run's present input. A finger id that matches no current touch gives false.
        Input* in = run_.Find<Input>();
        if (!in) return false;
        if (pointerId == Input::kMousePointerId) return IsPointOverUi(in->mousePosition());
        for (const Touch& t : in->touches())
            if (t.fingerId == pointerId) return IsPointOverUi(t.position);
        return false;
    };
}

// Both the frame hook and the pointerOverUi callback hold this pointer, so both must go before the
// object does. Input may already be missing from the run, hence the check.
UiSystem::~UiSystem() {
    run_.RemoveFrameHook(inputHook_);
    if (Input* input = run_.Find<Input>()) input->pointerOverUi = nullptr;
}

void UiSystem::FeedInput() {
    Input* input = run_.Find<Input>();
    if (!input) return;
    // A host that replaced the run's input gets the hook too.
    if (!input->pointerOverUi) ConnectInput(*input);
    EventSystem& ev = *events_;
    if (!input->touches().empty()) {
        for (const Touch& t : input->touches())
            switch (t.phase) {
            case TouchPhase::Began:
                ev.PointerDown(t.fingerId, t.position);
                break;
            case TouchPhase::Moved:
                ev.PointerMove(t.fingerId, t.position);
                break;
            case TouchPhase::Stationary:
                break;
            case TouchPhase::Ended:
                ev.PointerUp(t.fingerId, t.position);
                break;
            case TouchPhase::Canceled:
                // Only the cancelled finger that is the active pointer resets the event system;
                // losing another finger must not end the gesture in progress.
                if (ev.activePointer() == t.fingerId) ev.CancelAll();
                break;
            }
        // Touches also move the mouse position; that is not a hovering mouse.
        lastMouse_ = input->mousePosition();
        return;
    }
    Vec2 mouse = input->mousePosition();
    // Down, move, up is the order that lets a press and release within one frame arrive as a
    // complete click at the current position.
    if (input->GetMouseButtonDown(0)) ev.PointerDown(EventSystem::kMouse, mouse);
    if (mouse != lastMouse_) ev.PointerMove(EventSystem::kMouse, mouse);
    if (input->GetMouseButtonUp(0)) ev.PointerUp(EventSystem::kMouse, mouse);
    if (input->mouseScrollDelta() != Vec2{}) ev.Scroll(mouse, input->mouseScrollDelta());
    lastMouse_ = mouse;
}

UiSystem& UiSystem::Of(Engine& run) {
    if (auto* ui = run.Find<UiSystem>()) return *ui;
    // The constructor finishes before Provide stores the object, so nothing it runs may call Of():
    // Find would still return null and construction would recurse.
    return run.Provide(std::make_unique<UiSystem>(run));
}

UiSystem* UiSystem::Current() {
    Engine* run = Engine::TryCurrent();
    return run ? &Of(*run) : nullptr;
}

// Pointers are not owned, and registering twice has no effect. Layout() iterates this list
// directly, so it must not change during a layout pass.
void UiSystem::Register(Canvas* canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) canvases_.push_back(canvas);
}

void UiSystem::Unregister(Canvas* canvas) {
    std::erase(canvases_, canvas);
}

FontLibrary& UiSystem::fonts() {
    if (!fonts_) fonts_ = std::make_unique<FontLibrary>();
    return *fonts_;
}

Vec2 UiSystem::screenSize() const {
    const Screen& s = Screen::Of(run_);
    // At least 1 in each direction, so a zero-sized window can't put log2(0) or a zero divisor
    // into the canvas scale.
    return {float(std::max(1, s.width)), float(std::max(1, s.height))};
}

double UiSystem::Now() const {
    return run_.time().time;
}

std::vector<UiSystem::Panel> UiSystem::Panels() const {
    std::vector<Panel> panels;
    for (Canvas* c : canvases_) {
        if (c->IsDestroyed() || !c->enabled() || !c->node() || !c->node()->activeInHierarchy()) continue;
        if (!c->isPanel()) continue;
        Panel p{c, c->sortingOrder, {}};
        const Node* n = c->node();
        // Collects sibling indices from the canvas upwards, then the scene root's index, and
        // reverses them. The third child of the second root collects 2, 1 and ends as 1, 2.
        for (; n->parent(); n = n->parent())
            p.path.push_back(n->GetSiblingIndex());
        const auto& roots = run_.scene().roots();
        for (size_t i = 0; i < roots.size(); ++i)
            if (roots[i].get() == n) p.path.push_back(int(i));
        std::reverse(p.path.begin(), p.path.end());
        panels.push_back(std::move(p));
    }
    std::stable_sort(panels.begin(), panels.end(), [](const Panel& a, const Panel& b) {
        // Paths compare lexicographically and a prefix sorts first, so with equal order a canvas
        // comes before the canvases nested in it.
        return a.order != b.order ? a.order < b.order : a.path < b.path;
    });
    return panels;
}

bool UiSystem::IsPointOverUi(Vec2 screen) {
    const int64_t frame = run_.time().frameCount;
    // A drag asks for every sample of its frame at the same pointer: the walk is done once.
    if (overUi_.frame == frame && overUi_.point == screen) return overUi_.over;
    if (layoutGameFrame_ != frame) Layout();
    overUi_ = {frame, screen, Raycast(screen).node != nullptr};
    return overUi_.over;
}

void UiSystem::Layout() {
    ++layoutFrame_;
    layoutGameFrame_ = run_.time().frameCount;
    Vec2 screen = screenSize();
    for (Canvas* c : canvases_) {
        if (c->IsDestroyed() || !c->enabled() || !c->node() || !c->node()->activeInHierarchy()) continue;
        if (!c->isRootCanvas()) continue;
        Vec2 ref{std::max(1.0f, c->referenceResolution.x), std::max(1.0f, c->referenceResolution.y)};
        float logW = std::log2(screen.x / ref.x), logH = std::log2(screen.y / ref.y);
        // Blends logarithms so that doubling and halving cancel out. With a reference of 800 by
        // 600, a 1600 by 300 screen and a match of 0.5, the logs 1 and -1 blend to 0 and the scale
        // is 1, where averaging the ratios 2 and 0.5 would give 1.25.
        float scale = std::exp2(Lerp(logW, logH, Clamp01(c->matchWidthOrHeight)));
        c->scaleFactor_ = scale;
        c->canvasSize_ = {screen.x / scale, screen.y / scale};
        // The canvas rectangle is centred on the origin, and the matrix scales it before moving
        // the origin to the middle of the screen, so its edges land exactly on the screen's edges.
        Rect rect{-c->canvasSize_.x * 0.5f, -c->canvasSize_.y * 0.5f, c->canvasSize_.x, c->canvasSize_.y};
        Mat4 toScreen =
            Mat4::Translate({screen.x * 0.5f, screen.y * 0.5f, 0}) * Mat4::Scale({scale, scale, 1});
        RectTransform* rt = RequireRect(c->node());
        rt->LayoutAsRoot(rect, toScreen, layoutFrame_);
        for (const auto& comp : c->node()->components())
            if (auto* g = dynamic_cast<ChildLayoutController*>(comp.get()); g && comp->enabled())
                g->ArrangeChildren();
        LayoutChildren(c->node(), rect, toScreen);
    }
}

void UiSystem::LayoutChildren(Node* node, const Rect& rect, const Mat4& toScreen) {
    for (size_t i = 0; i < node->ChildCount(); ++i) {
        Node* child = node->GetChild(i);
        if (!child->activeSelf()) continue;
        RectTransform* rt = child->GetComponent<RectTransform>();
        if (!rt) {
            // A node without a RectTransform has no rectangle to offer, so its children are laid
            // out against a default one, with its local matrix still applied.
            LayoutChildren(child, Rect{}, toScreen * child->LocalMatrix());
            continue;
        }
        // The order matters: the node's own size must be settled before Layout() uses it, and
        // children must be arranged before the recursion computes their rectangles.
        for (const auto& comp : child->components())
            if (auto* s = dynamic_cast<SelfLayoutController*>(comp.get()); s && comp->enabled())
                s->ApplySelfLayout();
        rt->Layout(rect, toScreen, layoutFrame_);
        for (const auto& comp : child->components())
            if (auto* g = dynamic_cast<ChildLayoutController*>(comp.get()); g && comp->enabled())
                g->ArrangeChildren();
        LayoutChildren(child, rt->rect(), rt->localToScreen());
    }
}

void UiSystem::BuildDrawList(DrawList& out) {
    Layout();
    out.Clear();
    out.screenSize = screenSize();
    for (const Panel& p : Panels()) {
        const size_t first = out.vertices.size();
        // The scale is read from the root canvas because Layout() sets it only there.
        DrawNode(p.canvas->node(), true, p.canvas->rootCanvas()->scaleFactor(), out);
        const float alpha = GroupAlpha(*p.canvas);
        // Only vertices added since this panel began are faded. A panel at 0.5 under a canvas at
        // 0.5 ends at 0.25.
        if (alpha < 1)
            for (size_t i = first; i < out.vertices.size(); ++i)
                out.vertices[i].color.a *= alpha;
    }
    if (fonts_) fonts_->SubmitAtlas();
}

// The product of the alpha of the canvas and of every canvas above it.
float UiSystem::GroupAlpha(const Canvas& canvas) {
    float alpha = 1;
    for (const Node* n = canvas.node(); n; n = n->parent())
        if (const Canvas* c = n->GetComponent<Canvas>(); c && c->enabled()) alpha *= Clamp01(c->alpha);
    return alpha;
}

void UiSystem::DrawNode(Node* node, bool panelRoot, float canvasScale, DrawList& out) {
    if (!node->activeSelf()) return;
    // The panel's own root is exempt, since an override-sorting canvas would otherwise stop its
    // own walk at once.
    if (!panelRoot && StartsOtherPanel(node)) return;
    RectTransform* rt = node->GetComponent<RectTransform>();
    bool clip = false;
    if (rt) {
        DrawContext ctx{out, *rt, *this, PixelScale(rt->localToScreen()), canvasScale};
        for (size_t i = 0; i < node->components().size(); ++i) {
            auto* g = dynamic_cast<Graphic*>(node->components()[i].get());
            if (g && g->enabled() && !g->IsDestroyed()) g->Populate(ctx);
        }
        if (auto* mask = node->GetComponent<RectMask>(); mask && mask->enabled()) {
            // Pushed after the node's own graphics, so the mask clips its descendants and not
            // itself. The pop has to follow the last child to keep the clip stack balanced.
            out.PushClip(ScreenBounds(*rt));
            clip = true;
        }
    }
    for (size_t i = 0; i < node->ChildCount(); ++i)
        DrawNode(node->GetChild(i), false, canvasScale, out);
    if (clip) out.PopClip();
}

UiSystem::Hit UiSystem::Raycast(Vec2 screen) {
    std::vector<Panel> panels = Panels();
    for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
        Node* root = it->canvas->node();
        auto* receiver = root->GetComponent<TouchReceiver>();
        // A panel whose root node lacks an enabled receiver lets the pointer through to the panels
        // behind it.
        if (!receiver || !receiver->enabled()) continue;
        Hit best;
        RaycastNode(root, true, screen, best);
        if (best.node) return best;
    }
    return {};
}

// Visits nodes in drawing order and overwrites best on each hit, so the last one left is the
// topmost. Children are tested even when the point misses an unmasked parent, because they may
// extend beyond it.
void UiSystem::RaycastNode(Node* node, bool panelRoot, Vec2 screen, Hit& best) {
    if (!node->activeSelf()) return;
    if (!panelRoot && StartsOtherPanel(node)) return;
    if (RectTransform* rt = node->GetComponent<RectTransform>()) {
        bool inside = rt->ContainsScreenPoint(screen);
        if (inside)
            for (const auto& comp : node->components()) {
                auto* g = dynamic_cast<Graphic*>(comp.get());
                if (g && g->enabled() && !g->IsDestroyed() && g->raycastTarget) {
                    best = {node, g};
                    break;
                }
            }
        if (auto* mask = node->GetComponent<RectMask>(); mask && mask->enabled()) {
            // Nothing below a mask can be hit outside it, so a miss here ends the walk of the subtree.
            if (!inside) return;
        }
    }
    for (size_t i = 0; i < node->ChildCount(); ++i)
        RaycastNode(node->GetChild(i), false, screen, best);
}

void BuildDrawList(Engine& run, DrawList& out) {
    UiSystem::Of(run).BuildDrawList(out);
}

} // namespace engine::ui
