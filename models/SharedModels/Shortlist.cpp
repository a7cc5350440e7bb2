/*
 * Turns one decoded record into a Shortlist value and hashes such values. Decoding runs in two
 * steps: each key is read into a local, then the locals are moved into the struct by position. A
 * required key that is missing or malformed throws before a Shortlist exists, so callers never see
 * a half-filled one. The hash covers the same fields that the defaulted equality compares, which
 * lets equal values meet in one hash bucket.
 */
#include "models/SharedModels/Shortlist.h"

#include "models/SharedModels/Hashing.h"
#include "models/SharedModels/Safe.h"
#include "platform/coding/Decoder.h"

namespace kestrova {

Shortlist Shortlist::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    // Read in the order of the record's key set: the first failure is the one reported.
    auto companyName = c.decode<std::string>("companyName");
    auto contractDuration = c.decodeIfPresent<std::int64_t>("contractDuration");
    auto contractType = c.decode<std::string>("contractType");
    auto firstActivatedAt = c.decodeIfPresent<ProtobufTimestamp>("firstActivatedAt");
    auto locationInfo = c.decode<std::string>("locationInfo");
    auto offerUrl = c.decode<foundation::URL>("offerUrl");
    // An absent flag reads as false, so callers cannot tell "not private" from "not sent".
    auto privateOffer = c.decodeIfPresent<bool>("privateOffer").value_or(false);
    auto startDate = c.decodeIfPresent<ProtobufTimestamp>("startDate");
    auto title = c.decode<std::string>("title");
    auto id = c.decode<foundation::UUID>("id");
    auto positionCategory = c.decode<std::string>("positionCategory");
    auto employmentType = c.decodeIfPresent<std::string>("employmentType");
    auto companyUrl = c.decodeIfPresent<foundation::URL>("companyUrl");
    auto companyBusinessType = c.decodeIfPresent<std::string>("companyBusinessType");
    auto companyLogo = c.decodeIfPresent<foundation::URL>("companyLogo");
    auto workExperience = c.decode<std::string>("workExperience");
    auto applicationDeadline = c.decodeIfPresent<ProtobufTimestamp>("applicationDeadline");
    auto candidateCount = c.decode<std::int64_t>("candidateCount");
    auto description = c.decodeIfPresent<std::string>("description");
    auto locationObjects = decodeSafeListIfPresent<Location>(c, "locationObjects");
    // A missing status and the raw value 0 both end as Status::unspecified.
    auto status = c.decodeIfPresent<Status>("status").value_or(Status::unspecified);
    auto stateUpdateTime = c.decodeIfPresent<ProtobufTimestamp>("stateUpdateTime");
    auto remoteType = c.decodeIfPresent<std::string>("remoteType");
    auto companyId = c.decodeIfPresent<foundation::UUID>("companyId");

    // Arguments bind by position in the struct's declaration order, not in the reading order
    // above: contractDuration is read second but passed eleventh, after startDate. Swapping two
    // neighbours of one type, such as companyName and contractType, would still compile and
    // silently exchange their values.
    return Shortlist{
        std::move(companyName), std::move(contractType), firstActivatedAt, std::move(locationInfo),
        std::move(offerUrl), std::move(title), id, std::move(workExperience), privateOffer, startDate,
        contractDuration, std::move(positionCategory), std::move(employmentType), std::move(companyUrl),
        std::move(companyBusinessType), std::move(companyLogo), applicationDeadline, candidateCount,
        std::move(description), std::move(locationObjects), status, stateUpdateTime, std::move(remoteType),
        companyId,
    };
}

}  // namespace kestrova

// A field added to the struct joins operator== by itself but has to be added here by hand. Leaving
// it out keeps the hash valid and only causes more collisions. Being noexcept, an exception thrown
// while hashing would end the process.
std::size_t std::hash<kestrova::Shortlist>::operator()(const kestrova::Shortlist& s) const noexcept {
    return kestrova::hashFields(s.companyName, s.contractType, s.firstActivatedAt, s.locationInfo, s.offerUrl,
                                s.title, s.id, s.workExperience, s.privateOffer, s.startDate, s.contractDuration,
                                s.positionCategory, s.employmentType, s.companyUrl, s.companyBusinessType,
                                s.companyLogo, s.applicationDeadline, s.candidateCount, s.description,
                                s.locationObjects, s.status, s.stateUpdateTime, s.remoteType, s.companyId);
}
