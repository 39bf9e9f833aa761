// ColorSummary: the colours of a presented level in first-met order, each with its shared counts
// [colour number, boxes of that colour, of which painted]. Entries match on 8-bit r, g and b only,
// so boxes that differ in alpha share one. The counts are shared so that whoever holds an entry
// (the colour bar) sees the painted count move.
#pragma once

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

using ColorCounts = std::shared_ptr<std::array<int, 3>>;

class ColorSummary {
public:
    ColorCounts Find(engine::Color32 c) const {
        for (const auto& [key, counts] : entries_)
            if (key.r == c.r && key.g == c.g && key.b == c.b) return counts;
        return nullptr;
    }
    bool Contains(engine::Color32 c) const { return Find(c) != nullptr; }
    // Adds the colour unless an entry with its r, g and b exists; returns the entry's counts.
    ColorCounts Add(engine::Color32 c, int number, int count, int painted) {
        if (ColorCounts found = Find(c)) return found;
        auto counts = std::make_shared<std::array<int, 3>>(std::array<int, 3>{number, count, painted});
        entries_.emplace_back(c, counts);
        return counts;
    }
    void Clear() { entries_.clear(); }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const std::vector<std::pair<engine::Color32, ColorCounts>>& entries() const { return entries_; }

private:
    std::vector<std::pair<engine::Color32, ColorCounts>> entries_;
};
