/*
 * Plays keyframed states on a node tree. Update passes the frame time to Step, which takes at most
 * one triggered transition, advances the clock, follows a finished state to its next one and has
 * Apply write the pose. Apply samples the tracks at the current time and sets the properties on
 * the nodes their paths lead to. The controller is shared and read-only; the current state, its
 * clock and the set triggers belong to each Animator.
 */
#include "engine/ui/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

namespace engine::ui {

// An explicit duration wins even when keys lie beyond it; without one or any keys the length is 0.
float AnimState::Length() const {
    if (duration > 0) return duration;
    float t = 0;
    for (const AnimTrack& track : tracks)
        for (const AnimKey& k : track.keys)
            t = std::max(t, k.time);
    return t;
}

const AnimState* AnimatorController::Find(const std::string& name) const {
    for (const AnimState& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

namespace {

// Expects keys in ascending time and holds the first and last values outside their range. Between
// keys at 0 and 0.5, t = 0.25 gives 0.5, which then goes through the later key's ease. With step
// the earlier value holds until the next key is reached.
Vec4 Sample(const AnimTrack& track, float t, bool step) {
    const auto& keys = track.keys;
    if (keys.empty()) return {};
    if (t <= keys.front().time) return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        const AnimKey& a = keys[i - 1];
        const AnimKey& b = keys[i];
        if (t < b.time) {
            if (step) return a.value;
            float f = b.time > a.time ? Evaluate(b.ease, (t - a.time) / (b.time - a.time)) : 1;
            return {Lerp(a.value.x, b.value.x, f), Lerp(a.value.y, b.value.y, f),
                    Lerp(a.value.z, b.value.z, f), Lerp(a.value.w, b.value.w, f)};
        }
    }
    return keys.back().value;
}

void ApplyValue(Node* n, AnimProperty property, Vec4 v) {
    switch (property) {
    case AnimProperty::LocalPosition:
        n->SetLocalPosition(v.xyz());
        break;
    case AnimProperty::AnchoredPosition:
        // A property whose component is absent from the node is skipped.
        if (auto* rt = n->GetComponent<RectTransform>()) rt->SetAnchoredPosition({v.x, v.y});
        break;
    case AnimProperty::LocalScale:
        n->SetLocalScale(v.xyz());
        break;
    case AnimProperty::LocalEulerAngles:
        n->SetLocalEulerAngles(v.xyz());
        break;
    case AnimProperty::Color:
        if (auto* g = n->GetComponent<Graphic>()) g->color = {v.x, v.y, v.z, v.w};
        break;
    case AnimProperty::Alpha:
        if (auto* g = n->GetComponent<Graphic>()) g->color.a = v.x;
        break;
    case AnimProperty::FillAmount:
        if (auto* img = n->GetComponent<Image>()) img->SetFillAmount(v.x);
        break;
    case AnimProperty::Active:
        n->SetActive(v.x > 0.5f);
        break;
    }
}

} // namespace

void Animator::Play(const std::string& state, float normalizedTime) {
    const AnimState* s = controller ? controller->Find(state) : nullptr;
    if (!s) {
        // An unknown name leaves the current state and its clock running.
        Log::Warning(fmt::format("Animator on \"{}\": no state \"{}\"", node() ? node()->name() : "", state));
        return;
    }
    state_ = state;
    time_ = std::max(0.0f, normalizedTime) * s->Length();
    // The pose is written at once, without waiting for the next Step.
    Apply();
}

void Animator::SetTrigger(const std::string& name) {
    triggers_.insert(name);
}
void Animator::ResetTrigger(const std::string& name) {
    triggers_.erase(name);
}

float Animator::normalizedTime() const {
    const AnimState* s = controller ? controller->Find(state_) : nullptr;
    float len = s ? s->Length() : 0;
    return len > 0 ? time_ / len : 1;
}

void Animator::OnEnable() {
    // A state already chosen is kept, so enabling again resumes it instead of starting over.
    if (!state_.empty() || !controller || controller->states.empty()) return;
    Play(controller->defaultState.empty() ? controller->states.front().name : controller->defaultState);
}

void Animator::Update() {
    if (Engine* run = Engine::TryCurrent()) Step(run->time().deltaTime);
}

// The first match in list order wins and uses up its trigger; other triggers stay set for later
// steps.
void Animator::ApplyTransitions() {
    if (!controller) return;
    for (const AnimTransition& t : controller->transitions) {
        if (!t.from.empty() && t.from != state_) continue;
        // An any-state transition does not restart the state it leads to, and leaves the trigger
        // set.
        if (t.to == state_ && t.from.empty()) continue;
        if (!triggers_.count(t.trigger)) continue;
        triggers_.erase(t.trigger);
        Play(t.to);
        return;
    }
}

void Animator::Step(float deltaTime) {
    if (!controller) return;
    // Covers a controller assigned after the component was enabled.
    if (state_.empty()) OnEnable();
    ApplyTransitions();
    const AnimState* s = controller->Find(state_);
    if (!s) return;
    time_ += deltaTime * speed;
    float len = s->Length();
    if (!s->loop && time_ >= len && !s->next.empty() && s->next != state_) {
        float over = time_ - len;
        // The final pose is written before switching, so properties the next state does not
        // animate rest at their end values. The excess carries over: length 0.5 reached at 0.53
        // starts the next state 0.03 in.
        time_ = len;
        Apply();
        Play(s->next);
        time_ = over;
    }
    Apply();
}

void Animator::Apply() {
    const AnimState* s = controller ? controller->Find(state_) : nullptr;
    if (!s || !node()) return;
    float len = s->Length();
    float t = time_;
    // A loop wraps, so 1.3 in a length of 0.5 samples at 0.3; otherwise the last pose holds while
    // time_ keeps growing.
    if (len > 0) t = s->loop ? std::fmod(time_, len) : std::min(time_, len);
    for (const AnimTrack& track : s->tracks) {
        Node* target = track.path.empty() ? node() : node()->Find(track.path);
        if (!target) continue;
        // Active is on or off, so it is stepped rather than blended.
        ApplyValue(target, track.property, Sample(track, t, track.property == AnimProperty::Active));
    }
}

} // namespace engine::ui
