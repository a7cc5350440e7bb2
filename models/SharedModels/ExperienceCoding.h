#pragma once
// The wire form of an experience, written once for the two records that carry it: the profile's
// `Experience`, whose id is required, and the experience form sent to create or replace one,
// whose id is left out when adding. Both take the same keys, in the same order, with the same rules.
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "models/SharedModels/Experience.h"
#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"

namespace kestrova::experience_coding {

template <class Record>
inline constexpr bool hasOptionalId = std::is_same_v<decltype(Record::id), std::optional<foundation::UUID>>;

template <class Record>
Record decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    auto id = [&] {
        if constexpr (hasOptionalId<Record>) return c.decodeIfPresent<foundation::UUID>("id");
        else return c.decode<foundation::UUID>("id");
    }();
    auto type = c.decode<Experience::ExperienceType>("type");
    auto title = c.decode<std::string>("title");
    auto organization = c.decode<Organization>("organization");
    auto location = c.decode<GooglePlaceLocation>("location");
    auto startTime = c.decode<ProtobufTimestamp>("startTime");
    auto endTime = c.decodeIfPresent<ProtobufTimestamp>("endTime");
    auto contractTypeObject = c.decodeIfPresent<ContractType>("contractTypeObject");
    return Record{std::move(id), type, std::move(title), std::move(organization), std::move(location), startTime,
                  endTime, std::move(contractTypeObject)};
}

template <class Record>
void encode(const Record& record, coding::Encoder& encoder) {
    auto c = encoder.container();
    if constexpr (hasOptionalId<Record>) c.encodeIfPresent("id", record.id);
    else c.encode("id", record.id);
    c.encode("type", record.type);
    c.encode("title", record.title);
    c.encode("organization", record.organization);
    c.encode("location", record.location);
    c.encode("startTime", record.startTime);
    c.encodeIfPresent("endTime", record.endTime);
    c.encodeIfPresent("contractTypeObject", record.contractTypeObject);
}

}  // namespace kestrova::experience_coding
