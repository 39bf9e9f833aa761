// A tap's pick on the open model finds what colliders of unit cubes at its cells would: the same
// cell for a tap on every cell from straight on, from oblique views both ways, zoomed in and in
// the perspective of the finished view, with painted, hidden and untappable cells among them;
// taps beside the model find nothing.
#include "tests/game/ColouringFixture.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"

namespace {

constexpr const char* kModel = "螺旋桨飞机"; // 544 cells whose front stands at several depths

class PickTest : public ColouringTest {
protected:
    // Unit-cube colliders at every cell, under a node that moves with the model, shown and
    // enabled as the cells are.
    void BuildReference() {
        reference = run().scene().CreateNode("reference", game->boxs);
        for (const SceneBox& box : game->AllBoxes()) {
            engine::Node* n = run().scene().CreateNode("cell", reference);
            n->SetTag("box");
            n->SetLocalPosition(box.pos);
            n->SetActive(box.shown);
            n->AddComponent<engine::BoxCollider>()->SetEnabled(box.pickable);
            cellOf[n] = &box;
        }
        reference->SetActive(false);
    }
    // The cell the colliders find through a screen point, or null.
    const SceneBox* Reference(engine::Vec2 at) {
        reference->SetActive(true);
        engine::RaycastHit hit;
        const bool any = engine::Physics::Of(run()).Raycast(camera()->ScreenPointToRay(at), &hit);
        reference->SetActive(false);
        return any ? cellOf.at(hit.node) : nullptr;
    }
    const SceneBox* Picked(engine::Vec2 at) { return game->PickAlong(camera()->ScreenPointToRay(at)).cell; }
    // Taps on each cell's middle and near two of its corners; returns how many found a cell.
    int ExpectSamePicksOnEveryCell() {
        int found = 0;
        for (const SceneBox& box : game->AllBoxes())
            for (engine::Vec3 offset :
                 {engine::Vec3{}, engine::Vec3{0.3f, 0.27f, -0.5f}, engine::Vec3{-0.31f, -0.3f, -0.5f}}) {
                const engine::Vec3 p = camera()->WorldToScreenPoint(game->CellPosition(box) + offset);
                const engine::Vec2 at{p.x, p.y};
                const SceneBox* want = Reference(at);
                EXPECT_EQ(Picked(at), want) << "cell " << box.id << " at " << at.x << ", " << at.y;
                found += want != nullptr;
            }
        return found;
    }
    engine::Node* reference = nullptr;
    std::unordered_map<const engine::Node*, const SceneBox*> cellOf;
};

TEST_F(PickTest, ThePickIsTheCollidersPickFromEveryView) {
    Open(kModel);
    // The front's cells stand at several depths. Some that stand in front of a deeper neighbour
    // are painted with their taps off, as a layout leaves them, so oblique rays pass them by.
    std::map<std::pair<float, float>, SceneBox*> at;
    std::set<float> depths;
    for (SceneBox* box : game->SceneBoxs) {
        at[{box->pos.x, box->pos.y}] = box;
        depths.insert(box->pos.z);
    }
    ASSERT_GT(depths.size(), 2u) << "the model's front has depth";
    int inFront = 0, paintedInFront = 0;
    for (SceneBox* box : game->SceneBoxs) {
        auto right = at.find({box->pos.x + 1, box->pos.y});
        if (right == at.end() || right->second->pos.z <= box->pos.z || inFront++ % 2 != 0) continue;
        box->IsColouring = 1;
        box->pickable = false;
        ++paintedInFront;
    }
    ASSERT_GT(paintedInFront, 4);
    // Hidden cells, and painted ones that still take a tap (a plain paint leaves it on).
    for (size_t i = 0; i < game->SceneBoxs.size(); i += 7)
        game->SceneBoxs[i]->shown = false;
    for (size_t i = 3; i < game->SceneBoxs.size(); i += 11)
        game->SceneBoxs[i]->IsColouring = 1;
    BuildReference();

    engine::Node* eye = camera()->node();
    const engine::Vec3 centre = game->boxs_parent->position();
    struct View {
        const char* name;
        engine::Vec3 euler;
        bool perspective;
        float size; // orthographic size
    };
    const View views[] = {
        {"straight on", {0, 0, 0}, false, 0},
        {"oblique right and down", {20, -35, 0}, false, 0},
        {"oblique left and up", {-25, 30, 0}, false, 0},
        {"zoomed in", {0, 0, 0}, false, 7},
        {"perspective at an angle", {15, 40, 0}, true, 0},
    };
    for (const View& v : views) {
        SCOPED_TRACE(v.name);
        camera()->orthographic = !v.perspective;
        camera()->fieldOfView = 60;
        if (v.size > 0) camera()->orthographicSize = v.size;
        eye->SetRotation(engine::Quat::Euler(v.euler.x, v.euler.y, v.euler.z));
        eye->SetPosition(centre - eye->forward() * 60);
        EXPECT_GT(ExpectSamePicksOnEveryCell(), int(game->AllBoxes().size()) / 2);
        // Beside the model, towards the window's corners: nothing.
        for (engine::Vec2 corner : {engine::Vec2{2, 2}, engine::Vec2{kWidth - 3.0f, kHeight - 3.0f}}) {
            EXPECT_EQ(Reference(corner), nullptr);
            EXPECT_EQ(Picked(corner), nullptr);
        }
    }
    // The player's pan and a turn of the model's anchor move the cells; the pick follows.
    game->boxs->SetPosition(game->boxs->position() + engine::Vec3{1.4f, -0.6f, 0});
    game->boxs_parent->SetRotation(engine::Quat::Euler(0, 25, 10));
    camera()->orthographic = true;
    eye->SetRotation(engine::Quat::Identity());
    eye->SetPosition(centre - eye->forward() * 60);
    EXPECT_GT(ExpectSamePicksOnEveryCell(), int(game->AllBoxes().size()) / 2);
}

// The ground and any other collider in front of the cells still take the ray first.
TEST_F(PickTest, AColliderInFrontOfTheCellsHidesThemFromATap) {
    Open(kModel);
    SceneBox* box = FirstUnpainted();
    ASSERT_NE(box, nullptr);
    game->CurrentNumber = box->number;
    Focus(*box);
    const engine::Vec2 at = ScreenOf(*box);
    EXPECT_EQ(Picked(at), box);
    engine::Node* wall = run().scene().CreateNode("wall");
    wall->SetPosition(game->CellPosition(*box) - engine::Vec3{0, 0, 3});
    wall->AddComponent<engine::BoxCollider>();
    EXPECT_EQ(Picked(at), nullptr);
    EXPECT_TRUE(game->PickAlong(camera()->ScreenPointToRay(at)).other);
    Tap(at);
    EXPECT_EQ(box->IsColouring, 0);
    wall->SetActive(false);
    Tap(at);
    EXPECT_EQ(box->IsColouring, 1);
}

} // namespace
