// ModelMeshBuild: the 3D model's meshes, made on a worker while the main thread goes on.
//
// The 3D model is seen only once a model is finished, so its build has no place on the open's
// critical path, nor its meshes in the open model's memory. Start hands it to the run's worker pool
// (a run without a pool, or one that is shutting down, builds at once); Prepare only holds it until
// Begin does so, for a build wanted later. Wait, on the main thread, gives the finished meshes: it
// builds them right there when no worker has begun, waits for the one that has, and is instant
// after that. Cancel gives up a build nobody needs: one not begun never runs, one running is waited for
// and its meshes dropped, so a model closed early is safe. The grid stays alive with the build, is
// only read there and let go on the main thread (a model grid gives its storage to the reader's
// spare when it goes); palette and settings are copied in, as the reader rewrites its palette on
// the next load. Meshes are plain data, so a worker may make them.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/render/Mesh.h"
#include "voxel/VoxelHelper.h"

// The lists a model build writes into, kept between builds so that their memory is reused.
struct VoxelModelStorage {
    VoxelPositionLists positions;
    VoxelIndexLists indices;
    VoxelColorLists colors;
    VoxelNormalLists normals;

    size_t Bytes() const;
    // Takes back the arrays of sub-mesh `i`'s mesh, emptied but with their memory.
    void Recycle(size_t i, engine::Mesh& mesh);
    // Lets go of everything when more than `keptBytes` is held: a model closed for good should not
    // leave its mesh memory behind.
    void Trim(size_t keptBytes);
};

class ModelMeshBuild : public std::enable_shared_from_this<ModelMeshBuild> {
public:
    using Meshes = std::vector<std::shared_ptr<engine::Mesh>>;

    // `ready` runs on the main thread once a worker has finished (not after a Wait or Cancel that
    // came first, and not when the build ran at once).
    static std::shared_ptr<ModelMeshBuild> Start(VoxelGridPtr grid, const VoxelPalette& palette, VoxelAO ao,
                                                 VoxelModelStorage storage,
                                                 std::function<void(ModelMeshBuild*)> ready);
    // As Start, but the build waits for Begin (or Wait) where the run has workers.
    static std::shared_ptr<ModelMeshBuild> Prepare(VoxelGridPtr grid, const VoxelPalette& palette, VoxelAO ao,
                                                   VoxelModelStorage storage,
                                                   std::function<void(ModelMeshBuild*)> ready);
    // Hands a prepared build to a worker; nothing for one already handed over, begun or done.
    void Begin();
    // The meshes, one per sub-mesh, each with colours, normals and bounds; empty when the build ran
    // out of memory (said in an error line). Once only; main thread.
    Meshes Wait();
    void Cancel();
    bool finished() const;
    bool outOfMemory() const;

private:
    enum class Stage { Queued, Running, Done, Cancelled };
    void Run();
    // Builds here when no worker has begun; `lock` holds mutex_ before and after.
    void BuildIfQueued(std::unique_lock<std::mutex>& lock);
    void Build();

    VoxelGridPtr grid_;
    VoxelPalette palette_{};
    VoxelAO ao_;
    VoxelModelStorage storage_;
    Meshes meshes_;
    std::function<void(ModelMeshBuild*)> ready_;
    mutable std::mutex mutex_;
    std::condition_variable done_;
    Stage stage_ = Stage::Queued;
    bool cancelled_ = false, taken_ = false, outOfMemory_ = false, handedOver_ = false;
};
