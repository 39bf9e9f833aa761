/*
 * Turns the front of a voxel model into numbered cells and writes them as JSON. BuildLevelData
 * takes one cell per occupied column, groups the cells by exact RGB, lets MergeClosest reduce the
 * groups and SeparatedOrder rank them, then gives each cell its group's number and colour. Ranking
 * works with group indices, so merging has to be finished before it starts. TooManyColours judges
 * the colour count taken before merging.
 */
#include "modelmaker/LevelData.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string_view>
#include <unordered_map>

#include <fmt/format.h>

#include "modelmaker/ColourSpace.h"

namespace {

// Alpha is left out, so colours that differ only in alpha share a key; (1, 2, 3) gives 0x010203.
std::uint32_t Key(Rgba8 c) {
    return (std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | c.b;
}

struct Group {
    Rgba8 colour; // the group's most used member colour
    Oklab lab;
    std::size_t count = 0;
    std::vector<std::uint32_t> members; // RGB keys
};

// Merges the closest pair of groups until at most `maxGroups` remain. The larger group's colour
// survives, so a few stray cells cannot shift the colour of a large area.
void MergeClosest(std::vector<Group>& groups, std::size_t maxGroups) {
    std::size_t n = groups.size();
    if (n <= maxGroups) return;
    // The distances are computed once and stay valid through all merges, because a surviving group
    // keeps its colour and lab value.
    std::vector<float> dist(n * n, 0.0f);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
            dist[i * n + j] = dist[j * n + i] = ColourDistance(groups[i].lab, groups[j].lab);
    std::vector<bool> alive(n, true);
    // Each round retires one group. This needs maxGroups to be at least 1, so that two live groups
    // are left to pair; BuildLevelData sees to that.
    for (std::size_t remaining = n; remaining > maxGroups; --remaining) {
        std::size_t bi = 0, bj = 0;
        float best = std::numeric_limits<float>::max();
        for (std::size_t i = 0; i < n; ++i) {
            if (!alive[i]) continue;
            // The strict comparison keeps the first pair found among equal distances, so the
            // result depends only on the order of the groups.
            for (std::size_t j = i + 1; j < n; ++j)
                if (alive[j] && dist[i * n + j] < best) best = dist[i * n + j], bi = i, bj = j;
        }
        // On equal counts the lower index survives. The counts add up for later rounds: groups of
        // 5 and 8 cells become one of 13, which then outweighs a group of 10.
        std::size_t keep = groups[bj].count > groups[bi].count ? bj : bi;
        std::size_t gone = keep == bi ? bj : bi;
        groups[keep].count += groups[gone].count;
        groups[keep].members.insert(groups[keep].members.end(), groups[gone].members.begin(),
                                    groups[gone].members.end());
        alive[gone] = false;
    }
    std::vector<Group> kept;
    for (std::size_t i = 0; i < n; ++i)
        if (alive[i]) kept.push_back(std::move(groups[i]));
    groups = std::move(kept);
}

// How well an order separates neighbours: the smallest neighbour distance first, then the total.
struct OrderScore {
    float worst = 0, total = 0;
    // Worst distances within kEps count as equal and leave the decision to the total, so rounding
    // noise alone does not pass for an improvement.
    bool operator>(const OrderScore& o) const {
        constexpr float kEps = 1e-4f;
        if (worst > o.worst + kEps) return true;
        if (worst < o.worst - kEps) return false;
        return total > o.total + kEps;
    }
};

OrderScore Score(const std::vector<Group>& groups, const std::vector<std::size_t>& order) {
    // The maximum is only a start value for the minimum below; an order of one group or none has
    // no neighbours and scores 0.
    OrderScore s{order.size() > 1 ? std::numeric_limits<float>::max() : 0.0f, 0.0f};
    for (std::size_t i = 1; i < order.size(); ++i) {
        float d = ColourDistance(groups[order[i - 1]].lab, groups[order[i]].lab);
        s.worst = std::min(s.worst, d);
        s.total += d;
    }
    return s;
}

// The most used colour first, then each next one as far as possible from the one before; swaps
// then lift the closest neighbour pair while any swap helps.
std::vector<std::size_t> SeparatedOrder(const std::vector<Group>& groups) {
    std::size_t n = groups.size();
    std::vector<std::size_t> order;
    std::vector<bool> used(n, false);
    std::size_t current = 0;
    for (std::size_t i = 1; i < n; ++i)
        if (groups[i].count > groups[current].count) current = i;
    while (order.size() < n) {
        order.push_back(current);
        used[current] = true;
        float best = -1;
        for (std::size_t i = 0; i < n; ++i) {
            if (used[i]) continue;
            float d = ColourDistance(groups[current].lab, groups[i].lab);
            if (d > best) best = d, current = i;
        }
    }
    OrderScore score = Score(groups, order);
    // Passes repeat until one brings no improvement. A swap that does not raise the score is
    // undone by swapping again. The first place takes part too, so the most used colour may lose
    // it. With 19 groups a pass tries 19 × 18 / 2 = 171 swaps.
    for (bool improved = true; improved;) {
        improved = false;
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = i + 1; j < n; ++j) {
                std::swap(order[i], order[j]);
                OrderScore s = Score(groups, order);
                if (s > score) {
                    score = s;
                    improved = true;
                } else {
                    std::swap(order[i], order[j]);
                }
            }
    }
    return order;
}

} // namespace

