#pragma once
// What every job list hands to job details: the job ad and where it was opened from.
#include "JobService/JobAdModel.h"

namespace kestrova {

enum class JobDetailsDisplayContext { feed, saved, search, applied };

struct JobDetailsData {
    JobAdModel jobAd;
    JobDetailsDisplayContext displayContext = JobDetailsDisplayContext::feed;
    bool operator==(const JobDetailsData&) const = default;
};

}  // namespace kestrova
