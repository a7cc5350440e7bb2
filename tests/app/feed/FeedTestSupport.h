#pragma once
// Small values for the feed's tests: job ads and shortlist offers numbered by their ids, and a
// student profile to vary (complete by default).
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "JobService/JobAdModel.h"
#include "UserProfileService/UserProfile.h"
#include "models/SharedModels/Shortlist.h"
#include "tests/UserProfileService/ProfileTestSupport.h"

namespace feedtest {

// Job ad n has the id 00000000-0000-4000-8000-0000000000nn (n < 10000).
inline foundation::UUID numberedId(int n, int family) {
    char text[37];
    std::snprintf(text, sizeof text, "00000000-0000-4000-%04d-%012d", family, n);
    return *foundation::UUID::fromString(text);
}

inline kestrova::JobAdModel jobAd(int n, bool isSaved = false) {
    auto ad = kestrova::JobAdModel::Mock::build("Company " + std::to_string(n), "internship");
    ad.id = numberedId(n, 8000);
    ad.title = "Job " + std::to_string(n);
    ad.isSaved = isSaved;
    return ad;
}

// Ads first..last, both included.
inline std::vector<kestrova::JobAdModel> jobAds(int first, int last) {
    std::vector<kestrova::JobAdModel> ads;
    for (int n = first; n <= last; ++n) ads.push_back(jobAd(n));
    return ads;
}

inline kestrova::Shortlist shortlist(int n, std::int64_t candidateCount = 3) {
    const nlohmann::json json = {{"company_name", "Employer " + std::to_string(n)},
                                 {"contract_type", "internship"},
                                 {"location_info", "Lyon"},
                                 {"offer_url", "https://www.kestrova.test/offers/" + std::to_string(n)},
                                 {"title", "Offer " + std::to_string(n)},
                                 {"id", numberedId(n, 9000).uuidString()},
                                 {"position_category", "Marketing"},
                                 {"work_experience", "none"},
                                 {"candidate_count", candidateCount}};
    return profiletest::decodeAnswer<kestrova::Shortlist>(json);
}

// Resume, languages, complete criteria and the shortlist opt-in: nothing missing.
inline nlohmann::json completeProfileJson() {
    auto json = profiletest::profileJson();
    json["is_shortlist_optin"] = true;
    json["is_subscribed_job_newsletter"] = true;
    return json;
}

inline kestrova::UserProfile profile(const nlohmann::json& json = completeProfileJson()) {
    return profiletest::decodeAnswer<kestrova::UserProfile>(json);
}

}  // namespace feedtest
