#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/SmallBlocks.h"

namespace {

// Live blocks never overlap and are aligned for any object, whatever the sizes asked for; a freed
// block serves again, and sizes past the largest class go to the heap and back.
TEST(SmallBlocks, LiveBlocksAreDistinctAlignedAndFreedOnesServeAgain) {
    struct Taken {
        unsigned char* p;
        size_t bytes;
    };
    std::vector<Taken> taken;
    for (size_t i = 0; i < 6000; ++i) {
        size_t bytes = 1 + (i * 37) % (engine::SmallBlocks::kLargest + 200);
        auto* p = static_cast<unsigned char*>(engine::SmallBlocks::Allocate(bytes));
        ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << bytes;
        std::memset(p, int(i & 0xff), bytes);
        taken.push_back({p, bytes});
    }
    for (size_t i = 0; i < taken.size(); ++i)
        for (size_t b = 0; b < taken[i].bytes; ++b)
            ASSERT_EQ(taken[i].p[b], static_cast<unsigned char>(i & 0xff))
                << "block " << i << " was overwritten";

    void* first = engine::SmallBlocks::Allocate(100);
    engine::SmallBlocks::Free(first, 100);
    EXPECT_EQ(engine::SmallBlocks::Allocate(97), first); // same size class, the block just freed
    engine::SmallBlocks::Free(first, 97);
    for (const Taken& t : taken)
        engine::SmallBlocks::Free(t.p, t.bytes);
    engine::SmallBlocks::Free(nullptr, 8);
}

// Nodes and components of a scene that is torn down and built again keep their lifecycle.
struct Counted : engine::Component {
    static inline int live = 0;
    Counted() { ++live; }
    ~Counted() override { --live; }
    char payload[200] = {};
};

TEST(SmallBlocks, NodesAndComponentsComeAndGoThroughTheBlocks) {
    for (int round = 0; round < 3; ++round) {
        engine::Engine run;
        std::set<engine::Node*> nodes;
        for (int i = 0; i < 500; ++i) {
            engine::Node* n = run.scene().CreateNode("n");
            n->AddComponent<Counted>();
            EXPECT_TRUE(nodes.insert(n).second);
        }
        EXPECT_EQ(Counted::live, 500);
        run.scene().DestroyImmediate(*nodes.begin());
        EXPECT_EQ(Counted::live, 499);
    }
    EXPECT_EQ(Counted::live, 0);
}

} // namespace
