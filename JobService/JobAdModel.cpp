/*
 * Builds the screens' job ad from the wire ad by one positional copy. The mock builders end in the
 * same make as real answers, so a test ad is converted exactly like a decoded one. The saved flag
 * and the recommendation are not taken from the wire ad: the caller supplies them, and nothing
 * here looks them up.
 */
#include "JobService/JobAdModel.h"

namespace kestrova {

// The braces fill the members by position, so this list must follow the declaration order of
// JobAdModel. Neighbours of one type, such as companyName and contractType, could be swapped
// without a compile error, and a value left out at the end would silently take its default. Mind
// contractDuration: it comes tenth here, ahead of startDate, while the long mock builder takes
// startDate first. The ad's texts and lists are copied, leaving the caller's ad intact; only the
// recommendation, already a copy of its own, is moved.
JobAdModel JobAdModel::make(const JobAd& a, bool isSaved, std::optional<FeedboxRecoInformation> feedboxReco) {
    return JobAdModel{a.id,
                      a.companyName,
                      a.contractType,
                      a.firstActivatedAt,
                      a.locationInfo,
                      a.offerUrl,
                      a.title,
                      a.workExperience,
                      a.privateOffer,
                      a.contractDuration,
                      a.positionCategory,
                      a.startDate,
                      a.employmentType,
                      a.companyUrl,
                      a.companyBusinessType,
                      a.companyLogo,
                      a.companyId,
                      a.matchedCriteria,
                      a.qzWebsiteOfferUrl,
                      a.description,
                      a.locationObjects,
                      a.applyType,
                      a.applyFormat,
                      a.isArchived,
                      a.status,
                      a.stateUpdateTime,
                      a.isPartner,
                      a.remoteType,
                      isSaved,
                      std::move(feedboxReco)};
}

// Adds no defaults of its own: the flag and the recommendation reach the model just as the test
// passes them.
JobAdModel JobAdModel::Mock::build(const JobAd& jobAd, bool isSaved, std::optional<FeedboxRecoInformation> reco) {
    return make(jobAd, isSaved, std::move(reco));
}

// Works in two steps: the first twenty-eight arguments build a wire ad, then make converts it and
// adds the last two. The temporary ad lives until make returns, and make copies out of it, so the
// model refers to nothing that is gone. A field added to the wire ad has to be passed on here at
// the position its own builder expects.
JobAdModel JobAdModel::Mock::build(
    std::string companyName, std::string contractType, ProtobufTimestamp firstActivatedAt, std::string locationInfo,
    std::optional<foundation::URL> offerUrl, std::string title, foundation::UUID id, std::string workExperience,
    bool privateOffer, std::optional<ProtobufTimestamp> startDate, std::optional<std::int64_t> contractDuration,
    std::optional<std::string> positionCategory, std::optional<std::string> employmentType,
    std::optional<foundation::URL> companyUrl, std::optional<std::string> companyBusinessType,
    std::optional<foundation::URL> companyLogo, std::optional<foundation::UUID> companyId,
    std::vector<JobAd::MatchedCriteria> matchedCriteria, std::optional<foundation::URL> qzWebsiteOfferUrl,
    std::optional<std::string> description, std::vector<Location> locationObjects, JobAd::ApplyType applyType,
    JobAd::ApplyFormat applyFormat, bool isArchived, Status status, std::optional<ProtobufTimestamp> stateUpdateTime,
    bool isPartner, std::optional<std::string> remoteType, bool isSaved,
    std::optional<FeedboxRecoInformation> feedboxReco) {
    // The arguments before the last two are the wire ad's, in its own builder's order.
    return make(JobAd::Mock::build(std::move(companyName), std::move(contractType), firstActivatedAt,
                                   std::move(locationInfo), std::move(offerUrl), std::move(title), id,
                                   std::move(workExperience), privateOffer, startDate, contractDuration,
                                   std::move(positionCategory), std::move(employmentType), std::move(companyUrl),
                                   std::move(companyBusinessType), std::move(companyLogo), companyId,
                                   std::move(matchedCriteria), std::move(qzWebsiteOfferUrl), std::move(description),
                                   std::move(locationObjects), applyType, applyFormat, isArchived, status,
                                   stateUpdateTime, isPartner, std::move(remoteType)),
                isSaved, std::move(feedboxReco));
}

// Gives the same result as the three-argument build. Two calls with one ad yield models with equal
// ids, so a test that needs distinct ids has to set them on the ads it passes.
JobAdModel JobAdModel::Mock::buildWithRandomId(const JobAd& jobAd, bool isSaved,
                                               std::optional<FeedboxRecoInformation> reco) {
    return make(jobAd, isSaved, std::move(reco));
}

}  // namespace kestrova
