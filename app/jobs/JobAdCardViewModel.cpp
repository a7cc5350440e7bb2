#include "app/jobs/JobAdCardViewModel.h"

#include "Analytics/AnalyticsType.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/core/SessionManager.h"
#include "app/core/SignedInProfile.h"
#include "app/jobs/JobAdSaveManager.h"
#include "app/jobs/JobCardView.h"
#include "monitoring/attribution/AttributionClient.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

namespace {

using SaveAction = JobAdSaveManager::Action;
using ScreenContext = TrackingEvent::JobScreenContext;

// The toggle waits this long before asking the manager, except in the search results.
constexpr double kSaveDelay = 0.5;

ScreenContext screenContext(const JobAdCardViewModel::DisplayContext& displayContext) {
    switch (displayContext.kind()) {
        case JobAdCardViewModel::DisplayContext::Kind::feed:
            return ScreenContext::feedbox(false);
        case JobAdCardViewModel::DisplayContext::Kind::search:
            return ScreenContext::of(ScreenContext::Case::search);
        case JobAdCardViewModel::DisplayContext::Kind::saved:
            break;
    }
    return ScreenContext::of(ScreenContext::Case::saved);
}

SaveAction toggleAction(bool value, const JobAdCardViewModel::DisplayContext& displayContext) {
    const auto context = screenContext(displayContext);
    return value ? SaveAction::save(context) : SaveAction::unsave(context);
}

// Without a profile in the session (a page that arrives as the student signs out) the card is
// built as for an empty profile: not an early applicant, no match.
JobAdData studentFacts(const JobAdModel& jobAd) {
    const auto profile = signedInProfile();
    return profile ? JobAdData::make(jobAd, *profile) : JobAdData{};
}

ContentContext contentContext(const JobAdModel& jobAd) {
    const auto profile = signedInProfile();
    return {ContentContext::Content::jobOffer(jobAd.id), ContentContext::Owner::company(jobAd.companyId),
            profile ? std::optional(profile->school.uuid) : std::nullopt, !jobAd.privateOffer};
}

// Sample content of a loading card; it only stands in, redacted, while a list loads.
JobAd sampleJobAd() {
    const auto& env = AppEnvironment::current();
    const auto now = env.date();
    return JobAd::Mock::build("Maison Verlaine", "Internship", ProtobufTimestamp(now.addingTimeInterval(-2 * 86400)),
                              "Paris, France", std::nullopt, "Marketing assistant intern", foundation::UUID::random(),
                              "Student", false, std::nullopt, 6, "Marketing", std::nullopt, std::nullopt, std::nullopt,
                              std::nullopt, std::nullopt, {}, std::nullopt, std::nullopt,
                              {Location{"France", std::nullopt, "Paris", std::nullopt}}, JobAd::ApplyType::fastApply,
                              JobAd::ApplyFormat::unspecified, false, Status::unspecified, std::nullopt, false,
                              std::nullopt);
}

}  // namespace

JobAdCardViewModel::JobAdCardViewModel(JobAdModel jobAd, DetailsSubject presentDetailsSubject,
                                       std::shared_ptr<JobAdSaveManager> jobadSaveManager, DisplayContext displayContext)
    : jobAd(std::move(jobAd)),
      presentDetailsSubject(std::move(presentDetailsSubject)),
      jobadSaveManager(std::move(jobadSaveManager)),
      reco(jobAdRecoData(this->jobAd)),
      context(contentContext(this->jobAd)),
      jobContext{screenContext(displayContext), false, 0},
      jobAdData(studentFacts(this->jobAd)),
      displayContext(displayContext) {
    // A list loaded before an action of the student's landed (or while it is on its way) would
    // show the ad as it was: the manager knows where her actions on it end.
    if (const auto saved = this->jobadSaveManager ? this->jobadSaveManager->savedState(this->jobAd.id) : std::nullopt) {
        this->jobAd.isSaved = *saved;
    }
    jobViewModel = JobViewModel::make(this->jobAd, jobAdData);
    jobContext = {screenContext(displayContext), jobAdData.isEarlyApplicant, jobAdData.matchedCriteriaCount};
}

std::shared_ptr<JobAdCardViewModel> JobAdCardViewModel::make(JobAdModel jobAd, DetailsSubject presentDetailsSubject,
                                                             std::shared_ptr<JobAdSaveManager> jobadSaveManager,
                                                             DisplayContext displayContext) {
    auto model = std::shared_ptr<JobAdCardViewModel>(new JobAdCardViewModel(
        std::move(jobAd), std::move(presentDetailsSubject), std::move(jobadSaveManager), displayContext));
    model->subscribe();
    // A card appearing is a screen of its ad: an ad whose read found no answer is read again.
    if (model->jobadSaveManager) model->jobadSaveManager->readAgainIfUnknown(model->jobAd.id);
    return model;
}

