/*
 * Reads and writes an organisation as a keyed record, where the name must be present and an absent
 * logo stays absent, its key being left out again on encoding.
 */
#include "models/SharedModels/Organization.h"

#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"

namespace kestrova {

Organization Organization::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    auto name = c.decode<std::string>("name");
    auto logoUri = c.decodeIfPresent<foundation::URL>("logoUri");
    return Organization{std::move(name), std::move(logoUri)};
}

void Organization::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("name", name);
    c.encodeIfPresent("logoUri", logoUri);
}

}  // namespace kestrova
