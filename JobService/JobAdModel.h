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
        // One argument per field, in the wire ad's constructor order (id seventh, start date before
        // contract duration), then the saved flag and the recommendation. Every argument has a
        // default: what an answer holding only empty required keys converts to (empty texts, the
        // nil id, 1970-01-01, unspecified kinds), not saved and without recommendation.
        static JobAdModel build(std::string companyName = {}, std::string contractType = {},
                                ProtobufTimestamp firstActivatedAt = ProtobufTimestamp(foundation::Date::fromTimeIntervalSince1970(0)),
                                std::string locationInfo = {}, std::optional<foundation::URL> offerUrl = std::nullopt,
                                std::string title = {}, foundation::UUID id = {}, std::string workExperience = {},
                                bool privateOffer = false, std::optional<ProtobufTimestamp> startDate = std::nullopt,
                                std::optional<std::int64_t> contractDuration = std::nullopt,
                                std::optional<std::string> positionCategory = std::nullopt,
                                std::optional<std::string> employmentType = std::nullopt,
                                std::optional<foundation::URL> companyUrl = std::nullopt,
                                std::optional<std::string> companyBusinessType = std::nullopt,
                                std::optional<foundation::URL> companyLogo = std::nullopt,
                                std::optional<foundation::UUID> companyId = std::nullopt,
                                std::vector<JobAd::MatchedCriteria> matchedCriteria = {},
                                std::optional<foundation::URL> qzWebsiteOfferUrl = std::nullopt,
                                std::optional<std::string> description = std::nullopt,
                                std::vector<Location> locationObjects = {},
                                JobAd::ApplyType applyType = JobAd::ApplyType::unspecified,
                                JobAd::ApplyFormat applyFormat = JobAd::ApplyFormat::unspecified,
                                bool isArchived = false, Status status = Status::unspecified,
                                std::optional<ProtobufTimestamp> stateUpdateTime = std::nullopt,
                                bool isPartner = false, std::optional<std::string> remoteType = std::nullopt,
                                bool isSaved = false,
                                std::optional<FeedboxRecoInformation> feedboxReco = std::nullopt);
        // The ad keeps its own identifier; nothing is generated.
        static JobAdModel buildWithRandomId(const JobAd& jobAd, bool isSaved,
                                            std::optional<FeedboxRecoInformation> feedboxReco);
    };
};

}  // namespace kestrova
