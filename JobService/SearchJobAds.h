#pragma once
// The search answer: one page of ads, read leniently, with the facets of the whole result.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "JobService/Facets.h"
#include "JobService/JobAdModel.h"
#include "models/SharedModels/JobAd.h"

namespace kestrova {

struct SearchJobAdsResponse {
    std::vector<JobAd> jobAds;
    std::optional<std::string> nextPageToken;
    std::int64_t totalSize = 0;
    std::optional<Facets> facets;
    static SearchJobAdsResponse decode(const coding::Decoder& decoder);
};

struct SearchJobAds {
    std::vector<JobAdModel> jobAds;
    std::optional<std::string> nextPageToken;
    std::int64_t totalSize = 0;
    bool operator==(const SearchJobAds&) const = default;
};

}  // namespace kestrova
