// HubSlot<Args...>: one named callback list of the event hub.
//
// Raising calls the handlers in the order they were added. The list is taken at the start of a
// raise, so a handler added or removed during a raise does not change that raise (the removed one
// is still called; the added one is not). Handlers are removed by the id Add returned, or all of
// one owner at once. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class HubSlotBase {
public:
    virtual ~HubSlotBase() = default;
    virtual void Clear() = 0;
    virtual size_t Count() const = 0;
    virtual void RemoveOwner(const void* owner) = 0;
};

using HubHandlerId = uint64_t;

template <class... Args>
class HubSlot : public HubSlotBase {
public:
    using Handler = std::function<void(Args...)>;

    HubHandlerId Add(Handler fn, const void* owner = nullptr) {
        if (!fn) return 0;
        auto list = std::make_shared<std::vector<Entry>>(*handlers_);
        list->push_back({++nextId_, owner, std::make_shared<Handler>(std::move(fn))});
        handlers_ = std::move(list);
        return nextId_;
    }
    void Remove(HubHandlerId id) {
        Filter([id](const Entry& e) { return e.id == id; });
    }
    void RemoveOwner(const void* owner) override {
        if (owner) Filter([owner](const Entry& e) { return e.owner == owner; });
    }
    // A slot without handlers does nothing.
    void Raise(Args... args) const {
        auto snapshot = handlers_; // keeps this raise's list alive whatever the handlers do
        for (const Entry& e : *snapshot)
            (*e.fn)(args...);
    }
    void Clear() override { handlers_ = std::make_shared<std::vector<Entry>>(); }
    size_t Count() const override { return handlers_->size(); }

private:
    struct Entry {
        HubHandlerId id;
        const void* owner;
        std::shared_ptr<Handler> fn;
    };
    template <class Pred>
    void Filter(Pred drop) {
        auto list = std::make_shared<std::vector<Entry>>();
        for (const Entry& e : *handlers_)
            if (!drop(e)) list->push_back(e);
        handlers_ = std::move(list);
    }
    std::shared_ptr<std::vector<Entry>> handlers_ = std::make_shared<std::vector<Entry>>();
    HubHandlerId nextId_ = 0;
};
