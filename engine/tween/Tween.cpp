/*
 * Runs the tweens of a scheduler: To queues an item, Advance moves each live one by a frame, and
 * TweenRef finds its item by id to configure or kill it. Callbacks may start or kill tweens in the
 * middle of a pass, so while advancing_ is set new items wait in added_ and killed ones are only
 * flagged. Advance drops the flagged items and merges the new ones once its loop is over. The DO
 * shortcuts supply the getters and setters for node properties.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"
#include "engine/routine/Scheduler.h"

namespace engine {

float Evaluate(Ease ease, float t) {
    t = Clamp01(t);
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return t * (2 - t);
    case Ease::InOutQuad:
        // Both halves meet at 0.5; at t = 0.75 the second gives -1 + 2.5 * 0.75 = 0.875.
        return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Ease::OutCubic: {
        float u = t - 1;
        return u * u * u + 1;
    }
    case Ease::InBack: {
        const float s = 1.70158f;
        return t * t * ((s + 1) * t - s);
    }
    case Ease::OutBack: {
        const float s = 1.70158f;
        float u = t - 1;
        // Overshoots before settling: at t = 0.5, u is -0.5 and the result about 1.088, so setters
        // must accept values past the end.
        return u * u * ((s + 1) * u + s) + 1;
    }
    case Ease::InOutCirc:
        return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) * 0.5f
                        : (std::sqrt(std::max(0.0f, 1 - (2 * t - 2) * (2 * t - 2))) + 1) * 0.5f;
    case Ease::OutSine:
        return std::sin(t * kPi * 0.5f);
    case Ease::InOutSine:
        return -(std::cos(kPi * t) - 1) * 0.5f;
    }
    return t;
}

// Only stores the tween; begin runs in a later Advance, which leaves time to chain setters on the
// returned reference. A negative duration becomes 0, which completes a loop in a single step.
TweenRef Tweens::To(Node* target, float duration, Begin begin) {
    Item item;
    item.id = ++nextId_;
    item.target = target;
    item.duration = std::max(0.0f, duration);
    item.begin = std::move(begin);
    (advancing_ ? added_ : items_).push_back(std::move(item));
    return TweenRef(this, nextId_);
}

// The getter runs inside begin, so the start is the value after any delay, not the one at this
// call. The end is absolute, and the setter receives values outside start..end with the Back
// eases.
TweenRef Tweens::Float(Node* target, std::function<float()> get, std::function<void(float)> set, float end,
                       float duration) {
    return To(target, duration,
              [get = std::move(get), set = std::move(set), end]() -> std::function<void(float)> {
                  float start = get();
                  return [set, start, end](float t) { set(start + (end - start) * t); };
              });
}

TweenRef Tweens::Vector(Node* target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end,
                        float duration) {
    return To(target, duration,
              [get = std::move(get), set = std::move(set), end]() -> std::function<void(float)> {
                  Vec3 start = get();
                  return [set, start, end](float t) { set(start + (end - start) * t); };
              });
}

// Searches both lists so that a tween created during a pass can be configured at once. The pointer
// holds only until the lists change, so look it up again after running a callback.
Tweens::Item* Tweens::FindItem(uint64_t id) {
    for (auto* list : {&items_, &added_})
        for (auto& i : *list)
            if (i.id == id && !i.killed) return &i;
    return nullptr;
}

void Tweens::Finish(Item& item) {
    // Flagged first, so the tween already counts as inactive inside its own completion and cannot
    // complete twice. The callback is moved to a local because it may start tweens, which can
    // reallocate the list that holds item.
    item.killed = true;
    if (item.onComplete) {
        auto fn = std::move(item.onComplete);
        fn();
    }
}

void Tweens::Advance(float deltaTime, float unscaledDeltaTime) {
    advancing_ = true;
    for (size_t i = 0; i < items_.size(); ++i) {
        Item* it = &items_[i];
        if (it->killed) continue;
        float dt = it->realtime ? unscaledDeltaTime : deltaTime;
        if (it->delay > 0) {
            it->delay -= dt;
            if (it->delay > 0) continue;
            // Time left over from the delay goes into the tween: a delay of 0.1 with a step of
            // 0.25 starts it 0.15 in.
            dt = -it->delay;
            it->delay = 0;
        }
        if (!it->started) {
            it->started = true;
            it->apply = it->begin ? it->begin() : nullptr;
            it = &items_[i];
        }
        it->elapsed += dt;
        bool loopEnded = it->duration <= 0 || it->elapsed >= it->duration;
        float raw = it->duration <= 0 ? 1.0f : std::min(1.0f, it->elapsed / it->duration);
        // Odd loops run back under Yoyo. The eased value is mirrored, not the time, so two loops
        // end at progress 0, the start value.
        bool backwards = it->loopType == LoopType::Yoyo && (it->loopsDone % 2 == 1);
        float eased = Evaluate(it->ease, raw);
        if (it->apply) it->apply(backwards ? 1.0f - eased : eased);
        if (auto& fn = items_[i].onUpdate) fn();
        it = &items_[i];
        // Read after the callbacks, since either may have killed this tween; it must then neither
        // loop nor complete.
        if (!loopEnded || it->killed) continue;
        ++it->loopsDone;
        if (it->loops < 0 || it->loopsDone < it->loops) {
            // Carries the excess into the next loop: a duration of 0.5 reached at 0.6 continues
            // from 0.1. The end value was already applied above, as raw is capped at 1.
            it->elapsed = it->duration > 0 ? std::fmod(it->elapsed - it->duration, it->duration) : 0;
            continue;
        }
        Finish(items_[i]);
    }
    advancing_ = false;
    items_.erase(std::remove_if(items_.begin(), items_.end(), [](const Item& i) { return i.killed; }),
                 items_.end());
    // Merged after the loop, so a tween created in this pass first moves in the next one.
    for (auto& a : added_)
        items_.push_back(std::move(a));
    added_.clear();
}

void Tweens::KillTarget(Node* target, bool complete) {
    // Tweens without a target store null, and a null argument must not match them all.
    if (!target) return;
    for (auto* list : {&items_, &added_})
        for (size_t i = 0; i < list->size(); ++i) {
            // Indexed afresh at each access because a completion callback may add items and
            // reallocate the list.
            if ((*list)[i].target != target || (*list)[i].killed) continue;
            if (complete) {
                if ((*list)[i].apply) (*list)[i].apply(1.0f);
                Finish((*list)[i]);
            } else {
                (*list)[i].killed = true;
            }
        }
    // Erasing during a pass would shift the items under Advance's index; it removes the flagged
    // ones itself.
    if (!advancing_)
        items_.erase(std::remove_if(items_.begin(), items_.end(), [](const Item& i) { return i.killed; }),
                     items_.end());
}

// Ends the tweens without calling their completions.
void Tweens::KillAll() {
    for (auto& i : items_)
        i.killed = true;
    for (auto& i : added_)
        i.killed = true;
    if (!advancing_) {
        items_.clear();
        added_.clear();
    }
}

size_t Tweens::ActiveCount() const {
    size_t n = 0;
    for (auto* list : {&items_, &added_})
        for (const auto& i : *list)
            n += i.killed ? 0 : 1;
    return n;
}

TweenRef& TweenRef::SetEase(Ease ease) {
    if (auto* i = owner_ ? owner_->FindItem(id_) : nullptr) i->ease = ease;
    return *this;
}
TweenRef& TweenRef::SetLoops(int loops, LoopType type) {
    if (auto* i = owner_ ? owner_->FindItem(id_) : nullptr) {
        // Zero counts as one loop; a negative count never reaches the end test in Advance.
        i->loops = loops == 0 ? 1 : loops;
        i->loopType = type;
    }
    return *this;
}
TweenRef& TweenRef::SetDelay(float seconds) {
    // Set on a tween already running, a delay holds it in place until spent.
    if (auto* i = owner_ ? owner_->FindItem(id_) : nullptr) i->delay = std::max(0.0f, seconds);
    return *this;
}
TweenRef& TweenRef::SetUpdate(bool realtime) {
    if (auto* i = owner_ ? owner_->FindItem(id_) : nullptr) i->realtime = realtime;
    return *this;
}
TweenRef& TweenRef::OnComplete(std::function<void()> fn) {
    if (auto* i = owner_ ? owner_->FindItem(id_) : nullptr) i->onComplete = std::move(fn);
    return *this;
}
TweenRef& TweenRef::OnUpdate(std::function<void()> fn) {
    if (auto* i = owner_ ? owner_->FindItem(id_) : nullptr) i->onUpdate = std::move(fn);
    return *this;
}
void TweenRef::Kill(bool complete) {
    auto* i = owner_ ? owner_->FindItem(id_) : nullptr;
    if (!i) return;
    if (complete) {
        // A tween killed before its start has no apply function yet, so begin is run here to get
        // one for the jump to the end.
        if (!i->started && i->begin) i->apply = i->begin();
        // begin is caller code that may kill this tween or move the items, hence the second
        // lookup.
        i = owner_->FindItem(id_);
        if (i && i->apply) i->apply(1.0f);
        if (i) owner_->Finish(*i);
    } else {
        i->killed = true;
    }
}
bool TweenRef::IsActive() const {
    return owner_ && const_cast<Tweens*>(owner_)->FindItem(id_) != nullptr;
}

TweenRef DOMove(Node* node, Vec3 end, float duration) {
    return CurrentScheduler().tweens().Vector(
        node, [node] { return node->position(); }, [node](Vec3 v) { node->SetPosition(v); }, end, duration);
}
TweenRef DOLocalMove(Node* node, Vec3 end, float duration) {
    return CurrentScheduler().tweens().Vector(
        node, [node] { return node->localPosition(); }, [node](Vec3 v) { node->SetLocalPosition(v); }, end,
        duration);
}
TweenRef DOScale(Node* node, Vec3 end, float duration) {
    return CurrentScheduler().tweens().Vector(
        node, [node] { return node->localScale(); }, [node](Vec3 v) { node->SetLocalScale(v); }, end,
        duration);
}
// Interpolates between two orientations rather than angle by angle, so endEuler names a
// destination, not the path of each angle. The start is read when the tween begins.
TweenRef DOLocalRotate(Node* node, Vec3 endEuler, float duration) {
    return CurrentScheduler().tweens().To(node, duration, [node, endEuler]() -> std::function<void(float)> {
        Quat start = node->localRotation(), end = Quat::Euler(endEuler);
        return [node, start, end](float t) { node->SetLocalRotation(Quat::Slerp(start, end, t)); };
    });
}
TweenRef DOFloat(Node* target, std::function<float()> get, std::function<void(float)> set, float end,
                 float duration) {
    return CurrentScheduler().tweens().Float(target, std::move(get), std::move(set), end, duration);
}

} // namespace engine
