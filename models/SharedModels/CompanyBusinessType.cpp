/*
 * Reads and writes a business type as a keyed record of two texts, so that the record encode
 * produces has the same keys that decode asks for.
 */
#include "models/SharedModels/CompanyBusinessType.h"

#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"

namespace kestrova {

CompanyBusinessType CompanyBusinessType::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    auto key = c.decode<std::string>("key");
    auto name = c.decode<std::string>("name");
    return CompanyBusinessType{std::move(key), std::move(name)};
}

void CompanyBusinessType::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("key", key);
    c.encode("name", name);
}

}  // namespace kestrova
