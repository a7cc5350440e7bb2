/*
 * Declares a category that owns its children by value, so copying, comparing or destroying one
 * does the same to everything below it.
 */
#pragma once
// A tree of job-function categories.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/UUID.h"
#include "platform/coding/Codable.h"

namespace kestrova {

struct PositionCategory {
    foundation::UUID positionCategoryId;
    std::string name;
    // A vector may name the still incomplete enclosing type; a direct or optional member could
    // not.
    std::vector<PositionCategory> subCategories;

    static PositionCategory decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;

    bool operator==(const PositionCategory&) const = default;
};

}  // namespace kestrova

// Must be visible before a hashed container is keyed by categories.
template <>
struct std::hash<kestrova::PositionCategory> {
    std::size_t operator()(const kestrova::PositionCategory& c) const noexcept;
};
