// DesktopInput: the desktop's mouse, fingers, wheel and keys as the engine's input events.
//
// The game is made for phones, so the mouse plays a finger: the left button is touch 0 and the
// primary pointer (Input derives mouse button 0 from the first touch), the other buttons are
// plain pointer buttons. A right-button drag stands in for two fingers: the second finger is the
// first one mirrored through the window centre, which pinches; with Shift held it moves along
// with the first one, which pans with two fingers. Real touch-screen fingers get the lowest free
// touch ids. Positions are window pixels with the origin at the bottom-left. No SDL here (the host
// converts), so the mapping can be tested.
#pragma once

#include <cstdint>
#include <map>

#include "engine/core/Math.h"
#include "engine/input/Input.h"

class DesktopInput {
public:
    explicit DesktopInput(engine::Input& input) : input_(input) {}

    // button: 0 left, 1 right, 2 middle. screen: the window size in pixels.
    void MouseDown(int button, engine::Vec2 position, bool shift, engine::Vec2 screen);
    void MouseMove(engine::Vec2 position);
    void MouseUp(int button, engine::Vec2 position);
    void FingerDown(int64_t finger, engine::Vec2 position);
    void FingerMove(int64_t finger, engine::Vec2 position);
    void FingerUp(int64_t finger, engine::Vec2 position, bool canceled = false);
    void Wheel(engine::Vec2 delta) { input_.OnWheel(delta); }
    void Key(engine::KeyCode key, bool down) { input_.OnKey(key, down); }
    // Lifts every finger and button, for when the window loses the mouse mid-drag.
    void ReleaseAll();

private:
    int FreeTouchId() const;
    engine::Vec2 SecondFinger(engine::Vec2 first) const;

    engine::Input& input_;
    bool leftDown_ = false;
    bool twoFingers_ = false;
    bool twoFingerPan_ = false;
    engine::Vec2 centre_, pressPoint_;
    engine::Vec2 last_;
    std::map<int64_t, int> fingers_; // platform finger id -> touch id
};
