// The written files: the GIF decoded again and held against the level data, the poster, and
// what a failed write leaves behind.
#include "exporter/ModelExport.h"

#include <filesystem>
#include <fstream>
#include <numeric>

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/platform/Png.h"
#include "engine/prefs/Prefs.h"
#include "exporter/ExportFrames.h"
#include "exporter/ExportSource.h"
#include "exporter/GifFile.h"

namespace {

namespace fs = std::filesystem;
using namespace exporter;

constexpr Rgb8 kRed{200, 0, 0}, kGreen{0, 180, 0};

VoxelInfo Cell(int x, int y, int number, Rgb8 c, int id) {
    VoxelInfo v;
    v.x = x, v.y = y, v.Index = number, v.r = c.r, v.g = c.g, v.b = c.b, v.id = id;
    return v;
}

// A 4 x 3 picture over a 3D model of the same front, two cells deep.
ExportModel SmallModel() {
    // A checkerboard with ids running row by row from 1: id = y * 4 + x + 1, stored at index id -
    // 1. The cell at (3, 2) has id 12 and, as 3 + 2 is odd, is green.
    ExportModel m;
    m.name = "Small";
    std::vector<VoxelGrid::Entry> voxels;
    int id = 0;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool red = (x + y) % 2 == 0;
            m.levels["0"].push_back(Cell(x, y, red ? 1 : 2, red ? kRed : kGreen, ++id));
            for (int z = 0; z < 2; ++z)
                voxels.push_back({x, y, z, uint8_t(red ? 1 : 2)});
        }
    // The reverse of the file order, so a GIF that ignored the saved order would paint id 1 first
    // instead of id 12 and be noticed.
    m.paintingOrder["0"] = {12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    m.grid = VoxelGrid::FromEntries(4, 3, 2, voxels);
    // The entries use the same numbers as the voxels above, and the same colours as the level
    // cells written as fractions of 255.
    m.palette = std::make_shared<VoxelPalette>();
    (*m.palette)[1] = engine::Color(kRed.r / 255.0f, 0, 0);
    (*m.palette)[2] = engine::Color(0, kGreen.g / 255.0f, 0);
    return m;
}

class ModelExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests that run at the same time out of each other's
        // folder.
        dir_ = fs::temp_directory_path() / ("export_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed may have left a folder under a reused process id; old files in it
        // would upset the exact listings from Files().
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_))
            names.push_back(e.path().filename().string());
        // directory_iterator gives entries in no fixed order, so they are sorted before being
        // compared. Folders are listed as well as files.
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path dir_;
};

// The canvases hold palette indices, not colours; look them up in palette. A file that cannot be
// read gives a default Decoded with width 0, which the caller must check before indexing a frame.
struct Decoded {
    int width = 0, height = 0;
    std::vector<std::vector<GifByteType>> canvases; // after each frame, every pixel
    std::vector<int> delays;
    bool loops = false;
    std::vector<Rgb8> palette;
};

Decoded Decode(const fs::path& path) {
    Decoded d;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return d;
    if (DGifSlurp(gif) != GIF_OK) {
        DGifCloseFile(gif, &error);
        return d;
    }
    d.width = gif->SWidth, d.height = gif->SHeight;
    for (int i = 0; gif->SColorMap && i < gif->SColorMap->ColorCount; ++i) {
        const GifColorType& c = gif->SColorMap->Colors[i];
        d.palette.push_back({c.Red, c.Green, c.Blue});
    }
    // One canvas is carried through all frames, so a pixel that a frame leaves out keeps its
    // earlier value. Disposal modes are not applied: this suits only frames that are drawn over
    // the previous picture.
    std::vector<GifByteType> canvas(size_t(d.width) * d.height, 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& img = gif->SavedImages[i];
        GraphicsControlBlock gcb;
        DGifSavedExtensionToGCB(gif, i, &gcb);
        // GIF delays count hundredths of a second.
        d.delays.push_back(gcb.DelayTime);
        for (int e = 0; e < img.ExtensionBlockCount; ++e)
            if (img.ExtensionBlocks[e].Function == APPLICATION_EXT_FUNC_CODE &&
                std::string(reinterpret_cast<char*>(img.ExtensionBlocks[e].Bytes), 11) == "NETSCAPE2.0")
                d.loops = true;
        // A frame may cover just part of the canvas. Its pixel (2, 1) with Left 10 and Top 5 lands
        // in column 12 of row 6.
        const GifImageDesc& r = img.ImageDesc;
        for (int y = 0; y < r.Height; ++y)
            for (int x = 0; x < r.Width; ++x) {
                // Without a transparent colour giflib reports -1, which no pixel byte equals, so
                // the whole rectangle is then copied.
                const GifByteType p = img.RasterBits[size_t(y) * r.Width + x];
                if (p != gcb.TransparentColor) canvas[size_t(r.Top + y) * d.width + r.Left + x] = p;
            }
        d.canvases.push_back(canvas);
    }
    DGifCloseFile(gif, &error);
    return d;
}

