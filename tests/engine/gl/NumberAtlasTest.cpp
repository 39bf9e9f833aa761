/*
 * Builds the 8 by 8 number texture and judges it by counting opaque texels cell by cell. The
 * parameterised tests run once with a sans-serif font looked up on the machine and once with no
 * font, and the font run is skipped when the lookup finds nothing. A separate test passes a font
 * path that cannot be opened and expects a logged error together with a usable texture.
 */
#include "engine/gl/NumberAtlas.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/Log.h"

namespace engine::gl {
namespace {

constexpr int kCell = 64;

struct InkStats {
    int total = 0, top = 0, bottom = 0, border = 0;
    std::vector<uint8_t> alpha;
};

// Ink of atlas cell (column, row), rows counted from the bottom of the texture.
InkStats CellInk(const Texture& atlas, int column, int row) {
    InkStats s;
    // Integer division makes this 3 texels, the strip along the cell sides that must stay free of
    // ink.
    int margin = kCell / 20;
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x) {
            // Four bytes per texel with alpha last. Number 10 is in column 2 of row 1, so its
            // first texel is at (64 * 512 + 128) * 4 = 131584.
            size_t i = (size_t(row * kCell + y) * atlas.width() + column * kCell + x) * 4;
            uint8_t a = atlas.pixels()[i + 3];
            // Stored before the threshold check, so alpha keeps all 64 * 64 values and can be
            // indexed as y * kCell + x.
            s.alpha.push_back(a);
            if (a < 128) continue;
            ++s.total;
            (y >= kCell / 2 ? s.top : s.bottom) += 1;
            if (x < margin || y < margin || x >= kCell - margin || y >= kCell - margin) ++s.border;
        }
    return s;
}

class NumberAtlasTest : public ::testing::TestWithParam<bool> {
protected:
    TexturePtr Make() {
        if (!GetParam()) return NumberAtlas::Build(kCell, nullptr);
        auto font = SystemFont::Find("sans-serif", true);
        if (!font) return nullptr;
        return NumberAtlas::Build(kCell, &*font);
    }
};

TEST_P(NumberAtlasTest, EveryNumberHasItsOwnInkInsideItsCell) {
    TexturePtr atlas = Make();
    if (!atlas) GTEST_SKIP() << "no system font installed";
    ASSERT_EQ(atlas->width(), kCell * 8);
    ASSERT_EQ(atlas->height(), kCell * 8);
    std::set<std::vector<uint8_t>> distinct;
    for (int n = 0; n < 64; ++n) {
        InkStats s = CellInk(*atlas, n % 8, n / 8);
        // 4096 / 50 is 81, so a cell needs at least 82 opaque texels to count as drawn.
        EXPECT_GT(s.total, kCell * kCell / 50) << "number " << n << " is missing";
        EXPECT_EQ(s.border, 0) << "number " << n << " reaches the cell edge and bleeds into its neighbour";
        distinct.insert(s.alpha);
    }
    EXPECT_EQ(distinct.size(), 64u) << "two numbers share one picture (wrong cell order?)";
}

TEST_P(NumberAtlasTest, NumbersStandUprightWithRowZeroAtTheBottom) {
    TexturePtr atlas = Make();
    if (!atlas) GTEST_SKIP() << "no system font installed";
    // A 7 carries its bar at the top; flipped rows would put the weight at the bottom.
    InkStats seven = CellInk(*atlas, 7, 0);
    EXPECT_GT(seven.top, seven.bottom);
    // Two-digit numbers are wider than one-digit ones: 10 sits at column 2 of row 1.
    auto width = [&](int n) {
        InkStats s = CellInk(*atlas, n % 8, n / 8);
        // Start values that any inked texel replaces. A blank cell would return -1 - 64 = -65,
        // which cannot pass as the wider number.
        int lo = kCell, hi = -1;
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x)
                if (s.alpha[size_t(y) * kCell + x] >= 128) lo = std::min(lo, x), hi = std::max(hi, x);
        return hi - lo;
    };
    EXPECT_GT(width(10), width(1));
    EXPECT_GT(width(48), width(4));
}

INSTANTIATE_TEST_SUITE_P(Fonts, NumberAtlasTest, ::testing::Values(true, false),
                         [](const auto& param) { return param.param ? "SystemFont" : "BlockDigits"; });

TEST(NumberAtlas, UnreadableFontFallsBackToBlockDigits) {
    FontFile missing{"/nonexistent/font.ttf", 0};
    LogCapture log;
    TexturePtr atlas = NumberAtlas::Build(kCell, &missing);
    ASSERT_TRUE(atlas);
    EXPECT_TRUE(log.HasErrors());
    EXPECT_GT(CellInk(*atlas, 5, 0).total, 0);
}

} // namespace
} // namespace engine::gl
