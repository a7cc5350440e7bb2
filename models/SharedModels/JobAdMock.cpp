/*
 * Assembles a job offer straight from the caller's values, with no decoder involved and none of
 * the fallbacks that JobAd::decode applies.
 */
#include "models/SharedModels/JobAd.h"

namespace kestrova {

// Takes its arguments by value so that texts, addresses and lists can be moved on into the result;
// a caller that passes temporaries need not copy them.
JobAd JobAd::Mock::build(std::string companyName, std::string contractType, ProtobufTimestamp firstActivatedAt,
                         std::string locationInfo, std::optional<foundation::URL> offerUrl, std::string title,
                         foundation::UUID id, std::string workExperience, bool privateOffer,
                         std::optional<ProtobufTimestamp> startDate, std::optional<std::int64_t> contractDuration,
                         std::optional<std::string> positionCategory, std::optional<std::string> employmentType,
                         std::optional<foundation::URL> companyUrl, std::optional<std::string> companyBusinessType,
                         std::optional<foundation::URL> companyLogo, std::optional<foundation::UUID> companyId,
                         std::vector<MatchedCriteria> matchedCriteria,
                         std::optional<foundation::URL> qzWebsiteOfferUrl, std::optional<std::string> description,
                         std::vector<Location> locationObjects, ApplyType applyType, ApplyFormat applyFormat,
                         bool isArchived, Status status, std::optional<ProtobufTimestamp> stateUpdateTime,
                         bool isPartner, std::optional<std::string> remoteType) {
    // Filled by position, so this list must keep step with the fields of JobAd. offerUrl and
    // companyUrl share a type, for instance, and exchanging them would still compile.
    return JobAd{
        std::move(companyName), std::move(contractType), firstActivatedAt, std::move(locationInfo),
        std::move(offerUrl), std::move(title), id, std::move(workExperience), privateOffer, startDate,
        contractDuration, std::move(positionCategory), std::move(employmentType), std::move(companyUrl),
        std::move(companyBusinessType), std::move(companyLogo), companyId, std::move(matchedCriteria),
        std::move(qzWebsiteOfferUrl), std::move(description), std::move(locationObjects), applyType, applyFormat,
        isArchived, status, stateUpdateTime, isPartner, std::move(remoteType),
    };
}

}  // namespace kestrova
