/*
 * Drives one run from construction to teardown, with the constructor and destructor claiming and
 * releasing the current-run pointer. Each frame passes through hooks, scene and scheduler in a
 * fixed order.
 */
#include "engine/core/Engine.h"

namespace engine {

Engine* Engine::current_ = nullptr;

Engine::Engine() {
    assert(!current_ && "one engine run at a time");
    current_ = this;
}

Engine::~Engine() {
    scene_.DestroyAll();
    scheduler_.tweens().KillAll();
    hooks_.clear();
    // Each function leaves the list before it is called, so it may register another, which then
    // runs next.
    while (!teardown_.empty()) {
        auto fn = std::move(teardown_.back());
        teardown_.pop_back();
        fn();
    }
    while (!services_.empty())
        services_.pop_back();
    current_ = nullptr;
}

uint64_t Engine::AddFrameHook(FramePhase phase, std::function<void()> hook) {
    hooks_.push_back({++nextHook_, phase, std::move(hook)});
    return nextHook_;
}

void Engine::RemoveFrameHook(uint64_t id) {
    // Only blanks the function, because a hook may remove hooks while RunHooks is indexing the
    // list; RunHooks erases blanked entries after its loop.
    for (auto& h : hooks_)
        if (h.id == id) h.fn = nullptr;
}

void Engine::RunHooks(FramePhase phase) {
    // The count is taken up front, so hooks added during this pass first run in a later one.
    size_t count = hooks_.size();
    for (size_t i = 0; i < count; ++i) {
        if (hooks_[i].phase != phase || !hooks_[i].fn) continue;
        auto fn = hooks_[i].fn; // a hook may add hooks, which can move the list
        fn();
    }
    std::erase_if(hooks_, [](const Hook& h) { return !h.fn; });
}

void Engine::Frame(float realDelta) {
    time_.Advance(realDelta);
    RunHooks(FramePhase::Input);
    scene_.RunUpdate();
    scheduler_.ResumeRoutines();
    scheduler_.AdvanceTweensAndDelays();
    RunHooks(FramePhase::BeforeLate);
    scene_.RunLateUpdate();
    scheduler_.ResumeEndOfFrame();
    scene_.FlushDestroyed();
    RunHooks(FramePhase::Render);
}

void Engine::Pause(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    scene_.BroadcastPause(paused);
}

void Engine::Quit() {
    scene_.BroadcastQuit();
    quitRequested_ = true;
}

} // namespace engine
