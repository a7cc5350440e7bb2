/*
 * Decodes the feed, job details and shortlist answers, and turns a feed answer into the page the
 * screens use. HomeFeed::make spreads the page's single recommendation record over its ads.
 */
#include "JobService/FeedRecords.h"

#include "models/SharedModels/Safe.h"
#include "platform/coding/Decoder.h"

namespace kestrova {

GetAdFeedResponse GetAdFeedResponse::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    auto jobAds = decodeSafeListIfPresent<JobAd>(c, "jobAds");
    auto shortlists = decodeSafeListIfPresent<Shortlist>(c, "shortlists");
    auto token = c.decodeIfPresent<std::string>("nextPageToken");
    // Required, unlike the token: a page without it fails even when its ads decoded well.
    auto reco = c.decode<FeedboxRecoInformation>("recoInfo");
    return GetAdFeedResponse{std::move(jobAds), std::move(shortlists), std::move(token), std::move(reco)};
}

HomeFeed HomeFeed::make(const GetAdFeedResponse& response) {
    HomeFeed feed;
    feed.jobAds.reserve(response.jobAds.size());
    // Each ad gets its own model in server order; false marks it as unsaved.
    for (const auto& ad : response.jobAds) feed.jobAds.push_back(JobAdModel::make(ad, false, response.recoInformation));
    feed.shortlists = response.shortlists;
    // Passed on unchanged, so the caller can ask for the next page.
    feed.nextPageToken = response.nextPageToken;
    return feed;
}

GetJobDetailsResponse GetJobDetailsResponse::decode(const coding::Decoder& decoder) {
    return GetJobDetailsResponse{decoder.container().decode<JobAd>("jobAd")};
}

GetShortlistResponse GetShortlistResponse::decode(const coding::Decoder& decoder) {
    return GetShortlistResponse{decoder.container().decode<Shortlist>("shortlist")};
}

}  // namespace kestrova
