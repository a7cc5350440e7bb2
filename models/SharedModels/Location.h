#pragma once
// A postal location: a country and, when known, a state, a city and a second-level area.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/coding/Codable.h"

namespace kestrova {

struct Location {
    std::string country;
    std::optional<std::string> state;
    std::optional<std::string> city;
    std::optional<std::string> subState;

    static Location decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;

    bool operator==(const Location&) const = default;
};

}  // namespace kestrova

template <>
struct std::hash<kestrova::Location> {
    std::size_t operator()(const kestrova::Location& l) const noexcept;
};
