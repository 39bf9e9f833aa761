// Button: a touch target that calls its onClick listeners when tapped.
//
// A press shows the pressed look (a tint of the target graphic, or a scale of the node) until the
// pointer lifts or leaves; a click is a release over the same button. A button that is not
// interactable (or whose component is disabled) shows its disabled tint and swallows the touch
// without reacting, so nothing behind it reacts either. Listeners run in the order they were
// added; one may remove listeners or destroy the button safely.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/PointerEvents.h"

namespace engine::ui {

class Graphic;

enum class ButtonTransition { None, ColorTint, Scale };

class Button : public Component,
               public PointerDownHandler,
               public PointerUpHandler,
               public PointerClickHandler,
               public PointerEnterHandler,
               public PointerExitHandler {
public:
    Button() : Component(false) {}

    ButtonTransition transition = ButtonTransition::ColorTint;
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float pressedScale = 0.92f;
    // The graphic the tint goes to; the node's first graphic when not set.
    Graphic* targetGraphic = nullptr;

    bool interactable() const { return interactable_; }
    void SetInteractable(bool on);
    bool IsPressed() const { return pressed_; }

    uint64_t AddListener(std::function<void()> fn);
    void RemoveListener(uint64_t id);
    void RemoveAllListeners();
    size_t ListenerCount() const { return listeners_.size(); }
    // Calls the listeners as a tap would (when interactable and active).
    void Click();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerClick(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;

private:
    Graphic* Target() const;
    void ApplyState();
    void SetPressedLook(bool pressed);

    struct Listener {
        uint64_t id;
        std::function<void()> fn;
    };
    std::vector<Listener> listeners_;
    uint64_t nextId_ = 0;
    bool interactable_ = true;
    bool pressed_ = false;
    bool inside_ = false;
    bool scaled_ = false;
};

} // namespace engine::ui
