/*
 * Forks a child that saves the game's progress records in a loop, kills it with SIGKILL after a
 * short delay, then reads the records back from the same directory. The child writes one counter
 * into the fields of each record, so the parent can tell a whole record from a mixed one and a
 * newer one from an older. The directory lives through all the rounds, and each new child carries
 * on from the stored counter.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "savedata/DateManager.h"
#include "savedata/JsonHelper.h"

namespace fs = std::filesystem;
using JsonUtil::JsonHelper;

namespace {

// The child: the progress save of a running game (currency, model progress, overall progress),
// over and over, each round writing one counter into every field so a torn record would show.
[[noreturn]] void SaveForever(const fs::path& dir) {
    engine::Engine run;
    engine::InstallPrefs(run, dir);
    DateManager* dm = DateManager::Instance();
    auto& prefs = run.Get<engine::Prefs>();
    int i = 0;
    // Without this start value a new child would count from 1 again and fail the parent's check
    // against the last round. With 120 stored, the first save here is 121.
    if (auto c = JsonHelper::ToObject<Currency>(prefs.GetString("currency"))) i = c->BoomCount;
    for (;;) {
        ++i;
        dm->currency.PaintbucketCount = dm->currency.MagnifierCount = dm->currency.BoomCount = i;
        dm->SetCurrencyDate();
        dm->gameDate.Level = i;
        dm->gameDate.SceneMap = {{"n", i}, {std::to_string(i), 1}};
        dm->SaveGameDate();
        dm->userDate.Gametimes = dm->userDate.completcount = i;
        dm->userDate.pro = static_cast<float>(i);
        dm->SetLevel();
    }
}

TEST(SaveDurability, EveryRecordIsWholeAfterAKillAtAnyMoment) {
    fs::path dir = fs::path(testing::TempDir()) / ("durability-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::mt19937 rng(12345);
    int lastCurrency = 0, lastGame = 0, lastUser = 0;
    for (int round = 0; round < 30; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) SaveForever(dir);
        // The wait is 5 to 44 ms, and the fixed seed repeats the same delays on each run.
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + rng() % 40));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Fails if the child exited by itself. The wait before it also ensures that the child is
        // gone before the records are read.
        ASSERT_TRUE(WIFSIGNALED(status));

        auto prefs = engine::Prefs::Open(dir);
        auto currency = JsonHelper::ToObject<Currency>(prefs->GetString("currency"));
        auto game = JsonHelper::ToObject<GameDate>(prefs->GetString("GameDate螺旋桨飞机"));
        auto user = JsonHelper::ToObject<UserDate>(prefs->GetString("userdate"));
        if (!currency) continue; // killed before the first write
        EXPECT_EQ(currency->PaintbucketCount, currency->BoomCount);
        EXPECT_EQ(currency->MagnifierCount, currency->BoomCount);
        EXPECT_GE(currency->BoomCount, lastCurrency) << "a record never goes back past its last save";
        lastCurrency = currency->BoomCount;
        if (game) {
            EXPECT_EQ(game->SceneMap.at("n"), game->Level);
            EXPECT_GE(game->Level, lastGame);
            lastGame = game->Level;
            // A kill between the saves of counter 8 can leave currency at 8 and game at 7, but not
            // the reverse.
            EXPECT_LE(game->Level, currency->BoomCount) << "saved in order: currency first";
        }
        if (user) {
            EXPECT_EQ(user->Gametimes, user->completcount);
            EXPECT_EQ(user->pros.at("螺旋桨飞机"), static_cast<float>(user->Gametimes));
            EXPECT_GE(user->Gametimes, lastUser);
            lastUser = user->Gametimes;
        }
        ASSERT_FALSE(HasFatalFailure());
    }
    // Rounds without a currency record are skipped above, so a child that never saved would
    // otherwise pass.
    EXPECT_GT(lastCurrency, 0) << "the child got to save at all";
    fs::remove_all(dir);
}

} // namespace
