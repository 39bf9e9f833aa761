/*
 * Uploads a texture on first use and again when its version or mipmap request changes; otherwise
 * Get returns the existing id. A missing or malformed texture leads to White, which itself goes
 * through Get. Collect deletes the ids of textures that no longer have an owner.
 */
#include "engine/gl/GlTextureCache.h"

#include "engine/core/Log.h"

namespace engine::gl {

GlTextureCache::~GlTextureCache() {
    for (auto& [texture, entry] : textures_)
        glDeleteTextures(1, &entry.id);
}

GLuint GlTextureCache::White() {
    if (!white_) {
        white_ = std::make_shared<Texture>(1, 1);
        white_->pixels() = {255, 255, 255, 255};
    }
    return Get(white_);
}

GLuint GlTextureCache::Get(const TexturePtr& texture, bool mipmaps) {
    if (!texture) return White();
    Entry& e = textures_[texture];
    if (e.id && e.version == texture->version() && e.mipmaps == mipmaps) return e.id;
    int w = texture->width(), h = texture->height();
    // glTexImage2D would read past a short pixel array; a 2 x 2 texture needs exactly 16 bytes.
    if (w <= 0 || h <= 0 || texture->pixels().size() != size_t(w) * h * 4) {
        if (e.version != texture->version())
            Log::Error(fmt::format("texture \"{}\" of {}x{} has {} bytes of pixels; drawn white",
                                   texture->name, w, h, texture->pixels().size()));
        // Remembered so that the error is not logged again for the same version.
        e.version = texture->version();
        // Returning 0 for the white texture itself stops White and Get from calling each other
        // forever.
        return texture == white_ ? 0 : White();
    }
    if (!e.id) glGenTextures(1, &e.id);
    glBindTexture(GL_TEXTURE_2D, e.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texture->pixels().data());
    GLint mag = texture->linearFilter ? GL_LINEAR : GL_NEAREST;
    GLint min = mipmaps ? GL_LINEAR_MIPMAP_LINEAR : mag;
    if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    e.version = texture->version();
    e.mipmaps = mipmaps;
    return e.id;
}

void GlTextureCache::Collect() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // The weak key does not keep the texture alive, and owner_less still orders it after
        // expiry.
        if (it->first.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace engine::gl
