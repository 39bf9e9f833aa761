// GlTextureCache: GPU copies of textures, uploaded only when a texture's version moved on.
//
// Keyed by the texture's shared ownership like GlMeshCache. A texture asked for with mipmaps (the
// number atlas, which is drawn from tiny to huge) gets them built at upload. White() is the 1 x 1
// white texture that stands in for "no texture".
#pragma once

#include <epoxy/gl.h>

#include <map>
#include <memory>

#include "engine/render/Texture.h"

namespace engine::gl {

class GlTextureCache {
public:
    GlTextureCache() = default;
    ~GlTextureCache();
    GlTextureCache(const GlTextureCache&) = delete;
    GlTextureCache& operator=(const GlTextureCache&) = delete;

    GLuint Get(const TexturePtr& texture, bool mipmaps = false);
    GLuint White();
    void Collect();

private:
    struct Entry {
        GLuint id = 0;
        uint64_t version = 0;
        bool mipmaps = false;
    };
    std::map<std::weak_ptr<Texture>, Entry, std::owner_less<std::weak_ptr<Texture>>> textures_;
    TexturePtr white_;
};

} // namespace engine::gl
