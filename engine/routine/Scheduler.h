// Scheduler: the routines, tweens and delayed actions of a run, advanced by Engine::Frame.
//
// Owned by the Engine; the Scene tells it when components stop (routines end) and nodes go
// (their tweens are killed). Everything here runs on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Time.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Tween.h"

namespace engine {

struct RoutineState {
    uint64_t id = 0;
    Component* owner = nullptr;
    Routine::Handle root;
    Routine::promise_type* leaf = nullptr; // the innermost routine, whose wait decides
    bool running = false;
    bool stopped = false;
};

class Scheduler {
public:
    explicit Scheduler(const Time* time) : time_(time) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    const Time& time() const { return *time_; }

    // Routines.
    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(Component* owner);
    bool IsRunning(RoutineHandle handle) const;
    size_t RoutineCount() const;
    void ResumeRoutines();   // frame step 3
    void ResumeEndOfFrame(); // frame step 6

    // Delayed actions. Seconds are game time unless realtime; frames count whole frames, and with
    // endOfFrame the action runs in the end-of-frame pass of its frame.
    uint64_t Delay(float seconds, std::function<void()> action, bool realtime = false);
    uint64_t DelayFrames(int frames, std::function<void()> action, bool endOfFrame = false);
    void CancelDelay(uint64_t id);

    Tweens& tweens() { return tweens_; }
    void KillTweensOf(Node* node) { tweens_.KillTarget(node); }
    void AdvanceTweensAndDelays(); // frame step 4

private:
    struct Delayed {
        uint64_t id;
        double due; // seconds (game or real) or frame number
        bool realtime;
        bool frames;
        bool endOfFrame;
        std::function<void()> action;
    };
    bool Ready(const Routine::promise_type& p, bool endOfFramePass) const;
    void Resume(RoutineState& s);
    void Collect();
    void RunDelayed(bool endOfFramePass);

    const Time* time_;
    std::vector<std::unique_ptr<RoutineState>> routines_;
    uint64_t nextId_ = 0;
    bool passRunning_ = false;
    std::vector<Delayed> delayed_;
    Tweens tweens_;
};

// The scheduler of the current run (Engine::Current().scheduler()).
Scheduler& CurrentScheduler();

} // namespace engine
