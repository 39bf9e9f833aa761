// links: engine_physics
// Heap bytes per painting cell: a box node with a BoxCollider and a MeshRenderer (sharing one
// mesh and one material), under one parent, with the ray-cast index built. Budget: 512 bytes.
// Bytes are counted two ways: what operator new was asked for, and what malloc used
// (mallinfo2, which includes the allocator's own headers and rounding).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"

namespace {
std::atomic<int64_t> gLiveBytes{0};
std::atomic<int64_t> gLiveBlocks{0};
constexpr size_t kHeader = alignof(std::max_align_t);

void* CountedNew(size_t size) {
    void* p = std::malloc(size + kHeader);
    if (!p) throw std::bad_alloc();
    *static_cast<size_t*>(p) = size;
    gLiveBytes += int64_t(size);
    ++gLiveBlocks;
    return static_cast<char*>(p) + kHeader;
}

void CountedDelete(void* p) {
    if (!p) return;
    void* base = static_cast<char*>(p) - kHeader;
    gLiveBytes -= int64_t(*static_cast<size_t*>(base));
    --gLiveBlocks;
    std::free(base);
}
} // namespace

void* operator new(size_t size) {
    return CountedNew(size);
}
void* operator new[](size_t size) {
    return CountedNew(size);
}
void operator delete(void* p) noexcept {
    CountedDelete(p);
}
void operator delete[](void* p) noexcept {
    CountedDelete(p);
}
void operator delete(void* p, size_t) noexcept {
    CountedDelete(p);
}
void operator delete[](void* p, size_t) noexcept {
    CountedDelete(p);
}

using namespace engine;

namespace {

constexpr int kCells = 65536;

// Small blocks from the arenas plus the large ones malloc maps on their own.
size_t MallocInUse() {
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

void BM_BoxNodeMemory(benchmark::State& state) {
    for (auto _ : state) {
        Engine run;
        auto mesh = std::make_shared<Mesh>();
        auto material = std::make_shared<Material>("Voxel");
        Node* grid = run.scene().CreateNode("boxs");
        Physics& physics = Physics::Of(run);
        RaycastHit hit;
        physics.Raycast({{0, 0, -10}, {0, 0, 1}}, &hit);

        int64_t newBefore = gLiveBytes, blocksBefore = gLiveBlocks;
        size_t mallocBefore = MallocInUse();
        for (int i = 0; i < kCells; ++i) {
            Node* n = run.scene().CreateNode("box", grid);
            n->SetTag("box");
            n->SetLocalPosition({float(i % 256), float(i / 256), 0});
            n->AddComponent<BoxCollider>();
            auto* r = n->AddComponent<MeshRenderer>();
            r->sharedMesh = mesh;
            r->SetSharedMaterial(material);
            r->SetEnabled(false); // the cells' boxes are invisible hit targets
        }
        physics.Raycast({{0, 0, -10}, {0, 0, 1}}, &hit); // builds the index
        int64_t newBytes = gLiveBytes - newBefore;
        // Without the counting header this program adds to every block.
        int64_t blocks = gLiveBlocks - blocksBefore;
        double mallocBytes = double(MallocInUse() - mallocBefore) - double(blocks * int64_t(kHeader));

        state.counters["new_bytes_per_node"] = double(newBytes) / kCells;
        state.counters["malloc_bytes_per_node"] = mallocBytes / kCells;
        state.counters["blocks_per_node"] = double(blocks) / kCells;
        state.counters["index_bytes_per_node"] = double(physics.IndexMemoryBytes()) / kCells;
        state.counters["sizeof_Node"] = double(sizeof(Node));
        state.counters["sizeof_BoxCollider"] = double(sizeof(BoxCollider));
        state.counters["sizeof_MeshRenderer"] = double(sizeof(MeshRenderer));
    }
}

} // namespace

BENCHMARK(BM_BoxNodeMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
