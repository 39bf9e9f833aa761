// Wall-time texts: local ISO 8601 round trips, a closing "Z" reads as UTC, bad texts are refused.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/core/Clock.h"

namespace {

using namespace std::chrono;

TEST(IsoTime, LocalTextRoundTripsAndAZMarksUtc) {
    const engine::WallTime t = system_clock::from_time_t(1798200000); // 2026-12-25T12:00:00Z
    engine::WallTime back{};
    ASSERT_TRUE(engine::ParseIsoTime(engine::FormatIsoTime(t), &back));
    EXPECT_EQ(back, t);
    ASSERT_TRUE(engine::ParseIsoTime("2026-12-25T12:00:00Z", &back));
    EXPECT_EQ(back, t);
}

TEST(IsoTime, TextsThatAreNotTimesAreRefused) {
    for (const char* text : {"", "soon", "2026-13-01T00:00:00", "2026-12-25T24:00:00", "2026-12-25"}) {
        engine::WallTime out{};
        EXPECT_FALSE(engine::ParseIsoTime(text, &out)) << text;
    }
}

} // namespace
