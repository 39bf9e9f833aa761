// links: tessera_voxel
// The model reader: the editor's sample files, a dense 256 x 256 x 256 model, and the memory a
// loaded model keeps.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "tests/voxel/VoxFileBuilder.h"
#include "voxel/VoxelParse.h"

namespace fs = std::filesystem;

namespace {

// The sample files of the voxel editor (the ogt-* files come from another writer and are left out).
const std::vector<std::vector<uint8_t>>& EditorFiles() {
    // The lambda runs once, on the first call, so the disk reads happen before the timed loop and
    // later calls return the same vectors. A missing folder gives an empty list, which the
    // benchmark turns into a skip.
    static std::vector<std::vector<uint8_t>> files = [] {
        std::vector<std::vector<uint8_t>> out;
        fs::path dir = fs::path(TESSERA_SHARED_DIR) / "vox";
        if (!fs::is_directory(dir)) return out;
        std::vector<fs::path> paths;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".vox" && e.path().filename().string().rfind("ogt-", 0) != 0)
                paths.push_back(e.path());
        // directory_iterator gives entries in no fixed order; sorting makes each run parse the
        // files in the same sequence.
        std::sort(paths.begin(), paths.end());
        for (const auto& p : paths) {
            std::ifstream in(p, std::ios::binary);
            out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return out;
    }();
    return files;
}

// Fills each cell of a cube. Coordinates are stored in bytes, so size may be at most 256. Colour
// indices stay within 1 to 255 and skip 0: at x=3, y=5, z=0 the xor is 6 and the index 7, while an
// xor of 255 comes round to index 1.
std::vector<uint8_t> DenseModel(int size) {
    std::vector<VoxFileBuilder::Voxel> voxels;
    voxels.reserve(size_t(size) * size * size);
    for (int z = 0; z < size; ++z)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                voxels.push_back({uint8_t(x), uint8_t(y), uint8_t(z), uint8_t(1 + (x ^ y ^ z) % 255)});
    return VoxFileBuilder().Size(size, size, size).Voxels(voxels).Palette({}).Build();
}

// About a million voxels spread through a 256^3 box: a shell and scattered inner voxels.
std::vector<uint8_t> MillionVoxelModel() {
    std::vector<VoxFileBuilder::Voxel> voxels;
    uint32_t seed = 12345;
    for (int z = 0; z < 256; ++z)
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                // The shell has 256^3 - 254^3 = 390,152 cells; about one in 27 of the 16,387,064
                // inner cells adds some 607,000 more, close to a million in all.
                bool shell = x == 0 || y == 0 || z == 0 || x == 255 || y == 255 || z == 255;
                // The generator steps for shell cells too, from a fixed seed, so every run builds
                // the same model. Unsigned arithmetic wraps modulo 2^32; the test below drops the
                // low eight bits because they repeat with short periods.
                seed = seed * 1664525u + 1013904223u;
                if (shell || (seed >> 8) % 27 == 0)
                    voxels.push_back({uint8_t(x), uint8_t(y), uint8_t(z), uint8_t(1 + seed % 200)});
            }
    return VoxFileBuilder().Size(256, 256, 256).Voxels(voxels).Build();
}

void BM_ParseExternal_EditorFiles(benchmark::State& state) {
    engine::Log::SetFilter(engine::LogLevel::Error);
    const auto& files = EditorFiles();
    if (files.empty()) {
        state.SkipWithError("no sample folder");
        return;
    }
    size_t bytes = 0, voxels = 0;
    for (const auto& f : files)
        bytes += f.size();
    VoxelParse reader;
    for (auto _ : state) {
        // Reset on each pass, so the counter reports one pass over the files and not a sum over
        // iterations.
        voxels = 0;
        for (const auto& f : files) {
            VoxelPalettePtr palette;
            VoxelGridPtr grid = reader.ParseExternal(&f, palette);
            // A file that gives no grid adds no voxels, though its size still counts in the byte
            // rate.
            voxels += grid ? grid->Count() : 0;
        }
        benchmark::DoNotOptimize(voxels);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
    state.counters["files"] = double(files.size());
    state.counters["voxels"] = double(voxels);
}
BENCHMARK(BM_ParseExternal_EditorFiles)->Unit(benchmark::kMillisecond);

void BM_ParseExternal_Dense256(benchmark::State& state) {
    engine::Log::SetFilter(engine::LogLevel::Error);
    // The library may call this function several times while it settles the iteration count;
    // static keeps the 16,777,216-voxel model from being built again.
    static const std::vector<uint8_t> file = DenseModel(256);
    VoxelParse reader;
    for (auto _ : state) {
        VoxelPalettePtr palette;
        VoxelGridPtr grid = reader.ParseExternal(&file, palette);
        benchmark::DoNotOptimize(grid->Count());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * file.size()));
}
BENCHMARK(BM_ParseExternal_Dense256)->Unit(benchmark::kMillisecond);

// The memory a loaded model grid keeps (not a timing: the counters are the figures).
void BM_ModelMemory_Million256(benchmark::State& state) {
    engine::Log::SetFilter(engine::LogLevel::Error);
    static const std::vector<uint8_t> file = MillionVoxelModel();
    VoxelParse reader;
    // Declared outside the loop so that the last parsed grid outlives it for the untimed front
    // layer and counters.
    VoxelGridPtr grid;
    for (auto _ : state) {
        VoxelPalettePtr palette;
        grid = reader.ParseExternal(&file, palette);
    }
    VoxelGridPtr front = VoxelGrid::FrontLayer(grid);
    state.counters["voxels"] = double(grid->Count());
    state.counters["gridMB"] = double(grid->MemoryBytes()) / (1024.0 * 1024.0);
    state.counters["frontMB"] = double(front->MemoryBytes()) / (1024.0 * 1024.0);
    state.SetBytesProcessed(int64_t(state.iterations() * file.size()));
}
BENCHMARK(BM_ModelMemory_Million256)->Unit(benchmark::kMillisecond);

} // namespace
