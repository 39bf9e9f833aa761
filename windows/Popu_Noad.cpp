/*
 * Runs a closable pop-up, a tick box whose state decides whether the offer is stored as wanted,
 * and a sliding switch. The tick's state lives in the visibility of the gou node, which a toggle
 * flips and Init reads when it stores the choice.
 */
#include "windows/Popu_Noad.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"
#include "savedata/DateManager.h"
#include "windows/WindowKit.h"

void Popu_Noad::Awake() {}

bool Popu_Noad::OnButton(engine::Node* button) {
    if (button->name() != "close" && button->name() != "ok") return false;
    WindowKit::PlayClick();
    node()->SetActive(false);
    return true;
}

void TriggerforPopu::Awake() {
    if (!gou) gou = node()->Find("gou");
    if (!btn_trigger) btn_trigger = node()->Find("btn_trigger");
    // Without a separate trigger node the object itself becomes the trigger.
    if (!btn_trigger) btn_trigger = node();
}

// An offer comes up with the box unticked: stopping it is the player's own choice.
void TriggerforPopu::OnEnable() {
    if (gou) gou->SetActive(false);
}

void TriggerforPopu::Toggle() {
    if (gou) gou->SetActive(!gou->activeSelf());
}

bool TriggerforPopu::GetTriggerState() const {
    return gou && gou->activeSelf();
}

void TriggerforPopu::Init() {
    if (ima == 0) return;
    DateManager* data = DateManager::InstanceNotAutoCreate();
    if (!data) {
        engine::Log::Warning("the pop-up choice is not stored: there is no data manager");
        return;
    }
    // Stored inverted: a ticked box writes false.
    data->currency.Popup_Panle = !GetTriggerState();
    data->SetCurrencyDate();
}

void Toogle_com::Awake() {
    Find();
}

void Toogle_com::Find() {
    if (!choice) choice = node()->Find("choice");
    if (!hand) hand = node()->Find("hand");
}

void Toogle_com::ChangeChoice(bool on, float time) {
    // Looked up here too, so the switch works even if it is set before Awake.
    Find();
    on_ = on;
    if (choice) choice->SetActive(on);
    auto* knob = hand ? hand->GetComponent<engine::ui::RectTransform>() : nullptr;
    if (!knob) return;
    const engine::Vec2 end{on ? kKnobX : -kKnobX, knob->anchoredPosition().y};
    // A time of zero or less jumps straight there.
    if (time <= 0)
        knob->SetAnchoredPosition(end);
    else
        engine::ui::DOAnchorPos(knob, end, time).SetEase(engine::Ease::OutQuad);
}
