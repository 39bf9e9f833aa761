// links: engine_physics
// Ray casts among 65,536 unit boxes (a 256 x 256 painting grid) under one parent that is panned
// before every cast, as the player pans a model while painting. Budget: 2 us per cast.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"

using namespace engine;

namespace {

constexpr int kSide = 256;

Node* MakeGrid(Engine& run) {
    Node* grid = run.scene().CreateNode("boxs");
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            Node* n = run.scene().CreateNode("box", grid);
            n->SetTag("box");
            n->SetLocalPosition({float(x), float(y), 0});
            n->AddComponent<BoxCollider>();
        }
    return grid;
}

// Casts straight into the grid (the orthographic colouring camera) or at a slant (a tilted
// perspective view), panning the grid by a small step before each cast.
void Cast(benchmark::State& state, Vec3 direction) {
    Engine run;
    Node* grid = MakeGrid(run);
    Physics& physics = Physics::Of(run);
    RaycastHit hit;
    physics.Raycast({{0, 0, -10}, {0, 0, 1}}, &hit); // builds the index once
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> coord(20, kSide - 20);
    std::vector<Vec3> origins(4096);
    for (Vec3& o : origins)
        o = Vec3{coord(rng), coord(rng), 0} - direction.Normalized() * 10.0f;
    size_t i = 0, hits = 0;
    float pan = 0;
    for (auto _ : state) {
        pan = pan > 1 ? 0 : pan + 0.01f;
        grid->SetPosition({pan, -pan, 0});
        hits += physics.Raycast({origins[i++ & 4095], direction.Normalized()}, &hit);
        benchmark::DoNotOptimize(hit.node);
    }
    state.counters["hit_ratio"] = double(hits) / double(state.iterations());
}

void BM_RaycastPannedGridStraight(benchmark::State& state) {
    Cast(state, {0, 0, 1});
}
void BM_RaycastPannedGridSlanted(benchmark::State& state) {
    Cast(state, {0.4f, -0.3f, 1});
}

// What one change inside the grid costs the next cast: the index is rebuilt.
void BM_RaycastAfterACellMoved(benchmark::State& state) {
    Engine run;
    Node* grid = MakeGrid(run);
    Physics& physics = Physics::Of(run);
    RaycastHit hit;
    Node* cell = grid->GetChild(100);
    float z = 0;
    for (auto _ : state) {
        z = z > 0 ? 0 : 0.001f;
        cell->SetLocalPosition({100, 0, z});
        benchmark::DoNotOptimize(physics.Raycast({{50.2f, 60.3f, -10}, {0, 0, 1}}, &hit));
    }
}

// Scenery-like scenes: many parents with a few colliders each, none moving; the ray passes most
// groups by their world bounds.
void BM_RaycastManySmallGroups(benchmark::State& state) {
    Engine run;
    for (int g = 0; g < 1000; ++g) {
        Node* parent = run.scene().CreateNode("item");
        parent->SetPosition({float(g % 40) * 5, 0, float(g / 40) * 5});
        for (int i = 0; i < 4; ++i) {
            Node* n = run.scene().CreateNode("part", parent);
            n->SetLocalPosition({float(i), 0, 0});
            n->AddComponent<BoxCollider>();
        }
    }
    Physics& physics = Physics::Of(run);
    RaycastHit hit;
    size_t hits = 0;
    for (auto _ : state)
        hits += physics.Raycast({{51, 10, 50}, Vec3{0.1f, -1, 0}.Normalized()}, &hit);
    state.counters["hit_ratio"] = double(hits) / double(state.iterations());
}

} // namespace

BENCHMARK(BM_RaycastManySmallGroups);
BENCHMARK(BM_RaycastPannedGridStraight);
BENCHMARK(BM_RaycastPannedGridSlanted);
BENCHMARK(BM_RaycastAfterACellMoved)->Unit(benchmark::kMillisecond);
