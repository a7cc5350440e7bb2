/*
 * Builds the action buttons and turns a tap into one selection for subscribers. Most kinds of tap
 * are passed on at once; an outside registration with the `http` scheme takes a detour through a
 * request for the link's target. During that detour `resolving_` blocks further taps, a delayed
 * timer may switch on `isLoading`, and `finishResolution` ends both before it sends the selection.
 * The callbacks hold the object weakly, so it must be owned by a shared pointer.
 */
#include "app/events/EventDetailBottomButtonsViewModel.h"

#include "Analytics/AnalyticsType.h"
#include "JobService/JobService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/events/EventsSite.h"
#include "platform/foundation/URLComponents.h"
#include "platform/reactive/Just.h"
#include "services/Services/Services.h"

namespace kestrova {

EventDetailBottomButtonsViewModel::EventDetailButtonViewModel::EventDetailButtonViewModel(EventInteractionType interaction)
    : type(std::move(interaction)) {
    using Kind = EventInteractionType::Kind;
    // Both kinds of registration keep this title; the outside one differs only by its icon.
    const char* key = "event_detail_button_register_title";
    switch (type.kind()) {
        case Kind::registerOnQz: break;
        case Kind::registerOnExternalUrl: icon = lumaform::LumaformImage(41); break;
        case Kind::unregister: key = "event_detail_button_unregister_title"; break;
        case Kind::manageSlots: key = "event_detail_button_manage_slot_title"; break;
        case Kind::registerToWaitingList: key = "event_detail_button_waiting_list_title"; break;
        case Kind::join:
            key = "event_detail_button_join_event_title";
            icon = lumaform::LumaformImage(41);
            break;
    }
    title = localized(key);
}

EventDetailBottomButtonsViewModel::EventDetailBottomButtonsViewModel(const Data& data)
    : isLoading(*this, false), eventId(data.eventId) {
    didSelect = didSelectSubject.eraseToAnyPublisher();
    resolutionStarted = resolutionStartedSubject.eraseToAnyPublisher();
    update(data);
}

// Replaces the buttons only: a resolution already running goes on and still sends its result.
void EventDetailBottomButtonsViewModel::update(const Data& data) {
    buttonsViewModels.clear();
    for (const auto& type : data.interactionTypes) buttonsViewModels.emplace_back(type);
}

EventInteractionType EventDetailBottomButtonsViewModel::externalRegistrationInteraction(const foundation::URL& url,
                                                                                       bool isPlatformEventsSite) {
    bool onEventsSite = isPlatformEventsSite;
    if (!onEventsSite) {
        const auto components = foundation::URLComponents::fromString(url.absoluteString());
        const auto host = components ? components->host() : std::nullopt;
        const auto site = eventsSiteHost();
        // The hosts must match exactly, so a subdomain of the site does not count. The emptiness
        // test keeps an unset site host from matching a link.
        onEventsSite = host && !site.empty() && *host == site;
    }
    // The scheme is read again from this link, because a redirect may lead to a different one than
    // the tapped link had.
    return EventInteractionType::registerOnExternalUrl(url, onEventsSite, EventInteractionType::schemeOf(url));
}

void EventDetailBottomButtonsViewModel::didTap(const EventInteractionType& type) {
    // While a link is being resolved, a second tap does nothing (not even a second count).
    if (resolving_) return;
    const auto& analytics = AppEnvironment::current().analytics;
    analytics->track(TrackingEvent::eventClick(eventId, type.clickType()));
    if (type.kind() == EventInteractionType::Kind::registerOnExternalUrl &&
        type.scheme() == EventInteractionType::ExternalUrlScheme::http) {
        // Sent before the request starts, so subscribers hear of the resolution before its result,
        // even if the answer comes at once.
        resolutionStartedSubject.send(reactive::Unit{});
        resolve(type.url(), type.isPlatformEventsSite());
        return;
    }
    didSelectSubject.send(type);
}

void EventDetailBottomButtonsViewModel::resolve(const foundation::URL& url, bool isPlatformEventsSite) {
    const auto& env = AppEnvironment::current();
    // Set before the request is made: `finishResolution` ignores a completion that arrives while
    // this is false.
    resolving_ = true;
    // The object owns both subscriptions, so a strong reference in their callbacks would form a
    // cycle and keep it alive.
    std::weak_ptr<EventDetailBottomButtonsViewModel> weak = weak_from_this();
    // An answer after 0.2 s cancels this timer and the indicator never shows; one after 1 s leaves
    // it on from 0.35 s until then.
    loadingDelay_ = reactive::Just<bool>(true).delay(loadingDelay, env.scheduler).sink([weak](bool) {
        if (auto self = weak.lock()) self->isLoading.set(true);
    });
    // The redirect's target when there is one; the tapped link when the request fails or the
    // server answers without a redirect, so a tap always leads somewhere and the indicator ends.
    auto target = std::make_shared<std::optional<foundation::URL>>();
    // Value and completion arrive separately, so the value is parked in `target` and the selection
    // is sent once, on completion. Both callbacks run on the environment's scheduler, the one the
    // timer uses too.
    resolution_ = env.services->jobs.resolveApplyExternalURL(url)
                      .receiveOn(env.scheduler)
                      .sink(
                          [weak, url, isPlatformEventsSite, target](reactive::Completion<JobServiceError>) {
                              if (auto self = weak.lock()) self->finishResolution(target->value_or(url), isPlatformEventsSite);
                          },
                          [target](foundation::URL location) {
                              // Only the first location is kept; later ones are ignored.
                              if (!*target) *target = std::move(location);
                          });
}

void EventDetailBottomButtonsViewModel::finishResolution(const foundation::URL& url, bool isPlatformEventsSite) {
    if (!resolving_) return;
    // Cleared before the selection is sent, so a subscriber that reacts with a new tap is not
    // turned away. The timer is cancelled before `isLoading` is reset, or it could switch the
    // indicator on after the end.
    resolving_ = false;
    loadingDelay_.cancel();
    isLoading.set(false);
    didSelectSubject.send(externalRegistrationInteraction(url, isPlatformEventsSite));
}

}  // namespace kestrova
