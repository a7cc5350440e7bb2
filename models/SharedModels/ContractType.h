/*
 * Pairs two texts with keyed coding, memberwise equality and a matching hash specialisation, so
 * that contract types can also serve as keys in unordered containers.
 */
#pragma once
// A contract type of the server's catalogue.
#include <cstddef>
#include <functional>
#include <string>

#include "platform/coding/Codable.h"

namespace kestrova {

struct ContractType {
    std::string key;
    std::string name;

    static ContractType decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;

    bool operator==(const ContractType&) const = default;
};

}  // namespace kestrova

template <>
struct std::hash<kestrova::ContractType> {
    std::size_t operator()(const kestrova::ContractType& c) const noexcept;
};
