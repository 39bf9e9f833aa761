// The GL renderer drawn for real: a window on a private X server, Mesa's software rasteriser,
// and small meshes built here whose pixels are read back and checked.
#include "engine/gl/GlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Screen.h"
#include "engine/ui/DrawList.h"
#include "tests/e2e/screenshot/GlContext.h"

namespace engine::gl {
namespace {

// The window holds 4 by 2 cells, 320 x 160 pixels, and the fixture's camera shows 4 by 2 world
// units in it, so one unit is 80 pixels. World point (1.5, 0.5) lands on pixel (120, 40). The
// pixel positions in the tests rest on this scale.
constexpr int kCellPixels = 80;
constexpr int kWidth = 4 * kCellPixels, kHeight = 2 * kCellPixels;
// Pure blue, which the meshes drawn here avoid: tests take a pixel of (0, 0, 255) to mean that
// nothing was drawn there.
const Color kBackground{0, 0, 1, 1};

// The channels are ints, not bytes, so that differences between two colours can go negative.
// Luma's weights add up to 1000, which keeps white at 255; the division rounds down.
struct Rgb {
    int r, g, b;
    int Luma() const { return (299 * r + 587 * g + 114 * b) / 1000; }
};

// The GL context is made once for the suite, while each test gets its own engine, renderer and
// camera. Tests build meshes with AddCell or Cube, hang them in the scene with AddRenderer, then
// read the picture with Draw and judge it through At, Inside and CountNear.
class GlRendererTest : public ::testing::Test {
protected:
    // Runs once before the first test. A non-empty reason from whyNot() is kept in skip_, and
    // every test then skips itself in SetUp.
    static void SetUpTestSuite() {
        gl_ = new tessera::testing::GlContext(kWidth, kHeight);
        skip_ = gl_->whyNot();
    }
    static void TearDownTestSuite() {
        delete gl_;
        gl_ = nullptr;
    }

    // The skip has to come before Init, which needs the context. GoogleTest still calls TearDown
    // after a skip in SetUp, so TearDown looks at skip_ as well.
    void SetUp() override {
        if (!skip_.empty()) GTEST_SKIP() << skip_;
        ASSERT_TRUE(renderer_.Init());
        Screen& screen = Screen::Of(run_);
        screen.width = kWidth;
        screen.height = kHeight;
        // An orthographic camera that shows the model-space square (0..4, 0..2) exactly.
        Node* camNode = run_.scene().CreateNode("Camera");
        // The centre of the 4 x 2 square, in front of the meshes, which lie at z 0 and beyond; the
        // view runs along +z.
        camNode->SetPosition({2, 1, -10});
        camera_ = camNode->AddComponent<Camera>();
        camera_->orthographic = true;
        // Half the visible height in world units: 2 units over 160 pixels give 80 pixels a unit,
        // and the 2:1 window makes the width 4 units.
        camera_->orthographicSize = 1;
        camera_->clearFlags = CameraClearFlags::SolidColor;
        camera_->backgroundColor = kBackground;
    }

    void TearDown() override {
        if (skip_.empty()) {
            // Any GL call of the test may have set the error flag, so a failure here names the
            // test but not the call.
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "the renderer left a GL error behind";
        }
    }

    // One painting cell at (x, y): fill, painted flag, number, shown flag.
    static void AddCell(Mesh& m, int x, int y, Color fill, bool painted, int number, bool shown) {
        // Index of the cell's first corner. Corners go lower left, upper left, upper right, lower
        // right, so the k-th cell added owns vertices 4k to 4k + 3; tests that edit one cell count
        // on this.
        uint32_t n = uint32_t(m.vertices.size());
        float fx = float(x), fy = float(y);
        m.vertices.insert(m.vertices.end(),
                          {{fx, fy, 0}, {fx, fy + 1, 0}, {fx + 1, fy + 1, 0}, {fx + 1, fy, 0}});
        // The painted flag travels in the colour's alpha, 0 for painted and 1 for unpainted, so
        // whatever alpha the caller passed is overwritten.
        fill.a = painted ? 0.0f : 1.0f;
        m.colors.insert(m.colors.end(), 4, fill.ToColor32());
        // The number picks one tile of an 8 x 8 grid, each 0.125 wide: 7 gives u 0.875, v 0, and
        // 10 gives u 0.25, v 0.125. Numbers 0 to 63 stay within the texture.
        float u = (number % 8) * 0.125f, v = (number / 8) * 0.125f;
        m.uv.insert(m.uv.end(), {{u, v}, {u, v + 0.125f}, {u + 0.125f, v + 0.125f}, {u + 0.125f, v}});
        // All four corners carry the same value, so it stays constant across the cell after
        // interpolation.
        m.uv2.insert(m.uv2.end(), 4, Vec2{shown ? 1.0f : 0.0f, 0});
        // Both triangles wind the same way, so the normals computed from them agree over the whole
        // cell.
        m.triangles.insert(m.triangles.end(), {n + 1, n, n + 2, n + 3, n + 2, n});
    }

