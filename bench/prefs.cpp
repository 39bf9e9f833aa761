// links: engine_prefs
// A preferences write as the game does it: one record's JSON text (about 1 KB) under its key, on a
// store in a real file (WAL, synced on every commit). Budget: at most 1 ms a write.
// And a store of progress: five records, one of them a 65,536-cell model's progress, written one by
// one or as one batch for the store's writer thread; main-thread CPU, the commit waited for untimed.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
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

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_PrefsStoreOfProgress(benchmark::State& state) {
    const bool batched = state.range(0) != 0;
    std::filesystem::path dir = FreshDir();
    {
        auto prefs = engine::Prefs::Open(dir);
        const std::string small = RecordJson();
        std::string progress = R"({"SceneMap":{)";
        for (int id = 0; id < 65536; ++id)
            progress += (id ? ",\"" : "\"") + std::to_string(id) + "\":" + (id % 3 ? "0" : "1");
        progress += "}}";
        int n = 0;
        for (auto _ : state) {
            const double start = ThreadSeconds();
            {
                engine::Prefs::Batch batch(batched ? prefs.get() : nullptr);
                const char* end = (++n & 1) ? "" : " "; // every write really changes its row
                prefs->SetString("usetime", small + end);
                prefs->SetString("currency", small + end);
                prefs->SetString("GameDate\xE8\x9E\xBA\xE6\x97\x8B", progress + end);
                prefs->SetString("userdate", small + end);
                prefs->SetString("timeforgame", small + end);
            }
            state.SetIterationTime(ThreadSeconds() - start);
            state.PauseTiming();
            prefs->Flush();
            state.ResumeTiming();
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PrefsStoreOfProgress)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
