#pragma once
// A shortlist offer: a job offer an employer proposes to a student who opted in. Decoded only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "models/ProtobufTimestamp/ProtobufTimestamp.h"
#include "models/SharedModels/Location.h"
#include "models/SharedModels/Status.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UUID.h"
#include "platform/coding/Codable.h"

namespace kestrova {

struct Shortlist {
    // Declared in the order of the record's constructor (start date before contract duration),
    // so that aggregate initialisation takes the arguments as that constructor does.
    std::string companyName;
    std::string contractType;
    std::optional<ProtobufTimestamp> firstActivatedAt;
    std::string locationInfo;
    foundation::URL offerUrl;
    std::string title;
    foundation::UUID id;
    std::string workExperience;
    bool privateOffer = false;
    std::optional<ProtobufTimestamp> startDate;
    std::optional<std::int64_t> contractDuration;
    std::string positionCategory;
    std::optional<std::string> employmentType;
    std::optional<foundation::URL> companyUrl;
    std::optional<std::string> companyBusinessType;
    std::optional<foundation::URL> companyLogo;
    std::optional<ProtobufTimestamp> applicationDeadline;
    std::int64_t candidateCount = 0;
    std::optional<std::string> description;
    std::vector<Location> locationObjects;
    Status status = Status::unspecified;
    std::optional<ProtobufTimestamp> stateUpdateTime;
    std::optional<std::string> remoteType;
    std::optional<foundation::UUID> companyId;

    static Shortlist decode(const coding::Decoder& decoder);

    bool operator==(const Shortlist&) const = default;
};

}  // namespace kestrova

template <>
struct std::hash<kestrova::Shortlist> {
    std::size_t operator()(const kestrova::Shortlist& s) const noexcept;
};