    // Normals and bounds are worked out only here, from the mesh as it is now. A test that puts in
    // another mesh or adds vertices later has to compute them again itself.
    MeshRenderer* AddRenderer(std::shared_ptr<Mesh> mesh, MaterialPtr material) {
        mesh->RecalculateNormals();
        mesh->RecalculateBounds();
        MeshRenderer* r = run_.scene().CreateNode("Mesh")->AddComponent<MeshRenderer>();
        r->sharedMesh = std::move(mesh);
        r->SetSharedMaterial(std::move(material));
        return r;
    }

    // Draws what the camera sees and returns it as RGBA bytes. The check is an EXPECT because an
    // ASSERT cannot be used in a function that returns a value.
    std::vector<uint8_t> Draw() {
        std::vector<uint8_t> px;
        EXPECT_TRUE(renderer_.ReadPixels(*camera_, kWidth, kHeight, px));
        return px;
    }
    // Rows run from the bottom of the picture up, as world y does, with four bytes a pixel; alpha
    // is dropped. Pixel (40, 120) starts at byte (120 * 320 + 40) * 4 = 153760. x and y must lie
    // inside the window.
    static Rgb At(const std::vector<uint8_t>& px, int x, int y) {
        size_t i = (size_t(y) * kWidth + x) * 4;
        return {px[i], px[i + 1], px[i + 2]};
    }
    // Pixels of cell (cx, cy), away from its outline.
    static std::vector<Rgb> Inside(const std::vector<uint8_t>& px, int cx, int cy) {
        // A margin of 4 pixels on each side leaves 72 x 72 = 5184 pixels, clear of the outline and
        // of blending at the cell's edge.
        std::vector<Rgb> out;
        for (int y = 4; y < kCellPixels - 4; ++y)
            for (int x = 4; x < kCellPixels - 4; ++x)
                out.push_back(At(px, cx * kCellPixels + x, cy * kCellPixels + y));
        return out;
    }
    // Each channel must lie within the tolerance by itself. Comparing the count with the number of
    // pixels passed in asks that all of them match.
    static int CountNear(const std::vector<Rgb>& pixels, Rgb c, int tolerance = 12) {
        int n = 0;
        for (Rgb p : pixels)
            if (std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance &&
                std::abs(p.b - c.b) <= tolerance)
                ++n;
        return n;
    }

