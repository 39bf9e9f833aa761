// links: tessera_game tessera_camera engine_host engine_registry tools_levelgen
// The colouring game's hot paths on the largest shipped model and on a generated model with a
// 256 x 256 front (65,536 cells): opening a model (main-thread CPU from InitMap to the end of
// the layout, without the designed waits), one painting tap, a drag of 100 samples, the recolour
// of every unpainted cell, a colouring frame while the wheel zooms, and the resident memory with
// the large model open.
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "camera/CameraMove.h"
#include "engine/core/Log.h"
#include "engine/host/Host.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "game/GameManager.h"
#include "game/GameWorld.h"
#include "savedata/DateManager.h"
#include "tools/levelgen/LevelData.h"
#include "tools/voxwrite/VoxWriter.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kLargest = "山谷风景";
constexpr const char* kGenerated = "bench_face_256";

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The shipped resources plus a 256 x 256 x 2 model of 12 colours in bands and checks.
fs::path Resources() {
    static fs::path root = [] {
        fs::path dir = fs::temp_directory_path() / ("bench_colouring_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::copy(TESSERA_RESOURCES_DIR, dir, fs::copy_options::recursive);
        VoxelModel model(256, 256, 2);
        for (int i = 0; i < 12; ++i)
            model.palette[i] = {uint8_t(40 + i * 17), uint8_t(200 - i * 13), uint8_t((i * 71) % 255), 255};
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                model.Set(x, y, 0, uint8_t(1 + ((x / 16 + y / 32) % 12)));
                model.Set(x, y, 1, 1);
            }
        std::ofstream(dir / "Voxels" / (std::string(kGenerated) + ".vox"), std::ios::binary) << [&] {
            std::vector<uint8_t> bytes = WriteVox(model, kGenerated);
            return std::string(bytes.begin(), bytes.end());
        }();
        std::ofstream(dir / "2d_X" / (std::string(kGenerated) + ".json"))
            << LevelDataJson(BuildLevelData(model));
        std::ifstream in(dir / "VoxelAsset.json");
        nlohmann::json table = nlohmann::json::parse(in, nullptr, false, true);
        in.close();
        table["voxelFiles"].push_back({{"name", kGenerated}, {"file", std::string("Voxels/") + kGenerated}});
        std::ofstream(dir / "VoxelAsset.json") << table.dump();
        return dir;
    }();
    return root;
}

struct Game {
    explicit Game(const std::string& name) {
        engine::Log::SetFilter(engine::LogLevel::Error);
        engine::HostOptions options;
        options.resources = Resources();
        options.width = 540;
        options.height = 960;
        host = std::make_unique<engine::HeadlessHost>(options);
        game = GameWorld::Start(host->run());
        host->RunUntil([this] { return game->StartupOver(); }, 600);
        camera = game->cameraMove;
        if (!camera->cameraPra.count(name)) {
            // The generated model has no configuration row: give it the camera of a big model.
            CameraPra record;
            record.Size = 140;
            record.MaxSize = 160;
            record.MinSize = 3;
            record.ResetSize = 140;
            record.Rate = 5;
            record.RfSpeed = 5;
            camera->cameraPra[name] = record;
        }
    }
    // Main-thread CPU from InitMap to the end of the layout, frames that only wait excluded.
    double Open(const std::string& name) {
        double busy = 0;
        const double start = ThreadSeconds();
        game->InitMap(name);
        busy += ThreadSeconds() - start;
        while (!game->FlashSceneing && game->LoadError().empty()) {
            const double before = ThreadSeconds();
            host->RunFrames(1);
            const double spent = ThreadSeconds() - before;
            if (spent > 20e-6) busy += spent; // a frame that only waits costs a few µs
            if (!game->dateManager->LoadOver) usleep(100);
        }
        return busy;
    }
    void Zoom(float size) {
        camera->MainCamera->orthographicSize = size;
        game->ShowCurrentColorforSelect();
    }
    std::unique_ptr<engine::HeadlessHost> host;
    GameManager* game = nullptr;
    CameraMove* camera = nullptr;
};

