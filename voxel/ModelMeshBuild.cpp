/*
 * Turns a voxel grid into meshes, on a pool worker when there is one and otherwise on the calling
 * thread. A build goes from Queued through Running to Done, and whoever moves it to Running under
 * mutex_ does the work, so it is built at most once. The result is then taken by one Wait or
 * thrown away by Cancel. Recycle moves the arrays of old meshes into a VoxelModelStorage, which a
 * later build can be started with.
 */
#include "voxel/ModelMeshBuild.h"

#include <new>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Threads.h"
#include "engine/platform/WorkerPool.h"

namespace {

// Counts capacity, not size: a recycled array has size 0 yet still holds its memory, so one with
// room for 1000 four-byte elements adds 4000 bytes.
template <class T>
size_t CapacityBytes(const std::vector<std::vector<T>>& lists) {
    size_t bytes = lists.capacity() * sizeof(std::vector<T>);
    for (const auto& list : lists)
        bytes += list.capacity() * sizeof(T);
    return bytes;
}

template <class T>
void Keep(std::vector<std::vector<T>>& lists, size_t i, std::vector<T>& array) {
    if (lists.size() <= i) lists.resize(i + 1);
    lists[i] = std::move(array);
    lists[i].clear();
    array = {};
}

} // namespace

size_t VoxelModelStorage::Bytes() const {
    return CapacityBytes(positions) + CapacityBytes(indices) + CapacityBytes(colors) + CapacityBytes(normals);
}

void VoxelModelStorage::Recycle(size_t i, engine::Mesh& mesh) {
    Keep(positions, i, mesh.vertices);
    Keep(indices, i, mesh.triangles);
    Keep(colors, i, mesh.colors);
    Keep(normals, i, mesh.normals);
}

// All or nothing: one byte over the limit frees every array, while exactly keptBytes stays.
void VoxelModelStorage::Trim(size_t keptBytes) {
    if (Bytes() > keptBytes) *this = {};
}

namespace {

engine::WorkerPool* Pool() {
    engine::Engine* run = engine::Engine::TryCurrent();
    return run ? run->Find<engine::WorkerPool>() : nullptr;
}

} // namespace

std::shared_ptr<ModelMeshBuild> ModelMeshBuild::Start(VoxelGridPtr grid, const VoxelPalette& palette,
                                                      VoxelAO ao, VoxelModelStorage storage,
                                                      std::function<void(ModelMeshBuild*)> ready) {
    auto build = Prepare(std::move(grid), palette, ao, std::move(storage), std::move(ready));
    build->Begin();
    return build;
}

std::shared_ptr<ModelMeshBuild> ModelMeshBuild::Prepare(VoxelGridPtr grid, const VoxelPalette& palette,
                                                        VoxelAO ao, VoxelModelStorage storage,
                                                        std::function<void(ModelMeshBuild*)> ready) {
    auto build = std::make_shared<ModelMeshBuild>();
    build->grid_ = std::move(grid);
    build->palette_ = palette;
    build->ao_ = ao;
    build->storage_ = std::move(storage);
    build->ready_ = std::move(ready);
    // Without a pool the build is finished here, before the caller gets it, and ready is not
    // called, since Run is what posts it.
    if (!Pool()) build->Begin();
    return build;
}

void ModelMeshBuild::Begin() {
    std::unique_lock lock(mutex_);
    if (handedOver_ || stage_ != Stage::Queued) return;
    handedOver_ = true;
    engine::WorkerPool* pool = Pool();
    lock.unlock();
    // The captured shared_ptr keeps the build alive until the worker is done with it, even if its
    // owner lets go.
    if (pool && pool->Submit([self = shared_from_this()] { self->Run(); })) return;
    lock.lock();
    BuildIfQueued(lock);
}

void ModelMeshBuild::Run() {
    {
        std::lock_guard lock(mutex_);
        // Wait or Cancel may have got here first while the job sat in the pool's queue.
        if (stage_ != Stage::Queued) return;
        stage_ = Stage::Running;
    }
    Build();
    bool tell = false;
    {
        std::lock_guard lock(mutex_);
        stage_ = Stage::Done;
        if (cancelled_) meshes_.clear(); // nobody will take them
        tell = !cancelled_ && !taken_ && ready_;
    }
    done_.notify_all();
    if (tell)
        engine::PostToMainThread([self = shared_from_this()] {
            std::function<void(ModelMeshBuild*)> ready;
            {
                std::lock_guard lock(self->mutex_);
                // Asked again because Wait or Cancel may have come between the posting and this
                // call.
                if (self->cancelled_ || self->taken_) return;
                // Copied out so that it runs unlocked: ready may call Wait, which locks the same
                // mutex.
                ready = self->ready_;
            }
            if (ready) ready(self.get());
        });
}

// The caller holds the lock and has it again on return; it is released during Build so that
// finished() does not block meanwhile.
void ModelMeshBuild::BuildIfQueued(std::unique_lock<std::mutex>& lock) {
    if (stage_ != Stage::Queued) return;
    stage_ = Stage::Running;
    lock.unlock();
    Build();
    lock.lock();
    stage_ = Stage::Done;
}

void ModelMeshBuild::Build() {
    try {
        VoxelBuildScratch visible;
        VoxelHelper::BuildModelLists(grid_.get(), &palette_, ao_, storage_.positions, storage_.indices,
                                     storage_.colors, nullptr, &storage_.normals, visible);
        meshes_.reserve(storage_.positions.size());
        for (size_t i = 0; i < storage_.positions.size(); ++i) {
            auto mesh = std::make_shared<engine::Mesh>();
            mesh->vertices = std::move(storage_.positions[i]);
            mesh->triangles = std::move(storage_.indices[i]);
            mesh->colors = std::move(storage_.colors[i]);
            // The mesher's normals are the mesh's own; no shader reads tangents or the all-zero UVs.
            mesh->normals = std::move(storage_.normals[i]);
            mesh->RecalculateBounds();
            meshes_.push_back(std::move(mesh));
        }
    } catch (const std::bad_alloc&) {
        meshes_.clear();
        outOfMemory_ = true;
    }
    // Also frees half-filled lists after a failed allocation.
    storage_ = {};
}

// A still queued build is done on this thread rather than waited for. The first call takes the
// meshes; later ones, and one after Cancel, get an empty list.
ModelMeshBuild::Meshes ModelMeshBuild::Wait() {
    std::unique_lock lock(mutex_);
    BuildIfQueued(lock);
    done_.wait(lock, [this] { return stage_ == Stage::Done; });
    grid_.reset();
    if (taken_) return {};
    taken_ = true;
    if (outOfMemory_)
        engine::Log::Error("VoxelController: out of memory while building the 3D model; it is not shown");
    return std::move(meshes_);
}

void ModelMeshBuild::Cancel() {
    std::unique_lock lock(mutex_);
    cancelled_ = true;
    ready_ = nullptr;
    // Run will then find the build no longer queued and return, and the wait below passes at once.
    if (stage_ == Stage::Queued) stage_ = Stage::Done;
    // A running build is waited for: the grid must go on the main thread, as a model grid hands its
    // storage to the reader's spare when it goes. A build takes milliseconds.
    done_.wait(lock, [this] { return stage_ == Stage::Done; });
    storage_ = {};
    meshes_.clear();
    grid_.reset();
}

// Also true for a cancelled or failed build, not just for one with meshes.
bool ModelMeshBuild::finished() const {
    std::lock_guard lock(mutex_);
    return stage_ == Stage::Done;
}

bool ModelMeshBuild::outOfMemory() const {
    std::lock_guard lock(mutex_);
    return outOfMemory_;
}