    static inline tessera::testing::GlContext* gl_ = nullptr;
    static inline std::string skip_;
    // Members are destroyed in reverse order, so the renderer goes before the run whose scene it
    // drew, and both go while the suite's context still exists.
    Engine run_;
    GlRenderer renderer_;
    Camera* camera_ = nullptr;
};

TEST_F(GlRendererTest, PaintingFaceShowsNumbersOnlyOnUnpaintedShownCells) {
    auto mesh = std::make_shared<Mesh>();
    // As bytes the light fill is about 217 a channel and the red about (230, 26, 26), the values
    // looked for below.
    const Color light{0.85f, 0.85f, 0.85f}, red{0.9f, 0.1f, 0.1f}, dark{0.1f, 0.1f, 0.3f};
    AddCell(*mesh, 0, 0, light, false, 7, true);  // numbered, dark ink on a light fill
    AddCell(*mesh, 1, 0, red, true, 7, true);     // painted: its colour, no number
    AddCell(*mesh, 2, 0, light, false, 7, false); // hidden: not drawn at all
    AddCell(*mesh, 3, 0, dark, false, 7, true);   // numbered, light ink on a dark fill
    auto material = std::make_shared<Material>("Game/PaintingFace");
    material->SetFloat("_NumberAlpha", 1);
    // Far above the cells, whose top is at y 1, so the clip plane takes nothing away here.
    material->SetFloat("_ClipY", 256);
    AddRenderer(mesh, material);
    std::vector<uint8_t> px = Draw();

    auto numbered = Inside(px, 0, 0);
    // Only more than half is asked for, since the digit covers part of the cell.
    EXPECT_GT(CountNear(numbered, {217, 217, 217}), int(numbered.size()) / 2) << "fill colour missing";
    int ink = 0;
    // The fill has a luma of about 217, so only ink falls below 90. The comparison adds 1 for each
    // such pixel.
    for (Rgb p : numbered)
        ink += p.Luma() < 90;
    EXPECT_GT(ink, 100) << "no dark number on the light cell";

    auto painted = Inside(px, 1, 0);
    // The cell still has the texture coordinates of number 7, so one stray digit pixel would bring
    // the count below the total.
    EXPECT_EQ(CountNear(painted, {230, 26, 26}), int(painted.size()))
        << "a painted cell must show only its colour";

    auto hidden = Inside(px, 2, 0);
    EXPECT_EQ(CountNear(hidden, {0, 0, 255}, 2), int(hidden.size())) << "a cell with uv2.x 0 was drawn";

    int lightInk = 0;
    // The dark fill's luma is about 31, far below 180, so the pixels counted here can only come
    // from the light ink.
    for (Rgb p : Inside(px, 3, 0))
        lightInk += p.Luma() > 180;
    EXPECT_GT(lightInk, 100) << "no light number on the dark cell";

    // Without number opacity the light cell is its plain fill.
    material->SetFloat("_NumberAlpha", 0);
    // Only the material changed: the next draw has to pick up the new value without the mesh being
    // submitted.
    px = Draw();
    numbered = Inside(px, 0, 0);
    EXPECT_EQ(CountNear(numbered, {217, 217, 217}), int(numbered.size()));
}

// Relative luminance of an 8-bit sRGB colour and the contrast ratio of two of them.
double Luminance(Rgb c) {
    // Undoes the sRGB curve for one channel, giving linear light from 0 to 1; the lowest values,
    // up to 10 of 255, fall on its straight part.
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}
double Contrast(Rgb a, Rgb b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Each cell's number picks its own ink: on every fill, from white through the middle greys (where
// neither the dark ink nor white reaches 4.5:1) to near black and the strong hues, the glyph's
// strokes stand out from their cell by at least 4.5:1.
TEST_F(GlRendererTest, EveryCellsNumberReadsAtLeastFourAndAHalfToOne) {
    // Drawn eight at a time, as many as the window has cells, so the number of fills must stay a
    // multiple of eight.
    const Rgb fills[] = {{255, 255, 255}, {240, 240, 240}, {204, 204, 204}, {160, 160, 160},
                         {128, 128, 128}, {118, 118, 118}, {102, 102, 102}, {80, 80, 80},
                         {51, 51, 51},    {20, 20, 24},    {140, 92, 240},  {230, 60, 50},
                         {60, 170, 90},   {255, 210, 60},  {40, 90, 220},   {0, 190, 190}};
    auto material = std::make_shared<Material>("Game/PaintingFace");
    material->SetFloat("_NumberAlpha", 1);
    // Starts with an empty mesh; each round below puts its own mesh into the same renderer before
    // drawing.
    MeshRenderer* renderer = AddRenderer(std::make_shared<Mesh>(), material);
    for (size_t first = 0; first < std::size(fills); first += 8) {
        auto mesh = std::make_shared<Mesh>();
        for (size_t i = first; i < first + 8; ++i) {
            const Rgb f = fills[i];
            const int number = i % 2 ? 5 : 2;
            // The slot within the round gives column and row: fill 13 in the round starting at 8
            // is slot 5, so column 1, row 1. The reading loop below uses the same sum.
            AddCell(*mesh, int(i - first) % 4, int(i - first) / 4,
                    Color(f.r / 255.0f, f.g / 255.0f, f.b / 255.0f), false, number, true);
        }
        // AddRenderer did this for the empty mesh only, so each round's mesh needs its own normals
        // and bounds.
        mesh->RecalculateNormals();
        mesh->RecalculateBounds();
        renderer->sharedMesh = mesh;
        std::vector<uint8_t> px = Draw();
        for (size_t i = first; i < first + 8; ++i) {
            const Rgb fill = fills[i];
            SCOPED_TRACE(testing::Message() << "fill " << fill.r << "," << fill.g << "," << fill.b);
            const int cell = int(i - first);
            int readable = 0;
            // 1 is the lowest ratio there is, that of two equal colours.
            double best = 1;
            for (Rgb p : Inside(px, cell % 4, cell / 4)) {
                const double c = Contrast(p, fill);
                best = std::max(best, c);
                readable += c >= 4.5;
            }
            EXPECT_GE(best, 4.5);
            // One pixel could reach the best ratio by chance; more than 100 of the 5184 means that
            // whole strokes do.
            EXPECT_GT(readable, 100) << "the number's strokes do not reach 4.5:1";
        }
    }
}

// Numbers are off and both fills are the same, so any change of brightness along the row can only
// come from the outline.
TEST_F(GlRendererTest, NeighbouringCellsOfOneColourAreSeparatedByAnOutline) {
    auto mesh = std::make_shared<Mesh>();
    const Color grey{0.8f, 0.8f, 0.8f};
    AddCell(*mesh, 0, 0, grey, false, 0, true);
    AddCell(*mesh, 1, 0, grey, false, 0, true);
    auto material = std::make_shared<Material>("Game/PaintingFace");
    material->SetFloat("_NumberAlpha", 0);
    AddRenderer(mesh, material);
    std::vector<uint8_t> px = Draw();
    int y = kCellPixels / 2;
    Rgb inside = At(px, kCellPixels / 2, y);
    Rgb border = At(px, kCellPixels, y);
    Rgb beside = At(px, kCellPixels - 1, y);
    // Pixel 79 is the last of the left cell and 80 the first of the right one. The darker of the
    // two is taken, so the line may fall on either side of the boundary.
    EXPECT_LT(std::min(border.Luma(), beside.Luma()), inside.Luma() - 20) << "no line between the two cells";
    // Pixels 40 and 44 both lie deep inside the cell, so the line must not have tinted either.
    EXPECT_EQ(At(px, kCellPixels / 2 + 4, y).Luma(), inside.Luma()) << "the line is not thin";
}

// A unit cube of the given vertex colour, faces built like the voxel builder's (outward normals).
std::shared_ptr<Mesh> Cube(Color color) {
    // Each face has four vertices of its own, 24 in all, so that normals are not averaged across
    // the edges and the faces stay flat.
    auto m = std::make_shared<Mesh>();
    struct Face {
        Vec3 corner, up, right;
    };
    // For each face the cross product of up and right points out of the cube: for the front,
    // (0,1,0) x (1,0,0) = (0,0,-1). Turning one vector round would flip the face.
    const Face faces[] = {
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}},  // front (-z)
        {{1, 0, 1}, {0, 1, 0}, {-1, 0, 0}}, // back
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  // top
        {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}}, // bottom
        {{0, 0, 1}, {0, 1, 0}, {0, 0, -1}}, // left
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  // right
    };
    for (const Face& f : faces) {
        uint32_t n = uint32_t(m->vertices.size());
        m->vertices.insert(m->vertices.end(),
                           {f.corner, f.corner + f.up, f.corner + f.up + f.right, f.corner + f.right});
        m->colors.insert(m->colors.end(), 4, color.ToColor32());
        m->triangles.insert(m->triangles.end(), {n, n + 1, n + 2, n + 2, n + 3, n});
    }
    return m;
}

