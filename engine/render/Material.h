// Material: a shader name and named properties (floats, colours, textures).
//
// Copying a material copies its properties; the copy is independent. Per-renderer overrides go in
// a MaterialPropertyBlock on the renderer instead, so that many renderers can share a material.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

// Holds one map per value type, so the same name can carry a float, a colour and a texture at
// once. Setting a name again replaces its value.
class MaterialPropertyBlock {
public:
    void SetFloat(const std::string& name, float v) { floats_[name] = v; }
    void SetColor(const std::string& name, Color c) { colors_[name] = c; }
    // A null texture is stored as an entry too; GetTexture() then returns null just as for a
    // missing name, and only textures() shows the difference.
    void SetTexture(const std::string& name, TexturePtr t) { textures_[name] = std::move(t); }
    bool TryGetFloat(const std::string& name, float* out) const;
    bool TryGetColor(const std::string& name, Color* out) const;
    TexturePtr GetTexture(const std::string& name) const;
    bool HasFloat(const std::string& name) const { return floats_.count(name) != 0; }
    void Clear() {
        floats_.clear();
        colors_.clear();
        textures_.clear();
    }
    // These three return the live maps, not copies: later Set calls and Clear() show through the
    // reference. Iteration runs in name order.
    const std::map<std::string, float>& floats() const { return floats_; }
    const std::map<std::string, Color>& colors() const { return colors_; }
    const std::map<std::string, TexturePtr>& textures() const { return textures_; }

private:
    std::map<std::string, float> floats_;
    std::map<std::string, Color> colors_;
    std::map<std::string, TexturePtr> textures_;
};

// Keeps its properties in a MaterialPropertyBlock, the type renderers use for overrides, so both
// are read the same way. The implicit copy duplicates the maps, which MeshRenderer::material()
// relies on.
class Material {
public:
    Material() = default;
    explicit Material(std::string shader) : shader_(std::move(shader)) {}

    const std::string& shader() const { return shader_; }
    void SetShader(std::string shader) { shader_ = std::move(shader); }
    std::string name;
    int renderQueue = 2000; // opaque; 3000 and above draw after, back to front

    void SetFloat(const std::string& n, float v) { props_.SetFloat(n, v); }
    float GetFloat(const std::string& n, float fallback = 0) const {
        // Starts as the fallback and is overwritten only on a hit, so a stored 0 wins over a
        // fallback of 1.
        float v = fallback;
        props_.TryGetFloat(n, &v);
        return v;
    }
    bool HasFloat(const std::string& n) const { return props_.HasFloat(n); }
    void SetColor(const std::string& n, Color c) { props_.SetColor(n, c); }
    Color GetColor(const std::string& n, Color fallback = Color::White()) const {
        Color c = fallback;
        // The result can be ignored: a miss leaves c at the fallback.
        props_.TryGetColor(n, &c);
        return c;
    }
    void SetTexture(const std::string& n, TexturePtr t) { props_.SetTexture(n, std::move(t)); }
    TexturePtr GetTexture(const std::string& n) const { return props_.GetTexture(n); }
    const MaterialPropertyBlock& properties() const { return props_; }

private:
    std::string shader_ = "Standard";
    MaterialPropertyBlock props_;
};

using MaterialPtr = std::shared_ptr<Material>;

} // namespace engine
