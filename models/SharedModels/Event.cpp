/*
 * Turns a keyed record into an Event together with its organiser and partner companies.
 * Event::decode reads the keys into locals and then builds the aggregate in one step; nested
 * records come from their own decode functions, and enumerations from the Codable specialisations
 * in the header. Required keys use decode, while keys that may be absent use decodeIfPresent,
 * which either leaves the member empty or is followed by a fixed fallback.
 */
#include "models/SharedModels/Event.h"

#include "platform/coding/Decoder.h"

namespace kestrova {

Event Event::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    // Key order; only a missing or null key takes a default, a present value must decode.
    auto id = c.decode<foundation::UUID>("id");
    auto title = c.decode<std::string>("title");
    auto kind = c.decode<std::string>("kind");
    auto coverUrl = c.decodeIfPresent<foundation::URL>("coverUrl");
    auto startAt = c.decode<ProtobufTimestamp>("startAt");
    auto endAt = c.decode<ProtobufTimestamp>("endAt");
    auto locationType = c.decode<LocationType>("locationType");
    auto location = c.decodeIfPresent<std::string>("location");
    auto locationObject = c.decodeIfPresent<Location>("locationObject");
    auto room = c.decodeIfPresent<std::string>("room");
    auto subscriptionStatus =
        c.decodeIfPresent<SubscriptionStatus>("subscriptionStatus").value_or(SubscriptionStatus::empty);
    auto description = c.decodeIfPresent<std::string>("description");
    auto isPrivate = c.decodeIfPresent<bool>("private").value_or(false);
    // Stays optional until the return below, where an absent list becomes an empty one; the
    // finished Event no longer shows which of the two was received.
    auto partners = c.decodeIfPresent<std::vector<Company>>("partners");
    auto interestedStudentsValue = c.decodeIfPresent<std::int64_t>("interestedStudentsValue").value_or(0);
    auto registrationStartAt = c.decodeIfPresent<ProtobufTimestamp>("registrationStartAt");
    auto registrationDeadline = c.decodeIfPresent<ProtobufTimestamp>("registrationDeadline");
    auto unregistrationDeadline = c.decodeIfPresent<ProtobufTimestamp>("unregistrationDeadline");
    auto registrationFull = c.decodeIfPresent<bool>("registrationFull").value_or(false);
    auto subscriptionType = c.decodeIfPresent<SubscriptionType>("subscriptionType").value_or(SubscriptionType::none);
    auto subscriptionWebsiteUrl = c.decodeIfPresent<foundation::URL>("subscriptionWebsiteUrl");
    auto registrable = c.decodeIfPresent<bool>("registrable").value_or(false);
    auto qzEventPage = c.decodeIfPresent<foundation::URL>("qzEventPage");
    // An absent key and a sent 0 give the same value, so the Event does not keep whether a maximum
    // was stated.
    auto maxApplicants = c.decodeIfPresent<std::int64_t>("maxApplicants").value_or(0);
    auto isOngoing = c.decodeIfPresent<bool>("isOngoing").value_or(false);
    auto withSubEvents = c.decodeIfPresent<bool>("withSubEvents").value_or(false);
    auto unregistrable = c.decodeIfPresent<bool>("unregistrable").value_or(false);
    // Absence gives the same case as a sent 0, because the table maps 0 to `unspecified`.
    auto registrationStatus =
        c.decodeIfPresent<RegistrationStatus>("registrationStatus").value_or(RegistrationStatus::unspecified);
    auto videoconferenceUrl = c.decodeIfPresent<foundation::URL>("videoconferenceUrl");
    // Has no fallback, unlike the flags around it: an organiser that does not decode fails the
    // event.
    auto organizer = c.decode<Organizer>("organizer");
    auto waitingListEnabled = c.decodeIfPresent<bool>("waitingListEnabled").value_or(false);
    auto isInternalVcf = c.decodeIfPresent<bool>("isInternalVcf").value_or(false);

    // Values go to members by position, so this list must follow the declaration order. Neighbours
    // of one type, such as startAt and endAt or withSubEvents and unregistrable, would swap
    // without a compile error, and a value left off the end would silently take the member's
    // default.
    return Event{
        id, std::move(title), std::move(kind), std::move(coverUrl), startAt, endAt, locationType,
        std::move(location), std::move(locationObject), std::move(room), subscriptionStatus,
        std::move(description), isPrivate, std::move(partners).value_or(std::vector<Company>{}),
        interestedStudentsValue, registrationStartAt, registrationDeadline, unregistrationDeadline,
        registrationFull, subscriptionType, std::move(subscriptionWebsiteUrl), registrable, std::move(qzEventPage),
        maxApplicants, isOngoing, withSubEvents, unregistrable, registrationStatus, std::move(videoconferenceUrl),
        std::move(organizer), waitingListEnabled, isInternalVcf,
    };
}

// Only the name and type are required. The id may be absent, so it stays optional here.
Event::Organizer Event::Organizer::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    auto id = c.decodeIfPresent<foundation::UUID>("id");
    auto name = c.decode<std::string>("name");
    auto logoUrl = c.decodeIfPresent<foundation::URL>("logoUrl");
    auto url = c.decodeIfPresent<foundation::URL>("url");
    auto type = c.decode<OrganizerType>("type");
    return Organizer{id, std::move(name), std::move(logoUrl), std::move(url), type};
}

// Decodes an element of `partners`. Unlike an organiser, a company needs an id and has no type.
Event::Company Event::Company::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    auto id = c.decode<foundation::UUID>("id");
    auto name = c.decode<std::string>("name");
    auto logoUrl = c.decodeIfPresent<foundation::URL>("logoUrl");
    auto url = c.decodeIfPresent<foundation::URL>("url");
    return Company{id, std::move(name), std::move(logoUrl), std::move(url)};
}

}  // namespace kestrova