TEST_F(GlRendererTest, ClipYCutsTheModelAboveItsHeight) {
    auto material = std::make_shared<Material>("Unlit/VertexColor");
    MeshRenderer* r = AddRenderer(Cube({0, 1, 0}), material);
    // The two pixels read below, rows 40 and 120, lie at model heights of about 0.25 and 0.75, on
    // either side of a cut at 0.5. They also show that the height is measured in model space: in
    // world units row 40 is already just above 0.5.
    r->node()->SetLocalScale(
        {2, 2, 2}); // covers the camera's lower-left half: model y 0..1 is 0..2 in the world
    material->SetFloat("_ClipY", 0);
    std::vector<uint8_t> px = Draw();
    EXPECT_EQ(At(px, 40, 40).g, 255);
    EXPECT_EQ(At(px, 40, 120).g, 255) << "_ClipY 0 must cut nothing";
    material->SetFloat("_ClipY", 0.5f);
    px = Draw();
    EXPECT_EQ(At(px, 40, 40).g, 255);
    EXPECT_EQ(At(px, 40, 120).b, 255) << "the upper half should be cut away, showing the background";
}

TEST_F(GlRendererTest, DirectionalLightBrightensFacesTurnedToIt) {
    Node* lightNode = run_.scene().CreateNode("Light");
    lightNode->AddComponent<Light>();
    lightNode->SetLocalEulerAngles({0, 0, 0}); // shining along +z: straight onto the front faces
    // With the light behind, the face keeps only ambient times colour: 0.3 * 0.5 * 255 is about
    // 38, the value expected below.
    RenderSettings::Of(run_).ambientLight = {0.3f, 0.3f, 0.3f, 1};
    auto material = std::make_shared<Material>("Standard");
    MeshRenderer* r = AddRenderer(Cube({0.5f, 0.5f, 0.5f}), material);
    r->node()->SetLocalScale({2, 2, 2});
    int lit = At(Draw(), 40, 40).Luma();
    lightNode->SetLocalEulerAngles({0, 180, 0}); // now from behind
    int unlit = At(Draw(), 40, 40).Luma();
    EXPECT_GT(lit, 150);
    EXPECT_NEAR(unlit, 38, 6) << "only the ambient term should remain";
}

