// TemplateContext: what a component loader sees while a template instance is being built, and
// SnapshotContext: what a component saver sees while a live subtree is written back to JSON.
//
// Loaders read their component's fields through the Get* helpers, which return the fallback for
// an absent field and, for a field of the wrong type or an unresolvable reference, also write one
// warning line naming the template, the node and the field. References to other resources are
// resource paths held in a JSON string; references to other nodes are paths relative to the
// instance root ("" is the root itself, "BG/Icon" a descendant). When loaders run, the whole tree
// and every component of the instance already exist (nothing has had Awake yet), so a reference
// to a node or component anywhere in the instance resolves.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/res/Template.h"

namespace engine {

class Node;
class Resources;

class TemplateContext {
public:
    TemplateContext(Resources& resources, std::string_view source, Node* root)
        : resources_(resources), source_(source), root_(root) {}

    Resources& resources() const { return resources_; }
    // The template path (or the name given to InstantiateJson), for messages.
    const std::string& source() const { return source_; }
    Node* root() const { return root_; }
    // The node whose component is being loaded.
    Node* node() const { return node_; }
    void SetNode(Node* node) { node_ = node; }

    // One warning line: "<source>: <node path>: <text>".
    void Warn(std::string_view text) const;

    // Plain fields. Numbers accept integers and floats within the range of the type asked for (an
    // int field takes whole numbers of int's range, a float field numbers of float's range); vectors
    // are arrays of such numbers; colours are [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" /
    // "#RRGGBBAA". A number outside its range is a warning and gives the fallback.
    bool GetBool(const nlohmann::json& fields, std::string_view key, bool fallback) const;
    int GetInt(const nlohmann::json& fields, std::string_view key, int fallback) const;
    float GetFloat(const nlohmann::json& fields, std::string_view key, float fallback) const;
    std::string GetString(const nlohmann::json& fields, std::string_view key,
                          std::string fallback = {}) const;
    Vec2 GetVec2(const nlohmann::json& fields, std::string_view key, Vec2 fallback) const;
    Vec3 GetVec3(const nlohmann::json& fields, std::string_view key, Vec3 fallback) const;
    Color GetColor(const nlohmann::json& fields, std::string_view key, Color fallback) const;

    // References. Absent or null fields give nullptr without a warning.
    Node* GetNode(const nlohmann::json& fields, std::string_view key) const;
    TexturePtr GetTexture(const nlohmann::json& fields, std::string_view key) const;
    MaterialPtr GetMaterial(const nlohmann::json& fields, std::string_view key) const;
    TemplatePtr GetTemplate(const nlohmann::json& fields, std::string_view key) const;

private:
    const nlohmann::json* Field(const nlohmann::json& fields, std::string_view key) const;
    std::string ReferencePath(const nlohmann::json& fields, std::string_view key) const;

    Resources& resources_;
    std::string source_;
    Node* root_;
    Node* node_ = nullptr;
};

class SnapshotContext {
public:
    explicit SnapshotContext(const Node* root) : root_(root) {}
    const Node* root() const { return root_; }
    // A node reference as a loader reads it back: the path from the snapshot root, or null when
    // the node is outside the snapshot (the copy then has no reference).
    nlohmann::json NodeRef(const Node* node) const;

private:
    const Node* root_;
};

// A JSON number as a float, or nullopt when it is not a number or lies outside the float range (for
// loaders that read arrays themselves; converting such a double to float is undefined).
std::optional<float> FloatOf(const nlohmann::json& j);

// Writers matching the Get* readers, for savers.
nlohmann::json ToJson(Vec2 v);
nlohmann::json ToJson(Vec3 v);
nlohmann::json ToJson(Color c);

} // namespace engine
