#pragma once
// The two facts about a job ad that depend on the signed-in student: whether the student would be
// an early applicant, and how many of the student's search criteria the ad matches. Computed, not
// stored: each card keeps its own value and the save manager computes one per action.
#include <cstdint>

namespace kestrova {

struct JobAdModel;
class UserProfile;

struct JobAdData {
    bool isEarlyApplicant = false;
    std::int64_t matchedCriteriaCount = 0;

    // Reads the environment's current date and nothing else; never fails.
    static JobAdData make(const JobAdModel& jobAd, const UserProfile& userProfile);
    // The first fact alone: published less than 49 whole hours before the environment's date (a
    // publication date in the future counts too), in the Gregorian calendar of Paris.
    static bool publishedLessThanTwoDaysAgo(const JobAdModel& jobAd);

    bool operator==(const JobAdData&) const = default;
};

}  // namespace kestrova