TEST_F(GlRendererTest, MeshesUploadOnlyWhenTheirVersionMoves) {
    auto mesh = Cube({1, 0, 0});
    AddRenderer(mesh, std::make_shared<Material>("Unlit/VertexColor"));
    Draw();
    // Counted after the first draw, which had to upload the mesh, so the checks below look only at
    // what comes later.
    int64_t uploads = renderer_.meshUploads();
    Draw();
    EXPECT_EQ(renderer_.meshUploads(), uploads);
    // Changes the colours in place; the mesh's version does not move until Submit.
    for (Color32& c : mesh->colors)
        c = {0, 255, 0, 255};
    Draw();
    EXPECT_EQ(renderer_.meshUploads(), uploads) << "an edit without Submit must not upload";
    mesh->Submit();
    std::vector<uint8_t> px = Draw();
    EXPECT_EQ(renderer_.meshUploads(), uploads + 1);
    EXPECT_EQ(At(px, 40, 40).g, 255) << "the submitted colours did not reach the screen";
}

TEST_F(GlRendererTest, RangeSubmitsUploadOnlyTheirBytesAndStillReachTheScreen) {
    auto mesh = std::make_shared<Mesh>();
    const Color light{0.85f, 0.85f, 0.85f}, red{0.9f, 0.1f, 0.1f};
    for (int x = 0; x < 4; ++x)
        AddCell(*mesh, x, 0, light, false, 0, true);
    auto material = std::make_shared<Material>("Game/PaintingFace");
    material->SetFloat("_NumberAlpha", 0);
    AddRenderer(mesh, material);
    Draw();
    // The counter adds up over the renderer's life, so each step takes a fresh reading and checks
    // the difference.
    int64_t bytes = renderer_.meshUploadBytes();

    // Cell 1 painted red: its four colours, and nothing else, are sent.
    for (int v = 4; v < 8; ++v)
        mesh->colors[size_t(v)] = Color(red.r, red.g, red.b, 0).ToColor32();
    // Cells were added from left to right with four vertices each, so cell 1 owns vertices 4 to 7.
    // The alpha of 0 written above marks it as painted, as in AddCell.
    mesh->Submit(MeshStream::Colors, 4, 4);
    std::vector<uint8_t> px = Draw();
    EXPECT_EQ(renderer_.meshUploadBytes() - bytes, int64_t(4 * sizeof(Color32)));
    auto painted = Inside(px, 1, 0);
    EXPECT_EQ(CountNear(painted, {230, 26, 26}), int(painted.size())) << "the painted colour is not shown";
    auto untouched = Inside(px, 2, 0);
    EXPECT_EQ(CountNear(untouched, {217, 217, 217}), int(untouched.size()));

    // Cell 3 hidden: its four uv2 entries.
    bytes = renderer_.meshUploadBytes();
    for (int v = 12; v < 16; ++v)
        mesh->uv2[size_t(v)] = Vec2{0, 0};
    // Cell 3 owns vertices 12 to 15; an x of 0 in uv2 hides it.
    mesh->Submit(MeshStream::Uv2, 12, 4);
    px = Draw();
    EXPECT_EQ(renderer_.meshUploadBytes() - bytes, int64_t(4 * sizeof(Vec2)));
    auto hidden = Inside(px, 3, 0);
    EXPECT_EQ(CountNear(hidden, {0, 0, 255}, 2), int(hidden.size())) << "the hidden cell is still drawn";
    // Cell 1 was not part of the second submit, so its red must still be in the buffer from the
    // first one.
    EXPECT_EQ(CountNear(Inside(px, 1, 0), {230, 26, 26}), int(painted.size())) << "an earlier edit was lost";

    // A cell more changes the mesh's shape: everything goes again, and the new cell shows.
    bytes = renderer_.meshUploadBytes();
    AddCell(*mesh, 0, 1, red, true, 0, true);
    // AddCell adds no normals, so they are computed again to cover all 20 vertices before the mesh
    // is submitted.
    mesh->RecalculateNormals();
    mesh->Submit();
    px = Draw();
    // Position, colour, the two texture coordinates and the normal. Five cells make 20 vertices
    // and 30 indices.
    size_t perVertex = sizeof(Vec3) + sizeof(Color32) + 2 * sizeof(Vec2) + sizeof(Vec3);
    EXPECT_EQ(renderer_.meshUploadBytes() - bytes, int64_t(20 * perVertex + 30 * sizeof(uint32_t)));
    auto added = Inside(px, 0, 1);
    EXPECT_EQ(CountNear(added, {230, 26, 26}), int(added.size()));
}

