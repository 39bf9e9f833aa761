// UIWindowContextData: the optional argument of showing and hiding a window.
//
// The game passes either nothing or a context whose name carries a model or scenery name; the
// object maps are for windows that need more. Both maps are created on first write, so an empty
// context costs two null pointers.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

class UIWindowContextData {
public:
    using Action = std::function<void()>;

    UIWindowContextData() = default;
    explicit UIWindowContextData(std::string contextName) : name(std::move(contextName)) {}
    UIWindowContextData(const UIWindowContextData& other);
    UIWindowContextData& operator=(const UIWindowContextData& other);
    UIWindowContextData(UIWindowContextData&&) = default;
    UIWindowContextData& operator=(UIWindowContextData&&) = default;

    std::string name;
    std::any data;

    // The object under a key; an empty any for a missing or empty key.
    std::any Get(std::string_view key) const;
    // Adds or replaces; an empty key does nothing.
    void Set(std::string_view key, std::any value);
    size_t Count() const { return objects_ ? objects_->size() : 0; }

    // Adds or replaces; an empty key or action does nothing.
    void AddAction(std::string_view key, Action action);
    void RemoveAction(std::string_view key);
    bool ContainsActionKey(std::string_view key) const;
    // The action under a key, or an empty function.
    Action GetAction(std::string_view key) const;

private:
    std::unique_ptr<std::map<std::string, std::any, std::less<>>> objects_;
    std::unique_ptr<std::map<std::string, Action, std::less<>>> actions_;
};
