// Engine: one run of the game — scene, time, clock, random, scheduler and the engine services.
//
// A run is explicit: the host creates an Engine (which becomes the current one), provides the
// services it wants (input, physics, resources, preferences, renderer, audio, ...) and calls
// Frame() once per frame. Destroying the Engine tears the whole run down: the scene first (so
// OnDestroy still sees every service), then the services in reverse order of provision. Only one
// run is current at a time; tests create and destroy runs freely.
#pragma once

#include <cassert>
#include <functional>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/routine/Scheduler.h"

namespace engine {

// Where a hook runs within a frame; see Scene.h for the whole order.
enum class FramePhase {
    Input,      // before Update: poll input, drain the main-thread queue, poll async loads
    BeforeLate, // after tweens and delayed actions, before LateUpdate
    Render,     // after destroyed nodes are gone
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current() {
        assert(current_ && "no engine run is active");
        return *current_;
    }
    static Engine* TryCurrent() { return current_; }

    Scene& scene() { return scene_; }
    Time& time() { return time_; }
    Scheduler& scheduler() { return scheduler_; }
    Clock& clock() { return *clock_; }
    Random& random() { return *random_; }
    void SetClock(std::unique_ptr<Clock> clock) { clock_ = std::move(clock); }
    void SetRandom(std::unique_ptr<Random> random) { random_ = std::move(random); }

    // Services, one per type, owned by the run.
    template <class T>
    T& Provide(std::unique_ptr<T> service) {
        T* raw = service.get();
        Remove<T>();
        services_.push_back({std::type_index(typeid(T)), std::shared_ptr<void>(std::move(service))});
        return *raw;
    }
    template <class T>
    T* Find() const {
        for (const auto& s : services_)
            if (s.type == std::type_index(typeid(T))) return static_cast<T*>(s.ptr.get());
        return nullptr;
    }
    template <class T>
    T& Get() const {
        T* t = Find<T>();
        assert(t && "service not provided to this run");
        return *t;
    }
    template <class T>
    void Remove() {
        for (auto it = services_.begin(); it != services_.end(); ++it)
            if (it->type == std::type_index(typeid(T))) {
                services_.erase(it);
                return;
            }
    }

    // Runs when the run is torn down, after the scene and before the services (newest first):
    // the place for process-wide caches of a run to forget it.
    void AddTeardown(std::function<void()> fn) { teardown_.push_back(std::move(fn)); }

    uint64_t AddFrameHook(FramePhase phase, std::function<void()> hook);
    void RemoveFrameHook(uint64_t id);

    // One frame of the documented order, advancing time by realDelta seconds.
    void Frame(float realDelta);
    // Pause and quit notifications from the platform; every component hears them.
    void Pause(bool paused);
    void Quit();
    bool quitRequested() const { return quitRequested_; }
    void RequestQuit() { quitRequested_ = true; }
    bool paused() const { return paused_; }

private:
    struct Service {
        std::type_index type;
        std::shared_ptr<void> ptr;
    };
    struct Hook {
        uint64_t id;
        FramePhase phase;
        std::function<void()> fn;
    };
    void RunHooks(FramePhase phase);

    static Engine* current_;
    Time time_;
    Scheduler scheduler_{&time_};
    Scene scene_{&scheduler_};
    std::unique_ptr<Clock> clock_ = std::make_unique<Clock>();
    std::unique_ptr<Random> random_ = std::make_unique<Random>();
    std::vector<Service> services_;
    std::vector<Hook> hooks_;
    std::vector<std::function<void()>> teardown_;
    uint64_t nextHook_ = 0;
    bool quitRequested_ = false;
    bool paused_ = false;
};

} // namespace engine
