/*
 * Reads typed values out of a component's JSON fields while an instance is built, and turns node
 * references, vectors and colours back into JSON. The readers look their key up through Field and
 * separate an absent field, which is silent, from a malformed one, which also goes through Warn.
 * The resource readers share ReferencePath, load through resources_ and warn again when the load
 * fails. Warn names the node last given to SetNode, so that must be set before a component's
 * loader runs.
 */
#include "engine/res/TemplateContext.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/res/Resources.h"

namespace engine {

namespace {

// Walks up from the node, then joins the names in reverse: Icon under BG in an instance rooted at
// Shop gives Shop/BG/Icon. The root's name leads here, unlike in the paths NodeRef writes, so this
// form is for messages only. A null node gives an empty string.
std::string NodePath(const Node* node, const Node* root) {
    if (!node) return {};
    std::vector<const Node*> chain;
    for (const Node* n = node; n && n != root; n = n->parent())
        chain.push_back(n);
    std::string path = root ? root->name() : std::string();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        path += (path.empty() ? "" : "/") + (*it)->name();
    return path;
}

// The size must match exactly. On failure out may already hold the leading numbers, so use it only
// after a true result: [1, 2, "x"] read as three writes 1 and 2 before failing.
bool ReadFloats(const nlohmann::json& j, float* out, size_t count) {
    if (!j.is_array() || j.size() != count) return false;
    for (size_t i = 0; i < count; ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Each step of i takes one pair of digits: for #FF8000, i = 0, 2, 4 gives 255, 128, 0, and the
// fourth byte keeps its preset 255, fully opaque. out is untouched on failure.
bool ParseHexColor(const std::string& s, Color* out) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    uint8_t bytes[4] = {0, 0, 0, 255};
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) return false;
        bytes[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
    }
    *out = Color(Color32{bytes[0], bytes[1], bytes[2], bytes[3]});
    return true;
}

} // namespace

void TemplateContext::Warn(std::string_view text) const {
    // Empty while no node is set; the message then names the source alone.
    std::string where = NodePath(node_, root_);
    if (where.empty())
        Log::Warning(fmt::format("Resources: \"{}\": {}", source_, text));
    else
        Log::Warning(fmt::format("Resources: \"{}\", node \"{}\": {}", source_, where, text));
}

// The result points into fields, so it lasts only as long as that JSON stays alive and unchanged.
// A value that is not an object counts as having no keys, so readers fall back without a warning.
const nlohmann::json* TemplateContext::Field(const nlohmann::json& fields, std::string_view key) const {
    if (!fields.is_object()) return nullptr;
    auto it = fields.find(key);
    return it == fields.end() ? nullptr : &*it;
}

bool TemplateContext::GetBool(const nlohmann::json& fields, std::string_view key, bool fallback) const {
    const nlohmann::json* f = Field(fields, key);
    if (!f) return fallback;
    if (f->is_boolean()) return f->get<bool>();
    Warn(fmt::format("field \"{}\" must be true or false", key));
    return fallback;
}

int TemplateContext::GetInt(const nlohmann::json& fields, std::string_view key, int fallback) const {
    const nlohmann::json* f = Field(fields, key);
    if (!f) return fallback;
    if (f->is_number_integer()) return f->get<int>();
    // A float with no fraction passes, so 3.0 reads as 3, while 2.5 falls through to the warning.
    if (f->is_number_float() && f->get<double>() == static_cast<int>(f->get<double>()))
        return static_cast<int>(f->get<double>());
    Warn(fmt::format("field \"{}\" must be a whole number", key));
    return fallback;
}

float TemplateContext::GetFloat(const nlohmann::json& fields, std::string_view key, float fallback) const {
    const nlohmann::json* f = Field(fields, key);
    if (!f) return fallback;
    if (f->is_number()) return f->get<float>();
    Warn(fmt::format("field \"{}\" must be a number", key));
    return fallback;
}

std::string TemplateContext::GetString(const nlohmann::json& fields, std::string_view key,
                                       std::string fallback) const {
    const nlohmann::json* f = Field(fields, key);
    if (!f) return fallback;
    if (f->is_string()) return f->get<std::string>();
    Warn(fmt::format("field \"{}\" must be text", key));
    return fallback;
}

Vec2 TemplateContext::GetVec2(const nlohmann::json& fields, std::string_view key, Vec2 fallback) const {
    const nlohmann::json* f = Field(fields, key);
    if (!f) return fallback;
    float v[2];
    if (ReadFloats(*f, v, 2)) return {v[0], v[1]};
    Warn(fmt::format("field \"{}\" must be an array of 2 numbers", key));
    return fallback;
}

Vec3 TemplateContext::GetVec3(const nlohmann::json& fields, std::string_view key, Vec3 fallback) const {
    const nlohmann::json* f = Field(fields, key);
    if (!f) return fallback;
    float v[3];
    if (ReadFloats(*f, v, 3)) return {v[0], v[1], v[2]};
    Warn(fmt::format("field \"{}\" must be an array of 3 numbers", key));
    return fallback;
}

Color TemplateContext::GetColor(const nlohmann::json& fields, std::string_view key, Color fallback) const {
    const nlohmann::json* f = Field(fields, key);
    if (!f) return fallback;
    // Alpha starts at 1, so a three-number colour is opaque. A four-number array fails the first
    // read on its length, before anything is written to v.
    float v[4] = {0, 0, 0, 1};
    if (ReadFloats(*f, v, 3) || ReadFloats(*f, v, 4)) return {v[0], v[1], v[2], v[3]};
    Color c;
    if (f->is_string() && ParseHexColor(f->get<std::string>(), &c)) return c;
    Warn(fmt::format("field \"{}\" must be [r, g, b(, a)] or \"#RRGGBB(AA)\"", key));
    return fallback;
}

// An empty result covers two cases the callers treat alike: no reference, which is silent, and a
// bad one, already warned about here. An empty string counts as bad.
std::string TemplateContext::ReferencePath(const nlohmann::json& fields, std::string_view key) const {
    const nlohmann::json* f = Field(fields, key);
    if (!f || f->is_null()) return {};
    if (f->is_string() && !f->get_ref<const std::string&>().empty()) return f->get<std::string>();
    Warn(fmt::format("field \"{}\" must be a path", key));
    return {};
}

Node* TemplateContext::GetNode(const nlohmann::json& fields, std::string_view key) const {
    const nlohmann::json* f = Field(fields, key);
    if (!f || f->is_null() || !root_) return nullptr;
    if (!f->is_string()) {
        Warn(fmt::format("field \"{}\" must be a node path", key));
        return nullptr;
    }
    // The search starts at the instance root, not at node_, so a path does not depend on which
    // component holds it.
    Node* found = root_->Find(f->get_ref<const std::string&>());
    if (!found)
        Warn(fmt::format("field \"{}\": no node \"{}\" in this instance", key, f->get<std::string>()));
    return found;
}

TexturePtr TemplateContext::GetTexture(const nlohmann::json& fields, std::string_view key) const {
    std::string path = ReferencePath(fields, key);
    if (path.empty()) return nullptr;
    auto loaded = resources_.LoadTexture(path);
    // Resources logged what is wrong with the file; this names who asked for it.
    if (!loaded) Warn(fmt::format("field \"{}\": texture \"{}\" could not be loaded", key, path));
    return loaded;
}

MaterialPtr TemplateContext::GetMaterial(const nlohmann::json& fields, std::string_view key) const {
    std::string path = ReferencePath(fields, key);
    if (path.empty()) return nullptr;
    auto loaded = resources_.LoadMaterial(path);
    // Resources logged what is wrong with the file; this names who asked for it.
    if (!loaded) Warn(fmt::format("field \"{}\": material \"{}\" could not be loaded", key, path));
    return loaded;
}

TemplatePtr TemplateContext::GetTemplate(const nlohmann::json& fields, std::string_view key) const {
    std::string path = ReferencePath(fields, key);
    if (path.empty()) return nullptr;
    auto loaded = resources_.LoadTemplate(path);
    // Resources logged what is wrong with the file; this names who asked for it.
    if (!loaded) Warn(fmt::format("field \"{}\": template \"{}\" could not be loaded", key, path));
    return loaded;
}

nlohmann::json SnapshotContext::NodeRef(const Node* node) const {
    // Returning nullptr builds a JSON null, which GetNode reads back as no reference, without a
    // warning.
    if (!node || !root_) return nullptr;
    if (node == root_) return "";
    // Must come before the walk below, which stops only at root_: from a node outside the snapshot
    // it would run past the topmost parent and dereference null.
    if (!node->IsChildOf(root_)) return nullptr;
    std::vector<const Node*> chain;
    for (const Node* n = node; n != root_; n = n->parent())
        chain.push_back(n);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        path += (path.empty() ? "" : "/") + (*it)->name();
    return path;
}

nlohmann::json ToJson(Vec2 v) {
    return nlohmann::json::array({v.x, v.y});
}
nlohmann::json ToJson(Vec3 v) {
    return nlohmann::json::array({v.x, v.y, v.z});
}
// Alpha is written even when it is 1; GetColor takes the four numbers through its second
// ReadFloats call.
nlohmann::json ToJson(Color c) {
    return nlohmann::json::array({c.r, c.g, c.b, c.a});
}

} // namespace engine