void BM_OpenModel(benchmark::State& state, const char* name) {
    for (auto _ : state) {
        Game g(name);
        state.SetIterationTime(g.Open(name));
        state.counters["cells"] = g.game->CurrentScene;
        state.counters["residentMiB"] = ResidentMiB();
    }
}
BENCHMARK_CAPTURE(BM_OpenModel, largest_shipped, kLargest)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenModel, face_256, kGenerated)->UseManualTime()->Unit(benchmark::kMillisecond);

// Taps straight through ShotColor (ray cast, paint, colour upload), each on a new cell.
void BM_PaintingTap(benchmark::State& state) {
    Game g(kGenerated);
    g.Open(kGenerated);
    g.Zoom(7);
    size_t next = 0;
    auto& boxes = g.game->SceneBoxs;
    for (auto _ : state) {
        state.PauseTiming();
        while (next < boxes.size() && boxes[next]->IsColouring == 1)
            ++next;
        if (next >= boxes.size()) {
            state.SkipWithError("ran out of cells");
            break;
        }
        SceneBox* box = boxes[next++];
        g.game->CurrentNumber = box->number;
        engine::Node* eye = g.camera->MainCamera->node();
        eye->SetPosition({box->boxtran->position().x, box->boxtran->position().y, eye->position().z});
        engine::Vec3 at = g.camera->MainCamera->WorldToScreenPoint(box->boxtran->position());
        state.ResumeTiming();
        benchmark::DoNotOptimize(g.game->ShotColor(at));
    }
}
BENCHMARK(BM_PaintingTap)->Unit(benchmark::kMicrosecond)->Iterations(5000);

// A drag that samples 100 points in one frame: 100 ShotColor calls along a row of cells.
void BM_DragOf100Samples(benchmark::State& state) {
    Game g(kGenerated);
    g.Open(kGenerated);
    g.Zoom(60);
    int row = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine::Vec3 from =
            g.camera->MainCamera->WorldToScreenPoint(g.game->boxs->TransformPoint({70, float(row), 0}));
        engine::Vec3 to =
            g.camera->MainCamera->WorldToScreenPoint(g.game->boxs->TransformPoint({170, float(row), 0}));
        g.game->CurrentNumber = "3";
        row = (row + 1) % 256;
        state.ResumeTiming();
        for (int i = 0; i < 100; ++i)
            g.game->ShotColor(from + (to - from) * (float(i) / 100));
    }
}
BENCHMARK(BM_DragOf100Samples)->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_RecolourEveryCell(benchmark::State& state) {
    Game g(kGenerated);
    g.Open(kGenerated);
    g.game->CurrentNumber = "2";
    float size = 20;
    for (auto _ : state) {
        size = size > 100 ? 20 : size + 1;
        g.camera->MainCamera->orthographicSize = size;
        g.game->ShowCurrentColorforSelect();
    }
    state.counters["cells"] = double(g.game->SceneBoxs.size());
}
BENCHMARK(BM_RecolourEveryCell)->Unit(benchmark::kMillisecond);

// One whole frame of the colouring scene (null renderer) while the wheel zooms about the pointer.
void BM_FrameWhileZooming(benchmark::State& state) {
    Game g(kGenerated);
    g.Open(kGenerated);
    engine::Input& input = engine::Input::Of(g.host->run());
    int frame = 0, zoomed = 0;
    for (auto _ : state) {
        const float before = g.camera->MainCamera->orthographicSize;
        input.OnPointerMove({270, 480});
        input.OnWheel({0, (frame++ / 30) % 2 ? 1.0f : -1.0f});
        g.host->RunFrames(1);
        // A wheel step at a zoom limit changes nothing and recolours nothing: count the frames
        // that really zoomed, so a cheap figure cannot come from idle frames.
        zoomed += g.camera->MainCamera->orthographicSize != before;
    }
    state.counters["orthoSize"] = g.camera->MainCamera->orthographicSize;
    state.counters["zoomedFrames"] = frame ? double(zoomed) / frame : 0;
}
BENCHMARK(BM_FrameWhileZooming)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
