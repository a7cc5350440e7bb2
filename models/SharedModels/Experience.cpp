#include "models/SharedModels/Experience.h"

#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"

namespace kestrova {

Experience Experience::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    auto id = c.decode<foundation::UUID>("id");
    auto type = c.decode<ExperienceType>("type");
    auto title = c.decode<std::string>("title");
    auto organization = c.decode<Organization>("organization");
    auto location = c.decode<GooglePlaceLocation>("location");
    auto startTime = c.decode<ProtobufTimestamp>("startTime");
    auto endTime = c.decodeIfPresent<ProtobufTimestamp>("endTime");
    auto contractTypeObject = c.decodeIfPresent<ContractType>("contractTypeObject");
    return Experience{id,        type,    std::move(title), std::move(organization), std::move(location),
                      startTime, endTime, std::move(contractTypeObject)};
}

void Experience::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("id", id);
    c.encode("type", type);
    c.encode("title", title);
    c.encode("organization", organization);
    c.encode("location", location);
    c.encode("startTime", startTime);
    c.encodeIfPresent("endTime", endTime);
    c.encodeIfPresent("contractTypeObject", contractTypeObject);
}

}  // namespace kestrova