// A pixel of the cell away from its number: near its top-left corner.
Rgb8 FillOf(const Decoded& d, size_t frame, const FlatLayout& f, const VoxelInfo& v) {
    int x0, y0, x1, y1;
    f.PixelsOf(v.x, v.y, x0, y0, x1, y1);
    return d.palette[d.canvases[frame][size_t(y0 + 3) * d.width + x0 + 3]];
}

// Pixels of the cell in one of the numbers' inks.
int InkedPixels(const Decoded& d, size_t frame, const FlatLayout& f, const VoxelInfo& v) {
    int x0, y0, x1, y1, n = 0;
    f.PixelsOf(v.x, v.y, x0, y0, x1, y1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Compares colours instead of indices, so either ink counts wherever it sits in the
            // palette. The cell's right and bottom edges are exclusive.
            const Rgb8 c = d.palette[d.canvases[frame][size_t(y) * d.width + x]];
            n += c == kInkDark || c == kInkLight;
        }
    return n;
}

TEST_F(ModelExportTest, TheGifGoesFromTheGreysToEveryColourThenTurnsTheModelOnceAndLoops) {
    const ExportModel m = SmallModel();
    const fs::path file = dir_ / "small.gif";
    std::string error;
    ASSERT_TRUE(WriteShareGif(m, file.string(), &error)) << error;
    EXPECT_EQ(Files(), std::vector<std::string>{"small.gif"});
    const Decoded d = Decode(file);
    // These stop the test when decoding failed, before any frame is indexed.
    ASSERT_EQ(d.width, kCanvasSide);
    ASSERT_EQ(d.height, kCanvasSide);
    EXPECT_TRUE(d.loops);
    EXPECT_EQ(d.palette.size(), 256u);
    // The grey picture, one frame per cell (12 < 30), the turn.
    const size_t colouring = 12;
    // Frame 0 is the grey picture, 1 to 12 the colouring and 13 onwards the turn, so
    // canvases[colouring] is the finished flat picture.
    ASSERT_EQ(d.canvases.size(), 1 + colouring + kTurnFrames);
    EXPECT_EQ(d.delays[0], kStartHoldCs);
    const int colouringCs = std::accumulate(d.delays.begin() + 1, d.delays.begin() + 1 + colouring, 0);
    // The hold on the finished picture lies within the delays of these twelve frames; it has no
    // frame of its own.
    EXPECT_EQ(colouringCs, kColouringCs + kFinishedHoldCs);
    const int turnCs = std::accumulate(d.delays.begin() + 1 + colouring, d.delays.end(), 0);
    // One full turn lasts two seconds.
    EXPECT_EQ(turnCs, 200);

    const FlatLayout f = LayOutFlat(m.levels);
    for (const VoxelInfo& v : m.levels.at("0")) {
        EXPECT_EQ(FillOf(d, 0, f, v), GreyOf({v.r, v.g, v.b})) << "cell " << v.id;
        EXPECT_GT(InkedPixels(d, 0, f, v), 50) << "the grey cell " << v.id << " shows its number";
        EXPECT_EQ(FillOf(d, colouring, f, v), (Rgb8{v.r, v.g, v.b})) << "cell " << v.id;
        EXPECT_EQ(InkedPixels(d, colouring, f, v), 0) << "the painted cell " << v.id << " has none";
    }
    // The first colouring frame paints the first cell of the saved order, and no other.
    const VoxelInfo &first = m.levels.at("0")[11], &second = m.levels.at("0")[10];
    // Index 11 is id 12, first in the reversed order, and index 10 is id 11, the next one. After
    // one frame the green cell at (3, 2) is painted while the red one at (2, 2) is still grey.
    EXPECT_EQ(FillOf(d, 1, f, first), (Rgb8{first.r, first.g, first.b}));
    EXPECT_EQ(FillOf(d, 1, f, second), GreyOf({second.r, second.g, second.b}));
    // The turn draws the model over the background in every frame.
    for (size_t i = 1 + colouring; i < d.canvases.size(); ++i) {
        const size_t drawn = std::count_if(d.canvases[i].begin(), d.canvases[i].end(),
                                           [&](GifByteType p) { return d.palette[p] != kBackground; });
        EXPECT_GT(drawn, 1000u) << "frame " << i;
    }
}

TEST_F(ModelExportTest, ThePosterIsSquareWithTheModelAndItsName) {
    const fs::path file = dir_ / "small.png";
    std::string error;
    ASSERT_TRUE(WritePoster(SmallModel(), file.string(), &error)) << error;
    std::optional<engine::PngImage> png = engine::ReadPng(file);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, kPosterSide);
    EXPECT_EQ(png->height, kPosterSide);
    // The name band (bottom rows): ink where the name is written.
    size_t ink = 0;
    // Row 0 is the bottom of the image here. The red byte of each RGBA pixel stands for its
    // brightness, and values under 0x80 count as ink.
    for (int y = 0; y < kPosterSide / 7; ++y)
        for (int x = 0; x < kPosterSide; ++x)
            ink += png->rgba[(size_t(y) * kPosterSide + x) * 4] < 0x80;
    EXPECT_GT(ink, 500u);
    EXPECT_EQ(PosterPathFor("/a/b/Cat 2027-01-02.gif"), "/a/b/Cat 2027-01-02.png");
}

