// SGSingleton<T>: base of plain (non-component) singletons such as the table data manager.
//
// Created on first access with T's default constructor, under a class-wide lock with a second
// check inside it; OnInit runs once right after creation. The instance belongs to the current run
// (it is deleted when the run is torn down) or, with no run, lives until DestroyInstance.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "engine/core/Engine.h"

template <class T>
class SGSingleton {
public:
    static T* Instance() {
        T* t = instance_.load(std::memory_order_acquire);
        if (t) return t;
        std::lock_guard lock(mutex_);
        t = instance_.load(std::memory_order_relaxed);
        if (!t) {
            t = new T();
            instance_.store(t, std::memory_order_release);
            if (auto* run = engine::Engine::TryCurrent()) run->AddTeardown([] { DestroyInstance(); });
            static_cast<SGSingleton<T>*>(t)->OnInit();
        }
        return t;
    }
    static T* InstanceNotAutoCreate() { return instance_.load(std::memory_order_acquire); }
    static void DestroyInstance() {
        std::lock_guard lock(mutex_);
        delete instance_.exchange(nullptr);
    }

    virtual ~SGSingleton() = default;

protected:
    SGSingleton() = default;
    virtual void OnInit() {}

private:
    static inline std::atomic<T*> instance_{nullptr};
    static inline std::mutex mutex_;
};
