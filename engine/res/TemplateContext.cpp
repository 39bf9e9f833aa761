/*
 * Reads typed values out of a component's JSON fields and turns some live values back into JSON.
 * Each getter finds its value through Field, converts it with the file-local helpers, and on a
 * mismatch calls Warn and returns the caller's fallback or, for references, null. The converters
 * report a Number instead of logging, so the getter picks the wording. Warn names the node last
 * passed to SetNode, so that call has to come before a component's fields are read. NodeRef and
 * the ToJson overloads write the forms that the getters accept.
 */
#include "engine/res/TemplateContext.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/res/Resources.h"

namespace engine {

namespace {

// Climbs from the node to the root, then joins the names in reverse, root's name first: an Icon
// under BG in an instance named Menu gives "Menu/BG/Icon". A null node gives an empty string,
// which Warn takes as "no node to name".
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

// Keeps a wrong type apart from a number that doesn't fit, because the getters word the two
// warnings differently.
enum class Number { Ok, NotANumber, OutOfRange };

// A JSON number as a float: every integer fits (rounded), a double only within the float range.
Number ToFloat(const nlohmann::json& j, float* out) {
    if (!j.is_number()) return Number::NotANumber;
    if (j.is_number_float()) {
        // The range is tested on the double, before the cast: 1e39 is finite here but has no float
        // value. On any result but Ok, *out is left unwritten.
        double d = j.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max()))
            return Number::OutOfRange;
        *out = static_cast<float>(d);
    } else if (j.is_number_unsigned()) {
        *out = static_cast<float>(j.get<uint64_t>());
    } else {
        *out = static_cast<float>(j.get<int64_t>());
    }
    return Number::Ok;
}

// A JSON number as an int: integers within its range, and doubles that are whole and within it.
Number ToInt(const nlohmann::json& j, int* out) {
    constexpr int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // Unsigned has to be tested first, since is_number_integer is true for unsigned values too.
    // Read as int64_t, 18446744073709551615 would turn into -1 and pass the range check below.
    if (j.is_number_unsigned()) {
        uint64_t u = j.get<uint64_t>();
        if (u > uint64_t(hi)) return Number::OutOfRange;
        *out = int(u);
        return Number::Ok;
    }
    if (j.is_number_integer()) {
        int64_t v = j.get<int64_t>();
        if (v < lo || v > hi) return Number::OutOfRange;
        *out = int(v);
        return Number::Ok;
    }
    if (!j.is_number_float()) return Number::NotANumber;
    double d = j.get<double>();
    // Compared as doubles before any conversion: converting a double outside int's range is undefined.
    if (!(d >= double(lo) && d <= double(hi))) return Number::OutOfRange;
    // 3.0 is accepted as 3, while 3.5 counts as the wrong type, so GetInt asks for a whole number.
    // The range was checked first, so 1e10 is reported as out of range.
    if (d != std::trunc(d)) return Number::NotANumber;
    *out = static_cast<int>(d);
    return Number::Ok;
}

// `count` numbers in [lo, hi] (float range by default) from an array of exactly that many.
Number ReadFloats(const nlohmann::json& j, float* out, size_t count,
                  float lo = std::numeric_limits<float>::lowest(),
                  float hi = std::numeric_limits<float>::max()) {
    // The count must match exactly, and may be at most 4, the size of the local buffer.
    if (!j.is_array() || j.size() != count) return Number::NotANumber;
    // An out-of-range element doesn't end the loop, because a later element of the wrong type
    // takes precedence: [1e39, "x"] gives NotANumber.
    Number result = Number::Ok;
    float v[4];
    for (size_t i = 0; i < count; ++i) {
        Number n = ToFloat(j[i], &v[i]);
        if (n == Number::NotANumber) return n;
        // When ToFloat fails, v[i] is uninitialized; testing n first keeps it from being read.
        if (n == Number::OutOfRange || v[i] < lo || v[i] > hi) result = Number::OutOfRange;
    }
    // The output is written only when every element passed, and only its first count entries.
    // GetColor relies on this to keep its default alpha.
    if (result == Number::Ok) std::copy(v, v + count, out);
    return result;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Accepts '#' followed by 6 or 8 hex digits in either case. "#FF8000" gives bytes 255, 128, 0 and
// keeps the preset alpha of 255.
bool ParseHexColor(const std::string& s, Color* out) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    uint8_t bytes[4] = {0, 0, 0, 255};
    // i steps over digit pairs, which sit one place further on because of the '#'. With 7
    // characters it takes 0, 2 and 4; with 9 also 6, whose second digit is the last character.
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
        if (hi < 0 || lo < 0) return false;
        bytes[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
    }
    *out = Color(Color32{bytes[0], bytes[1], bytes[2], bytes[3]});
    return true;
}

void WarnShape(const TemplateContext& ctx, std::string_view key, Number n, std::string_view shape) {
    if (n == Number::OutOfRange)
        ctx.Warn(fmt::format("field \"{}\" holds a number outside the range of a float", key));
    else
        ctx.Warn(fmt::format("field \"{}\" must be {}", key, shape));
}

} // namespace

