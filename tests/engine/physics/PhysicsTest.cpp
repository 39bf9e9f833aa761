#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;

namespace {

constexpr float kEps = 1e-4f;

class PhysicsTest : public ::testing::Test {
protected:
    // The collider keeps its default shape, a unit cube centred on the node, so a box at x = 2
    // spans 1.5 to 2.5. The expected hits in the other tests rely on that size.
    Node* Box(Vec3 localPos, Node* parent = nullptr, std::string tag = "box") {
        Node* n = run.scene().CreateNode("cell", parent);
        n->SetLocalPosition(localPos);
        n->SetTag(std::move(tag));
        n->AddComponent<BoxCollider>();
        return n;
    }
    // A ray from z = -10 looking along +z through (x, y).
    static Ray Down(float x, float y) { return {{x, y, -10}, {0, 0, 1}}; }
    // Returns null on a miss, and reads hit only after Raycast has returned true.
    Node* HitNode(const Ray& ray) {
        RaycastHit hit;
        return physics().Raycast(ray, &hit) ? hit.node : nullptr;
    }
    Physics& physics() { return Physics::Of(run); }
    Engine run;
};

TEST_F(PhysicsTest, NearestHitReportsNodeTagPointDistanceAndNormal) {
    // The far box is created first, so returning the first collider found would fail the test.
    Node* far = Box({0, 0, 5}, nullptr, "far");
    Node* near = Box({0, 0, 2}, nullptr, "near");
    Box({3, 0, 0}); // off the ray
    RaycastHit hit;
    ASSERT_TRUE(physics().Raycast(Down(0.2f, 0.1f), &hit));
    EXPECT_EQ(hit.node, near);
    EXPECT_EQ(hit.tag, "near");
    EXPECT_EQ(hit.collider, near->GetComponent<BoxCollider>());
    EXPECT_NEAR(hit.distance, 11.5f, kEps); // front face of the near box at z = 1.5
    EXPECT_NEAR(hit.point.x, 0.2f, kEps);
    EXPECT_NEAR(hit.point.z, 1.5f, kEps);
    EXPECT_NEAR(hit.normal.z, -1.0f, kEps);
    // From the other side the far box is nearest.
    ASSERT_TRUE(physics().Raycast({{0, 0, 20}, {0, 0, -1}}, &hit));
    EXPECT_EQ(hit.node, far);
    EXPECT_NEAR(hit.normal.z, 1.0f, kEps);
}

TEST_F(PhysicsTest, MissesAwayFromBoxesBeyondMaxDistanceAndFromInside) {
    Box({0, 0, 0});
    RaycastHit hit;
    EXPECT_FALSE(physics().Raycast(Down(2, 0), &hit));                // beside
    EXPECT_FALSE(physics().Raycast({{0, 0, -10}, {0, 0, -1}}, &hit)); // pointing away
    // The ray starts at z = -10 and the front face is at -0.5, so a limit of 9 falls short and 9.6
    // reaches it.
    EXPECT_FALSE(physics().Raycast(Down(0, 0), &hit, 9.0f));          // face at 9.5
    EXPECT_TRUE(physics().Raycast(Down(0, 0), &hit, 9.6f));
    EXPECT_FALSE(physics().Raycast({{0, 0, 0}, {0, 0, 1}}, &hit));   // starts inside
    EXPECT_FALSE(physics().Raycast({{0, 0, -10}, {0, 0, 0}}, &hit)); // no direction
}

TEST_F(PhysicsTest, DisabledCollidersAndInactiveNodesAreNeverHit) {
    Node* parent = run.scene().CreateNode("boxs");
    Node* front = Box({0, 0, 0}, parent);
    Node* back = Box({0, 0, 3}, parent);
    ASSERT_EQ(HitNode(Down(0, 0)), front);

    front->GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_EQ(HitNode(Down(0, 0)), back);
    front->GetComponent<BoxCollider>()->SetEnabled(true);
    EXPECT_EQ(HitNode(Down(0, 0)), front);

    front->SetActive(false);
    EXPECT_EQ(HitNode(Down(0, 0)), back);
    front->SetActive(true);
    // Both boxes hang under this node, so switching it off must hide them although their own
    // active flags are still set.
    parent->SetActive(false);
    EXPECT_EQ(HitNode(Down(0, 0)), nullptr);
    parent->SetActive(true);
    EXPECT_EQ(HitNode(Down(0, 0)), front);
}

TEST_F(PhysicsTest, ColliderAddedToInactiveNodeJoinsWhenItActivates) {
    // The node is switched off before the collider is added, so the collider has to join on
    // activation rather than when it is created.
    Node* n = run.scene().CreateNode("late");
    n->SetActive(false);
    n->AddComponent<BoxCollider>();
    EXPECT_EQ(HitNode(Down(0, 0)), nullptr);
    n->SetActive(true);
    EXPECT_EQ(HitNode(Down(0, 0)), n);
}

TEST_F(PhysicsTest, IndexFollowsParentAndChildMovesAfterItWasBuilt) {
    Node* grid = run.scene().CreateNode("boxs");
    Node* a = Box({0, 0, 0}, grid);
    Node* b = Box({2, 0, 0}, grid);
    ASSERT_EQ(HitNode(Down(0, 0)), a); // builds the index

    grid->SetPosition({10, 0, 0}); // pan the parent
    EXPECT_EQ(HitNode(Down(0, 0)), nullptr);
    EXPECT_EQ(HitNode(Down(10, 0)), a);
    EXPECT_EQ(HitNode(Down(12, 0)), b);

    // b is at 10 + 2 * 2 = 14 and spans 13 to 15. The ray at 14.9 would miss if only the position
    // were updated and not the size.
    grid->SetLocalScale({2, 2, 2}); // zoom the parent: b now sits at x = 14 and is 2 wide
    EXPECT_EQ(HitNode(Down(14.9f, 0)), b);

    // The local y of 3 is doubled by the parent scale, which puts b at (10, 6).
    b->SetLocalPosition({0, 3, 0}); // a child moves inside the indexed subtree
    EXPECT_EQ(HitNode(Down(14, 0)), nullptr);
    EXPECT_EQ(HitNode(Down(10, 6)), b);

    // The scaled offset (0, 6) turns into (-6, 0), so b lands at x = 10 - 6 = 4.
    grid->SetLocalRotation(Quat::Euler(0, 0, 90)); // y of the grid now points along -x
    EXPECT_EQ(HitNode(Down(4, 0)), b);

    Node* rig = run.scene().CreateNode("rig"); // an ancestor above the indexed parent moves
    // Passing true keeps the world position, so the same ray must still hit before rig moves.
    grid->SetParent(rig, true);
    ASSERT_EQ(HitNode(Down(4, 0)), b);
    rig->SetPosition({0, -7, 0});
    EXPECT_EQ(HitNode(Down(4, 0)), nullptr);
    EXPECT_EQ(HitNode(Down(4, -7)), b);
}

TEST_F(PhysicsTest, IndexFollowsCollidersJoiningLeavingAndChangingTheirBox) {
    Node* grid = run.scene().CreateNode("boxs");
    Node* a = Box({0, 0, 0}, grid);
    ASSERT_EQ(HitNode(Down(0, 0)), a);

    Node* b = Box({5, 0, 0}, grid);
    EXPECT_EQ(HitNode(Down(5, 0)), b);

    // Destroy takes the box out of ray casts immediately, but the collider is only counted out
    // after the frame has ended.
    run.scene().Destroy(b);
    EXPECT_EQ(HitNode(Down(5, 0)), nullptr); // inactive at once
    run.Frame(0.016f);                       // and gone at the end of the frame
    EXPECT_EQ(HitNode(Down(5, 0)), nullptr);
    EXPECT_EQ(physics().ColliderCount(), 1u);

    auto* box = a->GetComponent<BoxCollider>();
    // Four units wide around the node means x from -2 to 2, so 1.9 now hits where the unit cube
    // ended at 0.5.
    box->SetSize({4, 1, 1});
    EXPECT_EQ(HitNode(Down(1.9f, 0)), a);
    // Moves the box away from its node: the node stays at the origin, but only a ray at y = 10
    // finds it.
    box->SetCenter({0, 10, 0});
    EXPECT_EQ(HitNode(Down(0, 0)), nullptr);
    EXPECT_EQ(HitNode(Down(0, 10)), a);

    // Removes only the component. The node lives on, and no frame is needed before the count
    // drops.
    run.scene().DestroyImmediate(box);
    EXPECT_EQ(HitNode(Down(0, 10)), nullptr);
    EXPECT_EQ(physics().ColliderCount(), 0u);
}

TEST_F(PhysicsTest, ReparentedCollidersAreCastInTheirNewParentsSpace) {
    Node* left = run.scene().CreateNode("left");
    Node* right = run.scene().CreateNode("right");
    right->SetPosition({20, 0, 0});
    Node* a = Box({0, 0, 0}, left);
    Box({1, 0, 0}, left);
    ASSERT_EQ(HitNode(Down(0, 0)), a);

    a->SetParent(right, false); // keeps local (0,0,0): now at x = 20
    EXPECT_EQ(HitNode(Down(0, 0)), nullptr);
    EXPECT_EQ(HitNode(Down(20, 0)), a);
    right->Translate({0, 5, 0});
    EXPECT_EQ(HitNode(Down(20, 5)), a);

    // The old parent goes away with the collider still indexed under the new one.
    run.scene().DestroyImmediate(left);
    // Keeps the world position (20, 5). The move of right on the next line must then leave the
    // collider where it is, since it no longer belongs to that parent.
    a->SetParent(nullptr, true);
    right->Translate({0, 5, 0});
    EXPECT_EQ(HitNode(Down(20, 5)), a);
    a->SetPosition({-3, 0, 0});
    EXPECT_EQ(HitNode(Down(-3, 0)), a);
}

TEST_F(PhysicsTest, RotatedBoxIsHitExactlyNotByItsBoundingBox) {
    Node* n = Box({0, 0, 0});
    n->SetLocalEulerAngles({0, 0, 45}); // a diamond in the xy plane, reaching 0.707 along the axes
    EXPECT_EQ(HitNode(Down(0.65f, 0)), n);
    // The diamond holds the points where |x| + |y| is at most 0.707. Here the sum is 0.9, although
    // both values are below 0.707.
    EXPECT_EQ(HitNode(Down(0.45f, 0.45f)), nullptr); // inside the bounding box, outside the diamond
    RaycastHit hit;
    // This ray meets the diamond exactly at its left corner, 0.707 before the centre, so the
    // distance is about 9.293. Two faces share that corner, and the normal check settles on the
    // upper one.
    ASSERT_TRUE(physics().Raycast({{-10, 0, 0}, {1, 0, 0}}, &hit));
    EXPECT_NEAR(hit.distance, 10 - std::sqrt(0.5f), kEps);
    EXPECT_NEAR(hit.normal.x, -std::sqrt(0.5f), kEps);
    EXPECT_NEAR(hit.normal.y, std::sqrt(0.5f), 1e-3f); // entered through the upper-left face
}

TEST_F(PhysicsTest, MeshColliderUsesItsMeshBoundsOrTheRenderersMesh) {
    auto mesh = std::make_shared<Mesh>();
    // Two corner points and no triangles are enough, because the collider tests the bounds of the
    // mesh: x from -2 to 2 and y from -1 to 1.
    mesh->vertices = {{-2, -1, 0}, {2, 1, 0.5f}};
    mesh->RecalculateBounds();
    Node* n = run.scene().CreateNode("model");
    auto* collider = n->AddComponent<MeshCollider>(); // before the renderer has its mesh
    n->AddComponent<MeshRenderer>()->sharedMesh = mesh;
    EXPECT_EQ(HitNode(Down(1.9f, 0.9f)), n);
    EXPECT_EQ(HitNode(Down(2.1f, 0)), nullptr);

    mesh->vertices = {{-5, -1, 0}, {5, 1, 0.5f}};
    mesh->RecalculateBounds();
    // The mesh was edited in place, with the pointer unchanged, so the collider is told to read
    // the bounds again.
    collider->Refit();
    EXPECT_EQ(HitNode(Down(4.9f, 0)), n);

    auto own = std::make_shared<Mesh>();
    // Centre and half size, so this box spans y from 9 to 11. Once set, it replaces the mesh of
    // the renderer, and the ray through the origin no longer hits.
    own->bounds = {{0, 10, 0}, {1, 1, 1}};
    collider->SetSharedMesh(own);
    EXPECT_EQ(HitNode(Down(0, 0)), nullptr);
    EXPECT_EQ(HitNode(Down(0, 10.5f)), n);
}

TEST_F(PhysicsTest, IndexAgreesWithTestingEveryBox) {
    // Random boxes of random sizes under a transformed parent, cast at random, against brute force.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-20, 20), size(0.2f, 3), unit(-1, 1);
    Node* parent = run.scene().CreateNode("parent");
    parent->SetPosition({3, -2, 1});
    parent->SetLocalEulerAngles({10, 20, 30});
    parent->SetLocalScale({1.5f, 1.5f, 1.5f});
    std::vector<Node*> nodes;
    for (int i = 0; i < 500; ++i) {
        // A few far outliers make the index split lopsided clusters too.
        float spread = i % 50 == 0 ? 60.0f : 1.0f;
        Node* n = Box(Vec3{pos(rng), pos(rng), pos(rng)} * spread, parent);
        n->GetComponent<BoxCollider>()->SetSize({size(rng), size(rng), size(rng)});
        // Disabled boxes stay in the list, so both the index and the loop below have to skip them.
        if (i % 7 == 0) n->GetComponent<BoxCollider>()->SetEnabled(false);
        if (i % 5 == 0) n->SetLocalEulerAngles({pos(rng) * 9, pos(rng) * 9, pos(rng) * 9});
        nodes.push_back(n);
    }
    int hits = 0;
    for (int i = 0; i < 400; ++i) {
        // For even i the direction is replaced by one towards box i. That box may be disabled or
        // hidden behind another, so aiming does not guarantee a hit.
        Ray ray{{pos(rng) * 3, pos(rng) * 3, pos(rng) * 3},
                Vec3{unit(rng), unit(rng), unit(rng)}.Normalized()};
        // Aim half of the rays at a box so that many of them hit.
        if (i % 2 == 0)
            ray.direction = (nodes[size_t(i) % nodes.size()]->position() - ray.origin).Normalized();
        // Negative means no hit so far; afterwards it holds the smallest distance found.
        float expected = -1;
        for (Node* n : nodes) {
            auto* c = n->GetComponent<BoxCollider>();
            if (!c->enabled()) continue;
            Mat4 toLocal = n->WorldToLocal();
            // The direction is not normalised again after the transform. Origin and direction
            // shrink by the same parent scale of 1.5, so t remains a world distance and can be
            // compared with hit.distance.
            Ray local{toLocal.MultiplyPoint3x4(ray.origin), toLocal.MultiplyVector(ray.direction)};
            Bounds b{c->center(), c->size() * 0.5f};
            float t;
            // A ray that starts inside a box does not hit it in Raycast, so the reference has to
            // leave such boxes out as well.
            bool inside = local.origin.x > b.Min().x && local.origin.x < b.Max().x &&
                          local.origin.y > b.Min().y && local.origin.y < b.Max().y &&
                          local.origin.z > b.Min().z && local.origin.z < b.Max().z;
            if (!inside && b.IntersectRay(local, &t) && (expected < 0 || t < expected)) expected = t;
        }
        RaycastHit hit;
        bool got = physics().Raycast(ray, &hit);
        ASSERT_EQ(got, expected >= 0) << "ray " << i;
        if (got) {
            ++hits;
            EXPECT_NEAR(hit.distance, expected, 1e-3f) << "ray " << i;
        }
    }
    // Without this, the test could pass with nearly all of the 400 rays missing, and the distances
    // would hardly be compared.
    EXPECT_GT(hits, 150);
}

} // namespace

