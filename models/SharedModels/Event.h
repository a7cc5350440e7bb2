/*
 * Models an event with its organiser and partner companies, and maps raw wire values to the cases
 * of its enumerations. Event::decode builds the whole aggregate; an enumeration field is read
 * through its Codable specialisation at the end, which looks the raw value up in the matching case
 * table. The Mock structs build the same values from arguments instead of a decoder. Both routes
 * initialise by position, so the member order of the structs is part of their contract.
 */
#pragma once
// An event of the platform that students can register for. Decoded only, never encoded.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "models/ProtobufTimestamp/ProtobufTimestamp.h"
#include "models/SharedModels/Location.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UUID.h"
#include "platform/coding/Codable.h"
#include "platform/coding/RawValue.h"

namespace kestrova {

// Must stay an aggregate, because decode and Mock::build use braced initialisation; declaring a
// constructor would end that. It cannot be default-constructed, since ProtobufTimestamp has no
// default constructor, so startAt and endAt must always be supplied. The member defaults apply
// only to what an initialiser leaves out.
struct Event {
    // A case added to one of these enumerations also needs an entry in its table below, or
    // decoding can never produce it.
    enum class LocationType { address, online, campus };
    enum class SubscriptionStatus {
        empty, interested, pending, rejected, confirmed, mandatorySubEvent, waiting, registrationForbidden, undefined
    };
    enum class SubscriptionType { kestrovaInvite, externalWebsite, none };
    // The enumerators have the same numbers as the raw values, but decoding goes through the table
    // and does not cast.
    enum class RegistrationStatus { unspecified, notOpened, opened, closed };
    enum class OrganizerType { company, school };

    // Raw values compare exactly: letter case counts and nothing is trimmed.
    static constexpr std::array kLocationTypeCases{
        coding::RawCase<LocationType, std::string_view>{"address", LocationType::address},
        coding::RawCase<LocationType, std::string_view>{"online", LocationType::online},
        coding::RawCase<LocationType, std::string_view>{"campus", LocationType::campus},
    };
    // Element type and length are deduced from the entries, so each entry has to spell out the
    // same RawCase type. `undefined` is a text of its own and is not what a missing key gives:
    // that is `empty`.
    static constexpr std::array kSubscriptionStatusCases{
        coding::RawCase<SubscriptionStatus, std::string_view>{"", SubscriptionStatus::empty},
        coding::RawCase<SubscriptionStatus, std::string_view>{"interested", SubscriptionStatus::interested},
        coding::RawCase<SubscriptionStatus, std::string_view>{"pending", SubscriptionStatus::pending},
        coding::RawCase<SubscriptionStatus, std::string_view>{"rejected", SubscriptionStatus::rejected},
        coding::RawCase<SubscriptionStatus, std::string_view>{"confirmed", SubscriptionStatus::confirmed},
        coding::RawCase<SubscriptionStatus, std::string_view>{"mandatory_sub_event",
                                                              SubscriptionStatus::mandatorySubEvent},
        coding::RawCase<SubscriptionStatus, std::string_view>{"waiting", SubscriptionStatus::waiting},
        coding::RawCase<SubscriptionStatus, std::string_view>{"registration_forbidden",
                                                              SubscriptionStatus::registrationForbidden},
        coding::RawCase<SubscriptionStatus, std::string_view>{"undefined", SubscriptionStatus::undefined},
    };
    // A sent "none" and a missing key both end as `none`, since Event::decode falls back to that
    // case.
    static constexpr std::array kSubscriptionTypeCases{
        coding::RawCase<SubscriptionType, std::string_view>{"kestrova_invite", SubscriptionType::kestrovaInvite},
        coding::RawCase<SubscriptionType, std::string_view>{"external_website", SubscriptionType::externalWebsite},
        coding::RawCase<SubscriptionType, std::string_view>{"none", SubscriptionType::none},
    };
    // Keyed by number, not text: 2 gives `opened`, while 4 has no entry and therefore no case.
    static constexpr std::array kRegistrationStatusCases{
        coding::RawCase<RegistrationStatus>{0, RegistrationStatus::unspecified},
        coding::RawCase<RegistrationStatus>{1, RegistrationStatus::notOpened},
        coding::RawCase<RegistrationStatus>{2, RegistrationStatus::opened},
        coding::RawCase<RegistrationStatus>{3, RegistrationStatus::closed},
    };
    // These raw values start with a capital, so "Company" matches and "company" does not.
    static constexpr std::array kOrganizerTypeCases{
        coding::RawCase<OrganizerType, std::string_view>{"Company", OrganizerType::company},
        coding::RawCase<OrganizerType, std::string_view>{"School", OrganizerType::school},
    };

