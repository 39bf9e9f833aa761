/*
 * Wraps the engine scheduler's delays and keeps the id of each one still waiting, so that
 * destroying the runner can cancel callbacks that hold its pointer.
 */
#include "common/DelayedActionRunner.h"

#include <algorithm>

void DelayedActionRunner::DelayedAction(float seconds, std::function<void()> action, bool realtime) {
    if (!action) return;
    auto& s = engine::Engine::Current().scheduler();
    // The callback needs an id that is known only once Delay returns, so both share this cell,
    // filled afterwards.
    auto id = std::make_shared<uint64_t>(0);
    *id = s.Delay(
        seconds,
        [this, id, action = std::move(action)] {
            // Removed before the action runs, so PendingCount no longer includes it and nothing
            // here touches the runner afterwards.
            std::erase(pending_, *id);
            action();
        },
        realtime);
    pending_.push_back(*id);
}

void DelayedActionRunner::DelayedActionFrames(int frames, std::function<void()> action, bool endOfFrame) {
    if (!action) return;
    auto& s = engine::Engine::Current().scheduler();
    auto id = std::make_shared<uint64_t>(0);
    *id = s.DelayFrames(
        frames,
        [this, id, action = std::move(action)] {
            std::erase(pending_, *id);
            action();
        },
        endOfFrame);
    pending_.push_back(*id);
}

void DelayedActionRunner::OnDestroy() {
    if (auto* run = engine::Engine::TryCurrent())
        for (uint64_t id : pending_)
            run->scheduler().CancelDelay(id);
    pending_.clear();
    ComponentSingleton::OnDestroy();
}
