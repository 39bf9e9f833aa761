#include "game/CellGrid.h"

#include <cmath>

#include "engine/core/Log.h"

using engine::Vec3;

namespace {

// A zero component becomes a huge finite slope, so no slab test computes 0 * inf.
Vec3 InverseOf(Vec3 d) {
    auto inv = [](float v) { return 1.0f / (std::fabs(v) < 1e-30f ? std::copysign(1e-30f, v) : v); };
    return {inv(d.x), inv(d.y), inv(d.z)};
}

// Cells stand on whole numbers; this is the nearest one, without a call into the maths library.
int Whole(float v) {
    return int(v + (v < 0 ? -0.5f : 0.5f));
}

int Sign(float v) {
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// Where the ray crosses the far side of column `at` along one axis; infinite when it never does.
float ExitAlong(int at, int step, float origin, float inverse) {
    if (step == 0) return std::numeric_limits<float>::infinity();
    return (float(at) + 0.5f * float(step) - origin) * inverse;
}

} // namespace

void CellGrid::Build(const std::vector<Vec3>& positions) {
    Clear();
    if (positions.empty()) return;
    int x1 = 0, y1 = 0;
    for (size_t i = 0; i < positions.size(); ++i) {
        const int x = Whole(positions[i].x), y = Whole(positions[i].y);
        const float z = float(Whole(positions[i].z));
        if (i == 0) {
            x0_ = x1 = x;
            y0_ = y1 = y;
            zLo_ = zHi_ = z;
        }
        x0_ = std::min(x0_, x);
        x1 = std::max(x1, x);
        y0_ = std::min(y0_, y);
        y1 = std::max(y1, y);
        zLo_ = std::min(zLo_, z);
        zHi_ = std::max(zHi_, z);
    }
    const int64_t columns = int64_t(x1 - x0_ + 1) * int64_t(y1 - y0_ + 1);
    // Level data keeps its cells on a grid of a few hundred a side; a spread far beyond that is
    // refused rather than given gigabytes of empty columns.
    if (columns > int64_t(1) << 24) {
        engine::Log::Error("CellGrid: the cells spread over too many columns; none can be picked");
        return;
    }
    width_ = x1 - x0_ + 1;
    height_ = y1 - y0_ + 1;
    auto columnOf = [&](Vec3 p) {
        return size_t(Whole(p.y) - y0_) * size_t(width_) + size_t(Whole(p.x) - x0_);
    };
    // Counted out: the cells per column, each column's end at start_[c + 1], then each cell
    // into its place from the end down, which leaves start_[c + 1] at the column's start.
    start_.assign(size_t(columns) + 1, 0);
    for (const Vec3& p : positions)
        ++start_[columnOf(p) + 1];
    for (size_t c = 1; c < start_.size(); ++c)
        start_[c] += start_[c - 1];
    entries_.resize(positions.size());
    for (size_t i = positions.size(); i-- > 0;) {
        uint32_t& end = start_[columnOf(positions[i]) + 1];
        entries_[--end] = {uint32_t(i), float(Whole(positions[i].z))};
    }
    for (size_t c = 0; c + 1 < start_.size(); ++c)
        start_[c] = start_[c + 1];
    start_.back() = uint32_t(entries_.size());
}

void CellGrid::Clear() {
    x0_ = y0_ = width_ = height_ = 0;
    zLo_ = zHi_ = 0;
    start_ = {};
    entries_ = {};
}

size_t CellGrid::MemoryBytes() const {
    return start_.capacity() * sizeof(uint32_t) + entries_.capacity() * sizeof(Entry);
}

bool CellGrid::Start(Vec3 origin, Vec3 direction, float maxDistance, Walk* walk) const {
    if (entries_.empty() || !(maxDistance >= 0)) return false;
    const Vec3 inverse = InverseOf(direction);
    const Vec3 lo{float(x0_) - 0.5f, float(y0_) - 0.5f, zLo_ - 0.5f};
    const Vec3 hi{float(x0_ + width_) - 0.5f, float(y0_ + height_) - 0.5f, zHi_ + 0.5f};
    float from = 0, to = maxDistance;
    for (int a = 0; a < 3; ++a) {
        float t0 = (lo[a] - origin[a]) * inverse[a], t1 = (hi[a] - origin[a]) * inverse[a];
        if (t0 > t1) std::swap(t0, t1);
        from = std::max(from, t0);
        to = std::min(to, t1);
    }
    if (from > to) return false;
    const Vec3 entry = origin + direction * from;
    walk->origin = origin;
    walk->inverse = inverse;
    walk->to = to;
    walk->x = std::clamp(int(std::floor(entry.x + 0.5f)), x0_, x0_ + width_ - 1);
    walk->y = std::clamp(int(std::floor(entry.y + 0.5f)), y0_, y0_ + height_ - 1);
    walk->stepX = Sign(direction.x);
    walk->stepY = Sign(direction.y);
    walk->columnEnd = std::min({ExitAlong(walk->x, walk->stepX, origin.x, inverse.x),
                                ExitAlong(walk->y, walk->stepY, origin.y, inverse.y), to});
    return true;
}

bool CellGrid::Step(Walk* walk) const {
    if (walk->columnEnd >= walk->to) return false;
    const float exitX = ExitAlong(walk->x, walk->stepX, walk->origin.x, walk->inverse.x);
    const float exitY = ExitAlong(walk->y, walk->stepY, walk->origin.y, walk->inverse.y);
    if (exitX <= exitY)
        walk->x += walk->stepX;
    else
        walk->y += walk->stepY;
    if (walk->x < x0_ || walk->x >= x0_ + width_ || walk->y < y0_ || walk->y >= y0_ + height_) return false;
    walk->columnEnd = std::min({ExitAlong(walk->x, walk->stepX, walk->origin.x, walk->inverse.x),
                                ExitAlong(walk->y, walk->stepY, walk->origin.y, walk->inverse.y), walk->to});
    return true;
}