// Colliders find their run's physics through a kept answer: a physics that is replaced or goes
// must never be the one they register with or leave, nor outlive its run.
TEST(PhysicsService, CollidersFollowThePhysicsTheirRunHoldsNow) {
    {
        Engine run;
        Physics& first = Physics::Of(run);
        EXPECT_EQ(Physics::Current(), &first);
        run.scene().CreateNode("a")->AddComponent<BoxCollider>();
        EXPECT_EQ(first.ColliderCount(), 1u);

        Physics& second = run.Provide(std::make_unique<Physics>());
        EXPECT_EQ(Physics::Current(), &second);
        EXPECT_EQ(&Physics::Of(run), &second);
        Node* b = run.scene().CreateNode("b");
        b->AddComponent<BoxCollider>();
        EXPECT_EQ(second.ColliderCount(), 1u);

        run.Remove<Physics>();
        EXPECT_EQ(Physics::Current(), nullptr);
        run.scene().DestroyImmediate(b); // its physics has gone: nothing to leave
        Physics& third = Physics::Of(run);
        EXPECT_EQ(third.ColliderCount(), 0u);
        run.scene().CreateNode("c")->AddComponent<BoxCollider>();
        EXPECT_EQ(third.ColliderCount(), 1u);
    }
    EXPECT_EQ(Physics::Current(), nullptr);
    Engine next; // a new run, possibly at the old one's address, starts without physics
    EXPECT_EQ(Physics::Current(), nullptr);
    next.scene().CreateNode("d")->AddComponent<BoxCollider>();
    ASSERT_NE(Physics::Current(), nullptr);
    EXPECT_EQ(Physics::Current()->ColliderCount(), 1u);
}
