/*
 * Reads a folder of tab-separated text files into the table lists. Each text is split into lines
 * and cells, its header line is matched to the record's fields, and every cell below is parsed by
 * the type of its field. The cells are views into the text, which therefore has to outlive the
 * parsing. Faults are collected in one shared error list instead of stopping the work, so the
 * tables are fit for use only when that list is empty.
 */
#include "tools/tablegen/TsvImport.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include <fmt/format.h>

#include "engine/platform/Utf8.h"

namespace tablegen {
namespace {

// number counts from 1 and includes the skipped lines, so that messages give the line an editor
// shows.
struct Line {
    int number;
    std::vector<std::string_view> cells;
};

// The non-empty, non-comment lines of a file, split into cells.
std::vector<Line> SplitLines(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<Line> lines;
    int number = 0;
    while (!text.empty()) {
        ++number;
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // With no newline left, line already holds the whole rest, and clearing text ends the
        // loop. A last line without a newline is therefore still read.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Windows line ends would otherwise leave a \r in the last cell.
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty() || line.starts_with('#')) continue;
        Line l{number, {}};
        // A line with n tabs gives n + 1 cells, empty ones included, which keeps cells aligned
        // with their columns. Two tabs in a row enclose an empty cell, and a tab at the end adds
        // one.
        for (size_t start = 0;;) {
            size_t tab = line.find('\t', start);
            l.cells.push_back(
                line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
            if (tab == std::string_view::npos) break;
            start = tab + 1;
        }
        lines.push_back(std::move(l));
    }
    return lines;
}

// The names that identify a row; the game's lookups cannot hold two rows of one name.
std::string_view KeyField(std::string_view list) {
    if (list == "mapinfo" || list == "mapinfo_B") return "ModleNamne";
    if (list == "sceneinfo") return "SceneName";
    if (list == "language") return "ID";
    if (list == "sortinfo") return "type";
    return {};
}

bool ParseInt(std::string_view cell, int32_t& out) {
    if (cell.empty()) {
        out = 0;
        return true;
    }
    // from_chars does not accept a leading plus sign.
    if (cell.starts_with('+')) cell.remove_prefix(1);
    auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), out);
    // Both tests are needed: ec catches text that is no number and values out of range, such as
    // 2147483648, while end catches "12x", where from_chars stops after 12 without an error.
    return ec == std::errc() && end == cell.data() + cell.size();
}

bool ParseFloat(std::string_view cell, float& out) {
    if (cell.empty()) {
        out = 0;
        return true;
    }
    if (cell.starts_with('+')) cell.remove_prefix(1);
    auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), out);
    // from_chars also reads "inf" and "nan", which only the isfinite test turns away.
    return ec == std::errc() && end == cell.data() + cell.size() && std::isfinite(out);
}

// Undoes \n, \t and \\; anything else after a backslash is an error.
bool Unescape(std::string_view cell, std::string& out, std::string& error) {
    out.clear();
    for (size_t i = 0; i < cell.size(); ++i) {
        if (cell[i] != '\\') {
            out.push_back(cell[i]);
            continue;
        }
        const char next = i + 1 < cell.size() ? cell[i + 1] : '\0';
        if (next == 'n')
            out.push_back('\n');
        else if (next == 't')
            out.push_back('\t');
        else if (next == '\\')
            out.push_back('\\');
        else {
            error = next ? fmt::format("unknown escape \"\\{}\" (use \\n, \\t or \\\\)", next)
                         : "a backslash ends the cell (use \\\\ for one)";
            return false;
        }
        ++i;
    }
    // Text counts as valid when decoding and encoding it again gives the same bytes.
    if (engine::EncodeUtf8(engine::DecodeUtf8(out)) != out) {
        error = "the text is not valid UTF-8";
        return false;
    }
    return true;
}

// Takes the unescaped text, so an item can have a tab at its edge: a raw tab would have split the
// cell, but the escape \t puts one in. An empty value is an empty list, while "a,,b" and "a,b,"
// each hold an empty item.
bool CheckList(std::string_view value, std::string& error) {
    if (value.empty()) return true;
    for (size_t start = 0;;) {
        size_t comma = value.find(',', start);
        std::string_view item =
            value.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (item.empty()) {
            error = "the list has an empty item";
            return false;
        }
        if (item.front() == ' ' || item.back() == ' ' || item.front() == '\t' || item.back() == '\t') {
            error =
                fmt::format("list item \"{}\" has surrounding spaces (items are split on \",\" only)", item);
            return false;
        }
        if (comma == std::string_view::npos) return true;
        start = comma + 1;
    }
}

} // namespace

