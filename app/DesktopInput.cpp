/*
 * Feeds mouse and touch-screen events to the engine's input as touches and pointer presses. Flags
 * remember which drag is running, so moves and releases reach the touches that the press started,
 * and a map ties each platform finger to its touch id until it lifts. last_ keeps the latest mouse
 * position for ReleaseAll, which is given none.
 */
#include "app/DesktopInput.h"

using engine::TouchEvent;
using engine::Vec2;

namespace {
constexpr int kMouseTouch = 0;
constexpr int kSecondTouch = 1;
} // namespace

// At the press both forms give the mirrored point: with centre (270, 480) and a press at (170,
// 400) the second finger is at (370, 560). Move the mouse 10 right and panning gives (380, 560),
// keeping the gap, while pinching gives (360, 560), narrowing it.
Vec2 DesktopInput::SecondFinger(Vec2 first) const {
    if (twoFingerPan_) return first + (centre_ * 2.0f - pressPoint_ * 2.0f);
    return centre_ * 2.0f - first;
}

void DesktopInput::MouseDown(int button, Vec2 position, bool shift, Vec2 screen) {
    last_ = position;
    if (button == 0) {
        // Both drags use touch 0, so a left press during a right drag is dropped; leftDown_ stays
        // false and MouseUp then ignores its release too.
        if (twoFingers_ || leftDown_) return;
        leftDown_ = true;
        // The touch first: it presses mouse button 0 itself, and the pointer press then repeats it.
        input_.OnTouch(kMouseTouch, TouchEvent::Down, position);
        input_.OnPointerDown(0, position);
        return;
    }
    input_.OnPointerDown(button, position);
    if (button == 1 && !leftDown_ && !twoFingers_) {
        twoFingers_ = true;
        twoFingerPan_ = shift;
        centre_ = screen * 0.5f;
        pressPoint_ = position;
        input_.OnTouch(kMouseTouch, TouchEvent::Down, position);
        input_.OnTouch(kSecondTouch, TouchEvent::Down, SecondFinger(position));
    }
}

void DesktopInput::MouseMove(Vec2 position) {
    last_ = position;
    input_.OnPointerMove(position);
    if (leftDown_) input_.OnTouch(kMouseTouch, TouchEvent::Move, position);
    if (twoFingers_) {
        input_.OnTouch(kMouseTouch, TouchEvent::Move, position);
        input_.OnTouch(kSecondTouch, TouchEvent::Move, SecondFinger(position));
    }
}

void DesktopInput::MouseUp(int button, Vec2 position) {
    last_ = position;
    if (button == 0) {
        if (!leftDown_) return;
        leftDown_ = false;
        input_.OnTouch(kMouseTouch, TouchEvent::Up, position);
        input_.OnPointerUp(0, position);
        return;
    }
    input_.OnPointerUp(button, position);
    if (button == 1 && twoFingers_) {
        twoFingers_ = false;
        input_.OnTouch(kSecondTouch, TouchEvent::Up, SecondFinger(position));
        input_.OnTouch(kMouseTouch, TouchEvent::Up, position);
    }
}

// Ids held by a running mouse drag count as taken, so during a right drag the first real finger
// gets 2.
int DesktopInput::FreeTouchId() const {
    for (int id = 0;; ++id) {
        bool used = (id == kMouseTouch && (leftDown_ || twoFingers_)) || (id == kSecondTouch && twoFingers_);
        for (const auto& [finger, touch] : fingers_)
            used = used || touch == id;
        if (!used) return id;
    }
}

void DesktopInput::FingerDown(int64_t finger, Vec2 position) {
    if (fingers_.count(finger)) return;
    int id = FreeTouchId();
    fingers_[finger] = id;
    input_.OnTouch(id, TouchEvent::Down, position);
}

void DesktopInput::FingerMove(int64_t finger, Vec2 position) {
    auto it = fingers_.find(finger);
    if (it != fingers_.end()) input_.OnTouch(it->second, TouchEvent::Move, position);
}

void DesktopInput::FingerUp(int64_t finger, Vec2 position, bool canceled) {
    auto it = fingers_.find(finger);
    if (it == fingers_.end()) return;
    input_.OnTouch(it->second, canceled ? TouchEvent::Cancel : TouchEvent::Up, position);
    fingers_.erase(it);
}

void DesktopInput::ReleaseAll() {
    // MouseUp clears the flags as well, so a late release event does not lift the touch twice.
    if (leftDown_) MouseUp(0, last_);
    if (twoFingers_) MouseUp(1, last_);
    for (auto it = fingers_.begin(); it != fingers_.end();) {
        input_.OnTouch(it->second, TouchEvent::Cancel, last_);
        it = fingers_.erase(it);
    }
}
