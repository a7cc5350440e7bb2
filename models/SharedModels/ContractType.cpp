/*
 * Converts a contract type to and from a keyed record of two texts, and hashes it.
 */
#include "models/SharedModels/ContractType.h"

#include "models/SharedModels/Hashing.h"
#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"

namespace kestrova {

ContractType ContractType::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    auto key = c.decode<std::string>("key");
    auto name = c.decode<std::string>("name");
    return ContractType{std::move(key), std::move(name)};
}

void ContractType::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("key", key);
    c.encode("name", name);
}

}  // namespace kestrova

// Mixes in the same two fields that the defaulted equality compares, so equal contract types hash
// alike; hashing anything equality ignores would break that.
std::size_t std::hash<kestrova::ContractType>::operator()(const kestrova::ContractType& c) const noexcept {
    return kestrova::hashFields(c.key, c.name);
}
