#include "app/apply/ApplicationSending.h"

#include <atomic>
#include <tuple>
#include <utility>

#include "JobService/JobService.h"
#include "app/apply/ApplicationResumeViewModel.h"
#include "app/core/AppEnvironment.h"
#include "app/core/EndedByItsRead.h"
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

namespace {

using ReadShows = WritesOnTheirWay::ReadShows;

// Whether the server holds her application to the ad, as a read of the ad shows it: found done,
// its end announces it as an answer would have, and every screen of the ad shows it applied to. The
// read shows the ad alone: an application with content of her own is never found done by it (the
// platform's answer to a send of it says which body it holds), only not there.
WritesOnTheirWay::ReadBack applicationHeld(const foundation::UUID& jobAdId, bool carriesOwnContent) {
    return [jobAdId, carriesOwnContent](std::function<void(ReadShows)> shows) {
        auto applied = std::make_shared<std::optional<bool>>();
        keepUntilDone(
            AppEnvironment::current().services->jobs.jobDetails(jobAdId),
            [applied](const JobAdModel& read) { *applied = read.status == Status::applied; },
            [carriesOwnContent, applied, shows = std::move(shows)](bool) {
                if (!*applied) return shows(ReadShows::unknown);
                shows(!**applied ? ReadShows::notDone : carriesOwnContent ? ReadShows::unknown : ReadShows::done);
            },
            KeptAs::read());
    };
}

}  // namespace

std::string applicationThing(const foundation::UUID& jobAdId) { return "application:" + jobAdId.uuidString(); }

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
    // Whether the did-apply notification went out for it: a read at the end of its window tells
    // only what nothing told yet.
    auto posted = std::make_shared<bool>(false);
    auto announce = [jobAdId, posted, accepted = std::move(accepted)] {
        *posted = true;
        postDidApplyJob(jobAdId);
        if (accepted) accepted();
    };
    const bool onAnswer = announcement == ApplicationAnnouncement::onAnswer;
    // How the platform refused it, when it holds an application to the ad already (the last
    // failure's, should the request be tried again).
    auto held = std::make_shared<std::atomic<ApplicationEnd>>(ApplicationEnd::failed);
    // Whether the service's read of the ad after the last try answered (a two-click application's),
    // showing it not applied to: passed on as the read made, in place of another.
    auto readAnswered = std::make_shared<std::atomic<bool>>(false);
    auto answered = std::make_shared<bool>(false);
    // No try answered: the ad is read back, and the application's end is heard once that read settled it.
    const auto session = currentSession();
    const auto entry = WritesOnTheirWay::shared().made(WriteKind::application, session, WritesOnTheirWay::Telling{}, nullptr,
                                                       applicationHeld(jobAdId, carriesOwnContent));
    WritesOnTheirWay::shared().keepAtTheEnd(entry, [jobAdId] { return std::optional<KeptRecord>(keptApplication(jobAdId)); });
    // A thing of its own, apart from the ad's save: a lost try of it keeps the ad's application
    // unsettled until it can no longer land, and the read then says whether the server holds it.
    // It is never sent again for her: what it carried is hers to send. Found held, every screen of
    // the ad shows it applied to.
    WritesOnTheirWay::shared().lastChangeIs(
        entry, WritesOnTheirWay::LastChange{applicationHeld(jobAdId, false), nullptr, keptApplication(jobAdId), nullptr,
                                            [jobAdId, posted](bool hers) {
                                                if (!hers || std::exchange(*posted, true)) return;
                                                postDidApplyJob(jobAdId);
                                            }});
    auto end = endedByItsRead(
        entry,
        [jobAdId, applications, onAnswer, announce, held, answered, posted, ended = std::move(ended), screen = std::move(screen),
         session](KeptEnd kept) {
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
            if (holdsOne) {
                *posted = true;
                postDidApplyJob(jobAdId);
            }
            // Found done by the read, no answer announced it: announced as the answer would have been.
            if (onAnswer && !*answered && end == ApplicationEnd::accepted) announce();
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
        [readAnswered]() -> WritesOnTheirWay::ReadBack {
            if (!readAnswered->load()) return nullptr;
            return [](const std::function<void(ReadShows)>& shows) { shows(ReadShows::notDone); };
        });
    keepUntilDone(
        send().handleEvents({.receiveCompletion =
                                 [held, readAnswered](const reactive::Completion<JobServiceError>& completion) {
                                     if (!completion.isFailure()) return;
                                     const auto& error = completion.error();
                                     readAnswered->store(error.isReadAnswered());
                                     *held = error.isKeptAsFirstSent() ? ApplicationEnd::keptAsFirstSent
                                             : error.isAlreadyApplied() ? ApplicationEnd::alreadyApplied
                                                                        : ApplicationEnd::failed;
                                 }}),
        [onAnswer, announce, answered](const reactive::Unit&) {
            *answered = true;
            if (onAnswer) announce();
        },
        std::move(end.onEnd), std::move(end.as).on(applicationThing(jobAdId), applicationHeld(jobAdId, false)));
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
