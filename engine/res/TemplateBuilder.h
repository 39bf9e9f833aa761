// TemplateBuilder: turns a template's JSON into a node tree (and a live tree back into JSON).
// Internal to engine/res; callers use Resources::Instantiate, InstantiateJson, Clone and Snapshot.
//
// Building happens in three passes under an instance root that stays inactive until the end:
// the nodes (names, tags, placement, nested templates), then every component, then every
// component loader. Activating the root last gives Awake and OnEnable to the components in the
// engine's usual order (a node's components, then its children, top-down) with the whole tree,
// and every field, already in place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/res/ComponentRegistry.h"
#include "engine/res/Template.h"
#include "engine/res/TemplateContext.h"

namespace engine {

class Node;
class Resources;
class Scene;

class TemplateBuilder {
public:
    TemplateBuilder(Resources& resources, Scene& scene, std::string_view source)
        : resources_(resources), scene_(scene), source_(source) {}

    // The instance root, or nullptr (with an error line) when root is not a node object.
    Node* Build(const nlohmann::json& root, Node* parent);
    static nlohmann::json Snapshot(const Node& source);

private:
    struct PendingComponent {
        Node* node;
        const nlohmann::json* fields;
    };
    struct PendingLoad {
        const ComponentRegistry::Entry* entry;
        Component* component;
        Node* node;
        const nlohmann::json* fields;
    };
    void BuildNode(const nlohmann::json& obj, Node* node, int depth, bool* active);
    void ExpandNested(const nlohmann::json& ref, Node* node, int depth, bool* active);
    void ApplyFields(const nlohmann::json& obj, Node* node, bool* active);
    void CreateComponents();
    void RunLoaders();

    Resources& resources_;
    Scene& scene_;
    std::string source_;
    TemplateContext* ctx_ = nullptr;
    std::vector<PendingComponent> components_;
    std::vector<PendingLoad> loads_;
    std::vector<std::string> nesting_;   // nested template paths being expanded, to stop cycles
    std::vector<TemplatePtr> keepAlive_; // nested templates whose JSON the passes point into
};

} // namespace engine
