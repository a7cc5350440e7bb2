#pragma once
// A job ad as the screens hold it: the wire ad's fields, the student's saved flag and the
// recommendation of the feed page it came from.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "JobService/FeedboxRecoInformation.h"
#include "models/ProtobufTimestamp/ProtobufTimestamp.h"
#include "models/SharedModels/JobAd.h"
#include "models/SharedModels/Location.h"
#include "models/SharedModels/Status.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UUID.h"

namespace kestrova {

struct JobAdModel {
    foundation::UUID id;
    std::string companyName;
    std::string contractType;
    ProtobufTimestamp firstActivatedAt;
    std::string locationInfo;
    std::optional<foundation::URL> offerUrl;
    std::string title;
    std::string workExperience;
    bool privateOffer = false;
    std::optional<std::int64_t> contractDuration;
    std::optional<std::string> positionCategory;
    std::optional<ProtobufTimestamp> startDate;
    std::optional<std::string> employmentType;
    std::optional<foundation::URL> companyUrl;
    std::optional<std::string> companyBusinessType;
    std::optional<foundation::URL> companyLogo;
    std::optional<foundation::UUID> companyId;
    std::vector<JobAd::MatchedCriteria> matchedCriteria;
    std::optional<foundation::URL> qzWebsiteOfferUrl;
    std::optional<std::string> description;
    std::vector<Location> locationObjects;
    JobAd::ApplyType applyType = JobAd::ApplyType::unspecified;
    JobAd::ApplyFormat applyFormat = JobAd::ApplyFormat::unspecified;
    bool isArchived = false;
    Status status = Status::unspecified;
    std::optional<ProtobufTimestamp> stateUpdateTime;
    bool isPartner = false;
    std::optional<std::string> remoteType;
    bool isSaved = false;
    std::optional<FeedboxRecoInformation> feedboxReco;

    // Every field of the wire ad unchanged, plus the two given values.
    static JobAdModel make(const JobAd& jobAd, bool isSaved, std::optional<FeedboxRecoInformation> feedboxReco);

    bool operator==(const JobAdModel&) const = default;

    struct Mock {
        static JobAdModel build(const JobAd& jobAd, bool isSaved, std::optional<FeedboxRecoInformation> feedboxReco);
        // The ad keeps its own identifier; nothing is generated.
        static JobAdModel buildWithRandomId(const JobAd& jobAd, bool isSaved,
                                            std::optional<FeedboxRecoInformation> feedboxReco);
    };
};

}  // namespace kestrova
