#include "app/apply/ApplicationSending.h"

#include <atomic>
#include <tuple>

#include "JobService/JobService.h"
#include "app/apply/ApplicationResumeViewModel.h"
#include "app/core/AppEnvironment.h"
#include "app/core/KeptRequest.h"
#include "app/core/RefusalNotice.h"
#include "app/core/Localized.h"
#include "app/core/Presentation.h"
#include "app/core/SessionIdentity.h"
#include "app/jobs/ApplicationData.h"
#include "app/jobs/JobAdSaveManager.h"
#include "app/ui/ErrorBanner.h"
#include "clients/Localization/Localization.h"
#include "monitoring/Monitoring.h"
#include "monitoring/attribution/AttributionClient.h"
#include "platform/logging/Labelled.h"
#include "platform/reactive/Just.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIWindow.h"
#include "services/Services/Services.h"

namespace kestrova {

void followFastApplyInputs(const reactive::AnyPublisher<bool, reactive::Never>& hasOwnInput, FastApplyScreenContext& screenContext,
                           reactive::Published<bool>& applyButtonEnabled, reactive::SubscriptionBag& into) {
    signedInStudentHasResume()
        .combineLatest(hasOwnInput)
        .sink([&screenContext, &applyButtonEnabled](const std::tuple<bool, bool>& inputs) {
            const auto [resume, own] = inputs;
            screenContext = fastApplyScreenContext(resume, own);
            applyButtonEnabled.set(resume && own);
        })
        .store(into);
}

bool sendApplication(const foundation::UUID& jobAdId, const std::weak_ptr<JobAdSaveManager>& applications,
                     const std::function<reactive::AnyPublisher<reactive::Unit, JobServiceError>()>& request,
                     ApplicationAnnouncement announcement, std::function<void()> accepted,
                     std::function<void(ApplicationEnd)> ended, std::weak_ptr<const void> screen,
                     bool carriesOwnContent) {
    const auto& env = AppEnvironment::current();
    if (auto record = applications.lock(); record && !record->beginApplication(jobAdId)) {
        if (env.monitoring->logger.isEnabled(logging::Level::notice)) {
            logging::labelled(env.monitoring->logger, "ApplicationSending")
                .notice("Application not sent: one to this job ad is on its way or accepted",
                        {{"job id", jobAdId.uuidString()}});
        }
        return false;
    }
    env.attributionClient->trackEvent(AttributionClient::Event::applyJobAd);
    // After a failed application to the ad, the server may hold it all the same: the ad is read
    // back first, and one it shows applied to counts as accepted without sending another. Not one
    // with content of her own: the read cannot show that content, and the platform's answer to the
    // send, which the service reads, says which body it holds.
    auto send = request;
    if (auto record = applications.lock(); record && record->applicationFailedBefore(jobAdId) && !carriesOwnContent) {
        send = [jobAdId, request] {
            return AppEnvironment::current()
                .services->jobs.jobDetails(jobAdId)
                .flatMap([request](const JobAdModel& readBack) -> reactive::AnyPublisher<reactive::Unit, JobServiceError> {
                    if (readBack.status == Status::applied) {
                        return reactive::Just<reactive::Unit>(reactive::Unit{}).setFailureType<JobServiceError>();
                    }
                    return request();
                });
        };
    }
    auto announce = [jobAdId, accepted = std::move(accepted)] {
        postDidApplyJob(jobAdId);
        if (accepted) accepted();
    };
    const bool onAnswer = announcement == ApplicationAnnouncement::onAnswer;
    // How the platform refused it, when it holds an application to the ad already (the last
    // failure's, should the request be tried again).
    auto held = std::make_shared<std::atomic<ApplicationEnd>>(ApplicationEnd::failed);
    auto& writes = WritesOnTheirWay::shared();
    const auto entry = writes.made(WriteKind::application, currentSession(), WritesOnTheirWay::Telling{});
    writes.keepAtTheEnd(entry, [jobAdId] { return std::optional<KeptRecord>(keptApplication(jobAdId)); });
    keepUntilDone(
        send().handleEvents({.receiveCompletion =
                                 [held](const reactive::Completion<JobServiceError>& completion) {
                                     if (!completion.isFailure()) return;
                                     const auto& error = completion.error();
                                     *held = error.isKeptAsFirstSent() ? ApplicationEnd::keptAsFirstSent
                                             : error.isAlreadyApplied() ? ApplicationEnd::alreadyApplied
                                                                        : ApplicationEnd::failed;
                                 }}),
        [onAnswer, announce](const reactive::Unit&) {
            if (onAnswer) announce();
        },
        [jobAdId, applications, onAnswer, announce, held, ended = std::move(ended), screen = std::move(screen),
         session = currentSession()](KeptEnd kept) {
            const ApplicationEnd end = kept.outcomeUnknown ? ApplicationEnd::outcomeUnknown
                                       : kept.failed       ? held->load()
                                                           : ApplicationEnd::accepted;
            // The platform holds an application of hers to the ad: it is applied to, and no other
            // application to it is sent; but nothing says the one she just sent is on its way.
            const bool holdsOne = end == ApplicationEnd::keptAsFirstSent || end == ApplicationEnd::alreadyApplied;
            // One whose answers were all lost counts as failed here: the next one reads the ad back first.
            if (auto record = applications.lock()) {
                record->endApplication(jobAdId, end == ApplicationEnd::failed || end == ApplicationEnd::outcomeUnknown);
            }
            if (holdsOne) postDidApplyJob(jobAdId);
            if (ended) ended(end);
            if (!onAnswer && end == ApplicationEnd::accepted) announce();
            if (end == ApplicationEnd::accepted || end == ApplicationEnd::outcomeUnknown) return;
            // Its words depend on the refusal, known only now: told as the entry's telling would,
            // after the screen's own handler (a logout waiting for it counts it with the entry).
            // Any other refusal names the application and where to apply again: under an expired
            // session's question, whose answer ends the session, it is told signed out, after it.
            const char* other = aQuestionNothingCoversIsUp() ? WritesOnTheirWay::refusedKey(WriteKind::application)
                                                             : WritesOnTheirWay::refusedSignedInKey(WriteKind::application);
            const char* notice = end == ApplicationEnd::keptAsFirstSent  ? "application_kept_as_first_sent_message"
                                 : end == ApplicationEnd::alreadyApplied ? "application_already_applied_message"
                                                                         : other;
            WritesOnTheirWay::shared().tellRefused(
                WritesOnTheirWay::Telling::byScreen(notice, "ApplicationSending", "Application", screen), session);
        },
        KeptAs::entered(entry));
    return true;
}

KeptRecord keptApplication(const foundation::UUID& jobAdId) {
    return KeptRecord{KeptRecord::Kind::application, {{"jobAdId", jobAdId.uuidString()}}};
}

std::optional<foundation::UUID> carriedApplicationJobAd(const KeptRecord& record) {
    if (record.kind != KeptRecord::Kind::application) return std::nullopt;
    const auto id = record.field("jobAdId");
    return id ? foundation::UUID::fromString(*id) : std::nullopt;
}

std::optional<lumaform::AlertBannerViewModel> applicationEndBanner(ApplicationEnd end) {
    switch (end) {
    case ApplicationEnd::accepted: return std::nullopt;
    case ApplicationEnd::failed: return technicalErrorBanner();
    case ApplicationEnd::keptAsFirstSent: return errorBannerFor("application_kept_as_first_sent_message");
    case ApplicationEnd::alreadyApplied: return errorBannerFor("application_already_applied_message");
    case ApplicationEnd::outcomeUnknown: return std::nullopt;
    }
    return technicalErrorBanner();
}

}  // namespace kestrova
