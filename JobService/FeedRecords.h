#pragma once
// The answers of the feed, job details and shortlist calls, and the feed page the screens get.
#include <optional>
#include <string>
#include <vector>

#include "JobService/FeedboxRecoInformation.h"
#include "JobService/JobAdModel.h"
#include "models/SharedModels/JobAd.h"
#include "models/SharedModels/Shortlist.h"

namespace kestrova {

// One feed page as sent: ads and shortlists read leniently, "recoInfo" required.
struct GetAdFeedResponse {
    std::vector<JobAd> jobAds;
    std::vector<Shortlist> shortlists;
    std::optional<std::string> nextPageToken;
    FeedboxRecoInformation recoInformation;

    static GetAdFeedResponse decode(const coding::Decoder& decoder);
};

struct HomeFeed {
    std::vector<JobAdModel> jobAds;
    std::vector<Shortlist> shortlists;
    std::optional<std::string> nextPageToken;

    // Every ad unsaved and carrying the page's recommendation.
    static HomeFeed make(const GetAdFeedResponse& response);
};

struct GetJobDetailsResponse {
    JobAd jobAd;
    static GetJobDetailsResponse decode(const coding::Decoder& decoder);
};

struct GetShortlistResponse {
    Shortlist shortlist;
    static GetShortlistResponse decode(const coding::Decoder& decoder);
};

}  // namespace kestrova
