#pragma once
// The organisation where an experience took place.
#include <optional>
#include <string>

#include "platform/foundation/URL.h"
#include "platform/coding/Codable.h"

namespace kestrova {

struct Organization {
    std::string name;
    std::optional<foundation::URL> logoUri;

    static Organization decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;

    bool operator==(const Organization&) const = default;
};

}  // namespace kestrova