TEST_F(GlRendererTest, OnlyEnabledRenderersOnActiveNodesDraw) {
    auto material = std::make_shared<Material>("Unlit/VertexColor");
    Node* parent = run_.scene().CreateNode("Parent");
    MeshRenderer* r = AddRenderer(Cube({1, 0, 0}), material);
    r->node()->SetParent(parent, false);
    r->node()->SetLocalScale({2, 2, 2});
    struct Step {
        bool parentActive, enabled;
        bool drawn;
    };
    // Each step sets both flags, so it does not lean on the step before. The last repeats the
    // first, to show that drawing comes back after it was off.
    const Step steps[] = {{true, true, true},
                          {true, false, false},
                          {false, true, false},
                          {false, false, false},
                          {true, true, true}};
    for (const Step& s : steps) {
        parent->SetActive(s.parentActive);
        r->SetEnabled(s.enabled);
        EXPECT_EQ(At(Draw(), 40, 40).r == 255, s.drawn)
            << "parent active " << s.parentActive << ", renderer enabled " << s.enabled;
    }
}

TEST_F(GlRendererTest, PaintingFaceWinsOverTheModelFaceItLiesOn) {
    auto faceMaterial = std::make_shared<Material>("Game/PaintingFace");
    auto modelMaterial = std::make_shared<Material>("Unlit/VertexColor");
    auto cell = [&](int x) {
        auto face = std::make_shared<Mesh>();
        AddCell(*face, x, 0, {0, 1, 0}, true, 0, true);
        AddRenderer(face, faceMaterial);
    };
    // A cube whose front face lies exactly on its cell: drawn before the cell at x 0, after it at 2.
    auto cube = [&](int x) {
        AddRenderer(Cube({1, 0, 0}), modelMaterial)->node()->SetPosition({float(x), 0, 0});
    };
    // The two pairs differ only in which renderer was added first. Cell and cube front both lie at
    // z 0, so depth alone cannot decide between them.
    cube(0);
    cell(0);
    cell(2);
    cube(2);
    std::vector<uint8_t> px = Draw();
    for (int x : {0, 2}) {
        int green = 0;
        auto inside = Inside(px, x, 0);
        // Green with hardly any red: a pixel where the cube shows through fails, and every pixel
        // of the cell has to pass.
        for (Rgb p : inside)
            green += p.g > 200 && p.r < 50;
        EXPECT_EQ(green, int(inside.size())) << (x == 0 ? "model drawn first" : "model drawn last");
    }
}

