/*
 * Turns shared asset pointers into reference strings and back. The saving functions prefer a
 * lasting name, either a built-in mesh name or a resource path, and otherwise take a name handed
 * out by RunRefs. The loading functions look at the first character: '#' sends the name to
 * RunRefs, anything else goes to the built-in meshes, the template context or the clip cache. Both
 * directions share the one RunRefs held by the current Engine, so a run name is looked up in the
 * table that issued it.
 */
#include "engine/registry/AssetRefs.h"

#include <map>
#include <unordered_map>

#include "engine/core/Engine.h"
#include "engine/render/BuiltinMesh.h"
#include "engine/res/Resources.h"

namespace engine {

namespace {

using nlohmann::json;

// The run's names for objects that have no resource path, and its decoded clips by path.
struct RunRefs {
    // Weak pointers, so giving an object a name does not keep it alive; a dead object's entry
    // stays until Prune.
    std::map<std::string, std::weak_ptr<void>, std::less<>> byName;
    std::unordered_map<const void*, std::string> nameOf;
    // Strong pointers: a clip decoded from a path stays loaded as long as this table does, and
    // later loads of the path share it.
    std::map<std::string, AudioClipPtr, std::less<>> clips;
    uint64_t next = 1;

    static RunRefs& Current() {
        Engine& run = Engine::Current();
        if (auto* refs = run.Find<RunRefs>()) return *refs;
        return run.Provide(std::make_unique<RunRefs>());
    }

    std::string NameOf(const std::shared_ptr<void>& object, std::string_view kind) {
        // An address can be reused after its object dies, so a hit counts only if the name still
        // locks to this very object. Otherwise the object gets a new name, which replaces the
        // stale one for that address.
        if (auto it = nameOf.find(object.get()); it != nameOf.end()) {
            auto named = byName.find(it->second);
            if (named != byName.end() && named->second.lock() == object) return it->second;
        }
        // Dead entries are swept once per 256 names issued, which keeps the full scan rare.
        if (next % 256 == 0) Prune();
        // One counter serves all kinds: a mesh named first is "#mesh:1", a texture named next is
        // "#texture:2".
        std::string name = fmt::format("#{}:{}", kind, next++);
        byName[name] = object;
        nameOf[object.get()] = name;
        return name;
    }

    std::shared_ptr<void> Find(std::string_view name, std::string_view kind) const {
        // The kind is part of the name, so a material's name never finds a mesh.
        if (!name.starts_with(fmt::format("#{}:", kind))) return nullptr;
        auto it = byName.find(name);
        return it == byName.end() ? nullptr : it->second.lock();
    }

