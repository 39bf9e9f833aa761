#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "tests/engine/platform/TempDir.h"

namespace engine {
namespace {

// The child's writes form one endless sequence: write t sets key t % kKeys to the value of
// iteration t / kKeys. Even keys hold text (a long one, spanning database pages), odd keys integers.
constexpr int kKeys = 6;

std::string TextValue(int round, int iteration, int key) {
    std::string tag =
        "r" + std::to_string(round) + "i" + std::to_string(iteration) + "k" + std::to_string(key) + ":";
    std::string out;
    while (out.size() < 3000)
        out += tag;
    return out;
}
int IntValue(int round, int iteration) {
    return round * 1000000 + iteration;
}

// Batched, every kBatch writes are one batch: a commit covers whole batches.
constexpr int kBatch = 4;

[[noreturn]] void WriteForever(const std::filesystem::path& dir, int round, bool batched) {
    Log::SetFilter(LogLevel::Error);
    auto prefs = Prefs::Open(dir);
    std::optional<Prefs::Batch> batch;
    for (int t = 0;; ++t) {
        if (batched && t % kBatch == 0) {
            batch.reset();
            batch.emplace(prefs.get());
        }
        int key = t % kKeys, iteration = t / kKeys;
        std::string name = "key" + std::to_string(key);
        if (key % 2 == 0)
            prefs->SetString(name, TextValue(round, iteration, key));
        else
            prefs->SetInt(name, IntValue(round, iteration));
    }
}

struct Expected {
    std::vector<std::string> text = std::vector<std::string>(kKeys);
    std::vector<int> number = std::vector<int>(kKeys, -1);
    std::vector<bool> present = std::vector<bool>(kKeys, false);
};

bool Holds(const Prefs& prefs, const Expected& e, int key) {
    std::string name = "key" + std::to_string(key);
    if (!e.present[key]) return !prefs.HasKey(name);
    return key % 2 == 0 ? prefs.GetString(name, "?") == e.text[key] : prefs.GetInt(name, -2) == e.number[key];
}

// The state after `writes` writes of `round` on top of `before`.
Expected After(const Expected& before, int round, int writes) {
    Expected e = before;
    for (int key = 0; key < kKeys && key < writes; ++key) {
        int iteration = (writes - 1 - key) / kKeys;
        e.present[key] = true;
        e.text[key] = key % 2 == 0 ? TextValue(round, iteration, key) : "";
        e.number[key] = key % 2 == 0 ? -1 : IntValue(round, iteration);
    }
    return e;
}

// How many of this round's writes the store shows: the iteration of key 0 (and of the last key
// that shares it) fixes the count; -1 when no key holds a value of this round.
int WritesSeen(const Prefs& prefs, int round) {
    int count = -1;
    for (int key = 0; key < kKeys; ++key) {
        std::string name = "key" + std::to_string(key);
        int iteration = -1;
        if (key % 2 == 1) {
            int v = prefs.GetInt(name, -1);
            if (v / 1000000 == round) iteration = v % 1000000;
        } else {
            std::string v = prefs.GetString(name);
            std::string prefix = "r" + std::to_string(round) + "i";
            if (v.starts_with(prefix)) iteration = std::stoi(v.substr(prefix.size()));
        }
        if (iteration >= 0) count = std::max(count, iteration * kKeys + key + 1);
    }
    return count;
}

// Written one by one, or in batches handed to the store's writer thread.
class PrefsDurability : public ::testing::TestWithParam<bool> {};

TEST_P(PrefsDurability, AKillAtAnyMomentLeavesEveryKeyWithItsOldOrItsNewValue) {
    const bool batched = GetParam();
    testing::TempDir tmp;
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delayUs(0, 60000);
    Expected state;
    int roundsWithWrites = 0, totalWrites = 0;
    const int kRounds = 40;
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) WriteForever(tmp.path(), round, batched);
        ::usleep(static_cast<useconds_t>(delayUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped on its own";

        LogCapture log;
        auto prefs = Prefs::Open(tmp.path());
        ASSERT_FALSE(prefs->inMemory());
        ASSERT_TRUE(log.Lines().empty()) << log.Lines()[0].text;
        int writes = WritesSeen(*prefs, round);
        if (batched && writes > 0) {
            ASSERT_EQ(writes % kBatch, 0) << "a batch is on disk whole or not at all";
        }
        Expected now = writes < 0 ? state : After(state, round, writes);
        for (int key = 0; key < kKeys; ++key)
            ASSERT_TRUE(Holds(*prefs, now, key)) << "key " << key << " after " << writes << " writes";
        if (writes > 0) ++roundsWithWrites, totalWrites += writes;
        state = now;
    }
    // Otherwise the kills all came before the first write and nothing was tested.
    EXPECT_GE(roundsWithWrites, kRounds / 2);
    RecordProperty("writes", totalWrites);
}

INSTANTIATE_TEST_SUITE_P(Prefs, PrefsDurability, ::testing::Values(false, true),
                         [](const auto& param) { return param.param ? "Batched" : "OneByOne"; });

} // namespace
} // namespace engine
