// links: tessera_savedata
// Stored records and level data are untrusted text: every parser must return a record or none,
// never crash, hang or recurse without bound.
#include <cstddef>
#include <cstdint>
#include <string>

#include "savedata/JsonHelper.h"
#include "savedata/LevelMapParser.h"
#include "savedata/Records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    using JsonUtil::JsonHelper;
    using JsonUtil::JsonLib;
    (void)JsonHelper::ToObject<UserDate>(text);
    (void)JsonHelper::ToObject<GameDate>(text);
    (void)JsonHelper::ToObject<CreatModel>(text);
    (void)JsonHelper::ToObject<TimeforGame>(text);
    (void)JsonHelper::ToObject<GlobalDate>(text, JsonLib::Binary);
    if (auto map = ParseLevelMap(text)) {
        // What parses must survive a write and a second parse unchanged in shape.
        auto again = ParseLevelMap(WriteLevelMap(*map));
        if (!again || again->size() != map->size()) __builtin_trap();
    }
    return 0;
}