TEST_F(GlRendererTest, PerspectiveCameraAndFogShowNearerThingsClearer) {
    camera_->orthographic = false;
    camera_->fieldOfView = 60;
    camera_->node()->SetPosition({0, 0, -6});
    RenderSettings& rs = RenderSettings::Of(run_);
    rs.fog = true;
    rs.fogMode = FogMode::Linear;
    rs.fogColor = {1, 1, 1, 1};
    rs.fogStartDistance = 0;
    rs.fogEndDistance = 20;
    auto material = std::make_shared<Material>("Unlit/VertexColor");
    MeshRenderer* near = AddRenderer(Cube({0, 0, 0}), material);
    // The front faces are 6 and 16 units from the camera, so the far one looks 6/16 = 0.375 as
    // wide, less than the half asked for below. The fog, full at 20, covers about 6/20 of the near
    // cube and 16/20 of the far one.
    near->node()->SetPosition({-2.5f, -0.5f, 0});
    MeshRenderer* far = AddRenderer(Cube({0, 0, 0}), material);
    far->node()->SetPosition({1.5f, -0.5f, 10});
    std::vector<uint8_t> px = Draw();
    // The near cube sits left of the centre and looks bigger; the far one right, paler in the fog.
    int nearWidth = 0, farWidth = 0, nearLuma = 255, farLuma = 255;
    for (int x = 0; x < kWidth; ++x) {
        // One row is enough: both cubes are centred on the camera's height. They stay on their own
        // halves of the window, so x alone tells which one a pixel belongs to.
        Rgb p = At(px, x, kHeight / 2);
        if (p.r == 0 && p.g == 0 && p.b == 255) continue;
        (x < kWidth / 2 ? nearWidth : farWidth) += 1;
        int& luma = x < kWidth / 2 ? nearLuma : farLuma;
        // Keeps the darkest pixel of each cube. The cubes are black, so what brightness is left
        // there comes from the fog.
        luma = std::min(luma, p.Luma());
    }
    EXPECT_GT(nearWidth, farWidth * 2);
    EXPECT_GT(farWidth, 0);
    EXPECT_LT(nearLuma + 40, farLuma) << "fog should lighten the far cube more";
}

