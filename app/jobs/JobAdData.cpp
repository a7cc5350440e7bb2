#include "app/jobs/JobAdData.h"

#include <algorithm>

#include "JobService/JobAdModel.h"
#include "UserProfileService/UserProfile.h"
#include "app/core/AppEnvironment.h"
#include "models/DateHelpers/CalendarHelpers.h"

namespace kestrova {

namespace {

// The completion's "search criteria missing" flag: no start date, or an empty list of position
// categories, contract types or locations.
bool searchCriteriaIncomplete(const UserProfile& profile) {
    const auto& criteria = profile.searchCriteria;
    return !criteria.startAt || criteria.positionCategories.empty() || criteria.contractTypes.empty() ||
           criteria.locations.empty();
}

}  // namespace

bool JobAdData::publishedLessThanTwoDaysAgo(const JobAdModel& jobAd) {
    const auto& env = AppEnvironment::current();
    const auto now = env.date();
    return isLessThanTwoDaysOld(gregorianParis(), jobAd.firstActivatedAt.date(), now);
}

JobAdData JobAdData::make(const JobAdModel& jobAd, const UserProfile& userProfile) {
    const bool early = publishedLessThanTwoDaysAgo(jobAd);

    // Only the four kinds the student chooses count; an entry listed twice counts twice.
    std::int64_t matched = std::count_if(jobAd.matchedCriteria.begin(), jobAd.matchedCriteria.end(), [](auto criterion) {
        return criterion != JobAd::MatchedCriteria::unspecified && criterion != JobAd::MatchedCriteria::languages;
    });
    if (searchCriteriaIncomplete(userProfile)) matched = 0;
    return {early, matched};
}

}  // namespace kestrova
