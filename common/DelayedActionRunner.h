// DelayedActionRunner: runs an action after a delay in seconds (game time, or real time) or after
// a number of frames (optionally at the end of that frame). A missing action is ignored. Pending
// actions are dropped when the runner is destroyed.
#pragma once

#include <functional>
#include <vector>

#include "common/ComponentSingleton.h"

class DelayedActionRunner : public ComponentSingleton<DelayedActionRunner> {
public:
    void DelayedAction(float seconds, std::function<void()> action, bool realtime = false);
    void DelayedActionFrames(int frames, std::function<void()> action, bool endOfFrame = false);
    size_t PendingCount() const { return pending_.size(); }

protected:
    void OnDestroy() override;

private:
    std::vector<uint64_t> pending_;
};
