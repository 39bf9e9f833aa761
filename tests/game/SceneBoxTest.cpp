#include <gtest/gtest.h>

#include <string>

#include "game/SceneBox.h"

namespace {

// A cell's number matches the chosen colour's text only when that text is the number's own
// decimal text, as comparing the texts did.
TEST(CellNumber, MatchesOnlyItsOwnDecimalText) {
    struct Case {
        int32_t value;
        const char* text;
        bool matches;
    };
    const Case cases[] = {{7, "7", true},   {7, "07", false}, {7, "7 ", false},
                          {7, "", false},   {0, "0", true},   {0, "", false},
                          {0, "x", false},  {19, "19", true}, {19, "1", false},
                          {-3, "-3", true}, {-3, "3", false}, {2147483647, "2147483647", true}};
    for (const Case& c : cases) {
        const CellNumber number(c.value);
        const std::string text = c.text;
        EXPECT_EQ(number == text, c.matches) << c.value << " / \"" << c.text << "\"";
        EXPECT_EQ(text == number, c.matches) << c.value << " / \"" << c.text << "\"";
        EXPECT_EQ(number != text, !c.matches) << c.value << " / \"" << c.text << "\"";
        EXPECT_EQ(CellNumber::Of(text) == number, c.matches) << c.value << " / \"" << c.text << "\"";
    }
    EXPECT_EQ(CellNumber::Of("x"), std::nullopt);
    EXPECT_EQ(CellNumber::Of("12")->value(), 12);
}

TEST(CellNumber, ReadsAsItsDecimalText) {
    const CellNumber number(42);
    const std::string text = number;
    EXPECT_EQ(text, "42");
    EXPECT_EQ(number.text(), "42");
    EXPECT_EQ(CellNumber("13").value(), 13);
    EXPECT_EQ(CellNumber("not a number").value(), 0);
    // A box keeps its number and the lightness of its true colour, which the recolour greys by.
    const SceneBox box(CellNumber(5), {10, 200, 30, 255}, {1, 2, 0}, 0, 0, 9,
                       {10 / 255.0f, 200 / 255.0f, 30 / 255.0f});
    EXPECT_EQ(box.number, "5");
    EXPECT_FLOAT_EQ(box.colorGary, 0.22f * 10 / 255 + 0.707f * 200 / 255 + 0.071f * 30 / 255);
}

} // namespace
