/*
 * Decides which actions an event offers and which address each one opens. The interactions
 * function picks them from the student's registration state, leaving the choice of registration
 * route to registerInteraction and the video link to joinInteraction. Those helpers return nullopt
 * when an action lacks what it needs, and the action is then left out of the list. The functions
 * depend on their arguments alone.
 */
#include "app/events/EventInteractionType.h"

#include <string>

#include "app/ui/WebAddress.h"
#include "platform/foundation/TextCase.h"

namespace kestrova {

// Mail addresses are tested first, and the scheme is lowercased before the comparison, so HTTPS
// and https both count as http.
EventInteractionType::ExternalUrlScheme EventInteractionType::schemeOf(const foundation::URL& url) {
    if (isMailAddress(url)) return ExternalUrlScheme::email;
    const auto scheme = foundation::lowercased(url.scheme().value_or(""));
    if (scheme == "http" || scheme == "https") return ExternalUrlScheme::http;
    return ExternalUrlScheme::unknown;
}

std::optional<foundation::URL> EventInteractionType::externalRegistrationUrl(
    Event::SubscriptionType subscriptionType, const std::optional<foundation::URL>& subscriptionWebsiteUrl) {
    // A website address stored on an event with another subscription type is ignored.
    if (subscriptionType != Event::SubscriptionType::externalWebsite) return std::nullopt;
    return subscriptionWebsiteUrl;
}

// An invite registers on the event page, an external website on its own address. An external event
// without an address gives nullopt, as do the remaining subscription types.
std::optional<EventInteractionType> EventInteractionType::registerInteraction(
    Event::SubscriptionType subscriptionType, const foundation::URL& eventPage,
    const std::optional<foundation::URL>& subscriptionWebsiteUrl, bool isPlatformEventsSite) {
    if (subscriptionType == Event::SubscriptionType::kestrovaInvite) return registerOnQz(eventPage);
    if (auto url = externalRegistrationUrl(subscriptionType, subscriptionWebsiteUrl)) {
        return registerOnExternalUrl(*url, isPlatformEventsSite, schemeOf(*url));
    }
    return std::nullopt;
}

std::optional<EventInteractionType> EventInteractionType::joinInteraction(bool isOngoing,
                                                                          const std::optional<foundation::URL>& videoconferenceUrl) {
    if (isOngoing && videoconferenceUrl) return join(*videoconferenceUrl);
    return std::nullopt;
}

std::vector<EventInteractionType> EventInteractionType::interactions(
    const EventState& state, Event::SubscriptionType subscriptionType, const std::optional<foundation::URL>& eventPage,
    const std::optional<foundation::URL>& subscriptionWebsiteUrl, bool withSubEvents, bool isOngoing,
    const std::optional<foundation::URL>& videoconferenceUrl, bool isPlatformEventsSite) {
    std::vector<EventInteractionType> list;
    // The event page is required even for a state whose only action would be joining the video
    // conference.
    if (!eventPage) return list;
    // States without a registration hold no value here, and an empty optional compares unequal, so
    // this is false for them.
    const auto unregistrable = state.registredState() == EventState::RegistredState::unregistrable;
    using Kind = EventState::Kind;
    using Sub = EventState::NotRegistredState::Kind;
    switch (state.kind()) {
        case Kind::notRegistred:
            if (state.notRegistredState()->kind() == Sub::registrationOpened) {
                if (auto r = registerInteraction(subscriptionType, *eventPage, subscriptionWebsiteUrl, isPlatformEventsSite)) {
                    list.push_back(*r);
                }
            } else if (state.notRegistredState()->kind() == Sub::registerToWaitingList) {
                list.push_back(registerToWaitingList(*eventPage));
            }
            break;
        case Kind::registred:
            // For an ongoing event with a video link, sub-events and a withdrawable registration,
            // the list is join, manageSlots, unregister. An incomplete registration enters at the
            // next case, so it gets the last two but no join.
            if (auto j = joinInteraction(isOngoing, videoconferenceUrl)) list.push_back(*j);
            [[fallthrough]];
        case Kind::registrationNotCompleted:
            if (withSubEvents) list.push_back(manageSlots(*eventPage));
            if (unregistrable) list.push_back(unregister(*eventPage));
            break;
        case Kind::waitingList:
        case Kind::pendingValidation:
        case Kind::registrationRefused:
            if (unregistrable) list.push_back(unregister(*eventPage));
            break;
        case Kind::registrationUnauthorized:
        case Kind::undefined:
            break;
    }
    return list;
}

TrackingEvent::EventClickType EventInteractionType::clickType() const {
    using Click = TrackingEvent::EventClickType;
    switch (kind_) {
        case Kind::registerOnQz: return Click::registerInternal;
        case Kind::registerOnExternalUrl: return Click::registerExternal;
        case Kind::registerToWaitingList: return Click::subscribeWaitlist;
        case Kind::manageSlots: return Click::manageSlot;
        case Kind::join: return Click::joinEvent;
        case Kind::unregister: return Click::unregister;
    }
    // Each enumerator returns inside the switch, so this is reached only by a value outside the
    // enumeration.
    return Click::registerInternal;
}

}  // namespace kestrova
