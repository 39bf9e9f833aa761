// What the game's benchmarks share: thread CPU time, resident memory, the shipped resources with
// generated square models of 12 colours in bands (fronts of 32, 128 and 256 cells a side: 1,024,
// 16,384 and 65,536 cells), and a headless run of the colouring game that opens a model and waits
// out its layout.
#pragma once

#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "camera/CameraMove.h"
#include "engine/core/Log.h"
#include "engine/host/Host.h"
#include "game/GameManager.h"
#include "modelmaker/LevelData.h"
#include "savedata/DateManager.h"
#include "tools/voxwrite/VoxWriter.h"
#include "windows/GameWorld.h"

namespace bench {

inline constexpr const char* kGenerated = "bench_face_256";
inline constexpr int kGeneratedSides[] = {32, 128, 256};

// The generated model with a front `side` cells square.
inline std::string GeneratedName(int side) {
    return "bench_face_" + std::to_string(side);
}
inline constexpr const char* kLargest = "山谷风景";

inline double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

inline double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A copy of the shipped resources with the generated model added, made once per process.
inline std::filesystem::path GeneratedResources() {
    namespace fs = std::filesystem;
    static fs::path root = [] {
        fs::path dir = fs::temp_directory_path() / ("bench_game_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::copy(TESSERA_RESOURCES_DIR, dir, fs::copy_options::recursive);
        std::ifstream in(dir / "VoxelAsset.json");
        nlohmann::json table = nlohmann::json::parse(in, nullptr, false, true);
        in.close();
        for (int side : kGeneratedSides) {
            const std::string name = GeneratedName(side);
            VoxelModel model(side, side, 2);
            for (int i = 0; i < 12; ++i)
                model.palette[i] = {uint8_t(40 + i * 17), uint8_t(200 - i * 13), uint8_t((i * 71) % 255),
                                    255};
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    model.Set(x, y, 0, uint8_t(1 + ((x / 16 + y / 32) % 12)));
                    model.Set(x, y, 1, 1);
                }
            std::ofstream(dir / "Voxels" / (name + ".vox"), std::ios::binary) << [&] {
                std::vector<uint8_t> bytes = WriteVox(model, name);
                return std::string(bytes.begin(), bytes.end());
            }();
            std::ofstream(dir / "2d_X" / (name + ".json")) << LevelDataJson(BuildLevelData(model));
            table["voxelFiles"].push_back({{"name", name}, {"file", "Voxels/" + name}});
        }
        std::ofstream(dir / "VoxelAsset.json") << table.dump();
        return dir;
    }();
    return root;
}

// The colouring game on a headless host of the default window size, with its preferences in memory
// (or in a store in `dataDir`), run until its start-up is over. `beforeStart` runs before the game's
// scene is made (a benchmark registers the windows there as the program does).
struct BenchGame {
    explicit BenchGame(const std::filesystem::path& resources, const std::function<void()>& beforeStart = {},
                       const std::filesystem::path& dataDir = {}) {
        engine::Log::SetFilter(engine::LogLevel::Error);
        engine::HostOptions options;
        options.resources = resources;
        options.width = 540;
        options.height = 960;
        options.dataDir = dataDir;
        host = std::make_unique<engine::HeadlessHost>(options);
        if (beforeStart) beforeStart();
        game = GameWorld::Start(host->run());
        // The start-up's loading wait is not part of any figure here.
        host->RunUntil([this] { return game->StartupOver(); }, 600);
        camera = game->cameraMove;
        for (int side : kGeneratedSides) {
            // The generated models have no configuration row: give each the camera of a big model.
            CameraPra record;
            record.Size = float(side) * 140 / 256;
            record.MaxSize = float(side) * 160 / 256;
            record.MinSize = 3;
            record.ResetSize = record.Size;
            record.Rate = 5;
            record.RfSpeed = 5;
            camera->cameraPra.try_emplace(GeneratedName(side), record);
        }
    }
    // Opens a model and runs frames until its layout has finished; returns the main-thread CPU
    // of InitMap and of the frames that did work (a frame that only waits costs a few µs).
    double Open(const std::string& name) {
        double busy = 0;
        const double start = ThreadSeconds();
        game->InitMap(name);
        busy += ThreadSeconds() - start;
        while (!game->FlashSceneing && game->LoadError().empty()) {
            const double before = ThreadSeconds();
            host->RunFrames(1);
            const double spent = ThreadSeconds() - before;
            if (spent > 20e-6) busy += spent;
            if (!game->dateManager->LoadOver) usleep(100);
        }
        return busy;
    }
    std::unique_ptr<engine::HeadlessHost> host;
    GameManager* game = nullptr;
    CameraMove* camera = nullptr;
};

} // namespace bench
