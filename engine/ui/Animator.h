// Animator: named states that move properties of a node and its children over time, switched by
// triggers.
//
// A controller (shared data, usually read from a template) lists states; each state has tracks
// (a child path, a property, keyframes with an ease into each key), a duration, loop or not, and
// optionally the state to go to when it ends. Transitions leave a state (or any state) when their
// trigger is set; a trigger stays set until a transition uses it or ResetTrigger clears it. The
// first state (or `defaultState`) starts when the animator is first enabled. Disabling the
// component freezes it where it is.
// Left out: blending between states, layers, parameters other than triggers, root motion.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"

namespace engine::ui {

enum class AnimProperty {
    LocalPosition,
    AnchoredPosition,
    LocalScale,
    LocalEulerAngles,
    Color,
    Alpha,
    FillAmount,
    Active
};

struct AnimKey {
    float time = 0;
    Vec4 value;
    Ease ease = Ease::Linear; // the curve from the previous key to this one
};

struct AnimTrack {
    std::string path; // child path from the animator's node; "" is the node itself
    AnimProperty property = AnimProperty::LocalScale;
    std::vector<AnimKey> keys;
};

struct AnimState {
    std::string name;
    float duration = 0; // 0: the last key's time
    bool loop = false;
    std::string next; // the state that follows when this one ends (not looping); "" stays
    std::vector<AnimTrack> tracks;
    float Length() const;
};

struct AnimTransition {
    std::string from; // "" from any state
    std::string to;
    std::string trigger;
};

struct AnimatorController {
    std::vector<AnimState> states;
    std::vector<AnimTransition> transitions;
    std::string defaultState;
    const AnimState* Find(const std::string& name) const;
};

using AnimatorControllerPtr = std::shared_ptr<const AnimatorController>;

class Animator : public Component {
public:
    AnimatorControllerPtr controller;
    float speed = 1;

    // Starts a state at a fraction of its length (0 is the start).
    void Play(const std::string& state, float normalizedTime = 0);
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool IsTriggerSet(const std::string& name) const { return triggers_.count(name) != 0; }
    const std::string& currentState() const { return state_; }
    bool IsInState(const std::string& name) const { return state_ == name; }
    // Time in the current state divided by its length (grows past 1 while looping).
    float normalizedTime() const;

    void OnEnable() override;
    void Update() override;
    // Advances by a frame time and applies the current pose.
    void Step(float deltaTime);

private:
    void ApplyTransitions();
    void Apply();
    std::string state_;
    float time_ = 0;
    std::set<std::string> triggers_;
};

} // namespace engine::ui
