// UiSystem: the UI of one run — its canvases, the layout pass, hit testing, the draw list, the
// event system and the fonts.
//
// Canvases register here when they awake. Layout() recomputes every rectangle of every active
// canvas tree for the current window size (engine::Screen); the event system runs it before each
// pointer event and BuildDrawList before drawing, so code that moved nodes this frame is always
// seen. Panels (root canvases and nested ones with overrideSorting) draw in ascending
// sortingOrder, ties in tree order; inside a panel graphics draw in tree order, parents first.
// Raycast walks the same order backwards and returns the topmost raycast target that is active,
// enabled and inside every RectMask above it, in a panel that has a TouchReceiver.
// One per run: Of() provides it on first use, and it goes with the run. It connects itself to
// the run's engine::Input: each frame, right after input is read, the frame's touches (or, with
// no touch, the mouse and wheel) are fed to the event system, and Input's pointerOverUi hook
// answers with IsPointOverUi at the pointer's position.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/RectTransform.h"

namespace engine {
class Engine;
class Input;
class Node;
} // namespace engine

namespace engine::ui {

class Canvas;
class Graphic;
class EventSystem;
class FontLibrary;

// Components that size their own node before it is laid out (ContentSizeFitter).
struct SelfLayoutController {
    virtual ~SelfLayoutController() = default;
    virtual void ApplySelfLayout() = 0;
};
// Components that place their node's children after the node is laid out (GridLayoutGroup).
struct ChildLayoutController {
    virtual ~ChildLayoutController() = default;
    virtual void ArrangeChildren() = 0;
};

class UiSystem {
public:
    explicit UiSystem(Engine& run);
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    static UiSystem& Of(Engine& run);
    // The current run's UI, or nullptr when no run is active.
    static UiSystem* Current();

    void Register(Canvas* canvas);
    void Unregister(Canvas* canvas);

    Vec2 screenSize() const;
    double Now() const;
    void Layout();
    // Lays out, then fills `out` (cleared first) with every panel's graphics in draw order.
    void BuildDrawList(DrawList& out);

    struct Hit {
        Node* node = nullptr;
        Graphic* graphic = nullptr;
    };
    // The topmost raycast target at a window point, using the last layout.
    Hit Raycast(Vec2 screen);
    // Tests the point against a layout of this frame (laying out first if none has run yet):
    // the answer for engine::Input's over-UI hook, which game code may ask many times a frame.
    // The answer for a point holds for the rest of its frame.
    bool IsPointOverUi(Vec2 screen);

    EventSystem& events() { return *events_; }
    FontLibrary& fonts();

private:
    struct Panel {
        Canvas* canvas;
        int order;
        std::vector<int> path;
    };
    std::vector<Panel> Panels() const;
    void LayoutChildren(Node* node, const Rect& rect, const Mat4& toScreen);
    void DrawNode(Node* node, bool panelRoot, float canvasScale, DrawList& out);
    static float GroupAlpha(const Canvas& canvas);
    void FeedInput();
    void ConnectInput(Input& input);
    void RaycastNode(Node* node, bool panelRoot, Vec2 screen, Hit& best);

    Engine& run_;
    std::vector<Canvas*> canvases_;
    std::unique_ptr<EventSystem> events_;
    std::unique_ptr<FontLibrary> fonts_;
    uint64_t layoutFrame_ = 0;
    int64_t layoutGameFrame_ = -1; // Time::frameCount of the last layout
    struct OverUi {
        int64_t frame = -1;
        Vec2 point;
        bool over = false;
    } overUi_; // the last answer of IsPointOverUi
    uint64_t inputHook_ = 0;
    Vec2 lastMouse_{-1, -1};
};

// Builds the draw list of every canvas of the run in draw order.
void BuildDrawList(Engine& run, DrawList& out);

} // namespace engine::ui
