/*
 * Keeps a GPU vertex array and two buffers for each mesh that is asked for, and brings them up to
 * date lazily. Get compares the entry's version with the mesh's and calls Upload when they differ;
 * Upload lets PlanMeshUpload turn the mesh and the old entry into a list of byte writes, then
 * carries that list out. The plan depends on the entry as it was last sent, so it has to be made
 * before the entry's version or layout is touched. Creating, filling and releasing buffers need
 * the GL context to be current.
 */
#include "engine/gl/GlMeshCache.h"

#include "engine/core/Log.h"

namespace engine::gl {
namespace {

void Release(GlMesh& gl) {
    if (gl.vao) glDeleteVertexArrays(1, &gl.vao);
    if (gl.vertexBuffer) glDeleteBuffers(1, &gl.vertexBuffer);
    if (gl.indexBuffer) glDeleteBuffers(1, &gl.indexBuffer);
    // Back to version 0 and zero names, so an entry that is released and then reused would be
    // planned as a first upload.
    gl = {};
}

// The index of a row in kAttributes is also the shader location, the block index in GlMeshLayout
// and the case in AttributeData, so all of them must be reordered together.
struct Attribute {
    MeshStream stream;
    GLint components;
    size_t elementBytes;
    GLenum type;
    GLboolean normalized;
};
// Colours go as normalized unsigned bytes, which OpenGL ES 3.0 reads as 0..1 floats.
constexpr Attribute kAttributes[kMeshAttributeCount] = {
    {MeshStream::Vertices, 3, sizeof(Vec3), GL_FLOAT, GL_FALSE},
    {MeshStream::Colors, 4, sizeof(Color32), GL_UNSIGNED_BYTE, GL_TRUE},
    {MeshStream::Uv, 2, sizeof(Vec2), GL_FLOAT, GL_FALSE},
    {MeshStream::Uv2, 2, sizeof(Vec2), GL_FLOAT, GL_FALSE},
    {MeshStream::Normals, 3, sizeof(Vec3), GL_FLOAT, GL_FALSE},
};

const void* AttributeData(const Mesh& mesh, int a) {
    switch (a) {
    case 0:
        return mesh.vertices.data();
    case 1:
        return mesh.colors.data();
    case 2:
        return mesh.uv.data();
    case 3:
        return mesh.uv2.data();
    default:
        return mesh.normals.data();
    }
}

// Lays the blocks end to end. With element sizes of 12, 4 and 8 bytes, 4 vertices with colours and
// uv give positions at 0 (48 bytes), colours at 48 (16) and uv at 64 (32), so vertexBytes is 96.
GlMeshLayout LayoutOf(const Mesh& mesh) {
    GlMeshLayout layout;
    size_t n = mesh.vertices.size();
    // An attribute array of the wrong length is left out rather than read past its end.
    const size_t counts[kMeshAttributeCount] = {n, mesh.colors.size(), mesh.uv.size(), mesh.uv2.size(),
                                                mesh.normals.size()};
    size_t offset = 0;
    for (int a = 0; a < kMeshAttributeCount; ++a) {
        layout.offset[a] = offset;
        layout.bytes[a] = counts[a] == n ? n * kAttributes[a].elementBytes : 0;
        offset += layout.bytes[a];
    }
    layout.vertexCount = n;
    layout.vertexBytes = offset;
    layout.indexBytes = mesh.triangles.size() * sizeof(uint32_t);
    return layout;
}

} // namespace

size_t GlMeshUpload::bytes() const {
    size_t total = 0;
    for (int i = 0; i < writeCount; ++i)
        total += writes[i].bytes;
    return total;
}

GlMeshUpload PlanMeshUpload(const Mesh& mesh, const GlMesh& current) {
    GlMeshUpload plan;
    plan.layout = LayoutOf(mesh);
    const size_t n = mesh.vertices.size();
    // The layout includes the vertex count and index bytes, so any change of size lands here too.
    // After an undrawable mesh the stored layout is empty and differs from that of any mesh with
    // vertices, which forces a full upload.
    plan.allocate = current.version == 0 || !(current.layout == plan.layout);
    auto add = [&plan](bool indices, size_t offset, size_t bytes, const void* data) {
        // The write points into the mesh's own arrays, so the plan must be used before the mesh
        // changes. At most five attributes and one index range are added, which is the capacity of
        // writes.
        if (bytes > 0) plan.writes[size_t(plan.writeCount++)] = {indices, offset, bytes, data};
    };
    for (int a = 0; a < kMeshAttributeCount; ++a) {
        if (plan.layout.bytes[a] == 0) continue;
        MeshRange r = plan.allocate ? MeshRange{0, n}
                                    : mesh.ChangedSince(current.version, kAttributes[a].stream).Clamp(n);
        // In the layout example above LayoutOf, a change to colours 2..4 becomes 12 bytes at
        // offset 48 + 2 * 4 = 56.
        const size_t size = kAttributes[a].elementBytes;
        add(false, plan.layout.offset[a] + r.first * size, r.count * size,
            static_cast<const char*>(AttributeData(mesh, a)) + r.first * size);
    }
    // Checking just the changed indices is enough: without allocate the vertex count is the same
    // as before, and the other indices passed this check in an earlier upload.
    MeshRange r =
        plan.allocate
            ? MeshRange{0, mesh.triangles.size()}
            : mesh.ChangedSince(current.version, MeshStream::Triangles).Clamp(mesh.triangles.size());
    // Indices past the vertices would read garbage on some drivers; drop the whole mesh instead.
    for (size_t i = r.first; i < r.end(); ++i)
        if (mesh.triangles[i] >= n) {
            Log::Error(
                fmt::format("mesh has index {} past its {} vertices; not drawn", mesh.triangles[i], n));
            plan.drawable = false;
            // Drops the attribute writes planned above, so no half of the mesh is sent.
            plan.writeCount = 0;
            return plan;
        }
    add(true, r.first * sizeof(uint32_t), r.count * sizeof(uint32_t), mesh.triangles.data() + r.first);
    return plan;
}

GlMeshCache::~GlMeshCache() {
    for (auto& [mesh, gl] : meshes_)
        Release(gl);
}

// The returned pointer leads into a std::map node, so adding other meshes does not move it; it
// holds until Collect erases the entry.
const GlMesh* GlMeshCache::Get(const std::shared_ptr<Mesh>& mesh) {
    if (!mesh || mesh->triangles.empty() || mesh->vertices.empty()) return nullptr;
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
    GlMeshUpload plan = PlanMeshUpload(mesh, gl);
    // Set after planning, which needs the old version, and before the drawable test, so a mesh
    // with a bad index is logged once per version and not at every Get.
    gl.version = mesh.version();
    if (!plan.drawable) {
        // A zero count makes Get return null.
        gl.indexCount = 0;
        gl.layout = {};
        return;
    }
    if (!gl.vao) {
        glGenVertexArrays(1, &gl.vao);
        glGenBuffers(1, &gl.vertexBuffer);
        glGenBuffers(1, &gl.indexBuffer);
    }
    glBindVertexArray(gl.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gl.vertexBuffer);
    // The index buffer binding is stored in the bound vertex array, so it has to come after
    // glBindVertexArray; glDrawElements later finds the indices through it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.indexBuffer);
    if (plan.allocate) {
        GLenum usage = mesh.frequentlyUpdated() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(plan.layout.vertexBytes), nullptr, usage);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(plan.layout.indexBytes), nullptr, usage);
        for (int a = 0; a < kMeshAttributeCount; ++a) {
            GLuint location = GLuint(a);
            if (plan.layout.bytes[a] == 0) {
                // The vertex array outlives reallocations and may still have this attribute
                // enabled from an earlier layout.
                glDisableVertexAttribArray(location);
                continue;
            }
            glEnableVertexAttribArray(location);
            // Stride 0 means tightly packed elements, and the last argument is a byte offset into
            // the bound vertex buffer, not an address.
            glVertexAttribPointer(location, kAttributes[a].components, kAttributes[a].type,
                                  kAttributes[a].normalized, 0,
                                  reinterpret_cast<const void*>(plan.layout.offset[a]));
        }
    }
    for (int i = 0; i < plan.writeCount; ++i) {
        const GlBufferWrite& w = plan.writes[size_t(i)];
        glBufferSubData(w.indices ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER, GLintptr(w.offset),
                        GLsizeiptr(w.bytes), w.data);
    }
    glBindVertexArray(0);
    gl.layout = plan.layout;
    gl.indexCount = GLsizei(mesh.triangles.size());
    if (plan.allocate || plan.writeCount > 0) {
        ++uploads_;
        uploadedBytes_ += int64_t(plan.bytes());
    }
}

} // namespace engine::gl
