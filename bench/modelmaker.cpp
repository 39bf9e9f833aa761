// links: tessera_modelmaker tools_voxwrite engine_platform
//
// The time to make a model to colour from a player's file: the largest voxel-editor file of
// ../shared/vox (skipped when absent) and a 1024 x 1024 photograph-like picture, each from its bytes
// to level data, thumbnail and camera values; and a generated 256 x 256 x 256 ball of 8.6 million
// voxels in 12 colours, the largest a file of the format holds within the file budget.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/Png.h"
#include "modelmaker/ModelMaker.h"
#include "tools/voxwrite/VoxWriter.h"

namespace {

std::vector<std::uint8_t> LargestVox() {
    std::filesystem::path best;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(TESSERA_SHARED_DIR "/vox", ec))
        if (entry.path().extension() == ".vox" &&
            (best.empty() || entry.file_size() > std::filesystem::file_size(best)))
            best = entry.path();
    if (best.empty()) return {};
    std::string bytes = engine::ReadFile(best).value_or("");
    return {bytes.begin(), bytes.end()};
}

// Smooth gradients with fine noise: as many distinct colours as a photograph has.
std::vector<std::uint8_t> Picture(int side) {
    std::vector<std::uint8_t> rgba(std::size_t(side) * side * 4);
    unsigned seed = 1;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            seed = seed * 1103515245u + 12345u;
            int noise = int((seed >> 16) % 9) - 4;
            std::uint8_t* p = &rgba[(std::size_t(y) * side + x) * 4];
            p[0] = std::uint8_t(std::clamp(x * 255 / side + noise, 0, 255));
            p[1] = std::uint8_t(std::clamp(y * 255 / side + noise, 0, 255));
            p[2] = std::uint8_t(std::clamp(int(128 + 100 * std::sin(x * 0.01 + y * 0.02)) + noise, 0, 255));
            p[3] = 255;
        }
    std::string png = *engine::EncodePng(side, side, rgba);
    return {png.begin(), png.end()};
}

std::vector<std::uint8_t> Ball() {
    VoxelModel m(256, 256, 256);
    for (int i = 0; i < 12; ++i)
        m.palette[std::size_t(i)] = {std::uint8_t(20 * i), std::uint8_t(255 - 20 * i),
                                     std::uint8_t(90 + 10 * i), 255};
    for (int z = 0; z < 256; ++z)
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                double dx = x - 127.5, dy = y - 127.5, dz = z - 127.5;
                if (dx * dx + dy * dy + dz * dz < 128.0 * 128.0)
                    m.Set(x, y, z, std::uint8_t(1 + (y / 22) % 12));
            }
    return WriteVox(m, "ball");
}

void Make(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
    engine::Log::SetFilter(engine::LogLevel::Error);
    std::string error;
    for (auto _ : state) {
        auto made = MakeModel(bytes, {}, error);
        if (!made) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(made);
    }
}

void BM_ImportLargestVox(benchmark::State& state) {
    static const std::vector<std::uint8_t> bytes = LargestVox();
    if (bytes.empty()) return state.SkipWithError("no ../shared/vox");
    Make(state, bytes);
}
BENCHMARK(BM_ImportLargestVox)->Unit(benchmark::kMillisecond);

void BM_ImportBall256(benchmark::State& state) {
    static const std::vector<std::uint8_t> bytes = Ball();
    state.counters["MiB"] = double(bytes.size()) / (1 << 20);
    Make(state, bytes);
}
BENCHMARK(BM_ImportBall256)->Unit(benchmark::kMillisecond);

void BM_ImportPicture1024(benchmark::State& state) {
    static const std::vector<std::uint8_t> bytes = Picture(1024);
    Make(state, bytes);
}
BENCHMARK(BM_ImportPicture1024)->Unit(benchmark::kMillisecond);

} // namespace