LevelData BuildLevelData(const VoxelModel& model, int maxNumbers) {
    LevelData data;
    data.sizeX = model.SizeX();
    data.sizeY = model.SizeY();
    data.sizeZ = model.SizeZ();

    // The front: first occupied z of each column.
    for (int y = 0; y < model.SizeY(); ++y)
        for (int x = 0; x < model.SizeX(); ++x)
            for (int z = 0; z < model.SizeZ(); ++z) {
                std::uint8_t c = model.At(x, y, z);
                if (c == 0) continue;
                Rgba8 colour = model.ColourOf(c);
                colour.a = 255;
                // The number 0 is a placeholder until the last loop. In a model 10 wide, the cell
                // at x 3, y 2 gets id 23.
                data.cells.push_back({x, y, z, 0, colour, y * model.SizeX() + x});
                break;
            }

    std::vector<Group> groups;
    std::unordered_map<std::uint32_t, std::size_t> groupOf;
    for (const LevelCell& cell : data.cells) {
        // A new colour is mapped to groups.size(), the very index push_back then gives its group;
        // a known colour keeps its entry. The group starts at count 0, as the increment below
        // counts its first cell too.
        auto [it, fresh] = groupOf.try_emplace(Key(cell.colour), groups.size());
        if (fresh) groups.push_back({cell.colour, ToOklab(cell.colour), 0, {Key(cell.colour)}});
        ++groups[it->second].count;
    }
    // Has to be read before merging shrinks the list.
    data.sourceColours = static_cast<int>(groups.size());
    MergeClosest(groups, static_cast<std::size_t>(std::max(1, maxNumbers)));

    std::vector<std::size_t> order = SeparatedOrder(groups);
    // Built from the member lists, since the indices in groupOf no longer fit once groups have
    // merged.
    std::unordered_map<std::uint32_t, int> numberOf;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Group& g = groups[order[i]];
        data.numberColours.push_back(g.colour);
        for (std::uint32_t member : g.members)
            numberOf[member] = kFirstNumber + static_cast<int>(i);
    }
    for (LevelCell& cell : data.cells) {
        // The key must be taken before the next line replaces the cell's colour. The lookup finds
        // every cell, because merging hands the lost group's members to the survivor.
        cell.number = numberOf.at(Key(cell.colour));
        cell.colour = data.numberColours[static_cast<std::size_t>(cell.number - kFirstNumber)];
    }
    return data;
}

std::optional<std::string> TooManyColours(const LevelData& data) {
    // Compares with kMaxNumbers, whatever limit BuildLevelData was given: 19 colours pass, 20 give
    // the message.
    if (data.sourceColours <= kMaxNumbers) return std::nullopt;
    return fmt::format("the front shows {} colours, but the colour bar numbers at most {}; give the model "
                       "fewer colours (or pass --merge to merge the closest)",
                       data.sourceColours, kMaxNumbers);
}

std::string LevelDataJson(const LevelData& data) {
    std::string out = "{\"0\":[";
    // The 80 bytes per cell are an estimate that saves reallocations; longer cells still fit, as
    // the string grows.
    out.reserve(out.size() + data.cells.size() * 80);
    auto field = [&out](std::string_view name, int value) {
        out += name;
        // Long enough for the longest 32-bit value, "-2147483648" with 11 characters; no
        // terminator is needed.
        char digits[12];
        auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        out.append(digits, end);
    };
    for (std::size_t i = 0; i < data.cells.size(); ++i) {
        const LevelCell& c = data.cells[i];
        // The comma goes before each cell but the first, so none trails the last one.
        out += i == 0 ? "\n" : ",\n";
        field("{\"x\":", c.x);
        field(",\"y\":", c.y);
        field(",\"z\":", c.z);
        field(",\"Index\":", c.number);
        field(",\"ISdyeing\":", 0);
        field(",\"r\":", c.colour.r);
        field(",\"g\":", c.colour.g);
        field(",\"b\":", c.colour.b);
        field(",\"id\":", c.id);
        out += '}';
    }
    out += "\n]}\n";
    return out;
}
