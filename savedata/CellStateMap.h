// CellStateMap: a model's saved cell states, key text → state, ordered by the key text as the stored
// JSON object is.
//
// A model holds an entry for each of up to 65,536 cells, so the entries lie in one sorted array
// rather than a tree node each. It offers the part of std::map's interface the game uses; keys come
// in and out as text. Inserting in the middle moves the entries after it: many new keys go in with
// Merge, in one pass.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CellStateMap {
public:
    using key_type = std::string;
    using mapped_type = int32_t;
    using value_type = std::pair<std::string, int32_t>;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;

    CellStateMap() = default;
    // Of two entries of one key the first stays, as in a map made from the same list.
    CellStateMap(std::initializer_list<value_type> entries) : entries_(entries) {
        std::stable_sort(entries_.begin(), entries_.end(), Less);
        entries_.erase(
            std::unique(entries_.begin(), entries_.end(),
                        [](const value_type& a, const value_type& b) { return a.first == b.first; }),
            entries_.end());
    }

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }
    void reserve(size_t n) { entries_.reserve(n); }

    iterator find(std::string_view key) {
        auto at = LowerBound(key);
        return at != end() && at->first == key ? at : end();
    }
    const_iterator find(std::string_view key) const { return const_cast<CellStateMap*>(this)->find(key); }
    size_t count(std::string_view key) const { return find(key) == end() ? 0 : 1; }
    int32_t& at(std::string_view key) {
        auto it = find(key);
        if (it == end()) throw std::out_of_range("CellStateMap::at");
        return it->second;
    }
    int32_t at(std::string_view key) const { return const_cast<CellStateMap*>(this)->at(key); }
    int32_t& operator[](std::string_view key) { return emplace_hint(end(), std::string(key), 0)->second; }

    // The entry of `key`, made with `value` when there is none; the hint is where it is expected.
    iterator emplace_hint(const_iterator hint, std::string key, int32_t value) {
        auto at = begin() + (hint - begin());
        const bool fits = (at == end() || key <= at->first) && (at == begin() || (at - 1)->first < key);
        if (!fits) at = LowerBound(key);
        if (at != end() && at->first == key) return at;
        return entries_.insert(at, value_type(std::move(key), value));
    }
    std::pair<iterator, bool> emplace(std::string key, int32_t value) {
        const size_t before = size();
        auto at = emplace_hint(LowerBound(key), std::move(key), value);
        return {at, size() != before};
    }
    // Adds entries whose keys are new, given in key order, in one pass.
    void Merge(std::vector<value_type> added) {
        if (added.empty()) return;
        const auto middle = std::ptrdiff_t(entries_.size());
        entries_.reserve(entries_.size() + added.size());
        std::move(added.begin(), added.end(), std::back_inserter(entries_));
        std::inplace_merge(entries_.begin(), entries_.begin() + middle, entries_.end(), Less);
    }

    bool operator==(const CellStateMap&) const = default;

private:
    static bool Less(const value_type& a, const value_type& b) { return a.first < b.first; }
    iterator LowerBound(std::string_view key) {
        return std::lower_bound(
            entries_.begin(), entries_.end(), key,
            [](const value_type& e, std::string_view k) { return std::string_view(e.first) < k; });
    }

    std::vector<value_type> entries_;
};