    // Kept apart from Company because it carries a type and may lack an id.
    struct Organizer {
        // Can name Organizer as a return type before that struct is complete because build is only
        // declared here; its body is in EventMock.cpp.
        struct Mock {
            // The identifier is required here, so a sample organiser always has one.
            static Organizer build(foundation::UUID id, std::string name, std::optional<foundation::URL> logoUrl,
                                   std::optional<foundation::URL> url, OrganizerType type);
        };

        // Empty when the record had no id, so code that looks an organiser up by id must handle
        // that.
        std::optional<foundation::UUID> id;
        std::string name;
        std::optional<foundation::URL> logoUrl;
        std::optional<foundation::URL> url;
        // The default serves only initialisers that leave the type out; decoding requires the key.
        OrganizerType type = OrganizerType::company;

        static Organizer decode(const coding::Decoder& decoder);

        bool operator==(const Organizer&) const = default;
    };

    struct Company {
        struct Mock {
            static Company build(foundation::UUID id, std::string name, std::optional<foundation::URL> logoUrl,
                                 std::optional<foundation::URL> url);
        };

        // Always set by decoding, unlike the organiser's id.
        foundation::UUID id;
        std::string name;
        std::optional<foundation::URL> logoUrl;
        std::optional<foundation::URL> url;

        static Company decode(const coding::Decoder& decoder);

        bool operator==(const Company&) const = default;
    };

    struct Mock {
        // Arguments in key order (organiser after the videoconference link); the event page is
        // required here, so a sample event always has one.
        static Event build(foundation::UUID id, std::string title, std::string kind,
                           std::optional<foundation::URL> coverUrl, ProtobufTimestamp startAt, ProtobufTimestamp endAt,
                           LocationType locationType, std::optional<std::string> location,
                           std::optional<Location> locationObject, std::optional<std::string> room,
                           SubscriptionStatus subscriptionStatus, std::optional<std::string> description,
                           bool isPrivate, std::vector<Company> partners, std::int64_t interestedStudentsValue,
                           std::optional<ProtobufTimestamp> registrationStartAt,
                           std::optional<ProtobufTimestamp> registrationDeadline,
                           std::optional<ProtobufTimestamp> unregistrationDeadline, bool registrationFull,
                           SubscriptionType subscriptionType, std::optional<foundation::URL> subscriptionWebsiteUrl,
                           bool registrable, foundation::URL qzEventPage, std::int64_t maxApplicants, bool isOngoing,
                           bool withSubEvents, bool unregistrable, RegistrationStatus registrationStatus,
                           std::optional<foundation::URL> videoconferenceUrl, Organizer organizer,
                           bool waitingListEnabled, bool isInternalVcf);
    };

