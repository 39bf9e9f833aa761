// Input: this frame's touches, pointer, wheel and keys, built from the host's raw events.
//
// The host calls the On* functions as platform events arrive (positions in screen pixels,
// origin bottom-left). Once per frame, before any Update, the frame hook turns the queued events
// into this frame's state, so that Down and Up last exactly one frame: a press and release that
// fall between two frames show as Down in one frame and Up in the next, never lost and never
// both at once. Touches are listed in the order they began; a touch that ended is reported once
// with phase Ended (or Canceled) and then dropped. The first touch also drives mouse button 0 and
// mousePosition (as on phones); hosts therefore must not feed the platform's own touch-emulated
// mouse events. With multiTouchEnabled off, fingers that land while one is down are ignored
// until they lift. On desktops the host may set mouseDrivesTouch so that touch gestures work
// with the left mouse button. Whether a pointer is over the UI is answered by a hook that the UI event
// system sets, so input knows nothing of the UI. Not here: gamepads, text entry, gestures
// (callers compute pinch and pan from touches).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"

namespace engine {

class Engine;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
// What the host saw happen to a finger.
enum class TouchEvent { Down, Move, Up, Cancel };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;
    Vec2 deltaPosition; // since the previous frame
};

class Input {
public:
    static constexpr int kMouseButtons = 3; // left, right, middle
    static constexpr int kMousePointerId = -1;

    // The run's input, provided and hooked into the frame on first use.
    static Input& Of(Engine& run);

    // Raw events from the host, in the order they happened.
    void OnPointerDown(int button, Vec2 position);
    void OnPointerMove(Vec2 position);
    void OnPointerUp(int button, Vec2 position);
    void OnTouch(int fingerId, TouchEvent event, Vec2 position);
    void OnWheel(Vec2 delta);
    void OnKey(KeyCode key, bool down);

    // Called each frame (by the hook Of installs) before input is read: runs the sources, then
    // turns queued events into this frame's state.
    void BeginFrame();
    // A source feeds events at the start of each frame (scripted input, a platform pump).
    uint64_t AddSource(std::function<void(Input&)> source);
    void RemoveSource(uint64_t id);

    int touchCount() const { return int(touches_.size()); }
    // An index out of range logs an error and gives a default touch.
    Touch GetTouch(int index) const;
    const std::vector<Touch>& touches() const { return touches_; }

    bool GetMouseButtonDown(int button) const { return Bit(buttonDown_, button); }
    bool GetMouseButton(int button) const { return Bit(buttonHeld_, button); }
    bool GetMouseButtonUp(int button) const { return Bit(buttonUp_, button); }
    Vec2 mousePosition() const { return mousePosition_; }
    Vec2 mouseScrollDelta() const { return scroll_; }

    bool GetKeyDown(KeyCode key) const { return keys_[Index(key)].down; }
    bool GetKey(KeyCode key) const { return keys_[Index(key)].held; }
    bool GetKeyUp(KeyCode key) const { return keys_[Index(key)].up; }

    bool multiTouchEnabled = true;
    // Desktop play of touch gestures: the left mouse button is fed as finger kMouseFingerId
    // (which in turn drives button 0 as any first touch does). Set by the host.
    bool mouseDrivesTouch = false;
    static constexpr int kMouseFingerId = 0;
    // Set by the UI event system: whether the pointer (a finger id, or kMousePointerId) is over UI.
    std::function<bool(int pointerId)> pointerOverUi;
    bool IsPointerOverUi(int pointerId = kMousePointerId) const {
        return pointerOverUi ? pointerOverUi(pointerId) : false;
    }

private:
    enum class Kind : uint8_t { PointerDown, PointerMove, PointerUp, Touch, Wheel, Key };
    struct Event {
        Kind kind;
        int code; // button, finger id or key
        TouchEvent touch;
        bool down;
        Vec2 value; // position or wheel delta
    };
    struct KeyState {
        bool held = false, down = false, up = false;
    };
    struct Source {
        uint64_t id;
        std::function<void(Input&)> fn;
    };
    static bool Bit(uint8_t bits, int i) { return i >= 0 && i < kMouseButtons && (bits >> i) & 1; }
    static size_t Index(KeyCode k) { return size_t(k) < size_t(KeyCode::Count) ? size_t(k) : 0; }
    void StartFrame();
    // Each returns false when the event must wait for the next frame.
    bool ApplyPointer(const Event& e);
    bool ApplyTouch(const Event& e);
    bool ApplyKey(const Event& e);
    Touch* FindTouch(int fingerId);
    void PressButton(int button, Vec2 position);
    void ReleaseButton(int button, Vec2 position);

    std::vector<Event> queue_;
    bool mouseFingerDown_ = false; // while feeding the left button as a finger
    std::vector<Source> sources_;
    uint64_t nextSource_ = 0;
    std::vector<Touch> touches_;
    std::vector<int> ignoredFingers_; // landed while multi-touch was off
    std::vector<int> changedFingers_; // began or ended this frame
    int primaryFinger_ = -1;          // the touch that drives mouse button 0
    uint8_t buttonHeld_ = 0, buttonDown_ = 0, buttonUp_ = 0, buttonChanged_ = 0;
    Vec2 mousePosition_;
    Vec2 scroll_;
    std::array<KeyState, size_t(KeyCode::Count)> keys_{};
    std::array<bool, size_t(KeyCode::Count)> keyChanged_{};
};

} // namespace engine
