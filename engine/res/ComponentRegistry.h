// ComponentRegistry: the table from a component type name in template files to the code that
// creates the component and reads (and optionally writes) its fields.
//
// The table is process-wide and outlives runs, so a module registers its types once from a plain
// function (engine::ui registers its widgets, the render module its renderers) and every run can
// build templates with them. For that reason a loader or saver must not capture anything of a
// run: it reaches the run through the TemplateContext it is given. Registering a name again
// replaces the entry, so registration functions may be called once per run without harm.
//
//     ComponentRegistry::Register<Spinner>("Spinner",
//         [](Spinner& s, const nlohmann::json& f, TemplateContext& ctx) {
//             s.speed = ctx.GetFloat(f, "speed", 90.0f);
//             s.target = ctx.GetNode(f, "target");
//         },
//         [](const Spinner& s, nlohmann::json& f, const SnapshotContext& ctx) {
//             f["speed"] = s.speed;
//             f["target"] = ctx.NodeRef(s.target);
//         });
//
// T must be default-constructible. A loader runs after every node and component of the instance
// exists and before any Awake. The saver (used by Resources::Clone and Snapshot) is optional.
// Main thread only. Deliberately left out: versioning of fields, reflection, inheritance lookup
// (an entry matches its exact type).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <typeindex>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/res/TemplateContext.h"

namespace engine {

class ComponentRegistry {
public:
    template <class T>
    using Loader = std::function<void(T&, const nlohmann::json&, TemplateContext&)>;
    template <class T>
    using Saver = std::function<void(const T&, nlohmann::json&, const SnapshotContext&)>;

    struct Entry {
        std::string typeName;
        std::type_index type = typeid(void);
        std::function<Component*(Node&)> create;
        std::function<void(Component&, const nlohmann::json&, TemplateContext&)> load;       // may be empty
        std::function<void(const Component&, nlohmann::json&, const SnapshotContext&)> save; // may be empty
    };

    template <class T>
    static void Register(std::string typeName, Loader<T> load = {}, Saver<T> save = {}) {
        static_assert(std::is_base_of_v<Component, T>);
        Entry e;
        e.typeName = std::move(typeName);
        e.type = typeid(T);
        e.create = [](Node& node) -> Component* { return node.AddComponent<T>(); };
        if (load)
            e.load = [load](Component& c, const nlohmann::json& f, TemplateContext& ctx) {
                load(static_cast<T&>(c), f, ctx);
            };
        if (save)
            e.save = [save](const Component& c, nlohmann::json& f, const SnapshotContext& ctx) {
                save(static_cast<const T&>(c), f, ctx);
            };
        Add(std::move(e));
    }

    // Entries stay valid until their name is registered again or unregistered.
    static const Entry* Find(std::string_view typeName);
    // The entry of the component's exact dynamic type, or nullptr.
    static const Entry* Find(const Component& component);
    static bool Unregister(std::string_view typeName);

private:
    static void Add(Entry entry);
};

} // namespace engine