void TemplateContext::Warn(std::string_view text) const {
    std::string where = NodePath(node_, root_);
    if (where.empty())
        Log::Warning(fmt::format("Resources: \"{}\": {}", source_, text));
    else
        Log::Warning(fmt::format("Resources: \"{}\", node \"{}\": {}", source_, where, text));
}

// Returns a pointer into the caller's JSON, valid only while that JSON lives unchanged. A key
// holding JSON null counts as present, so the plain getters warn about it while the reference
// getters accept it as "none".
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
    int v = 0;
    switch (ToInt(*f, &v)) {
    case Number::Ok:
        return v;
    case Number::OutOfRange:
        Warn(fmt::format("field \"{}\" is outside {}..{}", key, std::numeric_limits<int>::min(),
                         std::numeric_limits<int>::max()));
        return fallback;
    case Number::NotANumber:
        break;
    }
    Warn(fmt::format("field \"{}\" must be a whole number", key));
    return fallback;
}

float TemplateContext::GetFloat(const nlohmann::json& fields, std::string_view key, float fallback) const {
    const nlohmann::json* f = Field(fields, key);
    if (!f) return fallback;
    float v = 0;
    switch (ToFloat(*f, &v)) {
    case Number::Ok:
        return v;
    case Number::OutOfRange:
        Warn(fmt::format("field \"{}\" is outside the range of a float", key));
        return fallback;
    case Number::NotANumber:
        break;
    }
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
    Number n = ReadFloats(*f, v, 2);
    if (n == Number::Ok) return {v[0], v[1]};
    WarnShape(*this, key, n, "an array of 2 numbers");
    return fallback;
}

Vec3 TemplateContext::GetVec3(const nlohmann::json& fields, std::string_view key, Vec3 fallback) const {
    const nlohmann::json* f = Field(fields, key);
    if (!f) return fallback;
    float v[3];
    Number n = ReadFloats(*f, v, 3);
    if (n == Number::Ok) return {v[0], v[1], v[2]};
    WarnShape(*this, key, n, "an array of 3 numbers");
    return fallback;
}

Color TemplateContext::GetColor(const nlohmann::json& fields, std::string_view key, Color fallback) const {
    const nlohmann::json* f = Field(fields, key);
    if (!f) return fallback;
    float v[4] = {0, 0, 0, 1};
    // Anything but a 4-element array is tried as 3 numbers, so [r, g, b] leaves v[3] at 1
    // (opaque). A string fails as NotANumber and goes on to the hex form.
    Number n = ReadFloats(*f, v, f->is_array() && f->size() == 4 ? 4 : 3, 0.0f, 1.0f);
    if (n == Number::Ok) return {v[0], v[1], v[2], v[3]};
    Color c;
    if (f->is_string() && ParseHexColor(f->get<std::string>(), &c)) return c;
    if (n == Number::OutOfRange)
        Warn(fmt::format("field \"{}\" has a colour channel outside 0..1", key));
    else
        Warn(fmt::format("field \"{}\" must be [r, g, b(, a)] or \"#RRGGBB(AA)\"", key));
    return fallback;
}

// An empty result covers an absent field, a null one and a bad one already warned about, so
// callers just return null on it without logging again. An empty string is refused here, unlike in
// GetNode, where it is a valid path.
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
    // The search starts at the instance root, not at the node being loaded, so the same path means
    // the same node for every component.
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

// The inverse of GetNode: the root's own name is left out because lookup starts at the root. The
// root itself becomes "", and a null result is read back as no reference.
nlohmann::json SnapshotContext::NodeRef(const Node* node) const {
    if (!node || !root_) return nullptr;
    if (node == root_) return "";
    // The climb below has no null check and ends only at the root, so a node outside the subtree
    // must be turned away first.
    if (!node->IsChildOf(root_)) return nullptr;
    std::vector<const Node*> chain;
    for (const Node* n = node; n != root_; n = n->parent())
        chain.push_back(n);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        path += (path.empty() ? "" : "/") + (*it)->name();
    return path;
}

// Logs nothing, unlike GetFloat; the caller decides how to report a bad element.
std::optional<float> FloatOf(const nlohmann::json& j) {
    float v = 0;
    if (ToFloat(j, &v) != Number::Ok) return std::nullopt;
    return v;
}

// Floats widen to JSON doubles without loss, so ToFloat gives back the same finite values.
nlohmann::json ToJson(Vec2 v) {
    return nlohmann::json::array({v.x, v.y});
}
nlohmann::json ToJson(Vec3 v) {
    return nlohmann::json::array({v.x, v.y, v.z});
}
// Alpha is written even when it is 1, so GetColor reads this back through its 4-element case.
nlohmann::json ToJson(Color c) {
    return nlohmann::json::array({c.r, c.g, c.b, c.a});
}

} // namespace engine
