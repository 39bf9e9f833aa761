// Small widgets the windows carry on their own nodes.
//
// Popu_Noad: the no-video notice as a plain node inside a window; its "close" and "ok" buttons
// put it away. TriggerforPopu: the "don't show this again" box of an offer; Init stores the
// answer (Currency.Popup_Panle = not ticked). Toogle_com: an on/off switch whose knob slides.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"

namespace engine {
class Node;
}

class Popu_Noad : public engine::Component {
public:
    // The window that owns the node sends its buttons here; true when the button was one of ours.
    bool OnButton(engine::Node* button);

protected:
    void Awake() override;
};

class TriggerforPopu : public engine::Component {
public:
    engine::Node* gou = nullptr;         // the tick: active = ticked
    engine::Node* btn_trigger = nullptr; // the box
    int32_t ima = -1;

    void Toggle();
    bool GetTriggerState() const;
    // Stores the box's answer in the currency record: a ticked box stops the offer coming back.
    void Init();

protected:
    void Awake() override;
    void OnEnable() override;
};

class Toogle_com : public engine::Component {
public:
    static constexpr float kKnobX = 45;

    engine::Node* choice = nullptr; // the "on" marker
    engine::Node* hand = nullptr;   // the knob
    bool on() const { return on_; }

    void ChangeChoice(bool on, float time);

protected:
    void Awake() override;

private:
    void Find();
    bool on_ = false;
};
