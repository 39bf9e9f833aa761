// DicEnmy::Eventdic: the one shared analytics parameter map. Every call site clears it, fills it
// and hands it to the sender; main thread only, one event at a time.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

using AnalyticsValue = std::variant<std::string, int64_t, double, bool>;
using AnalyticsParams = std::map<std::string, AnalyticsValue>;

struct DicEnmy {
    static inline AnalyticsParams Eventdic;
};
