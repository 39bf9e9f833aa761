/*
 * Looks up named properties without inserting missing names; a miss is reported as false for
 * floats and colours and as null for textures.
 */
#include "engine/render/Material.h"

namespace engine {

// On a miss *out stays untouched, which Material::GetFloat() relies on for its fallback.
bool MaterialPropertyBlock::TryGetFloat(const std::string& name, float* out) const {
    auto it = floats_.find(name);
    if (it == floats_.end()) return false;
    *out = it->second;
    return true;
}

bool MaterialPropertyBlock::TryGetColor(const std::string& name, Color* out) const {
    auto it = colors_.find(name);
    if (it == colors_.end()) return false;
    *out = it->second;
    return true;
}

TexturePtr MaterialPropertyBlock::GetTexture(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second;
}

} // namespace engine
