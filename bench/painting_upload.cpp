// links: tessera_voxel tessera_game engine_gl SDL2::SDL2
// The painting face's edits and their uploads on a 256 x 256 front (65,536 cells, 44 chunks): one
// painted cell (paint, colour submit, upload) and a recolour of every cell (the colouring game does
// that on each frame of a zoom). Uploads go through the real GL mesh cache on a private X server
// with Mesa's software renderer; without Xvfb or a driver, through a counting stand-in that plans
// the same writes (PlanMeshUpload) and sends nothing ("realGL" says which). "bytes" is what the
// cache handed (or would hand) to the driver per iteration. Argument 0 ("whole chunks") submits as
// the game did while a mesh had one version for all its streams: any edit re-sent every stream of
// every chunk. Argument 1 ("tracked ranges") is the game's own submit: the edited span of one stream.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/gl/GlMeshCache.h"
#include "engine/res/Resources.h"
#include "hub/GameRespons.h"
#include "tests/e2e/screenshot/GlContext.h"
#include "tests/voxel/VoxFileBuilder.h"
#include "voxel/VoxelManager.h"

namespace {

constexpr int kSide = 256;

// One GL context for the whole program; none (and a reason) without Xvfb or a driver.
tessera::testing::GlContext& Gl() {
    static tessera::testing::GlContext gl(64, 64);
    return gl;
}

// The upload side: the real cache, or the same plans counted without a context.
class Uploader {
public:
    void Get(const std::shared_ptr<engine::Mesh>& mesh) {
        if (Gl().ok()) {
            cache_.Get(mesh);
            return;
        }
        engine::gl::GlMesh& entry = counted_[mesh.get()];
        if (entry.version == mesh->version()) return;
        engine::gl::GlMeshUpload plan = engine::gl::PlanMeshUpload(*mesh, entry);
        entry.version = mesh->version();
        entry.layout = plan.drawable ? plan.layout : engine::gl::GlMeshLayout{};
        if (plan.allocate || plan.writeCount > 0) {
            ++uploads_;
            bytes_ += int64_t(plan.bytes());
        }
    }
    int64_t bytes() const { return Gl().ok() ? cache_.uploadedBytes() : bytes_; }
    int64_t uploads() const { return Gl().ok() ? cache_.uploads() : uploads_; }

private:
    engine::gl::GlMeshCache cache_;
    std::map<const engine::Mesh*, engine::gl::GlMesh> counted_;
    int64_t bytes_ = 0, uploads_ = 0;
};

// A loaded 256 x 256 front, its chunks already uploaded once.
struct Face {
    explicit Face(const benchmark::State& state) : whole(state.range(0) == 0) {
        engine::Log::SetFilter(engine::LogLevel::Error);
        std::vector<VoxFileBuilder::Voxel> voxels;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                voxels.push_back({uint8_t(x), 0, uint8_t(y), uint8_t(1 + (x + y) % 20)});
        auto file = VoxFileBuilder().Size(kSide, 1, kSide).Voxels(voxels).Build();
        // The controller comes from the shipped template, as in the game; the model from here.
        engine::InstallResources(run, std::filesystem::path(TESSERA_SOURCE_DIR) / "assets/resources");
        manager = VoxelManager::Instance();
        GameRespons::Game_Start.Raise();
        VoxelController::Instance()->ParseExternal(&file);
        Upload();
    }
    // What the renderer does for the face each frame.
    void Upload() {
        for (auto& [index, chunk] : VoxelController::Instance()->paintingChunkDict)
            uploader.Get(chunk->mesh);
    }
    // The submits as they were when a mesh had one version: every chunk copied its whole array
    // in and submitted the whole mesh, so every stream of every chunk went out again.
    void SubmitColors() {
        if (!whole) return manager->SubmitPaintedChunkColors();
        for (auto& [index, chunk] : VoxelController::Instance()->paintingChunkDict) {
            chunk->mesh->colors = *chunk->colors;
            chunk->mesh->Submit();
        }
    }
    void SubmitUV2() {
        if (!whole) return manager->SubmitPaintedChunkBlockAlpha();
        for (auto& [index, chunk] : VoxelController::Instance()->paintingChunkDict) {
            chunk->mesh->uv2 = *chunk->uv2;
            chunk->mesh->Submit();
        }
    }
    bool whole;
    engine::Engine run;
    VoxelManager* manager = nullptr;
    Uploader uploader;
};

engine::Vec3 Cell(int64_t i) {
    return {float(i % kSide), float((i / kSide) % kSide), 0};
}

void Report(benchmark::State& state, const Face& f, int64_t bytesBefore, int64_t uploadsBefore) {
    double n = double(state.iterations());
    state.counters["bytes"] = double(f.uploader.bytes() - bytesBefore) / n;
    state.counters["meshUploads"] = double(f.uploader.uploads() - uploadsBefore) / n;
    state.counters["realGL"] = Gl().ok() ? 1 : 0;
    state.SetLabel(f.whole ? "whole chunks" : "tracked ranges");
}

// Painting one cell: its fill and painted flag, the colour submit, and the upload of the next frame.
void BM_PaintOneCell(benchmark::State& state) {
    Face f(state);
    int64_t bytes = f.uploader.bytes(), uploads = f.uploader.uploads(), i = 0;
    for (auto _ : state) {
        f.manager->PaintedBlock(Cell(i++ * 97));
        f.SubmitColors();
        f.Upload();
    }
    Report(state, f, bytes, uploads);
}
BENCHMARK(BM_PaintOneCell)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Showing one cell: its uv2 flag, the uv2 submit and the upload.
void BM_ShowOneCell(benchmark::State& state) {
    Face f(state);
    int64_t bytes = f.uploader.bytes(), uploads = f.uploader.uploads(), i = 0;
    for (auto _ : state) {
        f.manager->ShowBlock(Cell(i++ * 97), true);
        f.SubmitUV2();
        f.Upload();
    }
    Report(state, f, bytes, uploads);
}
BENCHMARK(BM_ShowOneCell)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Recolouring every cell of the face (one frame of a zoom), with and without its upload.
void RecolourFace(benchmark::State& state, bool upload) {
    Face f(state);
    int64_t bytes = f.uploader.bytes(), uploads = f.uploader.uploads(), frame = 0;
    for (auto _ : state) {
        float shade = float(frame++ % 16) / 16.0f;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                f.manager->ChangeBlockColor({float(x), float(y), 0}, engine::Color(shade, shade, shade, 1));
        f.SubmitColors();
        if (upload) f.Upload();
    }
    Report(state, f, bytes, uploads);
}
void BM_RecolourFace(benchmark::State& state) {
    RecolourFace(state, true);
}
void BM_RecolourFace_NoUpload(benchmark::State& state) {
    RecolourFace(state, false);
}
BENCHMARK(BM_RecolourFace)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecolourFace_NoUpload)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
