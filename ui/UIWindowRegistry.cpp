/*
 * Keeps the class records in one process-wide list, searched linearly in registration order.
 */
#include "ui/UIWindowRegistry.h"

#include <deque>

namespace {

// A deque, so that entries never move once handed out.
std::deque<UIWindowClass>& Classes() {
    // Built on first use, so registering during static initialisation works too.
    static std::deque<UIWindowClass> classes;
    return classes;
}

} // namespace

const UIWindowClass* UIWindowRegistry::Find(size_t id) {
    for (const UIWindowClass& c : Classes())
        if (c.id == id) return &c;
    return nullptr;
}

const UIWindowClass* UIWindowRegistry::Find(std::string_view name) {
    for (const UIWindowClass& c : Classes())
        if (c.name == name) return &c;
    return nullptr;
}

std::vector<const UIWindowClass*> UIWindowRegistry::All() {
    std::vector<const UIWindowClass*> out;
    for (const UIWindowClass& c : Classes())
        out.push_back(&c);
    return out;
}

// Does not look for duplicates itself; Register calls Find by id first.
const UIWindowClass& UIWindowRegistry::Add(UIWindowClass c) {
    return Classes().emplace_back(std::move(c));
}
