#pragma once
#include <optional>
#include <string>

namespace foundation {

// One name and optional value of a URL query: "a=1" has a value, "a" has none, "a=" has "".
struct URLQueryItem {
    std::string name;
    std::optional<std::string> value;

    bool operator==(const URLQueryItem&) const = default;
};

}  // namespace foundation
