/*
 * Pairs an action with the address it opens, as a value that can be copied into button closures
 * and compared. Instances come from the named factories, since the constructor is private, and the
 * kind and address cannot be changed separately afterwards. The interactions function assembles
 * the list for an event, and its two helpers each decide whether one action is possible.
 */
#pragma once
// One action a student can take on an event, with the address that carries it out, and the list
// of actions an event offers in display order.
#include <optional>
#include <vector>

#include "Analytics/TrackingEvent.h"
#include "app/events/EventState.h"
#include "models/SharedModels/Event.h"
#include "platform/foundation/URL.h"

namespace kestrova {

class EventInteractionType {
public:
    // The order here has no bearing on the display order, which comes from the order in which
    // interactions appends.
    enum class Kind { registerOnQz, registerOnExternalUrl, unregister, manageSlots, registerToWaitingList, join };
    // The kind of a link's scheme: a web page, an e-mail address, or anything else.
    enum class ExternalUrlScheme { http, email, unknown };
    static ExternalUrlScheme schemeOf(const foundation::URL& url);

    static EventInteractionType registerOnQz(foundation::URL page) { return {Kind::registerOnQz, std::move(page)}; }
    // The one factory that sets the site flag and the scheme. The scheme is passed in rather than
    // worked out here, so a caller should take it from schemeOf on the same address to keep the
    // two consistent.
    static EventInteractionType registerOnExternalUrl(foundation::URL url, bool isPlatformEventsSite, ExternalUrlScheme scheme) {
        EventInteractionType type{Kind::registerOnExternalUrl, std::move(url)};
        type.isPlatformEventsSite_ = isPlatformEventsSite;
        type.scheme_ = scheme;
        return type;
    }
    // Unregistering, slot management and the waiting list all open the event page; they differ by
    // kind alone.
    static EventInteractionType unregister(foundation::URL page) { return {Kind::unregister, std::move(page)}; }
    static EventInteractionType manageSlots(foundation::URL page) { return {Kind::manageSlots, std::move(page)}; }
    static EventInteractionType registerToWaitingList(foundation::URL page) { return {Kind::registerToWaitingList, std::move(page)}; }
    // Carries the video conference address instead of the event page.
    static EventInteractionType join(foundation::URL videoconference) { return {Kind::join, std::move(videoconference)}; }

    // The actions offered, in order (at most three); none without an event page.
    static std::vector<EventInteractionType> interactions(const EventState& state, Event::SubscriptionType subscriptionType,
                                                          const std::optional<foundation::URL>& eventPage,
                                                          const std::optional<foundation::URL>& subscriptionWebsiteUrl,
                                                          bool withSubEvents, bool isOngoing,
                                                          const std::optional<foundation::URL>& videoconferenceUrl,
                                                          bool isPlatformEventsSite);
    // Gives nullopt when the subscription type has no registration route, or when an external one
    // has no address.
    static std::optional<EventInteractionType> registerInteraction(Event::SubscriptionType subscriptionType,
                                                                   const foundation::URL& eventPage,
                                                                   const std::optional<foundation::URL>& subscriptionWebsiteUrl,
                                                                   bool isPlatformEventsSite);
    // Needs both an ongoing event and a video address; either one missing gives nullopt.
    static std::optional<EventInteractionType> joinInteraction(bool isOngoing,
                                                               const std::optional<foundation::URL>& videoconferenceUrl);
    // Returns the address for the external website type alone, and it may still be empty then.
    static std::optional<foundation::URL> externalRegistrationUrl(Event::SubscriptionType subscriptionType,
                                                                  const std::optional<foundation::URL>& subscriptionWebsiteUrl);

    Kind kind() const { return kind_; }
    const foundation::URL& url() const { return url_; }
    // For `registerOnExternalUrl` only (false and `unknown` otherwise).
    bool isPlatformEventsSite() const { return isPlatformEventsSite_; }
    ExternalUrlScheme scheme() const { return scheme_; }
    TrackingEvent::EventClickType clickType() const;

    // Compares the kind, address, site flag and scheme, so two actions of one kind with different
    // addresses are unequal.
    friend bool operator==(const EventInteractionType&, const EventInteractionType&) = default;

private:
    // Private, so that an external registration cannot be built from outside without its flag and
    // scheme.
    EventInteractionType(Kind kind, foundation::URL url) : kind_(kind), url_(std::move(url)) {}
    Kind kind_;
    foundation::URL url_;
    bool isPlatformEventsSite_ = false;
    // Starts as unknown so that the other kinds compare equal on this field.
    ExternalUrlScheme scheme_ = ExternalUrlScheme::unknown;
};

}  // namespace kestrova