TEST_F(ModelExportTest, AFailedWriteLeavesNoFileAndAnEarlierOneAsItWas) {
    std::string error;
    // The parent folder does not exist and must not be created either, as the empty listing below
    // shows.
    EXPECT_FALSE(WriteShareGif(SmallModel(), (dir_ / "missing" / "x.gif").string(), &error));
    EXPECT_NE(error.find("missing/x.gif"), std::string::npos) << error;
    EXPECT_TRUE(Files().empty());

    // A share is whole or absent: a poster that cannot be written takes the GIF with it.
    fs::create_directories(dir_ / "pair.png");
    error.clear();
    // A folder with the poster's name blocks the write even for a user whom file permissions would
    // not stop.
    EXPECT_FALSE(WriteShareFiles(SmallModel(), (dir_ / "pair.gif").string(), &error));
    EXPECT_NE(error.find("pair.png"), std::string::npos) << error;
    EXPECT_EQ(Files(), std::vector<std::string>{"pair.png"}) << "only the folder in the way";
    // Cleared away so that the last listing can expect old.gif alone.
    fs::remove(dir_ / "pair.png");

    // The disk filling up halfway: the sink refuses bytes after the first few.
    std::ofstream(dir_ / "old.gif") << "earlier";
    error.clear();
    const bool written = WriteFileSafely(
        (dir_ / "old.gif").string(),
        [&](GifFile::Sink& sink) {
            size_t taken = 0;
            // The size is added before the test, so the write that reaches 900 is refused whole,
            // and so is each one after it. A GIF header with 256 colours takes 13 + 768 = 781
            // bytes and would still fit.
            GifFile gif([&](const std::uint8_t* b, size_t n) { return (taken += n) < 900 && sink(b, n); },
                        kCanvasSide, kCanvasSide, std::vector<Rgb8>(256));
            std::vector<std::uint8_t> noise(size_t(kCanvasSide) * kCanvasSide);
            // The values run 0, 138, 25 and so on, with 251 different ones before they repeat. All
            // are valid indices into 256 colours, and they compress poorly, which helps the data
            // outgrow the limit.
            for (size_t i = 0; i < noise.size(); ++i)
                noise[i] = std::uint8_t(i * 7919 % 251);
            const bool ok = gif.Frame(0, 0, kCanvasSide, kCanvasSide, noise, 10) && gif.Finish();
            EXPECT_FALSE(ok);
            EXPECT_NE(gif.error().find("could not be written"), std::string::npos) << gif.error();
            return ok;
        },
        &error);
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.empty());
    // The bytes accepted before the refusal must not have reached old.gif, nor remain under
    // another name.
    EXPECT_EQ(Files(), std::vector<std::string>{"old.gif"}) << "no temporary file is left";
    std::ifstream in(dir_ / "old.gif");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier");
}

TEST(ExportSourceTest, OnlyAFinishedModelIsSharedWithItsSavedOrder) {
    constexpr const char* kLamp = "路灯"; // a shipped model
    // Preferences in memory start empty and leave the user's own untouched.
    auto prefs = engine::Prefs::OpenInMemory();
    std::string error;
    SourceProblem problem = SourceProblem::None;
    EXPECT_FALSE(LoadFinishedModel(TESSERA_RESOURCES_DIR, *prefs, kLamp, &error, &problem));
    EXPECT_EQ(problem, SourceProblem::NotFinished);
    EXPECT_NE(error.find("not been finished"), std::string::npos) << error;

    // The pieces join to a JSON object whose "pros" maps the model's name to its progress, where 1
    // means finished.
    prefs->SetString("userdate", std::string(R"({"pros":{")") + kLamp + R"(":0.5}})");
    EXPECT_FALSE(LoadFinishedModel(TESSERA_RESOURCES_DIR, *prefs, kLamp, &error, &problem));
    EXPECT_EQ(problem, SourceProblem::NotFinished) << "half way is not finished";

    prefs->SetString("userdate", std::string(R"({"pros":{")") + kLamp + R"(":1}})");
    prefs->SetString(std::string("GameDate") + kLamp, R"({"userPoints":{"0":[3,1,2]}})");
    std::optional<ExportModel> m = LoadFinishedModel(TESSERA_RESOURCES_DIR, *prefs, kLamp, &error, &problem);
    ASSERT_TRUE(m) << error;
    // The variable still holds NotFinished from the call before, so success has to write None.
    EXPECT_EQ(problem, SourceProblem::None);
    // The ids come back just as saved. Whether they cover the level is decided later, in
    // PaintingOrder.
    EXPECT_EQ(m->paintingOrder.at("0"), (std::vector<int32_t>{3, 1, 2}));
    EXPECT_FALSE(m->levels.empty());
    ASSERT_TRUE(m->grid);
    EXPECT_GT(m->grid->Count(), 0u);
}

} // namespace