// One command of a single quad: rectangle (x, y, w, h) in window pixels, one colour, a rounded-rect
// shape. Written into the list's plain arrays, as the UI would leave them.
void UiQuad(ui::DrawList& list, TexturePtr texture, ui::DrawMaterial material, float x, float y, float w,
            float h, Color c, float radius, const ui::ClipRect* clip = nullptr) {
    // Half the size, then the corner radius. Each vertex also carries its offset from the centre,
    // which interpolates over the quad, so a pixel can be measured against the rounded outline.
    Vec4 shape{w / 2, h / 2, radius, 1};
    Vec2 centre{x + w / 2, y + h / 2};
    auto base = uint32_t(list.vertices.size());
    auto v = [&](float px, float py, float u, float vv) {
        list.vertices.push_back({{px, py}, {u, vv}, c, Vec2{px, py} - centre, shape});
    };
    v(x, y, 0, 0);
    v(x + w, y, 1, 0);
    v(x + w, y + h, 1, 1);
    v(x, y + h, 0, 1);
    ui::DrawCommand cmd;
    cmd.texture = std::move(texture);
    cmd.material = material;
    cmd.clipped = clip != nullptr;
    if (clip) cmd.clip = *clip;
    // Has to be read before the indices are added, so that it points at this quad's first one. The
    // indices count from the start of the whole list: a second quad has offset 6 and indices 4, 5,
    // 6, 4, 6, 7.
    cmd.indexOffset = uint32_t(list.indices.size());
    cmd.indexCount = 6;
    list.indices.insert(list.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    list.commands.push_back(cmd);
}

TEST_F(GlRendererTest, UiPassDrawsRoundedRectsTextAndClipsOverTheScene) {
    ui::DrawList list;
    list.screenSize = {float(kWidth), float(kHeight)};
    // The corner's arc is centred at (40, 40). Pixel (2, 2) is about 54 away, beyond the radius of
    // 40, while (80, 2) lies on the straight part of the edge.
    UiQuad(list, nullptr, ui::DrawMaterial::RoundedRect, 0, 0, 160, 160, {1, 1, 1, 1}, 40);
    // Glyph coverage in alpha: a 2 x 1 texture whose left texel is ink, right texel empty.
    auto glyph = std::make_shared<Texture>(2, 1);
    glyph->pixels() = {0, 0, 0, 255, 0, 0, 0, 0};
    // Keeps the step between the two texels sharp at x 240, the middle of the quad; the pixels
    // read at 210 and 270 lie on either side.
    glyph->linearFilter = false;
    UiQuad(list, glyph, ui::DrawMaterial::TextAlpha, 200, 0, 80, 40, {1, 0, 0, 1}, 0);
    // Clipped to the upper half: the lower half of this quad must not show.
    ui::ClipRect clip{160, 80, 160, 80};
    UiQuad(list, nullptr, ui::DrawMaterial::Plain, 200, 60, 80, 60, {0, 1, 0, 1}, 0, &clip);
    // The renderer is given a pointer to this test's own list, which must outlive each Render that
    // asks for it.
    renderer_.SetUiSource([&] { return &list; });

    // Draws the whole frame, UI included, where the other tests' Draw reads the picture of one
    // camera.
    renderer_.Render(run_.scene(), Screen::Of(run_));
    std::vector<uint8_t> px;
    ASSERT_TRUE(renderer_.ReadFrame(kWidth, kHeight, px));
    auto is = [&](int x, int y, Rgb c) {
        Rgb p = At(px, x, y);
        return std::abs(p.r - c.r) < 8 && std::abs(p.g - c.g) < 8 && std::abs(p.b - c.b) < 8;
    };
    EXPECT_TRUE(is(80, 80, {255, 255, 255})) << "card centre";
    EXPECT_TRUE(is(2, 2, {0, 0, 255})) << "a rounded corner must leave the background";
    EXPECT_TRUE(is(80, 2, {255, 255, 255})) << "the straight edge stays filled";
    EXPECT_TRUE(is(210, 20, {255, 0, 0})) << "text takes the vertex colour where the glyph has ink";
    EXPECT_TRUE(is(270, 20, {0, 0, 255})) << "and nothing where it has none";
    // The quad covers rows 60 to 120 and the clip starts at row 80, so row 100 shows while row 70,
    // though inside the quad, does not.
    EXPECT_TRUE(is(240, 100, {0, 255, 0})) << "inside the clip";
    EXPECT_TRUE(is(240, 70, {0, 0, 255})) << "outside the clip";
}

// A still window draws nothing; whatever a frame is drawn from that moves draws it again.
TEST_F(GlRendererTest, SkipsOnlyFramesThatWouldLookAsTheLastDrawnOne) {
    auto mesh = Cube({1, 0, 0});
    auto material = std::make_shared<Material>("Unlit/VertexColor");
    MeshRenderer* cube = AddRenderer(mesh, material);
    auto glyph = std::make_shared<Texture>(1, 1);
    ui::DrawList list;
    list.screenSize = {float(kWidth), float(kHeight)};
    UiQuad(list, glyph, ui::DrawMaterial::Plain, 0, 0, 40, 40, {1, 1, 1, 1}, 0);
    renderer_.SetUiSource([&] { return &list; });
    renderer_.SetSkipUnchanged(true);
    auto render = [&] {
        renderer_.Render(run_.scene(), Screen::Of(run_));
        return renderer_.drew();
    };
    // The baseline for the cases below: were either of these to fail, their results would mean
    // nothing, hence ASSERT.
    ASSERT_TRUE(render()) << "the first frame";
    ASSERT_FALSE(render()) << "nothing changed";

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // The cases run in order on one scene and their changes stay. Those that touch the cube or its
    // material must come before the one that hides it, because a change to a hidden cube need not
    // alter the picture.
    const Case cases[] = {
        {"a mesh submitted", [&] { mesh->Submit(); }},
        {"the camera moved",
         [&] {
             camera_->node()->SetPosition({2.5f, 1, -10});
         }},
        {"the camera zoomed", [&] { camera_->orthographicSize = 1.5f; }},
        {"the background",
         [&] {
             camera_->backgroundColor = {0, 1, 0, 1};
         }},
        {"a mesh moved",
         [&] {
             cube->node()->SetPosition({1, 0, 0});
         }},
        {"a material's colour",
         [&] {
             material->SetColor("_Color", {0.5f, 0.5f, 0.5f, 1});
         }},
        {"a renderer's own alpha", [&] { cube->EditPropertyBlock().SetFloat("_Alpha", 0.5f); }},
        {"a renderer hidden", [&] { cube->SetEnabled(false); }},
        {"a UI text's colour", [&] { list.vertices[0].color.r = 0.5f; }},
        {"a UI image's pixels", [&] { glyph->Submit(); }},
        {"the UI's layout", [&] { list.vertices[1].position.x += 1; }},
        {"the window's size", [&] { Screen::Of(run_).width = kWidth - 8; }},
        {"an exposed window", [&] { renderer_.Redraw(); }},
    };
    // The second render must be skipped: it shows that the change was taken in, so the next case
    // cannot be drawn on account of this one.
    for (const Case& c : cases) {
        c.change();
        EXPECT_TRUE(render()) << c.what;
        EXPECT_FALSE(render()) << c.what << ", then nothing";
    }
    renderer_.SetSkipUnchanged(false);
    EXPECT_TRUE(render()) << "a run that draws every frame";
}

} // namespace
} // namespace engine::gl
