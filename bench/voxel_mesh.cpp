// links: tessera_voxel tessera_game
// The mesh builders and the painting face: the whole-grid build of the editor's sample files (with
// and without ambient occlusion, into reused lists; and a first build into fresh ones), the
// painting face of a 256 x 256 front, numbering 65,536 cells, and the memory of a loaded model
// with its meshes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Threads.h"
#include "engine/render/MeshRenderer.h"
#include "engine/res/Resources.h"
#include "hub/GameRespons.h"
#include "tests/voxel/VoxFileBuilder.h"
#include "voxel/VoxelManager.h"

namespace fs = std::filesystem;

namespace {

struct Model {
    VoxelGridPtr grid;
    VoxelPalettePtr palette;
};

std::vector<uint8_t> FileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The largest sample, read once: the loads through the controller measure the load, not the read.
const std::vector<uint8_t>& Monument() {
    static const std::vector<uint8_t> bytes =
        FileBytes(fs::path(TESSERA_SHARED_DIR) / "vox" / "monument-monu3.vox");
    return bytes;
}

// The sample files of the voxel editor (the ogt-* files come from another writer and are left out).
const std::vector<Model>& EditorModels() {
    static std::vector<Model> models = [] {
        engine::Log::SetFilter(engine::LogLevel::Error);
        std::vector<Model> out;
        fs::path dir = fs::path(TESSERA_SHARED_DIR) / "vox";
        if (!fs::is_directory(dir)) return out;
        for (const auto& e : fs::directory_iterator(dir)) {
            if (e.path().extension() != ".vox" || e.path().filename().string().rfind("ogt-", 0) == 0)
                continue;
            std::vector<uint8_t> bytes = FileBytes(e.path());
            VoxelParse reader;
            Model m;
            m.grid = reader.ParseExternal(&bytes, m.palette);
            if (m.grid) out.push_back(m);
        }
        return out;
    }();
    return models;
}

struct Outputs {
    VoxelPositionLists positions;
    VoxelIndexLists indices;
    VoxelColorLists colors;
    VoxelUVLists uvs;

    size_t Bytes() const {
        size_t bytes = 0;
        for (size_t i = 0; i < positions.size(); ++i)
            bytes +=
                positions[i].capacity() * sizeof(engine::Vec3) + indices[i].capacity() * sizeof(uint32_t) +
                colors[i].capacity() * sizeof(engine::Color32) + uvs[i].capacity() * sizeof(engine::Vec2);
        return bytes;
    }
};

size_t BuildModels(std::vector<Outputs>& outputs, bool ao) {
    const auto& models = EditorModels();
    size_t faces = 0;
    VoxelHelper::setDebugInfo(false, ao, engine::Color(), 0.3f);
    for (size_t i = 0; i < models.size(); ++i) {
        Outputs& o = outputs[i];
        VoxelHelper::BuildChunkUnlimit(models[i].grid, models[i].palette, o.positions, o.indices, o.colors,
                                       o.uvs);
        for (const auto& p : o.positions)
            faces += p.size() / 4;
    }
    return faces;
}

// Steady state: one set of outputs per model, kept for the whole program (Google Benchmark calls
// this function several times) and built into once before timing, so that no iteration pays for
// faulting in fresh pages.
void BuildAll(benchmark::State& state, bool ao) {
    const auto& models = EditorModels();
    if (models.empty()) {
        state.SkipWithError("no sample folder");
        return;
    }
    static std::vector<Outputs> outputs(models.size());
    size_t faces = BuildModels(outputs, ao);
    for (auto _ : state) {
        faces = BuildModels(outputs, ao);
        benchmark::DoNotOptimize(faces);
    }
    size_t bytes = 0;
    for (const Outputs& o : outputs)
        bytes += o.Bytes();
    state.counters["faces"] = double(faces);
    state.counters["outputMB"] = double(bytes) / 1048576.0;
    state.SetItemsProcessed(int64_t(state.iterations() * faces));
}

// The first build of a model: fresh output lists each time, as the controller's lists are after
// their contents moved into the meshes; the pages are faulted in inside the timing.
void BM_BuildChunkUnlimit_EditorFiles_FirstBuild(benchmark::State& state) {
    const auto& models = EditorModels();
    if (models.empty()) {
        state.SkipWithError("no sample folder");
        return;
    }
    size_t faces = 0, bytes = 0;
    for (auto _ : state) {
        std::vector<Outputs> outputs(models.size());
        faces = BuildModels(outputs, false);
        state.PauseTiming();
        bytes = 0;
        for (const Outputs& o : outputs)
            bytes += o.Bytes();
        outputs.clear(); // freed outside the timing
        state.ResumeTiming();
    }
    state.counters["faces"] = double(faces);
    state.counters["outputMB"] = double(bytes) / 1048576.0;
    state.SetItemsProcessed(int64_t(state.iterations() * faces));
}
BENCHMARK(BM_BuildChunkUnlimit_EditorFiles_FirstBuild)->Unit(benchmark::kMillisecond);

void BM_BuildChunkUnlimit_EditorFiles_NoAO(benchmark::State& state) {
    BuildAll(state, false);
}
void BM_BuildChunkUnlimit_EditorFiles_AO(benchmark::State& state) {
    BuildAll(state, true);
}
BENCHMARK(BM_BuildChunkUnlimit_EditorFiles_NoAO)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildChunkUnlimit_EditorFiles_AO)->Unit(benchmark::kMillisecond);

