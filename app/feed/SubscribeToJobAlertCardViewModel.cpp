#include "app/feed/SubscribeToJobAlertCardViewModel.h"

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/core/ScreenOfAThing.h"
#include "app/core/SignedInProfile.h"
#include "app/core/WritesOnTheirWay.h"
#include "app/shortlist/ShortlistOptinSupport.h"
#include "clients/Localization/Localization.h"

namespace kestrova {

namespace {

void trackCardEvent(const TrackingEvent& event) {
    AppEnvironment::current().analytics->track(event);
}

}  // namespace

SubscribeToJobAlertContentViewModel SubscribeToJobAlertContentViewModel::disabled() {
    return {"subscribe_to_jobalert_disabled", localized("subscribe_to_jobalert_disabled_card_title"),
            localized("subscribe_to_jobalert_disabled_card_subtitle"),
            localized("subscribe_to_jobalert_disabled_card_fake_button_title")};
}

SubscribeToJobAlertContentViewModel SubscribeToJobAlertContentViewModel::subscribed() {
    return {"subscribe_to_jobalert_enabled", localized("subscribe_to_jobalert_enabled_title"),
            localized("subscribe_to_jobalert_enabled_subtitle"), std::nullopt};
}

SubscribeToJobAlertContentViewModel SubscribeToJobAlertCardViewModel::content() const {
    return state.get() == State::clicked ? SubscribeToJobAlertContentViewModel::subscribed()
                                         : SubscribeToJobAlertContentViewModel::disabled();
}

void SubscribeToJobAlertCardViewModel::didTap() {
    // The subscribed card is no button; a second request while one runs would only repeat it.
    if (state.get() == State::clicked) return;
    state.set(State::clicked);
    trackCardEvent(TrackingEvent::feedCardClicked(TrackingEvent::FeedCardType::jobalert));
    trackCardEvent(TrackingEvent::jobAlertSubscription(true, TrackingEvent::JobAlertSubscriptionSource::feedCard));

    std::weak_ptr<SubscribeToJobAlertCardViewModel> weak = weak_from_this();
    tappedIn_ = currentSession();
    // The request outlives the card (a feed rebuilt meanwhile must not drop a subscription the
    // student was already shown as done) and belongs to the session of the tap; only the answer
    // needs the card.
    const auto entry = shortlist_detail::sendJobsNewsletter(
        true,
        [weak](const shortlist_detail::ProfileResult& result) {
            // A refusal gives the card back; when no try was answered, the registry tells her it
            // may not have been saved and the card keeps her change while the registry has it.
            if (!result.isFailure() || result.error().isUnknownOutcome()) return;
            if (auto self = weak.lock()) self->state.set(State::notClicked);
        },
        WritesOnTheirWay::Telling::byScreen("refused_job_alerts_message", "SubscribeToJobAlertCardViewModel", "Job alerts",
                                            weak));
    // Once the registry is done with it, however it ended, her profile says where it stands: the
    // entry's end, and every time the job alert is settled since (made again once its window ended,
    // or the server's state taken over hers).
    WritesOnTheirWay::shared().whenEnded(entry, [weak](bool) {
        if (auto self = weak.lock()) self->showWhatTheProfileHolds();
    });
    watchTheJobAlert();
}

void SubscribeToJobAlertCardViewModel::watchTheJobAlert() {
    auto& writes = WritesOnTheirWay::shared();
    if (watching_) {
        // Watched already: appearing again is still the next chance of a read that found no answer.
        if (writes.view(kJobAlertThing).waitsForARead) writes.readAgain(kJobAlertThing);
        return;
    }
    watching_ = true;
    std::weak_ptr<SubscribeToJobAlertCardViewModel> weak = weak_from_this();
    std::weak_ptr<const void> owner = weak_from_this();
    writes.watch(kJobAlertThing, owner, [weak](const WritesOnTheirWay::ThingView& view) {
        if (view.unsettled) return;
        if (auto self = weak.lock()) {
            self->showWhatTheProfileHolds();
            self->settled.send(self->state.get());
        }
    });
}

void SubscribeToJobAlertCardViewModel::showWhatTheProfileHolds() {
    // A session that is over shows nothing of hers any more: the card stays as it was.
    if (!isCurrentSession(tappedIn_)) return;
    const auto profile = signedInProfile();
    if (!profile) return;
    const auto shown = profile->isSubscribedJobNewsletter ? State::clicked : State::notClicked;
    if (state.get() != shown) state.set(shown);
}

void SubscribeToJobAlertCardViewModel::showHerUnsettledChange() {
    const auto last = herUnsettledChange(kJobAlertThing);
    if (!last || last->kind != KeptRecord::Kind::jobAlert) return;
    const auto subscribed = last->field("subscribed");
    if (!subscribed) return;
    // A card built while her change is unsettled (the feed rebuilt meanwhile) shows it, and shows
    // what her profile holds once the registry settled it.
    tappedIn_ = currentSession();
    const auto shown = *subscribed == "true" ? State::clicked : State::notClicked;
    if (state.get() != shown) state.set(shown);
    watchTheJobAlert();
}

void SubscribeToJobAlertCardViewModel::didAppear() {
    showHerUnsettledChange();
    if (isDisplayed) return;
    isDisplayed = true;
    trackCardEvent(TrackingEvent::feedCardDisplayed(TrackingEvent::FeedCardType::jobalert));
}

}  // namespace kestrova
