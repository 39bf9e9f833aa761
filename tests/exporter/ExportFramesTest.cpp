// What the shared picture shows before any file: the painting order, the frame groups, the palette.
#include "exporter/ExportFrames.h"

#include <numeric>

#include <gtest/gtest.h>

namespace {

using namespace exporter;

VoxelInfo Cell(int x, int y, int z, int number, Rgb8 c, int id) {
    VoxelInfo v;
    v.x = x, v.y = y, v.z = z, v.Index = number, v.r = c.r, v.g = c.g, v.b = c.b, v.id = id;
    return v;
}

constexpr Rgb8 kRed{200, 0, 0}, kGreen{0, 180, 0}, kBlue{0, 0, 220};

// Levels "2" (bottom) and "10": as text "10" sorts first, as numbers it comes last.
LevelMap Levels() {
    // Ids are unique across both levels, so a list of ids alone shows the order. In level "2" ids
    // 1, 2, 3 have depths 2, 0, 1 and the smallest z is in front, so front to back reads 2, 3, 1.
    LevelMap m;
    m["2"] = {Cell(0, 0, 2, 2, kGreen, 1), Cell(1, 0, 0, 1, kRed, 2), Cell(2, 0, 1, 1, kRed, 3)};
    m["10"] = {Cell(0, 1, 0, 1, kRed, 4), Cell(1, 1, 0, 2, kGreen, 5)};
    return m;
}

std::vector<int> Ids(const std::vector<const VoxelInfo*>& cells) {
    std::vector<int> ids;
    for (const VoxelInfo* v : cells)
        ids.push_back(v->id);
    return ids;
}

TEST(ExportFramesTest, ThePaintingOrderIsTheSavedOneOrElseFrontToBack) {
    const LevelMap levels = Levels();
    struct Case {
        const char* what;
        std::vector<int32_t> saved; // level "2"
        std::vector<int> expected;  // both levels
        int fallbacks;
    };
    // Level "10" has no saved order: its cells share a depth and keep their file order.
    const Case cases[] = {
        {"the saved order", {3, 1, 2}, {3, 1, 2, 4, 5}, 1},
        {"one id short", {3, 1}, {2, 3, 1, 4, 5}, 2},
        {"an id of no cell", {3, 1, 9}, {2, 3, 1, 4, 5}, 2},
        {"an id twice", {3, 3, 1}, {2, 3, 1, 4, 5}, 2},
    };
    for (const Case& c : cases) {
        // No count can be -1, so a call that leaves this unwritten fails the check below.
        int fallbacks = -1;
        // Level "10" gets no order and accounts for one fallback in every case. The count reaches
        // 2 when the ids saved for level "2" do not match its cells one to one; that whole level
        // then goes by depth.
        const auto order = PaintingOrder(levels, {{"2", c.saved}}, &fallbacks);
        EXPECT_EQ(Ids(order), c.expected) << c.what;
        EXPECT_EQ(fallbacks, c.fallbacks) << c.what;
    }
    const auto both = PaintingOrder(levels, {{"2", {2, 1, 3}}, {"10", {5, 4}}});
    EXPECT_EQ(Ids(both), (std::vector<int>{2, 1, 3, 5, 4}));
}

TEST(ExportFramesTest, EveryModelColoursInTheSameTimeInAtMostThirtyFrames) {
    // The sizes lie below, at and past the frame limit. With 31 cells in 30 frames one group must
    // take the cell left over and holds 2.
    for (int cells : {1, 7, 30, 31, 4000, 65536}) {
        const ColouringPlan plan = PlanColouring(cells);
        ASSERT_EQ(plan.cellsShown.size(), plan.delaysCs.size());
        EXPECT_EQ(int(plan.cellsShown.size()), std::min(cells, kColouringFrames)) << cells;
        EXPECT_EQ(std::accumulate(plan.delaysCs.begin(), plan.delaysCs.end(), 0), kColouringCs) << cells;
        EXPECT_EQ(plan.cellsShown.back(), cells);
        for (size_t i = 0; i < plan.cellsShown.size(); ++i) {
            // cellsShown is a running total, so strict growth means each frame paints at least one
            // new cell.
            EXPECT_GT(plan.cellsShown[i], i ? plan.cellsShown[i - 1] : 0) << cells << " frame " << i;
            EXPECT_GT(plan.delaysCs[i], 0);
        }
        // Groups are even: no frame carries more than one cell over another.
        for (size_t i = 1; i < plan.cellsShown.size(); ++i) {
            const int group = plan.cellsShown[i] - plan.cellsShown[i - 1];
            EXPECT_LE(std::abs(group - cells / int(plan.cellsShown.size())), 1) << cells;
        }
    }
}

TEST(ExportFramesTest, ThePaletteHoldsModelColoursThenGreysThenTheBackgroundAndInksThenShades) {
    // kRed is passed again although the levels already hold it. It must not take a second entry,
    // hence 3 model colours and not 4.
    const Palette p = MakePalette(Levels(), {kBlue, kRed});
    ASSERT_EQ(p.colours.size(), 256u);
    EXPECT_EQ(p.modelColours, 3);
    EXPECT_EQ(p.colours[0], kRed) << "colour number 1 first";
    EXPECT_EQ(p.colours[1], kGreen);
    EXPECT_EQ(p.colours[2], kBlue) << "the 3D model's own colour after the level's";
    // Only the level's two colours get a grey; kBlue comes from the 3D model alone. The greys fill
    // entries 3 and 4, which puts the background at 3 + 2 = 5.
    EXPECT_EQ(p.greys, 2);
    EXPECT_EQ(p.colours[3], GreyOf(kRed));
    EXPECT_EQ(p.colours[4], GreyOf(kGreen));
    EXPECT_EQ(p.background, 5);
    EXPECT_EQ(p.colours[5], kBackground);
    EXPECT_EQ(p.colours[6], kInkDark);
    EXPECT_EQ(p.colours[7], kInkLight);
    EXPECT_EQ(p.InkFor({200, 200, 200}), 6) << "dark numbers on a light grey";
    EXPECT_EQ(p.InkFor({60, 60, 60}), 7);
    EXPECT_EQ(p.Exact(kGreen), 1);
    EXPECT_EQ(p.Exact(GreyOf(kGreen)), 4);
    EXPECT_EQ(p.Exact({1, 2, 3}), -1);
    // A darker red than any model colour finds a shade of red, and black (the unchanged entry's
    // colour) never finds the unchanged entry.
    const Rgb8 shade = p.colours[p.Nearest({110, 0, 0})];
    EXPECT_GT(shade.r, 60);
    EXPECT_LT(shade.r, 200);
    EXPECT_EQ(shade.g, 0);
    EXPECT_NE(p.Nearest({0, 0, 0}), kUnchanged);
}

TEST(ExportFramesTest, TheFlatPictureIsCentredOnTheSquareCanvasWithYUp) {
    const FlatLayout f = LayOutFlat(Levels());
    EXPECT_EQ(f.cellsX, 3);
    EXPECT_EQ(f.cellsY, 2);
    int x0, y0, x1, y1, u0, v0, u1, v1;
    f.PixelsOf(0, 0, x0, y0, x1, y1);
    // The far corner of the 3 x 2 bounds. No cell lies there, but PixelsOf works from a position
    // alone.
    f.PixelsOf(2, 1, u0, v0, u1, v1);
    EXPECT_GT(y0, v0) << "row y = 0 lies below row 1";
    // The right edge u1 is exclusive, so kCanvasSide - u1 is the margin right of the last column
    // and must equal the margin x0 on the left.
    EXPECT_EQ(x0, kCanvasSide - u1) << "centred across";
    EXPECT_GT(x0, 0);
    EXPECT_LT(u1, kCanvasSide);
}

} // namespace
