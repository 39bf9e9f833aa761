// links: tessera_exporter
// Sharing a finished model: the GIF and the poster of the largest shipped model, and of a model
// whose front fills the whole 256 x 256 grid; their sizes and the memory the export takes on top
// of the model (the peak resident size, reset before each run; the later runs show the steady
// figure, the first also holds the font library's start).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include <malloc.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "exporter/ExportSource.h"
#include "exporter/ModelExport.h"

namespace fs = std::filesystem;

namespace {

double StatusMiB(const char* field) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::string(field).size())) / 1024.0;
    return 0;
}

void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The shipped model with the most cells (the largest level data).
std::string LargestShipped() {
    fs::path best;
    for (const auto& e : fs::directory_iterator(fs::path(TESSERA_RESOURCES_DIR) / "2d_X"))
        if (best.empty() || e.file_size() > fs::file_size(best)) best = e.path();
    return best.stem().string();
}

exporter::ExportModel Shipped(const std::string& name) {
    auto prefs = engine::Prefs::OpenInMemory();
    prefs->SetString("userdate", R"({"pros":{")" + name + R"(":1}})");
    std::string error;
    std::optional<exporter::ExportModel> m =
        exporter::LoadFinishedModel(TESSERA_RESOURCES_DIR, *prefs, name, &error);
    if (!m) engine::Log::Error(error);
    return m ? std::move(*m) : exporter::ExportModel{};
}

// Every cell of a 256 x 256 front, eight deep, in bands of 19 colours.
exporter::ExportModel FullFront() {
    exporter::ExportModel m;
    m.name = "Full front";
    std::vector<VoxelGrid::Entry> voxels;
    m.palette = std::make_shared<VoxelPalette>();
    for (int i = 1; i <= 19; ++i)
        (*m.palette)[size_t(i)] = engine::Color(0.1f + 0.045f * i, 0.9f - 0.04f * i, 0.5f, 1);
    int id = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const int colour = 1 + ((x / 16 + y / 16) % 19);
            const engine::Color c = (*m.palette)[size_t(colour)];
            VoxelInfo v;
            v.x = x, v.y = y, v.Index = colour, v.id = ++id;
            v.r = uint8_t(c.r * 255), v.g = uint8_t(c.g * 255), v.b = uint8_t(c.b * 255);
            m.levels[std::to_string(y / 32)].push_back(v);
            for (int z = 0; z < 8; ++z)
                voxels.push_back({x, y, z, uint8_t(colour)});
        }
    m.grid = VoxelGrid::FromEntries(256, 256, 8, voxels);
    return m;
}

void Export(benchmark::State& state, const exporter::ExportModel& model) {
    const fs::path dir = fs::temp_directory_path() / ("bench_export_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string gif = (dir / "share.gif").string(), poster = (dir / "share.png").string();
    size_t cells = 0;
    for (const auto& [key, level] : model.levels)
        cells += level.size();
    double first = -1, peak = 0;
    for (auto _ : state) {
        ::malloc_trim(0); // what earlier runs freed leaves the resident size, so growth is this run's
        ResetPeak();
        const double before = StatusMiB("VmRSS:");
        std::string error;
        if (!exporter::WriteShareGif(model, gif, &error) || !exporter::WritePoster(model, poster, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        const double growth = StatusMiB("VmHWM:") - before;
        if (first < 0)
            first = growth;
        else
            peak = std::max(peak, growth);
    }
    state.counters["cells"] = double(cells);
    state.counters["gifMiB"] = fs::exists(gif) ? double(fs::file_size(gif)) / (1024.0 * 1024.0) : 0;
    state.counters["posterKiB"] = fs::exists(poster) ? double(fs::file_size(poster)) / 1024.0 : 0;
    // The first export of a process also finds the system's fonts, once.
    state.counters["firstPeakGrowthMiB"] = first;
    state.counters["peakGrowthMiB"] = peak;
    fs::remove_all(dir);
}

void BM_ExportLargestShipped(benchmark::State& state) {
    static const exporter::ExportModel model = Shipped(LargestShipped());
    state.SetLabel(model.name);
    Export(state, model);
}
BENCHMARK(BM_ExportLargestShipped)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportFullFront(benchmark::State& state) {
    static const exporter::ExportModel model = FullFront();
    Export(state, model);
}
BENCHMARK(BM_ExportFullFront)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