VoxelGridPtr FullFront(int size, int depth) {
    std::vector<VoxelGrid::Entry> entries;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            entries.push_back({x, y, (x * 7 + y * 3) % depth, uint8_t((x + y) % 20)});
    return VoxelGrid::FromEntries(size, size, depth, entries);
}

VoxelPalettePtr GreyPalette() {
    auto p = std::make_shared<VoxelPalette>();
    for (int i = 0; i < 256; ++i)
        (*p)[i] = engine::Color(i / 255.0f, i / 255.0f, i / 255.0f, 1);
    return p;
}

// The painting grid and meshes of a 256 x 256 front.
void BM_PaintingFace_Front256(benchmark::State& state) {
    VoxelGridPtr model = FullFront(256, 16);
    VoxelPalettePtr palette = GreyPalette();
    static Outputs o; // reused like the controller's lists
    for (auto _ : state) {
        VoxelGridPtr front = VoxelGrid::FrontLayer(model);
        VoxelHelper::BuildPaintingChunk(front, palette, o.positions, o.indices, o.colors, o.uvs);
        benchmark::DoNotOptimize(o.positions.size());
    }
    state.SetItemsProcessed(int64_t(state.iterations() * 65536));
}
BENCHMARK(BM_PaintingFace_Front256)->Unit(benchmark::kMillisecond);

struct Box {
    std::string number;
    engine::Vec3 pos;
};

// CaculatePaintedNumber for every cell of a loaded 256 x 256 front.
void BM_CaculatePaintedNumber_65536(benchmark::State& state) {
    engine::Log::SetFilter(engine::LogLevel::Error);
    engine::Engine run;
    std::vector<VoxFileBuilder::Voxel> voxels;
    std::vector<Box> boxes;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            voxels.push_back({uint8_t(x), 0, uint8_t(y), uint8_t(1 + (x + y) % 20)});
            boxes.push_back({std::to_string((x * 13 + y) % 20), engine::Vec3(float(x), float(y), 0)});
        }
    auto file = VoxFileBuilder().Size(256, 1, 256).Voxels(voxels).Build();
    // The controller comes from the shipped template once the game has started, as in the game.
    engine::InstallResources(run, fs::path(TESSERA_SOURCE_DIR) / "assets/resources");
    VoxelManager* manager = VoxelManager::Instance();
    GameRespons::Game_Start.Raise();
    VoxelController::Instance()->ParseExternal(&file);
    for (auto _ : state)
        manager->CaculatePaintedNumber(boxes);
    state.SetItemsProcessed(int64_t(state.iterations() * boxes.size()));
}
BENCHMARK(BM_CaculatePaintedNumber_65536)->Unit(benchmark::kMillisecond);

// What a loaded model keeps: grid, painting grid, 3D meshes and painting meshes with their chunk
// arrays (the counters are the figures; the time is one whole load through the controller).
void BM_LoadedModelMemory(benchmark::State& state) {
    engine::Log::SetFilter(engine::LogLevel::Error);
    const std::vector<uint8_t>& bytes = Monument();
    if (bytes.empty()) {
        state.SkipWithError("no sample file");
        return;
    }
    engine::Engine run;
    VoxelController* c = VoxelController::Instance();
    for (auto _ : state) {
        c->ClearRunTimeVoxel();
        run.Frame(0.016f);
        c->ParseExternal(&bytes);
        c->FinishModelMesh();
    }
    size_t meshes = 0, chunks = 0;
    for (engine::Node* n : c->runTimeTransParent)
        meshes += n->GetComponent<engine::MeshRenderer>()->sharedMesh->MemoryBytes();
    for (auto& [i, chunk] : c->paintingChunkDict) {
        meshes += chunk->mesh->MemoryBytes();
        chunks += (chunk->uv->capacity() + chunk->uv2->capacity()) * sizeof(engine::Vec2) +
                  chunk->colors->capacity() * sizeof(engine::Color32);
    }
    state.counters["voxels"] = double(c->allBlocks->Count());
    state.counters["gridMB"] =
        double(c->allBlocks->MemoryBytes() + c->paintingBlocks->MemoryBytes()) / 1048576.0;
    state.counters["meshMB"] = double(meshes) / 1048576.0;
    state.counters["chunkArraysMB"] = double(chunks) / 1048576.0;
}
BENCHMARK(BM_LoadedModelMemory)->Unit(benchmark::kMillisecond);

// The main thread's part of a load through the controller, with the 3D model built on the main
// thread (no workers) or on a worker (2); the model is then finished, cleared and loaded again, so
// the mesh memory kept between loads is reused.
void BM_ControllerLoad_MainThread(benchmark::State& state) {
    engine::Log::SetFilter(engine::LogLevel::Error);
    const std::vector<uint8_t>& bytes = Monument();
    if (bytes.empty()) {
        state.SkipWithError("no sample file");
        return;
    }
    engine::Engine run;
    if (state.range(0) > 0) engine::InstallThreads(run, int(state.range(0)));
    VoxelController* c = VoxelController::Instance();
    for (auto _ : state) {
        c->ParseExternal(&bytes);
        state.PauseTiming();
        c->FinishModelMesh();
        c->ClearRunTimeVoxel();
        run.Frame(0.016f);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ControllerLoad_MainThread)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
