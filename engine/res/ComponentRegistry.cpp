/*
 * Keeps the component entries in one map ordered by type name, which Add fills and both Find
 * overloads search.
 */
#include "engine/res/ComponentRegistry.h"

#include <map>
#include <memory>
#include <typeinfo>

namespace engine {

namespace {

// A function-local static is built on first use, so registration also works from another file's
// static initialiser.
std::map<std::string, std::unique_ptr<ComponentRegistry::Entry>, std::less<>>& Table() {
    static std::map<std::string, std::unique_ptr<ComponentRegistry::Entry>, std::less<>> table;
    return table;
}

} // namespace

void ComponentRegistry::Add(Entry entry) {
    // Copied out first, because entry is moved from in the next statement.
    std::string name = entry.typeName;
    Table()[name] = std::make_unique<Entry>(std::move(entry));
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view typeName) {
    auto it = Table().find(typeName);
    return it == Table().end() ? nullptr : it->second.get();
}

const ComponentRegistry::Entry* ComponentRegistry::Find(const Component& component) {
    std::type_index type = typeid(component);
    // A linear scan; a type registered under two names gives the entry whose name sorts first.
    for (const auto& [name, entry] : Table())
        if (entry->type == type) return entry.get();
    return nullptr;
}

bool ComponentRegistry::Unregister(std::string_view typeName) {
    auto it = Table().find(typeName);
    if (it == Table().end()) return false;
    Table().erase(it);
    return true;
}

} // namespace engine
