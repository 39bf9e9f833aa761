// TsvImport: reads the text tables that the designers author, one tab-separated file per list.
//
// A file is UTF-8 (a leading byte-order mark is skipped). Its first line names the columns by the
// record's field names, in any order; a field without a column keeps its default. Every other line
// is one row with exactly one cell per column. Lines that are empty or start with "#" are skipped.
// Cells: 32-bit integers and floats in decimal (an empty cell is 0); text as written, with the
// escapes \n, \t and \\; comma lists as written, each item non-empty and without surrounding spaces.
// Key columns (a model's, a scenery's or a text's name) must be filled and unique within the file.
//
// Every fault is reported as "FILE:LINE:COLUMN: message", COLUMN counting cells from 1, and the
// import goes on so that one run reports them all.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "config/Table.h"

namespace tablegen {

struct ImportResult {
    table::Table tables;
    std::vector<std::string> errors;
    bool ok() const { return errors.empty(); }
};

// One list from the text of its file; fileName only names it in error lines.
template <class Row>
void ImportList(std::string_view fileName, std::string_view text, std::vector<Row>& rows,
                std::vector<std::string>& errors);

// All nine lists from DIR/<list>.tsv ("mapinfo.tsv", ...). A missing file, or a .tsv file that
// names no list, is an error. With mapinfoFromModels the mapinfo list comes from the model sources
// (ModelRows.h) instead, and a mapinfo.tsv in DIR is an error.
ImportResult ImportTables(const std::filesystem::path& dir, bool mapinfoFromModels = false);

} // namespace tablegen
