// links: tessera_modelmaker tools_voxwrite tessera_voxel engine_platform
//
// The time to build the level data of our largest model: from its .vox bytes (read through the
// game's reader) to the level data file, and the steps on their own.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>

#include "engine/core/Log.h"
#include "modelmaker/LevelData.h"
#include "modelmaker/Thumbnail.h"
#include "modelmaker/VoxFile.h"
#include "tools/voxwrite/ModelSource.h"
#include "tools/voxwrite/VoxWriter.h"

namespace {

// The shipped model with the largest front (the most cells), written as .vox once.
struct Largest {
    ModelSource source;
    std::vector<std::uint8_t> vox;
};

// The static is filled on the first call, whichever benchmark makes it, so the directory scan and
// the writing of the .vox bytes happen once and outside the timed loops.
const Largest& LargestModel() {
    static const Largest largest = [] {
        engine::Log::SetFilter(engine::LogLevel::Error); // the reader's per-file info lines
        Largest best;
        for (const auto& entry : std::filesystem::directory_iterator(TESSERA_SOURCE_DIR "/assets/models")) {
            if (entry.path().extension() != ".model") continue;
            auto source = LoadModelSource(entry.path().string());
            // Depth does not count: a 64 x 64 x 2 model (4,096) beats a 32 x 32 x 64 one (1,024),
            // though it has fewer blocks.
            auto front = [](const VoxelModel& m) { return m.SizeX() * m.SizeY(); };
            // A source that fails to load is passed over, and on equal fronts the one listed first
            // stays.
            if (source && front(source->model) > front(best.source.model)) best.source = *source;
        }
        best.vox = WriteVox(best.source.model, best.source.key);
        return best;
    }();
    return largest;
}

// The whole chain in memory: bytes to model, model to level data, level data to text. No file is
// written. The results live inside the loop, so freeing them is part of the time.
void BM_LevelDataFromVox(benchmark::State& state) {
    const Largest& m = LargestModel();
    for (auto _ : state) {
        std::string error;
        auto model = ReadVoxModel(m.vox, error);
        LevelData data = BuildLevelData(*model);
        std::string json = LevelDataJson(data);
        benchmark::DoNotOptimize(json.data());
    }
    // The label builds the level data once more to count its cells; after the loop, that costs no
    // measured time.
    state.SetLabel(m.source.key + ", " + std::to_string(m.source.model.CountFilled()) + " blocks, " +
                   std::to_string(BuildLevelData(m.source.model).cells.size()) + " cells");
}
BENCHMARK(BM_LevelDataFromVox)->Unit(benchmark::kMillisecond);

void BM_ReadVox(benchmark::State& state) {
    const Largest& m = LargestModel();
    for (auto _ : state) {
        std::string error;
        auto model = ReadVoxModel(m.vox, error);
        benchmark::DoNotOptimize(model);
    }
}
BENCHMARK(BM_ReadVox)->Unit(benchmark::kMillisecond);

// Starts from the source model, not from one read back out of the .vox bytes, so the reader has no
// share in this figure.
void BM_BuildLevelData(benchmark::State& state) {
    const Largest& m = LargestModel();
    for (auto _ : state) {
        LevelData data = BuildLevelData(m.source.model);
        benchmark::DoNotOptimize(data.cells.data());
    }
}
BENCHMARK(BM_BuildLevelData)->Unit(benchmark::kMillisecond);

void BM_LevelDataJson(benchmark::State& state) {
    // Built ahead of the loop, so that only the writing of the text is timed.
    LevelData data = BuildLevelData(LargestModel().source.model);
    for (auto _ : state) {
        std::string json = LevelDataJson(data);
        benchmark::DoNotOptimize(json.data());
    }
}
BENCHMARK(BM_LevelDataJson)->Unit(benchmark::kMillisecond);

void BM_Thumbnail(benchmark::State& state) {
    // Prepared untimed as well; the loop measures the rendering to pixels alone.
    LevelData data = BuildLevelData(LargestModel().source.model);
    for (auto _ : state) {
        ThumbnailImage image = RenderThumbnail(data);
        benchmark::DoNotOptimize(image.rgba.data());
    }
}
BENCHMARK(BM_Thumbnail)->Unit(benchmark::kMillisecond);

} // namespace
