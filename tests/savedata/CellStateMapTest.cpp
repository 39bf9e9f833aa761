/*
 * Runs the same inserts through a CellStateMap and a std::map and expects equal entries in equal
 * order. The first test mixes hinted inserts, plain inserts, assignments and batch merges at
 * random; the second checks a literal list. Both compare through one helper that walks the two
 * containers side by side.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "savedata/CellStateMap.h"

namespace {

using Oracle = std::map<std::string, int32_t>;

// The size check comes first and returns on a mismatch, so the walk cannot run past the end of the
// expected map.
void ExpectSame(const CellStateMap& got, const Oracle& want) {
    ASSERT_EQ(got.size(), want.size());
    auto w = want.begin();
    for (const auto& [key, state] : got) {
        EXPECT_EQ(key, w->first);
        EXPECT_EQ(state, w->second) << key;
        ++w;
    }
}

// Whatever the order of the inserts and however wrong their hints, the entries are those of a
// std::map given the same inserts, in its order.
TEST(CellStateMap, EndsAsAMapGivenTheSameInsertsWould) {
    // A fixed seed repeats the same steps on each run.
    std::mt19937 random(5);
    CellStateMap map;
    Oracle oracle;
    // Few distinct keys over 3000 steps, so many inserts meet a key already there.
    auto key = [&] { return std::to_string(random() % 400) + (random() % 7 == 0 ? "x" : ""); };
    for (int step = 0; step < 3000; ++step) {
        const std::string k = key();
        const int32_t v = int32_t(random() % 3);
        switch (random() % 4) {
        case 0: {
            auto hint = map.begin() + std::ptrdiff_t(random() % (map.size() + 1));
            map.emplace_hint(hint, k, v);
            oracle.emplace(k, v);
            break;
        }
        case 1:
            EXPECT_EQ(map.emplace(k, v).second, oracle.emplace(k, v).second) << k;
            break;
        case 2:
            map[k] = v;
            oracle[k] = v;
            break;
        default: {
            // New keys, in key order, at once.
            Oracle fresh;
            // Merge gets keys that are new and sorted, so known ones are left out.
            for (int i = 0; i < 5; ++i)
                if (std::string n = key() + "m"; !oracle.count(n)) fresh[n] = v;
            map.Merge({fresh.begin(), fresh.end()});
            oracle.insert(fresh.begin(), fresh.end());
        }
        }
    }
    ExpectSame(map, oracle);
    for (const auto& [k, v] : oracle) {
        ASSERT_EQ(map.count(k), 1u) << k;
        EXPECT_EQ(map.at(k), v) << k;
    }
    EXPECT_EQ(map.count("no such key"), 0u);
    EXPECT_EQ(map.find("no such key"), map.end());
    EXPECT_THROW(map.at("no such key"), std::out_of_range);
}

TEST(CellStateMap, AListKeepsTheFirstEntryOfAKeyInKeyOrder) {
    // Keys sort as text: "", "10", "2". The first "2" wins with state 1.
    const CellStateMap map = {{"2", 1}, {"10", 0}, {"2", 0}, {"", 1}};
    ExpectSame(map, Oracle{{"2", 1}, {"10", 0}, {"2", 0}, {"", 1}});
}

} // namespace
