// Table: the contents of one combined table file, nine lists of rows in file order.
//
// Every top-level field of the body is one row: the tag 0x000A0000 + list index, then the row as
// a struct. Rows of different lists may interleave; each lands in its own list. A top-level tag that
// names no list is ignored without skipping anything. Nothing is indexed here (ExcelDataMgr builds
// the lookups), and the table is never written by the game.
#pragma once

#include <string_view>
#include <tuple>
#include <vector>

#include "config/TableReader.h"
#include "config/TableRecords.h"

namespace table {

class Table {
public:
    std::vector<DateSequenceDefine> DateSequence;
    std::vector<gamePropsDefine> gameProps;
    std::vector<languageDefine> language;
    std::vector<mapinfoDefine> mapinfo;
    std::vector<mapinfo_BDefine> mapinfo_B;
    std::vector<sceneDataDefine> sceneData;
    std::vector<sceneinfoDefine> sceneinfo;
    std::vector<sortinfoDefine> sortinfo;
    std::vector<voxelDataDefine> voxelData;

    // The build id every file of this game's tables carries.
    static constexpr std::string_view GetBuildID() { return "d41d8cd98f00b204e9800998ecf8427e"; }

    // The first tuning row, or nullptr when the file held none.
    gamePropsDefine* GetgameProps() { return gameProps.empty() ? nullptr : &gameProps.front(); }
    const gamePropsDefine* GetgameProps() const { return gameProps.empty() ? nullptr : &gameProps.front(); }

    // The nine lists as a tuple of references (defined before their first use: the return type is deduced).
    auto Lists() {
        return std::tie(DateSequence, gameProps, language, mapinfo, mapinfo_B, sceneData, sceneinfo, sortinfo,
                        voxelData);
    }
    auto Lists() const {
        return std::tie(DateSequence, gameProps, language, mapinfo, mapinfo_B, sceneData, sceneinfo, sortinfo,
                        voxelData);
    }

    // Calls fn(list) for each of the nine lists in list-index order; RowSchema of the list's row
    // type gives its name and tag.
    template <class Fn>
    void ForEachList(Fn&& fn) {
        std::apply([&](auto&... lists) { (fn(lists), ...); }, Lists());
    }
    template <class Fn>
    void ForEachList(Fn&& fn) const {
        std::apply([&](const auto&... lists) { (fn(lists), ...); }, Lists());
    }

    static constexpr int kListCount = 9;

    bool operator==(const Table&) const = default;
};

// The row type of a list, as stored in Table.
template <class List>
using RowOf = typename List::value_type;

// The tag of a list's rows in the body.
template <class Row>
constexpr int32_t ListTag() {
    return MakeTag(FieldType::TableRow, RowSchema<Row>::kListIndex);
}

// Reads the body up to its end and appends every row to its list.
void Deserialize(Table& table, TableReader& reader);

// Fill one row from its struct body.
void Deserialize(DateSequenceDefine& row, TableReader& reader);
void Deserialize(gamePropsDefine& row, TableReader& reader);
void Deserialize(languageDefine& row, TableReader& reader);
void Deserialize(mapinfoDefine& row, TableReader& reader);
void Deserialize(mapinfo_BDefine& row, TableReader& reader);
void Deserialize(sceneDataDefine& row, TableReader& reader);
void Deserialize(sceneinfoDefine& row, TableReader& reader);
void Deserialize(sortinfoDefine& row, TableReader& reader);
void Deserialize(voxelDataDefine& row, TableReader& reader);

} // namespace table
