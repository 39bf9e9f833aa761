// PaintedChunk: one sub-mesh of the painting face and the working arrays that feed it.
//
// The per-cell operations edit `colors` and `uv2` in place; nothing of them reaches the mesh (and
// so the screen) until SubmitCol or SubmitUV2 copies an array in and moves the mesh's version on.
// Edits therefore cost four array entries each and uploads happen once per batch.
// Edits of `colors` and `uv2` say which vertices they touched (MarkColors, MarkUV2): a submit
// copies and uploads only the span that covers them, so painting one cell sends four colours,
// not the chunk. An edit that is not marked stays out of the mesh until a marked one covers it;
// code that rewrites a whole array marks it all. `uv` (the numbers, written rarely and
// often replaced as a whole) is the mesh's own array, not a copy: whoever writes it submits it
// whole (SubmitUV) before the frame ends.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"
#include "voxel/VoxelBlock.h"

class VoxelGrid;

namespace engine {
class Node;
}

class PaintedChunk {
public:
    engine::Node* go = nullptr;
    std::shared_ptr<engine::Mesh> mesh;
    std::vector<engine::Vec2>* uv = nullptr; // the mesh's; none once the chunk is destroyed
    std::optional<std::vector<engine::Vec2>> uv2;
    std::optional<std::vector<engine::Color32>> colors;

    // `mesh` holds the numbers in its uv array already.
    static std::unique_ptr<PaintedChunk> Create(engine::Node* go, std::shared_ptr<engine::Mesh> mesh,
                                                std::vector<engine::Color32> colors,
                                                std::vector<engine::Vec2> uv2);

    // Vertices [first, first + count) of `colors` / `uv2` were edited since their last submit.
    void MarkColors(size_t first, size_t count) { colorsEdited_.Add(first, count); }
    void MarkUV2(size_t first, size_t count) { uv2Edited_.Add(first, count); }
    void MarkAllColors() { colorsEdited_.Add(0, kAll); }
    void MarkAllUV2() { uv2Edited_.Add(0, kAll); }
    engine::MeshRange colorsEdited() const { return colorsEdited_.Range(); }
    engine::MeshRange uv2Edited() const { return uv2Edited_.Range(); }

    void SubmitCol();
    void SubmitUV();
    void SubmitUV2();
    // Destroys the mesh and the node (with the node's mesh) and drops the colour array.
    void Destroy();

private:
    static constexpr size_t kAll = std::numeric_limits<size_t>::max() / 2; // past the end of any array
    // The span covering every mark since the last submit; widened with two comparisons, because
    // a recolour marks each of a face's 65,536 cells.
    struct Edited {
        size_t lo = kAll, hi = 0;
        void Add(size_t first, size_t count) {
            lo = std::min(lo, first);
            hi = std::max(hi, first + count);
        }
        engine::MeshRange Range() const {
            return lo < hi ? engine::MeshRange{lo, hi - lo} : engine::MeshRange{};
        }
    };
    Edited colorsEdited_, uv2Edited_;
};

// Where each cell of the painting face has its four vertices: the chunk and the first vertex, by
// cell position, in one flat table (4 bytes a cell). The per-cell edits look cells up here rather
// than through the block records, which lie scattered in memory: a recolour of all 65,536 cells
// of a face then reads the table in order. Built with the chunks and dropped with them; an index
// whose chunk map has since changed size reports itself stale, and callers go the slow way.
class PaintingCellIndex {
public:
    struct Cell {
        PaintedChunk* chunk = nullptr; // none: an empty cell, a missing chunk, or outside the face
        size_t first = 0;
    };

    void Build(const VoxelGrid& grid, const std::map<int, std::unique_ptr<PaintedChunk>>& chunks);
    void Clear();
    bool Fresh(const std::map<int, std::unique_ptr<PaintedChunk>>& chunks) const {
        return built_ && chunks.size() == chunkCount_;
    }
    Cell Find(VoxelPos p) const {
        if (p.x < 0 || p.y < 0 || p.z != 0 || p.x >= sizeX_ || p.y >= sizeY_) return {};
        Slot s = slots_[size_t(p.y) * size_t(sizeX_) + size_t(p.x)];
        return s.chunk == kNoChunk ? Cell{} : Cell{chunks_[s.chunk], s.first};
    }

private:
    static constexpr uint16_t kNoChunk = 0xFFFF;
    struct Slot {
        uint16_t chunk = kNoChunk; // into chunks_
        uint16_t first = 0;
    };
    std::vector<Slot> slots_;
    std::vector<PaintedChunk*> chunks_;
    int sizeX_ = 0, sizeY_ = 0;
    size_t chunkCount_ = 0;
    bool built_ = false;
};
