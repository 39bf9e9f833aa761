// links: tessera_savedata
// Stored records and level data are untrusted text: every parser must return a record or none,
// never crash, hang or recurse without bound, and a record read must save as a text that reads
// back whole.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "savedata/JsonHelper.h"
#include "savedata/LevelMapParser.h"
#include "savedata/Records.h"

namespace {

using JsonUtil::JsonHelper;
using JsonUtil::JsonLib;

// Whatever record a text gives must save as a text that its reader takes whole: a save that the
// next start refuses would cost the player the record.
template <class T>
void SavesAsWhatItReads(const std::string& text, JsonLib lib) {
    std::optional<T> record = JsonHelper::ToObject<T>(text, lib);
    if (!record) return;
    std::optional<std::string> saved = JsonHelper::ToJson(&*record);
    if (!saved) __builtin_trap();
    recordjson::Problems problems;
    T back;
    if (!recordjson::Read(*saved, back, &problems) || !problems.empty()) __builtin_trap();
    if (recordjson::Write(back) != *saved) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    engine::Log::SetFilter(engine::LogLevel::Error);
    SavesAsWhatItReads<UserDate>(text, JsonLib::Text);
    SavesAsWhatItReads<GameDate>(text, JsonLib::Text);
    SavesAsWhatItReads<CreatModel>(text, JsonLib::Text);
    SavesAsWhatItReads<TimeforGame>(text, JsonLib::Text);
    SavesAsWhatItReads<GlobalDate>(text, JsonLib::Binary);
    SavesAsWhatItReads<UserDate>(text, JsonLib::Binary);
    if (auto map = ParseLevelMap(text)) {
        // What parses must survive a write and a second parse unchanged in shape.
        auto again = ParseLevelMap(WriteLevelMap(*map));
        if (!again || again->size() != map->size()) __builtin_trap();
    }
    return 0;
}
