// JsonUtil::JsonHelper: records to text and back, with the serializer choice.
//
// Text is the JSON form (RecordJson.h); Binary is CBOR, carried in a std::string when it has to
// travel as text. Nothing throws: a failed conversion is an empty optional (or false), and file
// errors are logged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "savedata/RecordJson.h"

namespace JsonUtil {

enum class JsonLib { Text = 0, Binary = 1 };

class JsonHelper {
public:
    template <class T>
    static std::optional<std::string> ToJson(const T* obj, JsonLib lib = JsonLib::Text) {
        if (!obj) return std::nullopt;
        if (lib == JsonLib::Text) return recordjson::Write(*obj);
        std::vector<uint8_t> bytes = nlohmann::json::to_cbor(recordjson::ToValue(*obj));
        return std::string(bytes.begin(), bytes.end());
    }

    template <class T>
    static std::optional<T> ToObject(const std::string& text, JsonLib lib = JsonLib::Text) {
        if (text.empty()) return std::nullopt;
        if (lib == JsonLib::Binary)
            return ToObjectFromBinary<T>(std::vector<uint8_t>(text.begin(), text.end()));
        T out{};
        if (!recordjson::Read(text, out)) return std::nullopt;
        return out;
    }

    template <class T>
    static std::optional<T> ToObjectFromBinary(const std::vector<uint8_t>& bytes) {
        if (bytes.empty()) return std::nullopt;
        auto j = recordjson::ParseUntrustedCbor(bytes);
        if (!j || !j->is_object()) return std::nullopt;
        T out{};
        if (!recordjson::FromValue(*j, out)) return std::nullopt;
        return out;
    }

    template <class T>
    static bool ToJsonFile(const T* obj, const std::string& path, JsonLib lib = JsonLib::Text) {
        if (path.empty()) return false;
        auto text = ToJson(obj, lib);
        if (!text || text->empty()) return false;
        return engine::WriteFileAtomic(path, *text); // logs its own failure
    }

    template <class T>
    static std::optional<T> ToObjectWithPath(const std::string& path, JsonLib lib = JsonLib::Text) {
        if (path.empty()) return std::nullopt;
        auto text = engine::ReadFile(path);
        if (!text) return std::nullopt;
        return ToObject<T>(*text, lib);
    }
};

} // namespace JsonUtil
