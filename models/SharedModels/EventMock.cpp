/*
 * Builds sample events, organisers and companies from plain arguments, without a decoder. Each
 * build function takes its arguments in member order and hands them to positional initialisation,
 * moving the strings, links and nested records it received by value. No defaults are filled in and
 * no values are checked, so a sample holds just what the caller passed.
 */
#include "models/SharedModels/Event.h"

namespace kestrova {

Event Event::Mock::build(foundation::UUID id, std::string title, std::string kind,
                         std::optional<foundation::URL> coverUrl, ProtobufTimestamp startAt, ProtobufTimestamp endAt,
                         LocationType locationType, std::optional<std::string> location,
                         std::optional<Location> locationObject, std::optional<std::string> room,
                         SubscriptionStatus subscriptionStatus, std::optional<std::string> description, bool isPrivate,
                         std::vector<Company> partners, std::int64_t interestedStudentsValue,
                         std::optional<ProtobufTimestamp> registrationStartAt,
                         std::optional<ProtobufTimestamp> registrationDeadline,
                         std::optional<ProtobufTimestamp> unregistrationDeadline, bool registrationFull,
                         SubscriptionType subscriptionType, std::optional<foundation::URL> subscriptionWebsiteUrl,
                         bool registrable, foundation::URL qzEventPage, std::int64_t maxApplicants, bool isOngoing,
                         bool withSubEvents, bool unregistrable, RegistrationStatus registrationStatus,
                         std::optional<foundation::URL> videoconferenceUrl, Organizer organizer,
                         bool waitingListEnabled, bool isInternalVcf) {
    // The order has to follow Event's members: registrationDeadline and unregistrationDeadline
    // share a type, so swapping them would still compile. The plain qzEventPage link is wrapped
    // into the optional member here.
    return Event{
        id, std::move(title), std::move(kind), std::move(coverUrl), startAt, endAt, locationType,
        std::move(location), std::move(locationObject), std::move(room), subscriptionStatus,
        std::move(description), isPrivate, std::move(partners), interestedStudentsValue, registrationStartAt,
        registrationDeadline, unregistrationDeadline, registrationFull, subscriptionType,
        std::move(subscriptionWebsiteUrl), registrable, std::move(qzEventPage), maxApplicants, isOngoing,
        withSubEvents, unregistrable, registrationStatus, std::move(videoconferenceUrl), std::move(organizer),
        waitingListEnabled, isInternalVcf,
    };
}

// The plain id becomes a filled optional. For an organiser without an id, which decoding can
// produce, reset the field on the returned value.
Event::Organizer Event::Organizer::Mock::build(foundation::UUID id, std::string name,
                                               std::optional<foundation::URL> logoUrl,
                                               std::optional<foundation::URL> url, OrganizerType type) {
    return Organizer{id, std::move(name), std::move(logoUrl), std::move(url), type};
}

// Takes the same first four arguments as the organiser's builder, but no type.
Event::Company Event::Company::Mock::build(foundation::UUID id, std::string name,
                                           std::optional<foundation::URL> logoUrl,
                                           std::optional<foundation::URL> url) {
    return Company{id, std::move(name), std::move(logoUrl), std::move(url)};
}

}  // namespace kestrova
