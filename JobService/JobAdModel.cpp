#include "JobService/JobAdModel.h"

namespace kestrova {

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

JobAdModel JobAdModel::Mock::build(const JobAd& jobAd, bool isSaved, std::optional<FeedboxRecoInformation> reco) {
    return make(jobAd, isSaved, std::move(reco));
}

JobAdModel JobAdModel::Mock::buildWithRandomId(const JobAd& jobAd, bool isSaved,
                                               std::optional<FeedboxRecoInformation> reco) {
    return make(jobAd, isSaved, std::move(reco));
}

}  // namespace kestrova
