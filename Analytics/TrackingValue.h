#pragma once
// The kinds a tracking attribute may hold; there is no null and no nesting.
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace kestrova {

using TrackingValue = std::variant<std::string, bool, std::int64_t, double, std::vector<std::string>>;
using TrackingData = std::map<std::string, TrackingValue>;

// A value's printed form: texts quoted, lists in brackets.
std::string describe(const TrackingValue& value);
std::string describe(const TrackingData& data);

}  // namespace kestrova
