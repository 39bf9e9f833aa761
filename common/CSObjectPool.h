// CSObjectPool<T>: a stack of reusable objects; ListPool<T>: one pool of lists per element type.
//
// Pop gives the top object (or a new T when the pool is empty) after the take hook; Push runs the
// return hook and keeps the object. Pushing the object that is already on top is refused with an
// error line; pushing nothing is ignored. Pools are main-thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

template <class T>
class CSObjectPool {
public:
    using Hook = std::function<void(T&)>;
    explicit CSObjectPool(Hook onPop = nullptr, Hook onPush = nullptr)
        : onPop_(std::move(onPop)), onPush_(std::move(onPush)) {}

    std::shared_ptr<T> Pop() {
        std::shared_ptr<T> obj;
        if (stack_.empty()) {
            obj = std::make_shared<T>();
        } else {
            obj = std::move(stack_.back());
            stack_.pop_back();
        }
        if (onPop_) onPop_(*obj);
        return obj;
    }

    void Push(std::shared_ptr<T> obj) {
        if (!obj) return;
        if (!stack_.empty() && stack_.back() == obj) {
            engine::Log::Error(fmt::format(
                "CSObjectPool error. Trying to push object that is already in the pool, obj = {0}",
                static_cast<const void*>(obj.get())));
            return;
        }
        if (onPush_) onPush_(*obj);
        stack_.push_back(std::move(obj));
    }

    size_t CountInactive() const { return stack_.size(); }

private:
    std::vector<std::shared_ptr<T>> stack_;
    Hook onPop_, onPush_;
};

template <class T>
class ListPool {
public:
    static std::shared_ptr<std::vector<T>> Pop() { return Pool().Pop(); }
    static void Push(std::shared_ptr<std::vector<T>> list) { Pool().Push(std::move(list)); }
    static size_t CountInactive() { return Pool().CountInactive(); }

private:
    static CSObjectPool<std::vector<T>>& Pool() {
        if (!pool_) {
            pool_ =
                std::make_unique<CSObjectPool<std::vector<T>>>(nullptr, [](std::vector<T>& l) { l.clear(); });
            if (auto* run = engine::Engine::TryCurrent()) run->AddTeardown([] { pool_.reset(); });
        }
        return *pool_;
    }
    static inline std::unique_ptr<CSObjectPool<std::vector<T>>> pool_;
};
