/*
 * Turns job ads, the session and two input flags into the values the apply flows pass on, and
 * wraps a job id in a notification and takes it out again. The analytics context reads the session
 * when it is built, so it reflects who is signed in at that moment.
 */
#include "app/jobs/ApplicationData.h"

#include "JobService/JobAdModel.h"
#include "app/core/AppEnvironment.h"
#include "app/core/SessionManager.h"
#include "platform/foundation/NotificationCenter.h"

namespace kestrova {

ApplicationData ApplicationData::make(const JobAdModel& jobAd) {
    // The flag is inverted here: a private offer gives isPublicJobAd = false.
    return ApplicationData{jobAd.id, jobAd.companyId, !jobAd.privateOffer};
}

std::optional<foundation::UUID> signedInSchoolId() {
    const auto& manager = AppEnvironment::current().sessionManager;
    const auto session = manager->sessionSubject.value();
    // Both conditions are needed: a profile under a state other than updated still yields no
    // school, and the return below dereferences the profile unchecked.
    if (session.state.kind() != Session::State::Kind::updated || !session.state.profile()) return std::nullopt;
    return session.state.profile()->school.uuid;
}

ContentContext applicationContentContext(const ApplicationData& data) {
    return ContentContext{ContentContext::Content::jobOffer(data.jobAdId), ContentContext::Owner::company(data.compagnyId),
                          signedInSchoolId(), data.isPublicJobAd};
}

std::string rawValue(FastApplyScreenContext context) {
    return std::string(coding::rawValueOf(kFastApplyScreenContextCases, context));
}

std::optional<FastApplyScreenContext> fastApplyScreenContext(std::string_view rawValue) {
    return coding::caseForRawValue(kFastApplyScreenContextCases, rawValue);
}

FastApplyScreenContext fastApplyScreenContext(bool hasResume, bool hasSecondInput) {
    // For example, a resume without a second input gives cvFilledCoverLetterEmpty, whose raw value
    // is "cv_filled_cover_letter_empty".
    if (hasResume) return hasSecondInput ? FastApplyScreenContext::allFilled : FastApplyScreenContext::cvFilledCoverLetterEmpty;
    return hasSecondInput ? FastApplyScreenContext::cvEmptyCoverLetterFilled : FastApplyScreenContext::allEmpty;
}

foundation::Notification didApplyJob(const foundation::UUID& jobId) {
    return foundation::Notification{kDidApplyJobNotification, nullptr, {{kDidApplyJobIdKey, jobId}}};
}

std::optional<foundation::UUID> appliedJobId(const foundation::Notification& notification) {
    // Copies the id out, so the result does not depend on the notification's lifetime.
    if (const auto* id = notification.value<foundation::UUID>(kDidApplyJobIdKey)) return *id;
    return std::nullopt;
}

void postDidApplyJob(const foundation::UUID& jobId) {
    foundation::NotificationCenter::defaultCenter().post(didApplyJob(jobId));
}

}  // namespace kestrova
