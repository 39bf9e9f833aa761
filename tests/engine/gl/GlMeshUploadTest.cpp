// What the GL mesh cache sends for a mesh, worked out without a GL context: everything the first
// time and after a change of shape, and afterwards only the streams and ranges that were submitted.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/gl/GlMeshCache.h"

namespace engine::gl {
namespace {

// A mesh of `cells` quads with every attribute the painting face has.
Mesh Cells(int cells) {
    Mesh m;
    for (int c = 0; c < cells; ++c) {
        uint32_t n = uint32_t(m.vertices.size());
        float x = float(c);
        m.vertices.insert(m.vertices.end(), {{x, 0, 0}, {x, 1, 0}, {x + 1, 1, 0}, {x + 1, 0, 0}});
        m.triangles.insert(m.triangles.end(), {n + 1, n, n + 2, n + 3, n + 2, n});
    }
    m.colors.assign(m.vertices.size(), Color32{255, 255, 255, 255});
    m.uv.assign(m.vertices.size(), Vec2{});
    m.uv2.assign(m.vertices.size(), Vec2{});
    m.RecalculateNormals();
    return m;
}

// The cache's entry after an upload of `mesh`.
GlMesh Uploaded(const Mesh& mesh) {
    GlMeshUpload plan = PlanMeshUpload(mesh, GlMesh{});
    GlMesh gl;
    gl.version = mesh.version();
    gl.layout = plan.layout;
    return gl;
}

constexpr size_t kVertexBytes = sizeof(Vec3) + sizeof(Color32) + 2 * sizeof(Vec2) + sizeof(Vec3);

TEST(GlMeshUploadTest, FirstUploadAndShapeChangesSendEverything) {
    Mesh m = Cells(10);
    GlMeshUpload first = PlanMeshUpload(m, GlMesh{});
    EXPECT_TRUE(first.allocate && first.drawable);
    EXPECT_EQ(first.writeCount, 6);
    EXPECT_EQ(first.bytes(), 40 * kVertexBytes + 60 * sizeof(uint32_t));
    EXPECT_EQ(first.layout.offset[1], 40 * sizeof(Vec3)) << "colours follow the positions";

    struct Case {
        const char* name;
        void (*edit)(Mesh&);
        size_t bytes;
    };
    const Case cases[] = {
        {"a cell more", [](Mesh& e) { e = Cells(11); }, 44 * kVertexBytes + 66 * sizeof(uint32_t)},
        {"colours dropped", [](Mesh& e) { e.colors.clear(); },
         40 * (kVertexBytes - sizeof(Color32)) + 60 * sizeof(uint32_t)},
        {"indices cut", [](Mesh& e) { e.triangles.resize(30); }, 40 * kVertexBytes + 30 * sizeof(uint32_t)},
    };
    for (const Case& c : cases) {
        Mesh edited = Cells(10);
        GlMesh gl = Uploaded(edited);
        c.edit(edited);
        // Even a stream-only submit cannot hide a change of shape.
        edited.Submit(MeshStream::Uv, 0, 4);
        GlMeshUpload plan = PlanMeshUpload(edited, gl);
        EXPECT_TRUE(plan.allocate) << c.name;
        EXPECT_EQ(plan.bytes(), c.bytes) << c.name;
    }
}

TEST(GlMeshUploadTest, SubmittedRangesAreTheOnlyWrites) {
    Mesh m = Cells(10);
    GlMesh gl = Uploaded(m);
    EXPECT_EQ(PlanMeshUpload(m, gl).writeCount, 0) << "nothing submitted, nothing sent";

    m.Submit(MeshStream::Colors, 12, 4); // cell 3 painted
    m.Submit(MeshStream::Uv2, 36, 4);    // cell 9 shown
    GlMeshUpload plan = PlanMeshUpload(m, gl);
    EXPECT_FALSE(plan.allocate);
    ASSERT_EQ(plan.writeCount, 2);
    const GlBufferWrite& colours = plan.writes[0];
    EXPECT_FALSE(colours.indices);
    EXPECT_EQ(colours.offset, plan.layout.offset[1] + 12 * sizeof(Color32));
    EXPECT_EQ(colours.bytes, 4 * sizeof(Color32));
    EXPECT_EQ(colours.data, m.colors.data() + 12);
    const GlBufferWrite& shown = plan.writes[1];
    EXPECT_EQ(shown.offset, plan.layout.offset[3] + 36 * sizeof(Vec2));
    EXPECT_EQ(shown.bytes, 4 * sizeof(Vec2));
    EXPECT_EQ(shown.data, m.uv2.data() + 36);

    // A range running past the end is cut to the stream; indices go to the index buffer.
    gl.version = m.version();
    m.Submit(MeshStream::Triangles, 54, 100);
    plan = PlanMeshUpload(m, gl);
    ASSERT_EQ(plan.writeCount, 1);
    EXPECT_TRUE(plan.writes[0].indices);
    EXPECT_EQ(plan.writes[0].offset, 54 * sizeof(uint32_t));
    EXPECT_EQ(plan.writes[0].bytes, 6 * sizeof(uint32_t));

    // A whole submit sends every block again, into the buffers as they are.
    m.Submit();
    plan = PlanMeshUpload(m, gl);
    EXPECT_FALSE(plan.allocate);
    EXPECT_EQ(plan.bytes(), 40 * kVertexBytes + 60 * sizeof(uint32_t));
}

TEST(GlMeshUploadTest, AnIndexPastTheVerticesDropsTheMesh) {
    LogCapture log;
    Mesh m = Cells(2);
    m.triangles[3] = 8;
    EXPECT_FALSE(PlanMeshUpload(m, GlMesh{}).drawable);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "mesh has index 8 past its 8 vertices; not drawn"));
    // Found in a submitted index range as well.
    Mesh ok = Cells(2);
    GlMesh gl = Uploaded(ok);
    ok.triangles[7] = 99;
    ok.Submit(MeshStream::Triangles, 6, 6);
    GlMeshUpload plan = PlanMeshUpload(ok, gl);
    EXPECT_FALSE(plan.drawable);
    EXPECT_EQ(plan.writeCount, 0);
}

} // namespace
} // namespace engine::gl
