#include "app/feed/SubscribeToJobAlertCardViewModel.h"

#include <set>

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "UserProfileService/UserProfileService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "clients/Localization/Localization.h"
#include "platform/reactive/Just.h"
#include "services/Services/Services.h"

namespace kestrova {

namespace {

// Subscription calls whose answer has not been delivered yet (main queue only).
std::set<std::shared_ptr<reactive::AnyCancellable>>& callsInFlight() {
    static std::set<std::shared_ptr<reactive::AnyCancellable>> calls;
    return calls;
}

void track(const TrackingEvent& event) {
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
    track(TrackingEvent::feedCardClicked(TrackingEvent::FeedCardType::jobalert));
    track(TrackingEvent::jobAlertSubscription(true, TrackingEvent::JobAlertSubscriptionSource::feedCard));

    const auto& env = AppEnvironment::current();
    if (!env.services->userProfile.subscribeJobsNewsletter) environmentFieldMissing("services.userProfile.subscribeJobsNewsletter");
    std::weak_ptr<SubscribeToJobAlertCardViewModel> weak = weak_from_this();
    // The request outlives the card: a feed rebuilt while it runs must not drop a subscription
    // the student was already shown as done. The call stays among the calls in flight until its
    // answer is delivered; only the answer needs the card.
    auto call = std::make_shared<reactive::AnyCancellable>();
    std::weak_ptr<reactive::AnyCancellable> weakCall = call;
    *call = env.services->userProfile.subscribeJobsNewsletter()
                .map([](const UserProfile&) { return true; })
                .catchError([](const UserProfileServiceError&) { return reactive::Just<bool>(false); })
                .receiveOn(env.scheduler)
                .sink([weakCall](const reactive::Completion<reactive::Never>&) { callsInFlight().erase(weakCall.lock()); },
                      [weak](bool succeeded) {
                          auto self = weak.lock();
                          if (self && !succeeded) self->state.set(State::notClicked);
                      });
    cancellable = *call;
    callsInFlight().insert(std::move(call));
}

void SubscribeToJobAlertCardViewModel::didAppear() {
    if (isDisplayed) return;
    isDisplayed = true;
    track(TrackingEvent::feedCardDisplayed(TrackingEvent::FeedCardType::jobalert));
}

}  // namespace kestrova
