#pragma once
// A company business type of the server's catalogue.
#include <string>

#include "platform/coding/Codable.h"

namespace kestrova {

struct CompanyBusinessType {
    std::string key;
    std::string name;

    static CompanyBusinessType decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;

    bool operator==(const CompanyBusinessType&) const = default;
};

}  // namespace kestrova
