// Tweens: a value moved from its start to an end over a duration along an ease curve.
//
//   DOMove(node, {0, 2, 0}, 0.3f).SetEase(Ease::OutBack).SetLoops(2, LoopType::Yoyo).OnComplete(done);
//
// A tween reads its start value when it begins (after its delay), may loop (a count, -1 endless,
// restarting or yoyo), and calls its completion once after the last loop. Killing it stops it
// where it is (optionally jumping to the end and completing). A tween with a target node is
// killed with that node. Modules add typed shortcuts (orthographic size, anchored position,
// fade) on top of Tweens::To. Not here: sequences, paths, speed-based durations.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Node;
class Tweens;

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    OutCubic,
    InBack,
    OutBack,
    InOutCirc,
    OutSine,
    InOutSine
};
enum class LoopType { Restart, Yoyo };

float Evaluate(Ease ease, float t);

// A reference to a tween that stays safe after the tween ended (calls then do nothing).
class TweenRef {
public:
    TweenRef() = default;
    TweenRef(Tweens* owner, uint64_t id) : owner_(owner), id_(id) {}
    TweenRef& SetEase(Ease ease);
    TweenRef& SetLoops(int loops, LoopType type = LoopType::Restart);
    TweenRef& SetDelay(float seconds);
    TweenRef& SetUpdate(bool realtime);
    TweenRef& OnComplete(std::function<void()> fn);
    TweenRef& OnUpdate(std::function<void()> fn);
    void Kill(bool complete = false);
    bool IsActive() const;
    uint64_t id() const { return id_; }

private:
    Tweens* owner_ = nullptr;
    uint64_t id_ = 0;
};

class Tweens {
public:
    // begin() is called when the tween starts (after the delay) and returns the function that
    // applies eased progress 0..1.
    using Begin = std::function<std::function<void(float)>()>;
    TweenRef To(Node* target, float duration, Begin begin);
    TweenRef Float(Node* target, std::function<float()> get, std::function<void(float)> set, float end,
                   float duration);
    TweenRef Vector(Node* target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end,
                    float duration);

    void Advance(float deltaTime, float unscaledDeltaTime);
    void KillTarget(Node* target, bool complete = false);
    void KillAll();
    size_t ActiveCount() const;

private:
    friend class TweenRef;
    struct Item {
        uint64_t id;
        Node* target;
        float duration;
        float delay = 0;
        float elapsed = 0;
        Ease ease = Ease::OutQuad;
        int loops = 1; // -1 endless
        int loopsDone = 0;
        LoopType loopType = LoopType::Restart;
        bool realtime = false;
        bool started = false;
        bool killed = false;
        Begin begin;
        std::function<void(float)> apply;
        std::function<void()> onComplete;
        std::function<void()> onUpdate;
    };
    Item* FindItem(uint64_t id);
    void Finish(Item& item);
    std::vector<Item> items_;
    std::vector<Item> added_; // tweens created while advancing
    bool advancing_ = false;
    uint64_t nextId_ = 0;
};

// Shortcuts on the current run's tweens.
TweenRef DOMove(Node* node, Vec3 end, float duration);
TweenRef DOLocalMove(Node* node, Vec3 end, float duration);
TweenRef DOScale(Node* node, Vec3 end, float duration);
TweenRef DOLocalRotate(Node* node, Vec3 endEuler, float duration);
TweenRef DOFloat(Node* target, std::function<float()> get, std::function<void(float)> set, float end,
                 float duration);

} // namespace engine
