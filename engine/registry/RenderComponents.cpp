/*
 * Registers MeshRenderer, Camera and Light with the component registry, so that they can be read
 * from JSON fields and written back. Each registration hands over a name, a loader and a saver,
 * and those two must agree on keys and value shapes for a snapshot to load again. Loaders pass the
 * component's present value as the fallback, so a template names only the fields it changes. Enums
 * travel as strings through the tables at the top. The helpers for nested sections, materials and
 * the view rectangle warn through the context about a malformed value and carry on.
 */
#include "engine/registry/RenderComponents.h"

#include "engine/registry/AssetRefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/res/ComponentRegistry.h"

namespace engine {

namespace {

using nlohmann::json;

// The savers index these tables by the enum's numeric value, so the entries must follow the
// declaration order of ShadowCasting, CameraClearFlags, LightType and LightShadows. ShadowsOnly,
// for example, has the value 2 and picks the third string. A new enumerator needs its entry here,
// or saving it reads past the end.
constexpr std::array<const char*, 3> kShadowCasting = {"Off", "On", "ShadowsOnly"};
constexpr std::array<const char*, 4> kClearFlags = {"Skybox", "SolidColor", "Depth", "Nothing"};
constexpr std::array<const char*, 2> kLightTypes = {"Directional", "Point"};
constexpr std::array<const char*, 3> kLightShadows = {"None", "Hard", "Soft"};

// A missing section is normal and gives nullptr silently; one of another type gives nullptr with a
// warning. The result points into f, so it must not outlive it.
const json* Section(const json& f, const char* key, const TemplateContext& ctx) {
    auto it = f.find(key);
    if (it == f.end()) return nullptr;
    if (it->is_object()) return &*it;
    ctx.Warn(fmt::format("field \"{}\" must be an object", key));
    return nullptr;
}

// Per-renderer overrides, in the layout of a material file's property sections.
void LoadProperties(MeshRenderer& r, const json& f, TemplateContext& ctx) {
    const json* p = Section(f, "properties", ctx);
    if (!p) return;
    // EditPropertyBlock() creates a missing block, so this runs only once the section is known to
    // exist. An empty "properties" object still leaves the renderer with a block.
    MaterialPropertyBlock& block = r.EditPropertyBlock();
    if (const json* floats = Section(*p, "floats", ctx))
        for (const auto& [name, value] : floats->items())
            block.SetFloat(name, ctx.GetFloat(*floats, name, 0));
    if (const json* colors = Section(*p, "colors", ctx))
        for (const auto& [name, value] : colors->items())
            block.SetColor(name, ctx.GetColor(*colors, name, Color::White()));
    // A reference that resolves to null sets no override here, rather than a null texture.
    if (const json* textures = Section(*p, "textures", ctx))
        for (const auto& [name, value] : textures->items())
            if (TexturePtr t = GetTextureRef(*textures, name, ctx)) block.SetTexture(name, t);
}

json SaveProperties(const MaterialPropertyBlock& block) {
    // Starting from json::object() keeps an empty section an object. A default json is null, which
    // Section() would reject with a warning on the next load.
    json floats = json::object(), colors = json::object(), textures = json::object();
    for (const auto& [name, v] : block.floats())
        floats[name] = v;
    for (const auto& [name, c] : block.colors())
        colors[name] = ToJson(c);
    for (const auto& [name, t] : block.textures())
        textures[name] = TextureRef(t);
    return {{"floats", floats}, {"colors", colors}, {"textures", textures}};
}

void LoadMaterials(MeshRenderer& r, const json& f, TemplateContext& ctx) {
    // The list wins over the single "material" field: when both are present the single one is
    // ignored, even if the list is not an array. With neither, the renderer keeps the materials it
    // has.
    if (auto it = f.find("materials"); it != f.end()) {
        if (!it->is_array()) {
            ctx.Warn("field \"materials\" must be an array of paths");
            return;
        }
        std::vector<MaterialPtr> materials;
        for (const json& one : *it) {
            // GetMaterialRef() looks its reference up by key in an object, so each bare array
            // element is wrapped in one first.
            json holder = {{"materials", one}};
            // A slot keeps its place even when its material is missing, so later ones stay on their sub-mesh.
            materials.push_back(GetMaterialRef(holder, "materials", ctx));
        }
        r.SetSharedMaterials(std::move(materials));
    } else if (f.contains("material")) {
        r.SetSharedMaterial(GetMaterialRef(f, "material", ctx));
    }
}

void RegisterMeshRenderer() {
    ComponentRegistry::Register<MeshRenderer>(
        "MeshRenderer",
        [](MeshRenderer& r, const json& f, TemplateContext& ctx) {
            // GetMeshRef() takes no fallback, unlike the getters below, so the check is what lets
            // a mesh already set survive a template that does not mention one.
            if (f.contains("mesh")) r.sharedMesh = GetMeshRef(f, "mesh", ctx);
            LoadMaterials(r, f, ctx);
            r.sortingOrder = ctx.GetInt(f, "sortingOrder", r.sortingOrder);
            r.shadowCasting = GetEnum(ctx, f, "shadowCasting", kShadowCasting, r.shadowCasting);
            r.receiveShadows = ctx.GetBool(f, "receiveShadows", r.receiveShadows);
            LoadProperties(r, f, ctx);
            LoadEnabled(r, f, ctx);
        },
        [](const MeshRenderer& r, json& f, const SnapshotContext&) {
            f["mesh"] = MeshRef(r.sharedMesh);
            // Writes just one of the two keys that LoadMaterials() accepts, the list being needed
            // only for several materials.
            if (r.materialCount() > 1) {
                json materials = json::array();
                for (const MaterialPtr& m : r.sharedMaterials())
                    materials.push_back(MaterialRef(m));
                f["materials"] = materials;
            } else {
                f["material"] = MaterialRef(r.sharedMaterial());
            }
            f["sortingOrder"] = r.sortingOrder;
            f["shadowCasting"] = kShadowCasting[size_t(r.shadowCasting)];
            f["receiveShadows"] = r.receiveShadows;
            // Left out when there is no block, because loading a "properties" key would create
            // one.
            if (r.HasPropertyBlock()) f["properties"] = SaveProperties(r.propertyBlock());
            SaveEnabled(r, f);
        });
}

// Accepts the rectangle whole or not at all. With [0, 0.5, 1, "x"] the first three numbers are
// read, the fourth clears ok, and the fallback comes back after a warning, so no half-read
// rectangle gets out. An array of three fails the size test and the loop never runs.
ViewportRect GetRect(const json& f, std::string_view key, const TemplateContext& ctx, ViewportRect fallback) {
    auto it = f.find(key);
    if (it == f.end()) return fallback;
    bool ok = it->is_array() && it->size() == 4;
    float v[4] = {};
    for (size_t i = 0; ok && i < 4; ++i) {
        std::optional<float> x = FloatOf((*it)[i]);
        ok = x.has_value();
        v[i] = x.value_or(0.0f);
    }
    if (!ok) {
        ctx.Warn(fmt::format("field \"{}\" must be [x, y, width, height]", key));
        return fallback;
    }
    return {v[0], v[1], v[2], v[3]};
}

void RegisterCamera() {
    ComponentRegistry::Register<Camera>(
        "Camera",
        [](Camera& c, const json& f, TemplateContext& ctx) {
            c.orthographic = ctx.GetBool(f, "orthographic", c.orthographic);
            c.orthographicSize = ctx.GetFloat(f, "orthographicSize", c.orthographicSize);
            c.fieldOfView = ctx.GetFloat(f, "fieldOfView", c.fieldOfView);
            c.nearClipPlane = ctx.GetFloat(f, "nearClipPlane", c.nearClipPlane);
            c.farClipPlane = ctx.GetFloat(f, "farClipPlane", c.farClipPlane);
            c.clearFlags = GetEnum(ctx, f, "clearFlags", kClearFlags, c.clearFlags);
            c.backgroundColor = ctx.GetColor(f, "backgroundColor", c.backgroundColor);
            c.depth = ctx.GetFloat(f, "depth", c.depth);
            c.rect = GetRect(f, "rect", ctx, c.rect);
            LoadEnabled(c, f, ctx);
        },
        [](const Camera& c, json& f, const SnapshotContext&) {
            f["orthographic"] = c.orthographic;
            f["orthographicSize"] = c.orthographicSize;
            f["fieldOfView"] = c.fieldOfView;
            f["nearClipPlane"] = c.nearClipPlane;
            f["farClipPlane"] = c.farClipPlane;
            f["clearFlags"] = kClearFlags[size_t(c.clearFlags)];
            f["backgroundColor"] = ToJson(c.backgroundColor);
            f["depth"] = c.depth;
            // The order must match what GetRect() reads.
            f["rect"] = json::array({c.rect.x, c.rect.y, c.rect.width, c.rect.height});
            SaveEnabled(c, f);
        });
}

void RegisterLight() {
    ComponentRegistry::Register<Light>(
        "Light",
        [](Light& l, const json& f, TemplateContext& ctx) {
            // The key differs from the member's name, so the loader and the saver have to change
            // together.
            l.type = GetEnum(ctx, f, "lightType", kLightTypes, l.type);
            l.color = ctx.GetColor(f, "color", l.color);
            l.intensity = ctx.GetFloat(f, "intensity", l.intensity);
            l.range = ctx.GetFloat(f, "range", l.range);
            l.shadows = GetEnum(ctx, f, "shadows", kLightShadows, l.shadows);
            l.shadowStrength = ctx.GetFloat(f, "shadowStrength", l.shadowStrength);
            LoadEnabled(l, f, ctx);
        },
        [](const Light& l, json& f, const SnapshotContext&) {
            f["lightType"] = kLightTypes[size_t(l.type)];
            f["color"] = ToJson(l.color);
            f["intensity"] = l.intensity;
            f["range"] = l.range;
            f["shadows"] = kLightShadows[size_t(l.shadows)];
            f["shadowStrength"] = l.shadowStrength;
            SaveEnabled(l, f);
        });
}

} // namespace

void RegisterRenderComponents() {
    RegisterMeshRenderer();
    RegisterCamera();
    RegisterLight();
}

} // namespace engine