std::shared_ptr<JobAdCardViewModel> JobAdCardViewModel::placeholder() {
    auto jobAd = JobAdModel::Mock::buildWithRandomId(sampleJobAd(), false, std::nullopt);
    return make(std::move(jobAd), DetailsSubject(), std::make_shared<JobAdSaveManager>(), DisplayContext::search());
}

JobAdCardViewModel::~JobAdCardViewModel() {
    // The row went away while a toggled save waited out its delay: the user's choice still goes
    // to the server, the manager keeping the request. Sent on the next turn of the main queue,
    // not from inside the list change that is releasing this card.
    // Each keeps the place and session it took at its tap.
    for (auto& pending : pendingSaves_) {
        auto ticket = std::make_shared<JobAdSaveManager::Ticket>(std::move(pending.ticket));
        AppEnvironment::current().scheduler->schedule(
            [manager = jobadSaveManager, ticket] { manager->perform(std::move(*ticket)); });
    }
}

void JobAdCardViewModel::subscribe() {
    std::weak_ptr<JobAdCardViewModel> weak = shared_from_this();
    const auto jobId = jobAd.id;
    jobadSaveManager->actionResult
        .filter([jobId](const JobAdSaveManager::ActionResult& result) { return result.jobAd.id == jobId; })
        .sink([weak](const JobAdSaveManager::ActionResult& result) {
            auto self = weak.lock();
            if (!self) return;
            self->jobAd.isSaved = result.isSaved();
            self->isToggleDisabled.set(false);
        })
        .store(cancellables);
    // Whatever moves the ad's view (a lost try, its window's end, the read that settled it) is
    // drawn again: the card shows the manager's view of the ad.
    jobadSaveManager->viewChanged.filter([jobId](const foundation::UUID& changed) { return changed == jobId; })
        .sink([weak](const foundation::UUID&) {
            auto self = weak.lock();
            if (!self) return;
            if (const auto shown = self->jobadSaveManager->view(self->jobAd.id)) self->jobAd.isSaved = shown->saved;
            self->objectWillChange.send(reactive::Unit{});
        })
        .store(cancellables);
    // The display context at creation decides the delay.
    const double delay = displayContext.kind() == DisplayContext::Kind::search ? 0 : kSaveDelay;
    didTapSaveSubject.eraseToAnyPublisher()
        .sink([weak, delay](bool value) {
            auto self = weak.lock();
            if (!self) return;
            // The tap: the action's place and session are taken now, whatever the delay.
            auto ticket = self->jobadSaveManager->reserve(toggleAction(value, self->displayContext), self->jobAd);
            self->pendingSaves_.push_back({value, std::move(ticket)});
            AppEnvironment::current().scheduler->scheduleAfter(delay, [weak] {
                if (auto card = weak.lock()) card->savePending();
            });
        })
        .store(cancellables);
}

bool JobAdCardViewModel::isSaved() const {
    const auto managed = jobadSaveManager ? jobadSaveManager->savedState(jobAd.id) : std::nullopt;
    return managed.value_or(jobAd.isSaved);
}

void JobAdCardViewModel::setIsSaved(bool value) {
    jobAd.isSaved = value;
    didTapSaveSubject.send(value);
    isToggleDisabled.set(true);
}

void JobAdCardViewModel::savePending() {
    if (pendingSaves_.empty()) return;
    auto pending = std::move(pendingSaves_.front());
    pendingSaves_.pop_front();
    save(std::move(pending));
}

void JobAdCardViewModel::save(PendingSave pending) {
    // The optimistic result may make the list release this card: it stays alive to the end.
    const auto keepAlive = shared_from_this();
    jobadSaveManager->perform(std::move(pending.ticket));
    // An action made on the ad since (here or on another screen) is where the ad stands.
    jobAd.isSaved = jobadSaveManager->savedState(jobAd.id).value_or(pending.value);
    // The action's own result is in by now; when the shared stream dropped it as a repeat of the
    // previous result, the toggle is enabled here instead of staying disabled.
    if (isToggleDisabled.get()) isToggleDisabled.set(false);
}

void JobAdCardViewModel::didTapCard() {
    const auto keepAlive = shared_from_this();
    presentDetailsSubject.send(jobAd);
    const auto& env = AppEnvironment::current();
    env.analytics->track(TrackingEvent::jobClicked(reco, context, jobContext));
    if (env.attributionClient->trackEvent) {
        env.attributionClient->trackEvent(AttributionClient::Event::jobAdClicked);
    }
}

std::function<void()> JobAdCardViewModel::decideSwipe(SwipeDirection direction) {
    const auto action = direction == SwipeDirection::right ? SaveAction::save(ScreenContext::feedbox(true))
                                                           : SaveAction::dismiss();
    auto ticket = std::make_shared<JobAdSaveManager::Ticket>(jobadSaveManager->reserve(action, jobAd));
    // The report holds the card: the manager's optimistic result removes the row, which releases it.
    return [self = shared_from_this(), ticket] { self->jobadSaveManager->perform(std::move(*ticket)); };
}

void JobAdCardViewModel::didSwipe(SwipeDirection direction) { decideSwipe(direction)(); }

}  // namespace kestrova
