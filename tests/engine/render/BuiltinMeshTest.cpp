/*
 * Checks the geometry of the built-in quad, plane and cube, and how long a built-in mesh stays
 * tied to its run. The first test measures vertex counts, bounds, winding and normals against a
 * small table. The second compares pointers across two runs, so an Engine has to exist whenever a
 * mesh is asked for.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/render/BuiltinMesh.h"

using namespace engine;

namespace {

TEST(BuiltinMeshTest, EachMeshFillsTheUnitBoxAndWindsItsFacesOutward) {
    Engine run;
    struct Case {
        const char* name;
        size_t faces;
        Bounds bounds;
    } cases[] = {
        {"quad", 1, {{0, 0, 0}, {0.5f, 0.5f, 0}}},
        {"plane", 1, {{0, 0, 0}, {0.5f, 0, 0.5f}}},
        {"cube", 6, {{0, 0, 0}, {0.5f, 0.5f, 0.5f}}},
    };
    for (const Case& c : cases) {
        std::shared_ptr<Mesh> m = BuiltinMesh(c.name);
        ASSERT_NE(m, nullptr) << c.name;
        // Faces do not share corners, so each can have its own normal: the cube has 6 * 4 = 24
        // vertices and 6 * 6 = 36 indices.
        EXPECT_EQ(m->vertices.size(), c.faces * 4) << c.name;
        EXPECT_EQ(m->triangles.size(), c.faces * 6) << c.name;
        EXPECT_EQ(m->normals.size(), m->vertices.size()) << c.name;
        EXPECT_EQ(m->uv.size(), m->vertices.size()) << c.name;
        EXPECT_EQ(m->bounds.center, c.bounds.center) << c.name;
        EXPECT_EQ(m->bounds.extents, c.bounds.extents) << c.name;
        // Every triangle's winding agrees with its vertices' normal, and the normal points away
        // from the centre: clockwise as seen from outside, like the voxel builder's faces.
        for (size_t i = 0; i < m->triangles.size(); i += 3) {
            Vec3 a = m->vertices[m->triangles[i]], b = m->vertices[m->triangles[i + 1]],
                 cc = m->vertices[m->triangles[i + 2]];
            Vec3 n = m->normals[m->triangles[i]];
            EXPECT_GT(Vec3::Dot(Vec3::Cross(b - a, cc - a), n), 0) << c.name << " triangle " << i / 3;
            // Zero is allowed because the quad and the plane pass through the centre; a cube face
            // lies away from it and gives a positive value.
            EXPECT_GE(Vec3::Dot((a + b + cc) / 3.0f, n), 0) << c.name << " triangle " << i / 3;
        }
    }
}

TEST(BuiltinMeshTest, SharedWithinARunAndNamedBack) {
    // Kept past the end of the first run so that its memory stays in use. Otherwise the next run's
    // cube could land at the same address and the comparison would prove nothing.
    std::shared_ptr<Mesh> first;
    {
        Engine run;
        first = BuiltinMesh("cube");
        EXPECT_EQ(BuiltinMesh("cube"), first);
        EXPECT_NE(BuiltinMesh("quad"), first);
        EXPECT_EQ(BuiltinMeshName(first.get()), "cube");
        EXPECT_EQ(BuiltinMeshName(BuiltinMesh("plane").get()), "plane");
        Mesh own = *first;
        EXPECT_EQ(BuiltinMeshName(&own), ""); // a copy is the owner's own mesh
        EXPECT_EQ(BuiltinMesh("sphere"), nullptr);
    }
    Engine next;
    EXPECT_NE(BuiltinMesh("cube"), first); // a new run builds its own
    EXPECT_EQ(BuiltinMeshName(first.get()), "");
}

} // namespace