    // Declared in key order (the organiser after the videoconference link), the order in which
    // decoding reads them and the all-fields initialiser takes them.
    foundation::UUID id;
    std::string title;
    std::string kind;
    std::optional<foundation::URL> coverUrl;
    // The only members whose type has no default constructor. Decoding copies both as received and
    // does not compare them.
    ProtobufTimestamp startAt;
    ProtobufTimestamp endAt;
    LocationType locationType = LocationType::address;
    // The text, the structured location and the room are read independently of each other and of
    // locationType. An `online` event may therefore carry an address, and an `address` event may
    // have none, so test each before use.
    std::optional<std::string> location;
    std::optional<Location> locationObject;
    std::optional<std::string> room;
    SubscriptionStatus subscriptionStatus = SubscriptionStatus::empty;
    std::optional<std::string> description;
    // Wire key "private".
    bool isPrivate = false;
    // Empty both when the key was absent and when the list had no entries.
    std::vector<Company> partners;
    std::int64_t interestedStudentsValue = 0;
    // For these three times absence stays visible as an empty optional; it is not turned into a
    // 1970 timestamp, so check for a value before comparing with the current time.
    std::optional<ProtobufTimestamp> registrationStartAt;
    std::optional<ProtobufTimestamp> registrationDeadline;
    std::optional<ProtobufTimestamp> unregistrationDeadline;
    // Read separately from registrable, subscriptionStatus and registrationStatus. Nothing here
    // derives one from another, so changing one in a copy leaves the others as they were.
    bool registrationFull = false;
    SubscriptionType subscriptionType = SubscriptionType::none;
    std::optional<foundation::URL> subscriptionWebsiteUrl;
    bool registrable = false;
    // Optional when decoded, although the sample builder insists on a link.
    std::optional<foundation::URL> qzEventPage;
    std::int64_t maxApplicants = 0;
    bool isOngoing = false;
    bool withSubEvents = false;
    bool unregistrable = false;
    RegistrationStatus registrationStatus = RegistrationStatus::unspecified;
    std::optional<foundation::URL> videoconferenceUrl;
    Organizer organizer;
    bool waitingListEnabled = false;
    bool isInternalVcf = false;

    static Event decode(const coding::Decoder& decoder);

    // Compares member by member, with partners in list order, so two copies of one event that
    // differ only in interestedStudentsValue are unequal. Compare ids to ask whether they are the
    // same event.
    bool operator==(const Event&) const = default;
};

}  // namespace kestrova

// The five enumerations decode from their raw values; they are never encoded.
template <>
struct coding::Codable<kestrova::Event::LocationType> {
    // The specialisations stand after Event because they name its nested types and tables, and
    // must be visible before code decodes these enumerations. For a text outside the table the
    // lookup gives no case; no substitute is chosen here, in contrast to
    // Experience::ExperienceType.
    static kestrova::Event::LocationType decode(const coding::Decoder& decoder) {
        return coding::decodeRawValue<kestrova::Event::LocationType, std::string_view>(
            decoder, [](std::string_view raw) { return coding::caseForRawValue(kestrova::Event::kLocationTypeCases, raw); });
    }
};

template <>
struct coding::Codable<kestrova::Event::SubscriptionStatus> {
    static kestrova::Event::SubscriptionStatus decode(const coding::Decoder& decoder) {
        return coding::decodeRawValue<kestrova::Event::SubscriptionStatus, std::string_view>(
            decoder, [](std::string_view raw) { return coding::caseForRawValue(kestrova::Event::kSubscriptionStatusCases, raw); });
    }
};

template <>
struct coding::Codable<kestrova::Event::SubscriptionType> {
    static kestrova::Event::SubscriptionType decode(const coding::Decoder& decoder) {
        return coding::decodeRawValue<kestrova::Event::SubscriptionType, std::string_view>(
            decoder, [](std::string_view raw) { return coding::caseForRawValue(kestrova::Event::kSubscriptionTypeCases, raw); });
    }
};

template <>
struct coding::Codable<kestrova::Event::RegistrationStatus> {
    // The only one of the five that reads a number; the `int` here has to agree with the raw type
    // of its table.
    static kestrova::Event::RegistrationStatus decode(const coding::Decoder& decoder) {
        return coding::decodeRawValue<kestrova::Event::RegistrationStatus, int>(
            decoder, [](int raw) { return coding::caseForRawValue(kestrova::Event::kRegistrationStatusCases, raw); });
    }
};

template <>
struct coding::Codable<kestrova::Event::OrganizerType> {
    static kestrova::Event::OrganizerType decode(const coding::Decoder& decoder) {
        return coding::decodeRawValue<kestrova::Event::OrganizerType, std::string_view>(
            decoder, [](std::string_view raw) { return coding::caseForRawValue(kestrova::Event::kOrganizerTypeCases, raw); });
    }
};
