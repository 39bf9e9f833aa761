// The model maker: a small distinct feature survives the colour merge, a scene is composed with its
// transforms and without its hidden parts (or reduced to its largest model), a picture keeps its
// transparency as empty cells and becomes a relief, the downscale averages areas, and each kind of
// bad input fails with one line and no model.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <jpeglib.h>

#include "engine/platform/Png.h"
#include "modelmaker/ModelMaker.h"
#include "modelmaker/VoxScene.h"
#include "tools/voxwrite/VoxWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A chunk writer for scene fixtures: chunks are appended as the editor lays them out.
struct VoxBuilder {
    // Chunks collect here in call order; File() then puts the header in front of them.
    Bytes children;
    // Writes four bytes, lowest first. The cast to unsigned comes before the shift, so negative
    // values give their two's complement bytes: 150 becomes 150, 0, 0, 0 and -1 becomes four bytes
    // of 255.
    void Int(Bytes& b, std::int32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(std::uint8_t(std::uint32_t(v) >> (8 * i)));
    }
    // The length goes first and no terminating zero follows, so a reader depends on the count
    // alone.
    void Str(Bytes& b, const std::string& s) {
        Int(b, std::int32_t(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    }
    // The number of pairs, then key and value in turn. An empty map still writes its zero count,
    // which the node chunks need to keep the later fields in place.
    void Dict(Bytes& b, const std::map<std::string, std::string>& d) {
        Int(b, std::int32_t(d.size()));
        for (const auto& [k, v] : d)
            Str(b, k), Str(b, v);
    }
    // The header is the four-letter id, the content size and the size of the child chunks. The
    // last is 0 here because these chunks lie flat inside MAIN and have no children of their own.
    void Chunk(const char* id, const Bytes& content) {
        children.insert(children.end(), id, id + 4);
        Int(children, std::int32_t(content.size()));
        Int(children, 0);
        children.insert(children.end(), content.begin(), content.end());
    }
    // A model of size s, its voxels (x, y, z, colour byte) in file axes.
    void Model(int sx, int sy, int sz, const std::vector<std::array<std::uint8_t, 4>>& voxels) {
        // SIZE has to come directly before its XYZI, as the two together form one model. Models
        // are numbered from 0 in the order they are added, and Shape() refers to them by that
        // number.
        Bytes size, xyzi;
        Int(size, sx), Int(size, sy), Int(size, sz);
        Chunk("SIZE", size);
        Int(xyzi, std::int32_t(voxels.size()));
        for (const auto& v : voxels)
            xyzi.insert(xyzi.end(), v.begin(), v.end());
        Chunk("XYZI", xyzi);
    }
    // A rotation of -1 means none: the frame then has no "_r" entry at all. Zero and above are
    // written as the decimal text of the packed rotation byte.
    void Transform(int id, int child, int layer, const std::string& translation, int rotation = -1,
                   bool hidden = false) {
        Bytes b;
        Int(b, id);
        Dict(b, hidden ? std::map<std::string, std::string>{{"_hidden", "1"}}
                       : std::map<std::string, std::string>{});
        // The order is fixed by the format: the child node, a reserved -1, the layer, then the
        // number of frames. One frame follows, so the count is 1.
        Int(b, child), Int(b, -1), Int(b, layer), Int(b, 1);
        std::map<std::string, std::string> frame{{"_t", translation}};
        if (rotation >= 0) frame["_r"] = std::to_string(rotation);
        Dict(b, frame);
        Chunk("nTRN", b);
    }
    void Group(int id, const std::vector<int>& kids) {
        Bytes b;
        // The child count must match the ids written after it, or the chunk's content no longer
        // parses.
        Int(b, id), Dict(b, {}), Int(b, std::int32_t(kids.size()));
        for (int k : kids)
            Int(b, k);
        Chunk("nGRP", b);
    }
    void Shape(int id, int model) {
        Bytes b;
        // One model per shape: the 1 is the model count, followed by the model's number and that
        // model's own empty dictionary.
        Int(b, id), Dict(b, {}), Int(b, 1), Int(b, model), Dict(b, {});
        Chunk("nSHP", b);
    }
    void Layer(int id, bool hidden) {
        Bytes b;
        Int(b, id), Dict(b, hidden ? std::map<std::string, std::string>{{"_hidden", "1"}}
                                   : std::map<std::string, std::string>{});
        // The reserved -1 that ends a layer chunk.
        Int(b, -1);
        Chunk("LAYR", b);
    }
    // MAIN has no content of its own, so its first size is 0 and the second covers all the
    // collected chunks. Call it after the last chunk is added, because the size is taken at that
    // moment.
    Bytes File() {
        Bytes out{'V', 'O', 'X', ' '};
        Int(out, 150);
        out.insert(out.end(), {'M', 'A', 'I', 'N'});
        Int(out, 0), Int(out, std::int32_t(children.size()));
        out.insert(out.end(), children.begin(), children.end());
        return out;
    }
};

// Two one-voxel models: model 0 (colour 1) at the root's place, model 1 (colour 2) moved by
// `translation` and turned by `rotation`; a third on a layer that may be hidden.
Bytes SceneFile(const std::string& translation, int rotation, bool hideLayer, bool breakGraph = false) {
    // The graph is root transform 0, group 1, then three transforms (2, 4, 6), each with its shape
    // (3, 5, 7) for models 0, 1 and 2. The order of the Model() calls sets those model numbers.
    VoxBuilder v;
    v.Model(1, 1, 1, {{0, 0, 0, 1}});
    v.Model(3, 1, 1, {{0, 0, 0, 2}, {1, 0, 0, 2}, {2, 0, 0, 3}});
    v.Model(1, 1, 1, {{0, 0, 0, 4}});
    v.Transform(0, 1, -1, "0 0 0");
    v.Group(1, {2, 4, 6});
    v.Transform(2, 3, 0, "0 0 0");
    v.Shape(3, 0);
    v.Transform(4, 5, 0, translation, rotation);
    // Models run from 0 to 2, so 9 points at nothing: the chunks stay well formed and the graph
    // alone is broken.
    v.Shape(5, breakGraph ? 9 : 1);
    // The third model sits on layer 1 at height 5, clear of the others, so its cell shows at once
    // whether the layer was hidden.
    v.Transform(6, 7, 1, "0 0 5");
    v.Shape(7, 2);
    v.Layer(0, false);
    v.Layer(1, hideLayer);
    return v.File();
}

// The filled cells of a model, as (x, y, z) -> colour byte in game axes.
std::map<std::array<int, 3>, int> Cells(const VoxelModel& m) {
    std::map<std::array<int, 3>, int> out;
    for (int z = 0; z < m.SizeZ(); ++z)
        for (int y = 0; y < m.SizeY(); ++y)
            for (int x = 0; x < m.SizeX(); ++x)
                if (m.At(x, y, z)) out[{x, y, z}] = m.At(x, y, z);
    return out;
}

// The callback sees rows from the top down, while the encoder's buffer starts at the bottom row.
// In a picture 3 high, row 0 is therefore copied to buffer row 2.
Bytes Png(int w, int h, const std::function<std::array<std::uint8_t, 4>(int x, int row)>& pixel) {
    std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x) {
            auto p = pixel(x, row);
            std::memcpy(&rgba[(std::size_t(h - 1 - row) * w + x) * 4], p.data(), 4); // bottom-up
        }
    std::string png = *engine::EncodePng(w, h, rgba);
    return Bytes(png.begin(), png.end());
}

Bytes Jpeg(int w, int h, const std::function<std::array<std::uint8_t, 3>(int x, int row)>& pixel) {
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    // The error handler must be in place before jpeg_create_compress, which may already report
    // through it.
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null pointer and size 0 the library allocates the buffer itself and grows it as
    // needed. The caller owns it afterwards, hence the free() below.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = unsigned(w), info.image_height = unsigned(h);
    info.input_components = 3, info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that has to be set first; the quality
    // comes after, or the defaults would overwrite it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(std::size_t(w) * 3);
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < w; ++x) {
            auto p = pixel(x, int(info.next_scanline));
            std::memcpy(&row[std::size_t(x) * 3], p.data(), 3);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    // Finishing flushes the last data and sets the final pointer and size, so the bytes can be
    // copied only after this call.
    jpeg_finish_compress(&info);
    Bytes bytes(out, out + size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

std::optional<MadeModel> Make(const Bytes& bytes, std::string& error, MakerOptions options = {}) {
    return MakeModel(bytes, options, error);
}

} // namespace

TEST(ModelMaker, ATinyDistinctFeatureSurvivesTheMergeOfALargeArea) {
    // A 40 x 20 front in 40 close shades of green, with two red "eyes".
    VoxelModel m(40, 20, 1);
    // Palette entry i belongs to colour byte i + 1, since byte 0 means an empty cell. Column x is
    // painted with byte x + 1 and the eyes with 51, which is entry 50.
    for (int i = 0; i < 40; ++i)
        m.palette[std::size_t(i)] = {std::uint8_t(20 + i), std::uint8_t(120 + 2 * i), 40, 255};
    m.palette[50] = {220, 20, 30, 255};
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            m.Set(x, y, 0, std::uint8_t(x + 1));
    m.Set(10, 10, 0, 51), m.Set(30, 10, 0, 51);
    std::string error;
    auto made = Make(WriteVox(m, "eyes"), error);
    ASSERT_TRUE(made) << error;
    // The 40 greens and the red, counted before the merge.
    EXPECT_EQ(made->level.sourceColours, 41);
    ASSERT_LE(made->level.numberColours.size(), 19u);
    std::set<int> numbers;
    int red = 0;
    for (const LevelCell& c : made->level.cells) {
        numbers.insert(c.number);
        if (c.x == 10 && c.y == 10) red = c.number;
    }
    // Numbers start at 1 and the highest equals the count of colours, so number n finds its colour
    // at index n - 1, as the lookup of red does below.
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), int(made->level.numberColours.size()));
    ASSERT_GT(red, 0);
    EXPECT_EQ(made->level.numberColours[std::size_t(red - 1)], (Rgba8{220, 20, 30, 255}));
    // The comparison works both ways: both eyes have the red number, and no green cell was merged
    // into it.
    for (const LevelCell& c : made->level.cells)
        EXPECT_EQ(c.number == red, (c.x == 10 || c.x == 30) && c.y == 10) << c.x << "," << c.y;
    // 40 x 20 cells, kept as text in the record.
    EXPECT_EQ(made->mapinfo.BoxTotal, "800");
}

