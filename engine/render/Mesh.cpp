/*
 * Derives normals, bounds and tangents from a mesh's arrays, and works out which elements a
 * renderer has to send again. The Recalculate methods only fill in their results, so the caller
 * runs them after its edits and then submits; Clear() submits by itself. ChangedSince() reads the
 * ring of changes that submits record.
 */
#include "engine/render/Mesh.h"

namespace engine {

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vec3{});
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        uint32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        // The cross product is as long as twice the triangle's area, so adding it unnormalized
        // gives larger triangles more weight.
        Vec3 n = Vec3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (auto& n : normals)
        n = n.Normalized();
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        bounds = {};
        return;
    }
    // Starting from a real vertex keeps the origin out of the box of a mesh that lies away from
    // it.
    Vec3 lo = vertices[0], hi = vertices[0];
    for (const auto& v : vertices) {
        lo = Vec3::Min(lo, v);
        hi = Vec3::Max(hi, v);
    }
    bounds = Bounds::FromMinMax(lo, hi);
}

void Mesh::RecalculateTangents() {
    tangents.assign(vertices.size(), Vec4{1, 0, 0, 1});
    if (uv.size() != vertices.size()) return;
    std::vector<Vec3> tan(vertices.size());
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        uint32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        Vec3 e1 = vertices[b] - vertices[a], e2 = vertices[c] - vertices[a];
        Vec2 d1 = uv[b] - uv[a], d2 = uv[c] - uv[a];
        float det = d1.x * d2.y - d2.x * d1.y;
        // A det near zero means the triangle has no area in UV space, so no direction of growing u
        // exists and the division would blow up. With d1 = (1, 0) and d2 = (0, 1), det is 1 and t
        // is simply e1.
        if (std::fabs(det) < 1e-12f) continue;
        Vec3 t = (e1 * d2.y - e2 * d1.y) / det;
        tan[a] += t;
        tan[b] += t;
        tan[c] += t;
    }
    for (size_t i = 0; i < tan.size(); ++i)
        if (tan[i].SqrLength() > 1e-12f) tangents[i] = Vec4{tan[i].Normalized(), 1};
}

void Mesh::Clear() {
    vertices.clear();
    triangles.clear();
    colors.clear();
    uv.clear();
    uv2.clear();
    normals.clear();
    tangents.clear();
    bounds = {};
    Submit();
}

MeshRange Mesh::ChangedSince(uint64_t version, MeshStream stream) const {
    if (version >= version_) return {};
    // Versions before the first recorded change (the mesh as made) are not known piece by piece.
    if (version_ - version > recorded_) return MeshRange::All();
    MeshRange changed;
    // After 20 submits version_ is 21 and 16 changes are held: a caller at version 5 gets 6 to 21
    // merged, one at 4 gets All.
    for (uint64_t v = version + 1; v <= version_; ++v) {
        const Change& c = history_[v % kHistory];
        if (c.streams & Bit(stream)) changed = changed.Union(c.range);
        if (changed.all()) break;
    }
    return changed;
}

size_t Mesh::MemoryBytes() const {
    return vertices.capacity() * sizeof(Vec3) + triangles.capacity() * sizeof(uint32_t) +
           colors.capacity() * sizeof(Color32) + (uv.capacity() + uv2.capacity()) * sizeof(Vec2) +
           normals.capacity() * sizeof(Vec3) + tangents.capacity() * sizeof(Vec4) + sizeof(Mesh);
}

} // namespace engine