    void Prune() {
        for (auto it = byName.begin(); it != byName.end();)
            if (it->second.expired()) {
                // Must run before the erase below, because it compares against the key that the
                // erase destroys.
                std::erase_if(nameOf, [&](const auto& entry) { return entry.second == it->first; });
                it = byName.erase(it);
            } else {
                ++it;
            }
    }
};

// The field's text, or "" (quietly for absent and null, with a warning for anything but text).
std::string RefText(const json& f, std::string_view key, const TemplateContext& ctx) {
    if (!f.is_object()) return {};
    auto it = f.find(key);
    if (it == f.end() || it->is_null()) return {};
    // An empty string fails this test too and ends in the warning.
    if (it->is_string() && !it->get_ref<const std::string&>().empty()) return it->get<std::string>();
    ctx.Warn(fmt::format("field \"{}\" must be a name or a path", key));
    return {};
}

// The cast from void is sound only while T matches the kind that was passed to NameOf for the
// object; keep the kind strings of loaders and savers the same.
template <class T>
std::shared_ptr<T> FindRunObject(const std::string& name, std::string_view kind, std::string_view key,
                                 const TemplateContext& ctx) {
    auto found = std::static_pointer_cast<T>(RunRefs::Current().Find(name, kind));
    if (!found) ctx.Warn(fmt::format("field \"{}\": \"{}\" is no {} of this run", key, name, kind));
    return found;
}

Resources* CurrentResources() {
    Engine* run = Engine::TryCurrent();
    return run ? run->Find<Resources>() : nullptr;
}

} // namespace

std::shared_ptr<Mesh> GetMeshRef(const json& f, std::string_view key, TemplateContext& ctx) {
    std::string name = RefText(f, key, ctx);
    if (name.empty()) return nullptr;
    if (name.starts_with('#')) return FindRunObject<Mesh>(name, "mesh", key, ctx);
    auto mesh = BuiltinMesh(name);
    if (!mesh) ctx.Warn(fmt::format("field \"{}\": no built-in mesh \"{}\" (quad, plane, cube)", key, name));
    return mesh;
}

MaterialPtr GetMaterialRef(const json& f, std::string_view key, TemplateContext& ctx) {
    std::string name = RefText(f, key, ctx);
    if (name.empty()) return nullptr;
    if (name.starts_with('#')) return FindRunObject<Material>(name, "material", key, ctx);
    return ctx.GetMaterial(f, key);
}

TexturePtr GetTextureRef(const json& f, std::string_view key, TemplateContext& ctx) {
    std::string name = RefText(f, key, ctx);
    if (name.empty()) return nullptr;
    if (name.starts_with('#')) return FindRunObject<Texture>(name, "texture", key, ctx);
    return ctx.GetTexture(f, key);
}

AudioClipPtr GetClipRef(const json& f, std::string_view key, TemplateContext& ctx) {
    std::string name = RefText(f, key, ctx);
    if (name.empty()) return nullptr;
    if (name.starts_with('#')) return FindRunObject<AudioClip>(name, "clip", key, ctx);
    RunRefs& refs = RunRefs::Current();
    if (auto it = refs.clips.find(name); it != refs.clips.end()) return it->second;
    auto bytes = ctx.resources().LoadBytes(name);
    // Failures are not cached, so the next field naming this path tries again and warns again.
    if (!bytes) {
        ctx.Warn(fmt::format("field \"{}\": sound \"{}\" could not be loaded", key, name));
        return nullptr;
    }
    std::string error;
    AudioClipPtr clip = DecodeWav(*bytes, name, &error);
    if (!clip) {
        ctx.Warn(fmt::format("field \"{}\": sound \"{}\" is not a playable WAV file: {}", key, name, error));
        return nullptr;
    }
    refs.clips.emplace(name, clip);
    return clip;
}

json MeshRef(const std::shared_ptr<Mesh>& mesh) {
    if (!mesh) return nullptr;
    std::string_view builtin = BuiltinMeshName(mesh.get());
    if (!builtin.empty()) return std::string(builtin);
    return RunRefs::Current().NameOf(mesh, "mesh");
}

json MaterialRef(const MaterialPtr& material) {
    if (!material) return nullptr;
    // By path only when that path loads this very material; a tinted copy keeps its name.
    Resources* res = CurrentResources();
    // Exists comes first so that a name which is no resource is never passed to LoadMaterial.
    if (res && !material->name.empty() && res->Exists(material->name) &&
        res->LoadMaterial(material->name) == material)
        return material->name;
    return RunRefs::Current().NameOf(material, "material");
}

json TextureRef(const TexturePtr& texture) {
    if (!texture) return nullptr;
    Resources* res = CurrentResources();
    if (res && !texture->name.empty() && res->Exists(texture->name) &&
        res->LoadTexture(texture->name) == texture)
        return texture->name;
    return RunRefs::Current().NameOf(texture, "texture");
}

json ClipRef(const AudioClipPtr& clip) {
    if (!clip) return nullptr;
    RunRefs& refs = RunRefs::Current();
    // The pointer is compared as well as the name, since another clip may carry the same name as a
    // cached one.
    if (auto it = refs.clips.find(clip->name); it != refs.clips.end() && it->second == clip)
        return clip->name;
    return refs.NameOf(clip, "clip");
}

} // namespace engine
