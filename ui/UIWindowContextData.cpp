/*
 * Stores optional values and callbacks by key in two maps that stay unallocated until something is
 * written. Readers treat an absent map like an absent key, and copying a context duplicates its
 * maps, so later edits to one copy do not add or remove keys in the other.
 */
#include "ui/UIWindowContextData.h"

UIWindowContextData::UIWindowContextData(const UIWindowContextData& other)
    : name(other.name), data(other.data) {
    if (other.objects_)
        objects_ = std::make_unique<std::map<std::string, std::any, std::less<>>>(*other.objects_);
    if (other.actions_)
        actions_ = std::make_unique<std::map<std::string, Action, std::less<>>>(*other.actions_);
}

UIWindowContextData& UIWindowContextData::operator=(const UIWindowContextData& other) {
    // The temporary makes this pick the defaulted move assignment, so it does not call itself, and
    // the copy is complete before the old maps are released.
    if (this != &other) *this = UIWindowContextData(other);
    return *this;
}

std::any UIWindowContextData::Get(std::string_view key) const {
    if (key.empty() || !objects_) return {};
    auto it = objects_->find(key);
    return it == objects_->end() ? std::any{} : it->second;
}

void UIWindowContextData::Set(std::string_view key, std::any value) {
    if (key.empty()) return;
    if (!objects_) objects_ = std::make_unique<std::map<std::string, std::any, std::less<>>>();
    (*objects_)[std::string(key)] = std::move(value);
}

void UIWindowContextData::AddAction(std::string_view key, Action action) {
    if (key.empty() || !action) return;
    if (!actions_) actions_ = std::make_unique<std::map<std::string, Action, std::less<>>>();
    (*actions_)[std::string(key)] = std::move(action);
}

void UIWindowContextData::RemoveAction(std::string_view key) {
    if (!actions_) return;
    // Looks up by string_view through the transparent comparator, so no temporary string is built
    // for the key.
    if (auto it = actions_->find(key); it != actions_->end()) actions_->erase(it);
}

bool UIWindowContextData::ContainsActionKey(std::string_view key) const {
    return actions_ && actions_->find(key) != actions_->end();
}

UIWindowContextData::Action UIWindowContextData::GetAction(std::string_view key) const {
    if (!actions_) return {};
    auto it = actions_->find(key);
    return it == actions_->end() ? Action{} : it->second;
}
