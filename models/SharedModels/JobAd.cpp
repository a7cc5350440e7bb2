/*
 * Builds a job offer from one keyed record. The members are first read into locals, and only then
 * handed to the aggregate, because the reading order and the field order differ. Required members
 * throw when missing, optional ones stay empty or take a fallback, and only the location list
 * tolerates bad entries.
 */
#include "models/SharedModels/JobAd.h"

#include "models/SharedModels/Safe.h"
#include "platform/coding/Decoder.h"

namespace kestrova {

JobAd JobAd::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    // Read in the order of the record's key set: the first failure is the one reported.
    auto companyName = c.decode<std::string>("companyName");
    // Read before startDate, yet passed after it below, where the fields stand the other way
    // round.
    auto contractDuration = c.decodeIfPresent<std::int64_t>("contractDuration");
    auto contractType = c.decode<std::string>("contractType");
    auto firstActivatedAt = c.decode<ProtobufTimestamp>("firstActivatedAt");
    auto locationInfo = c.decode<std::string>("locationInfo");
    auto offerUrl = c.decodeIfPresent<foundation::URL>("offerUrl");
    // The fallback covers an absent or null flag only; a value that fails to decode still throws,
    // and no offer is built.
    auto privateOffer = c.decodeIfPresent<bool>("privateOffer").value_or(false);
    auto startDate = c.decodeIfPresent<ProtobufTimestamp>("startDate");
    auto title = c.decode<std::string>("title");
    auto id = c.decode<foundation::UUID>("id");
    auto positionCategory = c.decodeIfPresent<std::string>("positionCategory");
    auto employmentType = c.decodeIfPresent<std::string>("employmentType");
    auto companyUrl = c.decodeIfPresent<foundation::URL>("companyUrl");
    auto companyBusinessType = c.decodeIfPresent<std::string>("companyBusinessType");
    auto companyLogo = c.decodeIfPresent<foundation::URL>("companyLogo");
    auto workExperience = c.decode<std::string>("workExperience");
    auto companyId = c.decodeIfPresent<foundation::UUID>("companyId");
    // Unlike the locations below, one criterion that fails to decode fails the whole offer.
    auto matchedCriteria = c.decodeIfPresent<std::vector<MatchedCriteria>>("matchedCriteria");
    auto qzOfferPage = c.decodeIfPresent<foundation::URL>("qzOfferPage");
    auto description = c.decodeIfPresent<std::string>("description");
    // Three entries of which the second is unreadable give a list of two, the first and the third.
    auto locationObjects = decodeSafeListIfPresent<Location>(c, "locationObjects");
    // Required, so the default declared on the field does not come into play here.
    auto applyType = c.decode<ApplyType>("applyType");
    auto applyFormat = c.decodeIfPresent<ApplyFormat>("applyFormat").value_or(ApplyFormat::unspecified);
    auto isArchived = c.decodeIfPresent<bool>("isArchived").value_or(false);
    auto status = c.decodeIfPresent<Status>("status").value_or(Status::unspecified);
    auto stateUpdateTime = c.decodeIfPresent<ProtobufTimestamp>("stateUpdateTime");
    auto isPartner = c.decodeIfPresent<bool>("isPartner").value_or(false);
    auto remoteType = c.decodeIfPresent<std::string>("remoteType");

    // Filled by position: neighbours of one type, such as companyName and contractType, could be
    // exchanged without a compile error.
    return JobAd{
        std::move(companyName), std::move(contractType), firstActivatedAt, std::move(locationInfo),
        std::move(offerUrl), std::move(title), id, std::move(workExperience), privateOffer, startDate,
        contractDuration, std::move(positionCategory), std::move(employmentType), std::move(companyUrl),
        std::move(companyBusinessType), std::move(companyLogo), companyId,
        std::move(matchedCriteria).value_or(std::vector<MatchedCriteria>{}), std::move(qzOfferPage),
        std::move(description), std::move(locationObjects), applyType, applyFormat, isArchived, status,
        stateUpdateTime, isPartner, std::move(remoteType),
    };
}

}  // namespace kestrova
