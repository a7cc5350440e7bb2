#pragma once
// The small records every apply flow passes around, and the one way a finished application is
// announced: the did-apply notification, posted on the default centre and delivered inside the post.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "Analytics/ContentContext.h"
#include "platform/coding/RawCase.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/UUID.h"

namespace kestrova {

struct JobAdModel;

// What an apply screen needs to know of the job ad it applies to.
struct ApplicationData {
    foundation::UUID jobAdId;
    std::optional<foundation::UUID> compagnyId;
    bool isPublicJobAd = true;

    static ApplicationData make(const JobAdModel& jobAd);
    bool operator==(const ApplicationData&) const = default;
};

// The analytics context of an apply screen: the job offer, its company, the signed-in student's
// school (none while nobody is signed in) and the public flag.
ContentContext applicationContentContext(const ApplicationData& data);
// The school of the profile of the current session; none unless a student is signed in.
std::optional<foundation::UUID> signedInSchoolId();

// Which of the two inputs of a fast application are there; its raw value is the screen-viewed context.
enum class FastApplyScreenContext { allFilled, allEmpty, cvFilledCoverLetterEmpty, cvEmptyCoverLetterFilled };

inline constexpr std::array<coding::RawCase<FastApplyScreenContext, std::string_view>, 4> kFastApplyScreenContextCases{{
    {"all_filled", FastApplyScreenContext::allFilled},
    {"all_empty", FastApplyScreenContext::allEmpty},
    {"cv_filled_cover_letter_empty", FastApplyScreenContext::cvFilledCoverLetterEmpty},
    {"cv_empty_cover_letter_filled", FastApplyScreenContext::cvEmptyCoverLetterFilled},
}};

std::string rawValue(FastApplyScreenContext context);
std::optional<FastApplyScreenContext> fastApplyScreenContext(std::string_view rawValue);
FastApplyScreenContext fastApplyScreenContext(bool hasResume, bool hasSecondInput);

// The did-apply notification: no sender, user info "job_id" holding the job ad's UUID (a UUID
// value, not its text).
inline constexpr const char* kDidApplyJobNotification = "kestrova.notifications.did.apply.job";
inline constexpr const char* kDidApplyJobIdKey = "job_id";

foundation::Notification didApplyJob(const foundation::UUID& jobId);
// The job id of a did-apply notification; none without user info, without "job_id", or when that
// entry holds anything but a UUID.
std::optional<foundation::UUID> appliedJobId(const foundation::Notification& notification);
// Posts the notification on the default centre; every observer has reacted when this returns.
void postDidApplyJob(const foundation::UUID& jobId);

}  // namespace kestrova
