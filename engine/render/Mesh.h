// Mesh: vertex and index data of one drawable, in model space.
//
// Positions, 32-bit triangle indices, colours (RGBA8, which shaders read as 0..1), two UV
// channels, normals, tangents and bounds. Owners edit the arrays in place and then submit once per
// batch of edits: the version moves on and a renderer uploads again (and only then). A submit may
// say which stream changed and which elements of it, so that a renderer re-sends only those:
// painting one cell of a 6000-vertex face chunk then costs its four colours, not the whole mesh.
// Plain Submit() means "anything may have changed", including the number of vertices. A mesh marked
// frequently updated is kept in a buffer meant for re-uploads. Meshes are plain data: the null
// backend never looks at them, the GL backend mirrors them in buffers. A stream left empty is
// neither kept nor uploaded (shaders then see white, zero UVs, a normal towards the viewer), so
// meshes carry only what their shaders read. Left out: more than one range per stream and submit
// (ranges of one stream are merged into the span that covers them).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// The arrays of a mesh, as far as a renderer mirrors them separately.
enum class MeshStream : uint8_t { Vertices, Triangles, Colors, Uv, Uv2, Normals, Tangents };
inline constexpr int kMeshStreamCount = 7;

// Elements [first, first + count) of one stream; All() stands for the whole stream, however long.
struct MeshRange {
    size_t first = 0;
    size_t count = 0;

    static constexpr MeshRange All() { return {0, std::numeric_limits<size_t>::max()}; }
    bool empty() const { return count == 0; }
    bool all() const { return first == 0 && count == std::numeric_limits<size_t>::max(); }
    size_t end() const {
        return count > std::numeric_limits<size_t>::max() - first ? std::numeric_limits<size_t>::max()
                                                                  : first + count;
    }
    // The span covering both (an empty side adds nothing).
    MeshRange Union(MeshRange o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        size_t lo = std::min(first, o.first), hi = std::max(end(), o.end());
        return hi == std::numeric_limits<size_t>::max() && lo == 0 ? All() : MeshRange{lo, hi - lo};
    }
    // This range cut to a stream of `size` elements.
    MeshRange Clamp(size_t size) const {
        size_t lo = std::min(first, size), hi = std::min(end(), size);
        return {lo, hi - lo};
    }
    bool operator==(const MeshRange&) const = default;
};

class Mesh {
public:
    std::vector<Vec3> vertices;
    std::vector<uint32_t> triangles;
    std::vector<Color32> colors;
    std::vector<Vec2> uv;
    std::vector<Vec2> uv2;
    std::vector<Vec3> normals;
    std::vector<Vec4> tangents;
    Bounds bounds;

    // Flat normals would split vertices; these are area-weighted per vertex, which for voxel
    // faces (four unshared vertices each) is the face normal.
    void RecalculateNormals();
    void RecalculateBounds();
    void RecalculateTangents();
    void Clear();

    // Edits become visible to the renderer when submitted. Submit() is the whole mesh; the others
    // promise that nothing else changed since the previous submit: the whole of one stream, or
    // `count` elements of it from `first` (a vertex stream counts vertices, Triangles counts
    // indices). The number of vertices and of indices only changes with Submit().
    void Submit() { Record(kAllStreams, MeshRange::All()); }
    void Submit(MeshStream stream) { Record(Bit(stream), MeshRange::All()); }
    void Submit(MeshStream stream, size_t first, size_t count) {
        if (count > 0) Record(Bit(stream), {first, count});
    }
    uint64_t version() const { return version_; }
    // What of `stream` the submits after `version` changed: empty when none touched it, All when
    // that is not known any more (too many submits since) or a whole submit came in between.
    MeshRange ChangedSince(uint64_t version, MeshStream stream) const;

    void MarkFrequentlyUpdated() { frequentlyUpdated_ = true; }
    bool frequentlyUpdated() const { return frequentlyUpdated_; }
    size_t MemoryBytes() const;

private:
    static constexpr uint8_t kAllStreams = (1u << kMeshStreamCount) - 1;
    // A renderer catches up every frame; one that fell further behind re-sends whole streams.
    static constexpr size_t kHistory = 16;
    struct Change {
        uint8_t streams = 0;
        MeshRange range;
    };
    static constexpr uint8_t Bit(MeshStream s) { return uint8_t(1u << int(s)); }
    void Record(uint8_t streams, MeshRange range) {
        ++version_;
        history_[version_ % kHistory] = {streams, range};
        recorded_ = std::min(recorded_ + 1, kHistory);
    }

    uint64_t version_ = 1;
    std::array<Change, kHistory> history_{};
    size_t recorded_ = 0; // the changes of versions version_ - recorded_ + 1 .. version_
    bool frequentlyUpdated_ = false;
};

} // namespace engine
