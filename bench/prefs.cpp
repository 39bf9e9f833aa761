// links: engine_prefs
// A preferences write as the game does it: one record's JSON text (about 1 KB) under its key, on a
// store in a real file (WAL, synced on every commit). Budget: at most 1 ms a write.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

namespace {

std::string RecordJson() {
    std::string json = R"({"Index_Hight":0,"Layer":1,"isfinish":false,"SceneMap":{)";
    for (int id = 0; json.size() < 1000; ++id) {
        if (id) json += ',';
        json += '"';
        json += std::to_string(1000 + id);
        json += "\":1";
    }
    json += "}}";
    return json;
}

std::filesystem::path FreshDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessera-bench-XXXXXX").string();
    return ::mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
}

void BM_PrefsSetString1KB(benchmark::State& state) {
    std::filesystem::path dir = FreshDir();
    {
        auto prefs = engine::Prefs::Open(dir);
        const std::string json = RecordJson();
        int n = 0;
        for (auto _ : state) {
            // Alternate two values so every write really changes the row.
            bool ok = prefs->SetString("GameDate\xE8\x9E\xBA\xE6\x97\x8B", (++n & 1) ? json : json + " ");
            benchmark::DoNotOptimize(ok);
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(json.size()));
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PrefsSetString1KB)->Unit(benchmark::kMicrosecond);

void BM_PrefsGetString1KB(benchmark::State& state) {
    std::filesystem::path dir = FreshDir();
    {
        auto prefs = engine::Prefs::Open(dir);
        prefs->SetString("userdate", RecordJson());
        for (auto _ : state)
            benchmark::DoNotOptimize(prefs->GetString("userdate"));
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PrefsGetString1KB)->Unit(benchmark::kMicrosecond);

} // namespace
