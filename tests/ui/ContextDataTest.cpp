/*
 * Checks the window context's two stores, objects by key and actions by key: an empty key is
 * ignored, a second write replaces the first, and a missing key gives an empty result instead of
 * an error.
 */
#include <gtest/gtest.h>

#include "ui/UIWindowContextData.h"

namespace {

TEST(UIWindowContextDataTest, ObjectsByKeyIgnoreEmptyKeysAndReplaceOnWrite) {
    UIWindowContextData ctx("Castle");
    EXPECT_FALSE(ctx.Get("missing").has_value());
    ctx.Set("", 5);
    EXPECT_EQ(ctx.Count(), 0u);
    EXPECT_FALSE(ctx.Get("").has_value());
    ctx.Set("level", 3);
    ctx.Set("level", 4);
    EXPECT_EQ(ctx.Count(), 1u);
    EXPECT_EQ(std::any_cast<int>(ctx.Get("level")), 4);

    // The copy is changed and the original read again, which would show a map shared between the
    // two.
    UIWindowContextData copy = ctx;
    copy.Set("level", 9);
    EXPECT_EQ(std::any_cast<int>(ctx.Get("level")), 4) << "a copy owns its own map";
    EXPECT_EQ(copy.name, "Castle");
}

TEST(UIWindowContextDataTest, ActionsCanBeAddedFoundAndRemoved) {
    UIWindowContextData ctx;
    int runs = 0;
    EXPECT_FALSE(ctx.ContainsActionKey("done"));
    EXPECT_FALSE(ctx.GetAction("done"));
    ctx.AddAction("done", [&] { runs += 1; });
    // The second action replaces the first instead of joining it: one call makes runs 10, not 11.
    ctx.AddAction("done", [&] { runs += 10; });
    ctx.AddAction("", [&] { runs += 100; });
    ASSERT_TRUE(ctx.ContainsActionKey("done"));
    EXPECT_FALSE(ctx.ContainsActionKey(""));
    ctx.GetAction("done")();
    EXPECT_EQ(runs, 10);
    ctx.RemoveAction("done");
    EXPECT_FALSE(ctx.ContainsActionKey("done"));
}

} // namespace