template <class Row>
void ImportList(std::string_view fileName, std::string_view text, std::vector<Row>& rows,
                std::vector<std::string>& errors) {
    using Schema = table::RowSchema<Row>;
    auto fail = [&](int line, size_t column, std::string_view message) {
        errors.push_back(fmt::format("{}:{}:{}: {}", fileName, line, column, message));
    };
    const std::vector<Line> lines = SplitLines(text);
    if (lines.empty()) {
        fail(1, 1, "the file has no header line naming its columns");
        return;
    }

    std::vector<const table::Field<Row>*> columns;
    std::set<std::string_view> seen;
    for (size_t c = 0; c < lines[0].cells.size(); ++c) {
        std::string_view name = lines[0].cells[c];
        const table::Field<Row>* f = table::FindField<Row>(name);
        if (!f)
            fail(lines[0].number, c + 1, fmt::format("\"{}\" is not a field of {}", name, Schema::kList));
        else if (!seen.insert(name).second)
            fail(lines[0].number, c + 1, fmt::format("column \"{}\" appears twice", name));
        // Pushed even when null, so that index c means the same column here and in the cells of
        // each row. The row loop skips the null ones.
        columns.push_back(f);
    }
    const std::string_view keyName = KeyField(Schema::kList);
    std::set<std::string> keys;

    for (size_t l = 1; l < lines.size(); ++l) {
        const Line& line = lines[l];
        if (line.cells.size() != columns.size()) {
            // Points at the first cell missing or in excess: under 3 columns, a row of 2 cells is
            // reported at column 3 and a row of 5 at column 4.
            fail(line.number, std::min(line.cells.size(), columns.size()) + 1,
                 fmt::format("the row has {} cells, the header {}", line.cells.size(), columns.size()));
            continue;
        }
        Row row{};
        for (size_t c = 0; c < columns.size(); ++c) {
            const table::Field<Row>* f = columns[c];
            if (!f) continue;
            const std::string_view cell = line.cells[c];
            auto bad = [&](std::string_view what) {
                fail(line.number, c + 1, fmt::format("{}: {}", f->name, what));
            };
            std::visit(
                [&](auto member) {
                    auto& value = row.*member;
                    using T = std::remove_reference_t<decltype(value)>;
                    std::string error;
                    if constexpr (std::is_same_v<T, int32_t>) {
                        if (!ParseInt(cell, value)) bad(fmt::format("\"{}\" is not a 32-bit integer", cell));
                    } else if constexpr (std::is_same_v<T, float>) {
                        if (!ParseFloat(cell, value)) bad(fmt::format("\"{}\" is not a finite number", cell));
                    } else {
                        // The chain stops at the first fault, so a cell gets at most one message,
                        // and a name enters keys only after passing the earlier checks. Names are
                        // compared in their unescaped form.
                        if (!Unescape(cell, value, error))
                            bad(error);
                        else if (f->isList && !CheckList(value, error))
                            bad(error);
                        else if (f->name == keyName && value.empty())
                            bad("the name must not be empty");
                        else if (f->name == keyName && !keys.insert(value).second)
                            bad(fmt::format("\"{}\" is already the name of an earlier row", value));
                    }
                },
                f->member);
        }
        // A row with bad cells is still added; the errors it caused tell the caller not to use the
        // list.
        rows.push_back(std::move(row));
    }
}

ImportResult ImportTables(const std::filesystem::path& dir, bool mapinfoFromModels) {
    ImportResult result;
    std::set<std::string> known;
    result.tables.ForEachList([&](auto& list) {
        using Row = table::RowOf<std::remove_reference_t<decltype(list)>>;
        const std::string name = std::string(table::RowSchema<Row>::kList) + ".tsv";
        // Noted before any early return, so the folder scan below does not report an unwanted
        // mapinfo.tsv a second time.
        known.insert(name);
        const std::filesystem::path path = dir / name;
        if (mapinfoFromModels && std::is_same_v<Row, table::mapinfoDefine>) {
            if (std::filesystem::exists(path))
                result.errors.push_back(fmt::format(
                    "{}: the model rows come from the model sources; remove this file", path.string()));
            return;
        }
        std::error_code ec;
        if (std::filesystem::is_directory(path, ec)) {
            result.errors.push_back(fmt::format("{}: is a folder, not a table file", path.string()));
            return;
        }
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            result.errors.push_back(
                fmt::format("{}: missing: every list needs its file, even an empty one", path.string()));
            return;
        }
        std::stringstream text;
        text << in.rdbuf();
        ImportList(path.string(), text.str(), list, result.errors);
    });
    std::error_code ec;
    // With ec given, a folder that cannot be opened yields an empty range instead of an exception,
    // and the fault is reported after the loop.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.path().extension() == ".tsv" && !known.contains(entry.path().filename().string()))
            result.errors.push_back(fmt::format("{}: names no table list", entry.path().string()));
    }
    if (ec)
        result.errors.push_back(fmt::format("{}: cannot list the folder: {}", dir.string(), ec.message()));
    return result;
}

// The header only declares the template, so each row type is instantiated here for callers in
// other files to link against.
#define TABLEGEN_IMPORT(Row)                                                                                 \
    template void ImportList<table::Row>(std::string_view, std::string_view, std::vector<table::Row>&,       \
                                         std::vector<std::string>&);
TABLEGEN_IMPORT(DateSequenceDefine)
TABLEGEN_IMPORT(gamePropsDefine)
TABLEGEN_IMPORT(languageDefine)
TABLEGEN_IMPORT(mapinfoDefine)
TABLEGEN_IMPORT(mapinfo_BDefine)
TABLEGEN_IMPORT(sceneDataDefine)
TABLEGEN_IMPORT(sceneinfoDefine)
TABLEGEN_IMPORT(sortinfoDefine)
TABLEGEN_IMPORT(voxelDataDefine)
#undef TABLEGEN_IMPORT

} // namespace tablegen
