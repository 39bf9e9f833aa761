// AssetRefs: how the engine's component fields name the shared things they point at — meshes,
// materials, textures and sound clips — so that a saver writes a reference its loader reads back.
//
// A reference is a string. A resource path ("Materials/VoxelModel", "Sounds/button") names what
// Resources loads (clips are decoded once per run and path); a mesh name names a built-in mesh
// ("cube", engine/render/BuiltinMesh.h). Anything else — a mesh built in code, a material copy a
// renderer tinted, a clip the sound manager decoded — is written as a name of the run,
// "#<kind>:<n>", which finds the very same object again while it lives (a copy shares it, as
// copies of renderers share their materials). Such names mean nothing to another run: a saved
// file holding one loads without that reference, with a warning. Not here: meshes from files,
// compressed sound.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"
#include "engine/res/TemplateContext.h"

namespace engine {

// Absent or null fields give nullptr quietly; a reference that finds nothing warns.
std::shared_ptr<Mesh> GetMeshRef(const nlohmann::json& fields, std::string_view key, TemplateContext& ctx);
MaterialPtr GetMaterialRef(const nlohmann::json& fields, std::string_view key, TemplateContext& ctx);
TexturePtr GetTextureRef(const nlohmann::json& fields, std::string_view key, TemplateContext& ctx);
AudioClipPtr GetClipRef(const nlohmann::json& fields, std::string_view key, TemplateContext& ctx);

// The reference a loader reads back; null for nullptr. Main thread, inside a run.
nlohmann::json MeshRef(const std::shared_ptr<Mesh>& mesh);
nlohmann::json MaterialRef(const MaterialPtr& material);
nlohmann::json TextureRef(const TexturePtr& texture);
nlohmann::json ClipRef(const AudioClipPtr& clip);

// An enum field read by name; an unknown name keeps the fallback with a warning.
template <class E, size_t N>
E GetEnum(const TemplateContext& ctx, const nlohmann::json& f, std::string_view key,
          const std::array<const char*, N>& names, E fallback) {
    std::string s = ctx.GetString(f, key, names[size_t(fallback)]);
    for (size_t i = 0; i < N; ++i)
        if (s == names[i]) return E(i);
    ctx.Warn(fmt::format("field \"{}\": unknown value \"{}\"", key, s));
    return fallback;
}

// The component's own switch, which every engine component keeps in its fields.
inline void LoadEnabled(Component& c, const nlohmann::json& f, const TemplateContext& ctx) {
    c.SetEnabled(ctx.GetBool(f, "enabled", c.enabled()));
}
inline void SaveEnabled(const Component& c, nlohmann::json& f) {
    f["enabled"] = c.enabled();
}

} // namespace engine
