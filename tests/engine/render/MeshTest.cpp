// Mesh change tracking: which stream and range each submit says it changed, as a renderer that
// last uploaded at some version sees it.
#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// A default range is empty, which is what ChangedSince returns for a stream without changes.
constexpr MeshRange kNone{};

TEST(MeshTest, ARangeSubmitMarksOnlyItsStreamAndRange) {
    Mesh m;
    // Plays the renderer's part: the version it had when it last uploaded.
    uint64_t uploaded = m.version();
    m.Submit(MeshStream::Colors, 40, 4);
    EXPECT_EQ(m.version(), uploaded + 1);
    EXPECT_EQ(m.ChangedSince(uploaded, MeshStream::Colors), (MeshRange{40, 4}));
    for (MeshStream other : {MeshStream::Vertices, MeshStream::Triangles, MeshStream::Uv, MeshStream::Uv2,
                             MeshStream::Normals, MeshStream::Tangents})
        EXPECT_EQ(m.ChangedSince(uploaded, other), kNone) << "stream " << int(other);
    EXPECT_EQ(m.ChangedSince(m.version(), MeshStream::Colors), kNone) << "caught up: nothing left";
    uint64_t before = m.version();
    m.Submit(MeshStream::Colors, 8, 0);
    EXPECT_EQ(m.version(), before) << "an empty range is no change";
}

TEST(MeshTest, ChangesSinceAnOlderVersionMergeIntoTheSpanThatCoversThem) {
    Mesh m;
    uint64_t uploaded = m.version();
    m.Submit(MeshStream::Uv2, 100, 4);
    uint64_t middle = m.version();
    m.Submit(MeshStream::Colors, 12, 4);
    m.Submit(MeshStream::Uv2, 20, 4);
    // Elements 20 to 24 and 100 to 104 merge into one span from 20 to 104, so the count is 84 and
    // takes in the untouched elements between.
    EXPECT_EQ(m.ChangedSince(uploaded, MeshStream::Uv2), (MeshRange{20, 84}));
    // The submit at 100 came before this version, so only the later one counts.
    EXPECT_EQ(m.ChangedSince(middle, MeshStream::Uv2), (MeshRange{20, 4}));
    EXPECT_EQ(m.ChangedSince(middle, MeshStream::Colors), (MeshRange{12, 4}));
    // A stream without a range marks that whole stream and, as the last check shows, leaves the
    // others alone.
    m.Submit(MeshStream::Normals);
    EXPECT_TRUE(m.ChangedSince(middle, MeshStream::Normals).all());
    EXPECT_EQ(m.ChangedSince(middle, MeshStream::Uv2), (MeshRange{20, 4}));
}

TEST(MeshTest, WholeSubmitsClearsAndUnknownPastsMeanEverything) {
    struct Case {
        const char* name;
        int rangeSubmitsAfter; // range submits of colours after the whole-mesh event
        bool clear;            // Clear() instead of Submit()
    };
    for (Case c : {Case{"submit", 0, false}, Case{"submit then ranges", 3, false}, Case{"clear", 1, true}}) {
        Mesh m;
        uint64_t uploaded = m.version();
        c.clear ? m.Clear() : m.Submit();
        // Three submits cover 0 to 12. An answer of that range instead of everything would mean
        // that they had hidden the whole-mesh event before them.
        for (int i = 0; i < c.rangeSubmitsAfter; ++i)
            m.Submit(MeshStream::Colors, size_t(i) * 4, 4);
        for (int s = 0; s < kMeshStreamCount; ++s)
            EXPECT_TRUE(m.ChangedSince(uploaded, MeshStream(s)).all()) << c.name << ", stream " << s;
    }
    // A renderer that never uploaded, or fell further behind than the mesh remembers, takes all.
    Mesh m;
    // Version 0 stands for no upload at all, so even an untouched mesh answers with everything.
    EXPECT_TRUE(m.ChangedSince(0, MeshStream::Colors).all());
    uint64_t uploaded = m.version();
    // 40 submits are more than the mesh remembers. It must then report everything, though each one
    // was the same small range, while two versions back is still answered exactly.
    for (int i = 0; i < 40; ++i)
        m.Submit(MeshStream::Colors, 0, 4);
    EXPECT_TRUE(m.ChangedSince(uploaded, MeshStream::Colors).all());
    EXPECT_EQ(m.ChangedSince(m.version() - 2, MeshStream::Colors), (MeshRange{0, 4}));
}

TEST(MeshTest, RangesUnionAndClampToTheStream) {
    EXPECT_EQ((MeshRange{8, 4}).Union({0, 2}), (MeshRange{0, 12}));
    // An empty range adds nothing; counted as position 0 it would stretch the result to {0, 6}.
    EXPECT_EQ(kNone.Union({5, 1}), (MeshRange{5, 1}));
    EXPECT_TRUE((MeshRange{5, 1}).Union(MeshRange::All()).all());
    EXPECT_EQ(MeshRange::All().Clamp(30), (MeshRange{0, 30}));
    // 28 to 32 is cut off at 30, which leaves 2.
    EXPECT_EQ((MeshRange{28, 4}).Clamp(30), (MeshRange{28, 2}));
    // A start past the end gives an empty range, not a count computed from 30 - 40.
    EXPECT_TRUE((MeshRange{40, 4}).Clamp(30).empty());
}

} // namespace
} // namespace engine
