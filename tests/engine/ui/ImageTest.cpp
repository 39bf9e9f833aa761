/*
 * Checks the geometry of images, the draw list assembled from whole panels, animator states and
 * particle bursts. The tests build a small tree through the fixture, then call the geometry
 * builder, the draw-list builder or a Step method with fixed numbers, so results do not depend on
 * real time. Layout is run by hand where a size has to be read back. Only the animator test runs a
 * frame, to show that a disabled component is left out of it.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/Animator.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/ParticleEffect.h"

namespace engine::ui::testing {
namespace {

// Adds half the absolute cross product of each triangle, so winding does not matter. (0,0),
// (100,0), (100,100) gives |100 * 100 - 0 * 100| / 2 = 5000, and two such halves fill the 10000 of
// the test rectangle. Overlapping triangles count twice and would show up as too much area.
float Area(const Image::Geometry& g) {
    float a = 0;
    // Adding to i avoids size() - 2, which would wrap round to a huge unsigned number for an empty
    // list.
    for (size_t i = 0; i + 2 < g.triangles.size(); i += 3) {
        Vec2 p = g.positions[g.triangles[i]], q = g.positions[g.triangles[i + 1]],
             r = g.positions[g.triangles[i + 2]];
        a += std::abs((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x)) * 0.5f;
    }
    return a;
}

class ImageTest : public UiTest {};

TEST_F(ImageTest, FillAmountCutsTheGeometry) {
    struct Case {
        FillMethod method;
        int origin;
        float amount;
        float area;       // fraction of the 100 × 100 rectangle
        float minX, maxX; // extent of the filled part
    };
    // Origin 1 fills horizontally from the right, so a quarter covers 75 to 100. A radial eighth
    // is the triangle (50,50), (50,0), (0,0): its area is 50 * 50 / 2 = 1250, or 0.125 of the
    // rectangle, and it already reaches x = 0. That is why it has the same extent as the quarter.
    const Case cases[] = {
        {FillMethod::Horizontal, 0, 0.25f, 0.25f, 0, 25},
        {FillMethod::Horizontal, 1, 0.25f, 0.25f, 75, 100},
        {FillMethod::Vertical, 0, 0.5f, 0.5f, 0, 100},
        {FillMethod::Horizontal, 0, 0, 0, 0, 0},
        // Radial from the bottom, clockwise: a quarter is the bottom-left quadrant.
        {FillMethod::Radial360, 0, 0.25f, 0.25f, 0, 50},
        {FillMethod::Radial360, 0, 0.125f, 0.125f, 0, 50},
        {FillMethod::Radial360, 0, 1, 1, 0, 100},
    };
    Node* root = Root("UI");
    auto* img = Box("Fill", root, {}, {100, 100})->node()->AddComponent<Image>();
    img->type = ImageType::Filled;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "method " << int(c.method) << " origin " << c.origin << " amount " << c.amount);
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->SetFillAmount(c.amount);
        // The rectangle is passed in directly, so no layout is needed and the extents can be read
        // as 0 to 100.
        Image::Geometry g = img->BuildGeometry({0, 0, 100, 100});
        EXPECT_NEAR(Area(g) / 10000, c.area, 1e-4);
        // An empty fill has to leave no triangles at all. It also has no extent to compare, as lo
        // and hi could keep their starting values.
        if (c.area == 0) {
            EXPECT_TRUE(g.triangles.empty());
            continue;
        }
        float lo = 1e9f, hi = -1e9f;
        for (Vec2 p : g.positions)
            lo = std::min(lo, p.x), hi = std::max(hi, p.x);
        EXPECT_NEAR(lo, c.minX, 1e-3);
        EXPECT_NEAR(hi, c.maxX, 1e-3);
    }
    // Amounts above 1 are clamped by the setter.
    img->SetFillAmount(1.7f);
    EXPECT_EQ(img->fillAmount(), 1);
}

TEST_F(ImageTest, NineSliceKeepsCornersAndNativeSizeFollowsTheSprite) {
    Node* root = Root("UI");
    auto* img = Box("Card", root, {}, {300, 200})->node()->AddComponent<Image>();
    // A border of 16 on each side of a 64 × 64 texture, in a box of another size, so stretched
    // cells differ from the corners.
    img->sprite = Sprite::FromTexture(std::make_shared<Texture>(64, 64), {16, 16, 16, 16});
    img->type = ImageType::Sliced;
    Image::Geometry g = img->BuildGeometry({0, 0, 300, 200});
    // Nine cells of two triangles with three indices each.
    EXPECT_EQ(g.triangles.size(), 9u * 6u);
    // The bottom-left corner cell keeps the border size and the border's texture coordinates.
    EXPECT_EQ(g.positions[2], (Vec2{16, 16}));
    // 16 of 64 texels is 0.25, however large the image is drawn.
    EXPECT_EQ(g.uvs[2], (Vec2{0.25f, 0.25f}));
    // The size is read after a layout pass, and it becomes that of the texture instead of the 300
    // × 200 box.
    img->SetNativeSize();
    ui.Layout();
    EXPECT_EQ(img->rectTransform()->size(), (Vec2{64, 64}));
}

TEST_F(ImageTest, DrawListKeepsPanelOrderClipAndRoundedCoverage) {
    // The higher panel is created first, so the order of the commands must come from the sorting
    // order and not from creation.
    Node* high = Root("High", 10);
    Node* low = Root("Low", 5);
    auto* top = Box("Top", high, {}, {100, 100})->node()->AddComponent<Image>();
    top->cornerRadius = 20;
    auto* masked = Box("Mask", low, {}, {200, 200});
    masked->node()->AddComponent<RectMask>();
    // Larger than its 200 × 200 mask, so the clip has to come from the mask and not from the
    // image.
    Box("Inside", masked->node(), {}, {500, 500})->node()->AddComponent<Image>();
    DrawList list;
    ui.BuildDrawList(list);
    ASSERT_EQ(list.commands.size(), 2u);
    EXPECT_TRUE(list.commands[0].clipped); // the lower panel first, clipped to its mask
    // 440 + 100 = 540 and 860 + 100 = 960: the clip is centred on (540, 960).
    EXPECT_EQ(list.commands[0].clip, (ClipRect{440, 860, 200, 200}));
    EXPECT_EQ(list.commands[1].material, DrawMaterial::RoundedRect);
    // Goes from the second command through its first index to a vertex, since vertices of all
    // commands share one array.
    const DrawVertex& v = list.vertices[list.indices[list.commands[1].indexOffset]];
    // The shape starts with the half width and half height of the 100 × 100 box, followed by the
    // corner radius.
    EXPECT_EQ(v.shape, (Vec4{50, 50, 20, 1}));
    // Coverage: inside 1, outside 0, half on the border, and the cut corner is empty.
    EXPECT_EQ(RoundedRectCoverage({0, 0}, v.shape), 1);
    EXPECT_EQ(RoundedRectCoverage({60, 0}, v.shape), 0);
    EXPECT_NEAR(RoundedRectCoverage({50, 0}, v.shape), 0.5f, 1e-4);
    // The corner's circle is centred on (30, 30) with radius 20. (49, 49) is about 26.9 away from
    // that centre, so it is outside although it lies within the square.
    EXPECT_EQ(RoundedRectCoverage({49, 49}, v.shape), 0);
}

TEST_F(ImageTest, ACanvasAlphaFadesEverythingItDrawsNestedPanelsToo) {
    Node* window = Root("Window", 1);
    auto* back = Box("Back", window, {}, {100, 100})->node()->AddComponent<Image>();
    back->color = {1, 1, 1, 0.8f};
    RectTransform* popup = Box("Popup", window, {}, {50, 50});
    auto* inner = popup->node()->AddComponent<Canvas>();
    // Order 5 puts the popup after the separate panel with order 3, so the draw order no longer
    // follows the tree, while the alpha still must.
    inner->overrideSorting = true;
    inner->sortingOrder = 5;
    inner->alpha = 0.5f;
    popup->node()->AddComponent<Image>();
    Node* other = Root("Other", 3);
    Box("Plain", other, {}, {10, 10})->node()->AddComponent<Image>();
    window->GetComponent<Canvas>()->alpha = 0.25f;
    DrawList list;
    ui.BuildDrawList(list);
    // Panels draw by order, four corners an image: the window's, the other's, the popup's.
    ASSERT_EQ(list.vertices.size(), 12u);
    for (size_t i = 0; i < 4; ++i) {
        // The image's own alpha is multiplied by its canvas's: 0.8 * 0.25 = 0.2. For the popup
        // both canvases count, 0.5 * 0.25 = 0.125.
        EXPECT_FLOAT_EQ(list.vertices[i].color.a, 0.8f * 0.25f);
        EXPECT_FLOAT_EQ(list.vertices[4 + i].color.a, 1.0f) << "another panel is untouched";
        EXPECT_FLOAT_EQ(list.vertices[8 + i].color.a, 0.5f * 0.25f) << "nested: its own and the window's";
    }
}

TEST_F(ImageTest, AnimatorTriggersSwitchStates) {
    Node* root = Root("UI");
    Node* n = Box("Btn", root, {}, {100, 100})->node();
    auto ctrl = std::make_shared<AnimatorController>();
    AnimState idle{
        "New State", 0, true, "", {{"", AnimProperty::LocalScale, {{0, {1, 1, 1, 0}}, {1, {1, 1, 1, 0}}}}}};
    // Runs for 0.5 without looping, doubling the scale on the way, and then goes on to \"New
    // State\".
    AnimState pop{"get",
                  0.5f,
                  false,
                  "New State",
                  {{"", AnimProperty::LocalScale, {{0, {1, 1, 1, 0}}, {0.5f, {2, 2, 2, 0}}}}}};
    ctrl->states = {idle, pop};
    ctrl->transitions = {{"", "get", "get"}};
    auto* anim = n->AddComponent<Animator>();
    anim->controller = ctrl;
    anim->Step(0.1f);
    // Nothing called Play, so the first step itself entered the first state of the controller.
    EXPECT_TRUE(anim->IsInState("New State"));
    anim->SetTrigger("return"); // no transition uses it: stays set
    anim->SetTrigger("get");
    // The trigger is used up and the new state advances within the same step: 0.25 of 0.5 is half
    // way from 1 to 2, hence the scale of 1.5.
    anim->Step(0.25f);
    EXPECT_TRUE(anim->IsInState("get"));
    EXPECT_FALSE(anim->IsTriggerSet("get"));
    EXPECT_TRUE(anim->IsTriggerSet("return"));
    EXPECT_NEAR(n->localScale().x, 1.5f, 1e-4);
    // 0.25 + 0.4 passes the end at 0.5, so the following state takes over and its track brings the
    // scale back to 1.
    anim->Step(0.4f);
    EXPECT_TRUE(anim->IsInState("New State"));
    EXPECT_NEAR(n->localScale().x, 1, 1e-4);
    // Disabled, it no longer runs in the frame loop.
    anim->SetEnabled(false);
    // Play still switches the state of a disabled animator, but the frame does not advance it;
    // otherwise the scale would be 1.5 again.
    anim->Play("get");
    run.Frame(0.25f);
    EXPECT_TRUE(anim->IsInState("get"));
    EXPECT_NEAR(n->localScale().x, 1, 1e-4);
}

TEST_F(ImageTest, ParticleBurstFallsFadesAndEnds) {
    Node* root = Root("UI");
    auto* fx = Box("Fx", root, {}, {10, 10})->node()->AddComponent<ParticleEffect>();
    fx->burstCount = 30;
    fx->direction = 90;
    fx->spread = 0; // straight up, so gravity must turn every particle round
    // Without jitter all particles share one lifetime, so the checks on fading and on the end hold
    // for each of them.
    fx->lifetimeJitter = 0;
    fx->Play();
    ASSERT_EQ(fx->ParticleCount(), 30u);
    for (int i = 0; i < 6; ++i)
        fx->Step(0.1f);
    for (const ParticleEffect::Particle& p : fx->particles())
        EXPECT_LT(p.velocity.y, 0);
    DrawList list;
    ui.BuildDrawList(list);
    // The tree holds no image, so any vertices come from the particles.
    ASSERT_FALSE(list.vertices.empty());
    EXPECT_LT(list.vertices.front().color.a, 1); // half way through its life: faded
    EXPECT_FALSE(ui.IsPointOverUi(Px({0, 0})));  // particles never take touches
    for (int i = 0; i < 10; ++i)
        fx->Step(0.1f);
    // After 1.6 in total every particle has died, and the effect stops playing without a call to
    // stop it.
    EXPECT_EQ(fx->ParticleCount(), 0u);
    EXPECT_FALSE(fx->IsPlaying());
}

} // namespace
} // namespace engine::ui::testing
