/*
 * Mirrors each requested mesh in one vertex array, one vertex buffer and one index buffer. Get
 * compares the stored version with the mesh's and calls Upload when they differ; Collect and the
 * destructor delete what is no longer needed. These make GL calls, so the context that owns the
 * objects must be current.
 */
#include "engine/gl/GlMeshCache.h"

#include "engine/core/Log.h"

namespace engine::gl {
namespace {

void Release(GlMesh& gl) {
    if (gl.vao) glDeleteVertexArrays(1, &gl.vao);
    if (gl.vertexBuffer) glDeleteBuffers(1, &gl.vertexBuffer);
    if (gl.indexBuffer) glDeleteBuffers(1, &gl.indexBuffer);
    gl = {};
}

} // namespace

GlMeshCache::~GlMeshCache() {
    for (auto& [mesh, gl] : meshes_)
        Release(gl);
}

const GlMesh* GlMeshCache::Get(const std::shared_ptr<Mesh>& mesh) {
    if (!mesh || mesh->triangles.empty() || mesh->vertices.empty()) return nullptr;
    // A first request inserts an empty entry at version 0. std::map keeps its elements in place,
    // so the returned pointer stays valid until Collect erases that entry.
    GlMesh& gl = meshes_[mesh];
    if (gl.version != mesh->version()) Upload(*mesh, gl);
    return gl.indexCount > 0 ? &gl : nullptr;
}

void GlMeshCache::Collect() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->first.expired()) {
            Release(it->second);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

void GlMeshCache::Upload(const Mesh& mesh, GlMesh& gl) {
    // Stored before the index check, so a rejected mesh is logged once per version, not on every
    // Get; its indexCount of 0 makes Get return null.
    gl.version = mesh.version();
    size_t n = mesh.vertices.size();
    // An attribute array of the wrong length is left out rather than read past its end.
    auto fits = [n](size_t count) { return count == n; };
    bool hasColors = fits(mesh.colors.size()), hasUv = fits(mesh.uv.size()), hasUv2 = fits(mesh.uv2.size());
    bool hasNormals = fits(mesh.normals.size());

    // Indices past the vertices would read garbage on some drivers; drop the whole mesh instead.
    for (uint32_t index : mesh.triangles)
        if (index >= n) {
            Log::Error(fmt::format("mesh has index {} past its {} vertices; not drawn", index, n));
            gl.indexCount = 0;
            return;
        }

    struct Block {
        GLuint location;
        GLint components;
        const void* data;
        size_t bytes;
    };
    Block blocks[] = {
        {0, 3, mesh.vertices.data(), n * sizeof(Vec3)},
        {1, 4, hasColors ? mesh.colors.data() : nullptr, hasColors ? n * sizeof(Color) : 0},
        {2, 2, hasUv ? mesh.uv.data() : nullptr, hasUv ? n * sizeof(Vec2) : 0},
        {3, 2, hasUv2 ? mesh.uv2.data() : nullptr, hasUv2 ? n * sizeof(Vec2) : 0},
        {4, 3, hasNormals ? mesh.normals.data() : nullptr, hasNormals ? n * sizeof(Vec3) : 0},
    };
    size_t vertexBytes = 0;
    for (const Block& b : blocks)
        vertexBytes += b.bytes;
    size_t indexBytes = mesh.triangles.size() * sizeof(uint32_t);
    GLenum usage = mesh.frequentlyUpdated() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;

    if (!gl.vao) {
        glGenVertexArrays(1, &gl.vao);
        glGenBuffers(1, &gl.vertexBuffer);
        glGenBuffers(1, &gl.indexBuffer);
    }
    glBindVertexArray(gl.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gl.vertexBuffer);
    // Same size: overwrite in place (the painting face re-uploads colours often); else reallocate.
    if (vertexBytes != gl.vertexBytes) glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexBytes), nullptr, usage);
    // Blocks follow one another without gaps. With 4 vertices, colours and three-float positions,
    // positions fill bytes 0 to 47 and colours start at 48. The pointers are set on every upload,
    // because an equal total size can hide a different layout.
    size_t offset = 0;
    for (const Block& b : blocks) {
        if (b.bytes == 0) {
            // The vertex array remembers an attribute enabled by an earlier upload, which would
            // now read from an outdated offset.
            glDisableVertexAttribArray(b.location);
            continue;
        }
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(b.bytes), b.data);
        glEnableVertexAttribArray(b.location);
        glVertexAttribPointer(b.location, b.components, GL_FLOAT, GL_FALSE, 0,
                              reinterpret_cast<const void*>(offset));
        offset += b.bytes;
    }
    // The vertex array records this binding, so it must be bound here; unbinding it below keeps
    // later index buffer binds from changing it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.indexBuffer);
    if (indexBytes != gl.indexBytes) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexBytes), mesh.triangles.data(), usage);
    } else {
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(indexBytes), mesh.triangles.data());
    }
    glBindVertexArray(0);
    gl.vertexBytes = vertexBytes;
    gl.indexBytes = indexBytes;
    gl.indexCount = GLsizei(mesh.triangles.size());
    ++uploads_;
}

} // namespace engine::gl
