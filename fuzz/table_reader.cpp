// Fuzzes the table reader below its checksum: the input is a body, which gets a valid header with
// its own digest, so every input reaches the row and field reads; it is then loaded the way the
// game loads the resource, lookups and texts included. The raw input is also tried as a whole
// file, for the header checks.
// The tool's report (tablegen --check) reads the same file too, and must count exactly the rows
// the game's reader keeps.
// links: tessera_config tools_tablegen
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "config/ExcelDataMgr.h"
#include "config/LocalizationMgr.h"
#include "config/Table.h"
#include "engine/core/Log.h"
#include "engine/platform/Md5.h"
#include "tools/tablegen/TableJson.h"

namespace {

void PutInt32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void PutString(std::vector<uint8_t>& out, const std::string& s) {
    PutInt32(out, uint32_t(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::Log::SetFilter(engine::LogLevel::Error);
        return true;
    }();
    (void)quiet;

    {
        table::TableStream stream({data, size});
        table::TableReader reader(stream);
        if (reader.CheckHeader(table::Table::GetBuildID()) == table::HeaderResult::Valid) {
            table::Table t;
            table::Deserialize(t, reader);
        }
    }

    std::vector<uint8_t> file;
    PutString(file, "TT");
    PutInt32(file, 4);
    PutString(file, std::string(table::Table::GetBuildID()));
    PutString(file, engine::Md5Hex(data, size));
    file.insert(file.end(), data, data + size);

    {
        table::TableStream stream(file);
        table::TableReader reader(stream);
        table::Table kept;
        if (reader.CheckHeader(table::Table::GetBuildID()) != table::HeaderResult::Valid) __builtin_trap();
        table::Deserialize(kept, reader);
        const nlohmann::ordered_json report = tablegen::CheckJson(file);
        kept.ForEachList([&](const auto& list) {
            using Row = table::RowOf<std::remove_cvref_t<decltype(list)>>;
            if (report["rows"][std::string(table::RowSchema<Row>::kList)] != list.size()) __builtin_trap();
        });
        // A body the game reads whole is one the report finds whole, and the other way round.
        bool whole = reader.unknownTags() == 0 && !stream.truncated();
        if (tablegen::ReadsWhole(report) != whole) __builtin_trap();
    }

    ExcelDataMgr* mgr = ExcelDataMgr::Instance();
    if (mgr->InitDataFromBytes(file) != table::HeaderResult::Valid) __builtin_trap();
    ExcelDataMgr::DestroyInstance();
    LocalizationMgr::Reset();
    return 0;
}