TEST(ModelMaker, ASceneIsComposedWithItsTransformsAndWithoutHiddenLayers) {
    // The expected cells are shifted so that the lowest corner of the visible scene is at 0. Moved
    // right by 4, model 1 covers x 3 to 5 around its centre. Moved up by 2, it covers x -1 to 1,
    // so all cells shift by 1 and model 0 lands at x 1. The quarter turn is byte 1 + 32 = 33.
    struct Case {
        const char* what;
        std::string translation;
        int rotation;
        bool hideLayer;
        std::map<std::array<int, 3>, int> cells; // game axes: x, y = file z, z = file y
        const char* summary;
    };
    // Model 1 (3 x 1 x 1) turns about its centre cell (1, 0, 0).
    const std::vector<Case> cases = {
        {"moved right by 4",
         "4 0 0",
         -1,
         true,
         {{{0, 0, 0}, 1}, {{3, 0, 0}, 2}, {{4, 0, 0}, 2}, {{5, 0, 0}, 3}},
         "scene of 3 models"},
        {"moved up by 2",
         "0 0 2",
         -1,
         true,
         {{{1, 0, 0}, 1}, {{0, 2, 0}, 2}, {{1, 2, 0}, 2}, {{2, 2, 0}, 3}},
         "scene of 3 models"},
        // Rotation byte: row 0 takes column 1, row 1 column 0 negated: a quarter turn about the
        // file's z axis, so the row of three runs along the file's y (the game's depth), end first.
        {"turned a quarter and raised",
         "0 0 2",
         1 | (0 << 2) | 32,
         true,
         {{{0, 0, 1}, 1}, {{0, 2, 0}, 3}, {{0, 2, 1}, 2}, {{0, 2, 2}, 2}},
         "scene of 3 models"},
        {"hidden layer shown",
         "4 0 0",
         -1,
         false,
         {{{0, 0, 0}, 1}, {{3, 0, 0}, 2}, {{4, 0, 0}, 2}, {{5, 0, 0}, 3}, {{0, 5, 0}, 4}},
         "scene of 3 models"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto made = Make(SceneFile(c.translation, c.rotation, c.hideLayer), error);
        ASSERT_TRUE(made) << c.what << ": " << error;
        // Whole maps are compared, so a cell too many, such as one from the hidden layer, fails as
        // surely as a missing one.
        EXPECT_EQ(Cells(made->model), c.cells) << c.what;
        // The summary counts the models in the file, so it says 3 even when the hidden layer
        // leaves two of them in the scene.
        EXPECT_TRUE(made->summary.starts_with(c.summary)) << c.what << ": " << made->summary;
    }
}

TEST(ModelMaker, ABrokenSceneFallsBackToItsLargestModelAndSaysSo) {
    std::string error;
    auto made = Make(SceneFile("4 0 0", -1, true, /*breakGraph=*/true), error);
    ASSERT_TRUE(made) << error;
    // Model 1 is the largest with its three voxels. The translation of 4 must not show, since the
    // scene's transforms are given up along with the graph.
    EXPECT_EQ(made->model.SizeX(), 3);
    EXPECT_EQ(Cells(made->model),
              (std::map<std::array<int, 3>, int>{{{0, 0, 0}, 2}, {{1, 0, 0}, 2}, {{2, 0, 0}, 3}}));
    EXPECT_TRUE(made->summary.starts_with("largest of 3 models (the scene could not be composed)"))
        << made->summary;
}

TEST(ModelMaker, APicturesTransparencyIsEmptyAndItsDarkerCellsRise) {
    // 4 x 3: a transparent top-left pixel, black left column, white elsewhere.
    Bytes png = Png(4, 3, [](int x, int row) -> std::array<std::uint8_t, 4> {
        // This test has to come first: the corner also has x == 0 and would otherwise turn opaque
        // black.
        if (x == 0 && row == 0) return {0, 0, 0, 0};
        return x == 0 ? std::array<std::uint8_t, 4>{0, 0, 0, 255}
                      : std::array<std::uint8_t, 4>{255, 255, 255, 255};
    });
    std::string error;
    auto made = Make(png, error);
    ASSERT_TRUE(made) << error;
    // 4 x 3 pixels less the transparent one.
    EXPECT_EQ(made->level.cells.size(), 11u);
    EXPECT_EQ(made->level.numberColours.size(), 2u);
    for (const LevelCell& c : made->level.cells) {
        // Cells count y upwards, so the picture's top row, 0, is y = 2 here.
        EXPECT_FALSE(c.x == 0 && c.y == 2) << "the transparent pixel (top-left) is a cell";
        EXPECT_EQ(c.z, c.x == 0 ? 0 : 1) << c.x << "," << c.y;
    }
    // The tile is two voxels deep and white starts one step behind black: black fills z 0 and 1,
    // white z 1 and 2, which makes three layers.
    EXPECT_EQ(made->model.SizeZ(), 3);
    EXPECT_EQ(made->model.At(2, 1, 2), made->model.At(2, 1, 1)) << "the tile is two voxels deep";
}

TEST(ModelMaker, APictureIsScaledDownByAreaAveraging) {
    // 4 x 2 to 2 x 1: each cell the mean of a 2 x 2 block; half-transparent blocks keep their colour.
    RgbaPicture p{4, 2, {}};
    auto put = [&](std::array<std::uint8_t, 4> c) { p.rgba.insert(p.rgba.end(), c.begin(), c.end()); };
    put({0, 0, 0, 255}), put({100, 0, 0, 255}), put({200, 50, 0, 255}), put({0, 0, 0, 0});
    put({0, 0, 0, 255}), put({100, 0, 0, 255}), put({200, 50, 0, 255}), put({0, 0, 0, 0});
    // The left block averages red 0, 100, 0, 100 to 50. The right block has two opaque and two
    // clear pixels: colour is weighted by alpha and stays 200, 50, 0, while alpha averages 127.5
    // and rounds to 128.
    RgbaPicture s = Downscale(p, 2);
    ASSERT_EQ(s.width, 2);
    ASSERT_EQ(s.height, 1);
    EXPECT_EQ(std::vector<int>(s.rgba.begin(), s.rgba.end()),
              (std::vector<int>{50, 0, 0, 255, 200, 50, 0, 128}));
    // A scale that is not whole: 3 -> 2 gives the middle pixel half to each side.
    RgbaPicture q{3, 1, {0, 0, 0, 255, 90, 90, 90, 255, 180, 180, 180, 255}};
    // Each new pixel covers one and a half old ones: (0 + 90 / 2) / 1.5 = 30 on the left and (90 /
    // 2 + 180) / 1.5 = 150 on the right.
    RgbaPicture t = Downscale(q, 2);
    EXPECT_EQ(std::vector<int>(t.rgba.begin(), t.rgba.end()),
              (std::vector<int>{30, 30, 30, 255, 150, 150, 150, 255}));
    EXPECT_EQ(Downscale(q, 8).width, 3) << "never scaled up";

    // Through the maker: a 600 x 300 picture becomes 128 x 64 cells, or 256 x 128 with the setting.
    Bytes png = Png(600, 300, [](int x, int) -> std::array<std::uint8_t, 4> {
        return x < 300 ? std::array<std::uint8_t, 4>{200, 30, 30, 255}
                       : std::array<std::uint8_t, 4>{30, 30, 200, 255};
    });
    std::string error;
    // The longer side is brought to the setting and the other keeps the proportion: 300 * 128 /
    // 600 = 64. A setting of 999 gives the same size as 256, the upper limit.
    for (auto [side, w, h] : {std::tuple{128, 128, 64}, {256, 256, 128}, {999, 256, 128}}) {
        auto made = Make(png, error, MakerOptions{side, true});
        ASSERT_TRUE(made) << error;
        EXPECT_EQ(made->level.sizeX, w) << side;
        EXPECT_EQ(made->level.sizeY, h) << side;
        EXPECT_NE(made->summary.find("scaled to"), std::string::npos);
    }
}

TEST(ModelMaker, AJpegPictureIsQuantisedToAtMostNineteenNumbers) {
    // A smooth gradient of hundreds of colours.
    Bytes jpeg = Jpeg(64, 64, [](int x, int row) {
        // The largest value is 63 * 4 = 252, so the gradient never wraps round in a byte.
        return std::array<std::uint8_t, 3>{std::uint8_t(x * 4), std::uint8_t(row * 4), 128};
    });
    std::string error;
    auto made = Make(jpeg, error);
    ASSERT_TRUE(made) << error;
    EXPECT_EQ(made->level.cells.size(), 64u * 64u);
    // The lower bound matters as well: a quantiser that reduced the gradient to a few numbers
    // would pass the limit of 19.
    EXPECT_GT(made->level.numberColours.size(), 10u);
    EXPECT_LE(made->level.numberColours.size(), 19u);
}

TEST(ModelMaker, BadInputFailsWithOneLineAndNoModel) {
    VoxelModel one(2, 2, 2);
    one.palette[0] = {10, 20, 30, 255};
    one.Set(0, 0, 0, 1);
    Bytes good = WriteVox(one, "m");
    // Only the tail is cut, so the file is still recognised as a voxel model and must fail as
    // damaged, not as an unknown kind.
    Bytes truncated(good.begin(), good.begin() + long(good.size()) - 6);
    Bytes empty = WriteVox(VoxelModel(2, 2, 2), "m");
    Bytes flat = Png(8, 8, [](int, int) -> std::array<std::uint8_t, 4> { return {90, 90, 90, 255}; });
    Bytes clear = Png(8, 8, [](int, int) -> std::array<std::uint8_t, 4> { return {90, 90, 90, 0}; });
    Bytes png = Png(8, 8, [](int x, int) -> std::array<std::uint8_t, 4> {
        // Eight shades from 0 to 210, so the picture has enough colours and the cut is the one
        // thing wrong with it below.
        return {std::uint8_t(x * 30), 0, 0, 255};
    });
    Bytes jpeg = Jpeg(8, 8, [](int x, int) {
        return std::array<std::uint8_t, 3>{std::uint8_t(x * 30), 0, 0};
    });
    const std::string text = "hello, not a model";
    struct Case {
        const char* what;
        Bytes bytes;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"text", Bytes(text.begin(), text.end()), "neither a voxel-editor model nor a PNG or JPEG picture"},
        {"nothing", {}, "neither a voxel-editor model nor a PNG or JPEG picture"},
        {"cut .vox", truncated, "damaged"},
        {"empty .vox", empty, "no voxels"},
        {"one-colour picture", flat, "single colour"},
        {"transparent picture", clear, "fully transparent"},
        {"cut PNG", Bytes(png.begin(), png.begin() + long(png.size()) / 2), "damaged"},
        {"cut JPEG", Bytes(jpeg.begin(), jpeg.begin() + 40), "damaged"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Make(c.bytes, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        // The message must stay a single line, whatever the input was.
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
    }

    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("modelmaker-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string error;
    EXPECT_FALSE(MakeModelFromFile(dir, {}, error));
    EXPECT_NE(error.find("folder"), std::string::npos) << error;
    EXPECT_FALSE(MakeModelFromFile(dir / "missing.vox", {}, error));
    EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
    {
        // The inner block closes the file before it is read; otherwise the last byte might still
        // sit in the stream's buffer.
        std::ofstream big(dir / "big.vox", std::ios::binary);
        big.seekp(std::streamoff(kMaxFileBytes));
        big.put('x'); // a sparse file one byte past the budget
    }
    EXPECT_FALSE(MakeModelFromFile(dir / "big.vox", {}, error));
    EXPECT_NE(error.find("larger than 64 MiB"), std::string::npos) << error;
    fs::remove_all(dir);
}

TEST(ModelMaker, ModelsPastTheFaceBudgetAreRefused) {
    // A 128-cell checkerboard cube shows every face of every voxel: over a million.
    VoxelModel m(128, 128, 128);
    m.palette[0] = {200, 0, 0, 255};
    m.palette[1] = {0, 0, 200, 255};
    // Filled cells are those with an even sum of coordinates, so no two share a face. Half of 128
    // cubed is 1,048,576 voxels, and six faces each make 6,291,456. The colour follows x: 1 on
    // even columns, 2 on odd ones.
    for (int z = 0; z < 128; ++z)
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                if ((x + y + z) % 2 == 0) m.Set(x, y, z, std::uint8_t(1 + (x % 2)));
    std::string error;
    EXPECT_FALSE(Make(WriteVox(m, "c"), error));
    EXPECT_NE(error.find("faces"), std::string::npos) << error;
}
