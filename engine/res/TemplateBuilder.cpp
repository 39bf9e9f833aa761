/*
 * Builds a live node tree from template JSON and turns a live tree back into such JSON. Build
 * works in three passes: BuildNode creates nodes and queues their component objects,
 * CreateComponents makes the components, and RunLoaders fills in their fields. The queues hold
 * pointers into the JSON, so the root passed in and the nested templates must stay alive and
 * unchanged until Build returns. ctx_ is set only during a build and follows the node being worked
 * on.
 */
#include "engine/res/TemplateBuilder.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/res/Resources.h"

namespace engine {

namespace {

// Deep enough for any window layout; stops a runaway (or hostile) file before the stack does.
constexpr int kMaxDepth = 64;

// __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter. "N6engine9ComponentE"
// becomes "engine::Component"; a name it cannot read is returned as it came.
std::string Demangle(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                               std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(mangled);
}

} // namespace

Node* TemplateBuilder::Build(const nlohmann::json& root, Node* parent) {
    if (!root.is_object()) {
        Log::Error(fmt::format("Resources: template \"{}\" must hold one node object", source_));
        return nullptr;
    }
    Node* instance = scene_.CreateNode("Node", parent);
    // Inactive while it is built, so that no component wakes before the tree is complete.
    instance->SetActive(false);
    TemplateContext ctx(resources_, source_, instance);
    ctx_ = &ctx;
    // The root's wanted state is only noted during the passes; applying it earlier would wake
    // components before their loaders ran.
    bool active = true;
    BuildNode(root, instance, 0, &active);
    CreateComponents();
    RunLoaders();
    ctx_ = nullptr;
    instance->SetActive(active);
    return instance;
}

void TemplateBuilder::BuildNode(const nlohmann::json& obj, Node* node, int depth, bool* active) {
    ctx_->SetNode(node);
    if (depth > kMaxDepth) {
        ctx_->Warn(fmt::format("nodes nested deeper than {} levels are left out", kMaxDepth));
        return;
    }
    // The nested template goes first, so the fields of this object override its fields, and its
    // components and children come before those listed here.
    if (auto it = obj.find("template"); it != obj.end()) ExpandNested(*it, node, depth, active);
    ctx_->SetNode(node);
    ApplyFields(obj, node, active);

    if (auto it = obj.find("components"); it != obj.end()) {
        if (it->is_array())
            for (const auto& c : *it)
                components_.push_back({node, &c});
        else
            ctx_->Warn("\"components\" must be an array");
    }
    auto it = obj.find("children");
    if (it == obj.end()) return;
    if (!it->is_array()) {
        ctx_->Warn("\"children\" must be an array");
        return;
    }
    for (size_t i = 0; i < it->size(); ++i) {
        const auto& childJson = (*it)[i];
        if (!childJson.is_object()) {
            ctx_->Warn(fmt::format("child {} is not a node object; left out", i));
            continue;
        }
        Node* child = scene_.CreateNode("Node", node);
        bool childActive = true;
        BuildNode(childJson, child, depth + 1, &childActive);
        child->SetActive(childActive);
        // The recursion moved the context to the child, while later warnings in this loop concern
        // node again.
        ctx_->SetNode(node);
    }
}

void TemplateBuilder::ExpandNested(const nlohmann::json& ref, Node* node, int depth, bool* active) {
    if (!ref.is_string()) {
        ctx_->Warn("\"template\" must be a resource path");
        return;
    }
    std::string path = ref.get<std::string>();
    // nesting_ holds just the templates being expanded right now, so two siblings may use the same
    // one. If A includes B and B includes A, the inner A equals source_ and is dropped.
    if (std::find(nesting_.begin(), nesting_.end(), path) != nesting_.end() || path == source_) {
        ctx_->Warn(fmt::format("template \"{}\" includes itself; the inner copy is left out", path));
        return;
    }
    TemplatePtr nested = resources_.LoadTemplate(path);
    if (!nested) return; // LoadTemplate logged why
    // components_ will point into this JSON, so it must survive even if a loader calls ClearCache.
    keepAlive_.push_back(nested);
    nesting_.push_back(path);
    // The node stays the same but the depth grows, so a chain of templates that adds no nodes
    // still counts towards kMaxDepth.
    BuildNode(nested->root, node, depth + 1, active);
    nesting_.pop_back();
}

// Fields that are absent leave the node as it is, which is how nested values survive: if the
// nested template sets a position and the outer object only a scale, the position stays. The same
// holds for active, which is passed along by pointer.
void TemplateBuilder::ApplyFields(const nlohmann::json& obj, Node* node, bool* active) {
    if (obj.contains("name")) node->SetName(ctx_->GetString(obj, "name", node->name()));
    if (obj.contains("tag")) node->SetTag(ctx_->GetString(obj, "tag", node->tag()));
    if (obj.contains("active")) *active = ctx_->GetBool(obj, "active", *active);
    if (obj.contains("position"))
        node->SetLocalPosition(ctx_->GetVec3(obj, "position", node->localPosition()));
    if (obj.contains("rotation"))
        node->SetLocalEulerAngles(ctx_->GetVec3(obj, "rotation", node->localEulerAngles()));
    if (obj.contains("scale")) node->SetLocalScale(ctx_->GetVec3(obj, "scale", node->localScale()));
}

void TemplateBuilder::CreateComponents() {
    for (size_t i = 0; i < components_.size(); ++i) {
        const auto& [node, fields] = components_[i];
        ctx_->SetNode(node);
        // On a const json, operator[] requires the key to exist, so contains() has to come first.
        if (!fields->is_object() || !fields->contains("type") || !(*fields)["type"].is_string()) {
            ctx_->Warn("a component must be an object with a \"type\" name; left out");
            continue;
        }
        const std::string& type = (*fields)["type"].get_ref<const std::string&>();
        const ComponentRegistry::Entry* entry = ComponentRegistry::Find(type);
        if (!entry) {
            ctx_->Warn(fmt::format("unknown component type \"{}\"; left out", type));
            continue;
        }
        // The entry pointer is kept until RunLoaders, so this type name must not be registered
        // again or removed before then.
        loads_.push_back({entry, entry->create(*node), node, fields});
    }
}

void TemplateBuilder::RunLoaders() {
    for (const PendingLoad& p : loads_) {
        // Without a loader the component keeps the values it was created with.
        if (!p.entry->load) continue;
        ctx_->SetNode(p.node);
        try {
            p.entry->load(*p.component, *p.fields, *ctx_);
        } catch (const nlohmann::json::exception& e) {
            // A loader that indexes its JSON directly may throw; that must not escape the frame.
            ctx_->Warn(
                fmt::format("component \"{}\" could not read its fields: {}", p.entry->typeName, e.what()));
        }
    }
}

namespace {

nlohmann::json SnapshotNode(const Node& node, const SnapshotContext& ctx) {
    nlohmann::json j = nlohmann::json::object();
    j["name"] = node.name();
    // Tag, active state and placement are written only where they differ from these defaults, so
    // rebuilding relies on a new node starting with the same ones.
    if (node.tag() != "Untagged") j["tag"] = node.tag();
    if (!node.activeSelf()) j["active"] = false;
    if (node.localPosition() != Vec3::Zero()) j["position"] = ToJson(node.localPosition());
    if (node.localRotation() != Quat::Identity()) j["rotation"] = ToJson(node.localEulerAngles());
    if (node.localScale() != Vec3::One()) j["scale"] = ToJson(node.localScale());
    nlohmann::json components = nlohmann::json::array();
    for (const auto& c : node.components()) {
        // A destroyed component can still be in the list, and saving it would bring it back in the
        // copy.
        if (c->IsDestroyed()) continue;
        const ComponentRegistry::Entry* entry = ComponentRegistry::Find(*c);
        if (!entry) {
            const Component& component = *c;
            Log::Warning(
                fmt::format("Resources: a copy of \"{}\" leaves out its {} (the type is not registered)",
                            node.name(), Demangle(typeid(component).name())));
            continue;
        }
        nlohmann::json fields = nlohmann::json::object();
        if (entry->save) entry->save(*c, fields, ctx);
        // Set after save runs, so that a field the saver calls "type" cannot replace the name
        // CreateComponents looks up.
        fields["type"] = entry->typeName;
        components.push_back(std::move(fields));
    }
    if (!components.empty()) j["components"] = std::move(components);
    if (node.ChildCount() > 0) {
        nlohmann::json children = nlohmann::json::array();
        for (size_t i = 0; i < node.ChildCount(); ++i)
            children.push_back(SnapshotNode(*node.GetChild(i), ctx));
        j["children"] = std::move(children);
    }
    return j;
}

} // namespace

nlohmann::json TemplateBuilder::Snapshot(const Node& source) {
    SnapshotContext ctx(&source);
    return SnapshotNode(source, ctx);
}

} // namespace engine
