/*
 * Checks how an event is read from wire JSON, which defaults its missing members take, and what
 * makes two events unequal. The suite parses one fixture document, and the tests decode its full
 * or minimal record, or a variant of one produced by variantOf. Expected timestamps are built
 * through TS::make from raw seconds and nanos, so they can be compared directly with the decoded
 * ones. Decoding is the only direction covered; no event is written back.
 */
#include "models/SharedModels/Event.h"

#include <gtest/gtest.h>

#include "tests/models/ProtobufTimestampTestAccess.h"
#include "tests/models/WireCoding.h"

namespace kestrova {
namespace {

using testing::decodeWire;
using testing::loadFixture;
using testing::variantOf;
using TS = ProtobufTimestampTestAccess;

// Dereferences the parse result without a check, so pass only text that parses as a URL.
foundation::URL eventUrl(const char* text) { return *foundation::URL::fromString(text); }
foundation::UUID eventUuid(const char* text) { return *foundation::UUID::fromString(text); }

class EventDecoding : public ::testing::Test {
protected:
    // Runs once before the tests of the suite, which then share the parsed document. Tests must
    // leave it unmodified, or later ones would see the change.
    static void SetUpTestSuite() { fixture = new nlohmann::json(loadFixture("fixtures/event.json")); }
    static void TearDownTestSuite() { delete fixture; }
    // The change object can name a base record, members to set and members to remove. Without a
    // base, the tests count on starting from the full record.
    static Event decodeWith(const nlohmann::json& change) { return decodeWire<Event>(variantOf(*fixture, change)); }
    static Event full() { return decodeWire<Event>((*fixture)["full"]); }
    static nlohmann::json* fixture;
};
// A static data member that is not inline needs this definition outside the class. The pointer
// stays null until SetUpTestSuite assigns it.
nlohmann::json* EventDecoding::fixture = nullptr;

TEST_F(EventDecoding, ReadsEveryMember) {
    // The values are positional and must keep the order in which Event takes them. Start and end
    // differ by 1711990800 - 1711962000 = 28800 seconds, or 8 hours, so reading one in place of
    // the other breaks equality. The flags are all true while their defaults are false, so a flag
    // that was not read would show up too.
    const Event expected{
        eventUuid("3c2b1a09-8f7e-4d6c-9b5a-493827160504"),
        "Forum Entreprises Ingénieurs 2024",
        "Forum",
        eventUrl("https://cdn.example/events/forum-2024.jpg"),
        TS::make(1711962000, 0),
        TS::make(1711990800, 0),
        Event::LocationType::campus,
        "Campus de la Doua, Villeurbanne",
        Location{"France", "Auvergne-Rhône-Alpes", "Villeurbanne", "Rhône"},
        "Amphi Gaston Berger",
        Event::SubscriptionStatus::confirmed,
        "<p>Rencontrez plus de 80 entreprises.</p>",
        true,
        {
            {eventUuid("11111111-2222-4333-8444-555555555555"), "Aerospatia",
             eventUrl("https://cdn.example/logos/aerospatia.png"), eventUrl("https://www.aerospatia.example")},
            {eventUuid("66666666-7777-4888-9999-aaaaaaaaaaaa"), "Ferrovia", std::nullopt, std::nullopt},
        },
        412,
        TS::make(1709280000, 0),
        TS::make(1711900000, 0),
        TS::make(1711950000, 0),
        true,
        Event::SubscriptionType::kestrovaInvite,
        eventUrl("https://inscriptions.insa-lyon.example/forum"),
        true,
        eventUrl("https://www.kestrova.example/evenements/forum-entreprises-2024"),
        500,
        true,
        true,
        true,
        Event::RegistrationStatus::opened,
        eventUrl("https://visio.example/forum-2024"),
        Event::Organizer{eventUuid("7e6d5c4b-3a29-4817-8f6e-5d4c3b2a1908"), "INSA Lyon",
                         eventUrl("https://cdn.example/logos/insa.png"), eventUrl("https://www.insa-lyon.example"),
                         Event::OrganizerType::school},
        true,
        true,
    };
    EXPECT_EQ(full(), expected);
}

TEST_F(EventDecoding, RequiredMembersAloneGiveTheDefaults) {
    const auto event = decodeWire<Event>((*fixture)["minimal"]);
    EXPECT_EQ(event.locationType, Event::LocationType::online);
    EXPECT_EQ(event.subscriptionStatus, Event::SubscriptionStatus::empty);
    EXPECT_EQ(event.subscriptionType, Event::SubscriptionType::none);
    EXPECT_EQ(event.registrationStatus, Event::RegistrationStatus::unspecified);
    EXPECT_EQ(event.interestedStudentsValue, 0);
    EXPECT_EQ(event.maxApplicants, 0);
    EXPECT_TRUE(event.partners.empty());
    EXPECT_FALSE(event.isPrivate || event.registrationFull || event.registrable || event.isOngoing ||
                 event.withSubEvents || event.unregistrable || event.waitingListEnabled || event.isInternalVcf);
    // An optional tests true as soon as it holds a value, whatever that value is, so one filled
    // member is enough to fail this.
    EXPECT_FALSE(event.coverUrl || event.location || event.locationObject || event.room || event.description ||
                 event.registrationStartAt || event.registrationDeadline || event.unregistrationDeadline ||
                 event.subscriptionWebsiteUrl || event.qzEventPage || event.videoconferenceUrl);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(event.organizer, (Event::Organizer{std::nullopt, "Ferrovia", std::nullopt, std::nullopt,
                                                 Event::OrganizerType::company}));
}

TEST_F(EventDecoding, FailuresNameTheKindAndPath) { testing::expectFailures<Event>(*fixture); }

TEST_F(EventDecoding, SubscriptionStatusReadsExactRawValues) {
    using S = Event::SubscriptionStatus;
    // Raw values must match exactly: mandatory_sub_event is the wire text for mandatorySubEvent. A
    // new status is covered only once it has a row here.
    const std::pair<const char*, S> cases[] = {
        {"", S::empty},
        {"interested", S::interested},
        {"pending", S::pending},
        {"rejected", S::rejected},
        {"confirmed", S::confirmed},
        {"mandatory_sub_event", S::mandatorySubEvent},
        {"waiting", S::waiting},
        {"registration_forbidden", S::registrationForbidden},
        {"undefined", S::undefined},
    };
    for (const auto& [raw, expected] : cases) {
        SCOPED_TRACE(raw);
        EXPECT_EQ(decodeWith({{"set", {{"subscription_status", raw}}}}).subscriptionStatus, expected);
    }
    // Null is accepted for the status and gives the default instead of a decoding error.
    EXPECT_EQ(decodeWith({{"set", {{"subscription_status", nullptr}}}}).subscriptionStatus, S::empty);
    EXPECT_EQ(decodeWith({{"set", {{"subscription_type", "external_website"}}}}).subscriptionType,
              Event::SubscriptionType::externalWebsite);
    // The full record holds kestrovaInvite and opened, so after removal the expected none and
    // unspecified can come only from the defaults.
    EXPECT_EQ(decodeWith({{"remove", {"subscription_type"}}}).subscriptionType, Event::SubscriptionType::none);
    EXPECT_EQ(decodeWith({{"remove", {"registration_status"}}}).registrationStatus,
              Event::RegistrationStatus::unspecified);
}

TEST_F(EventDecoding, PrivateFlagComesFromThePrivateKey) {
    // The minimal record leaves the flag false, so a true result must come from the key being set.
    // The two lookalike keys are ignored without an error.
    EXPECT_FALSE(decodeWith({{"base", "minimal"}, {"set", {{"isPrivate", true}}}}).isPrivate);
    EXPECT_FALSE(decodeWith({{"base", "minimal"}, {"set", {{"is_private", true}}}}).isPrivate);
    EXPECT_TRUE(decodeWith({{"base", "minimal"}, {"set", {{"private", true}}}}).isPrivate);
}

TEST_F(EventDecoding, AbsentOrNullMembersTakeTheirDefaults) {
    const auto minimal = decodeWire<Event>((*fixture)["minimal"]);
    // Starts as a JSON null and becomes an object at the first keyed assignment below.
    nlohmann::json nulls;
    for (const char* key : {"cover_url", "location", "location_object", "room", "subscription_status", "description",
                            "private", "partners", "interested_students_value", "registration_start_at",
                            "registration_deadline", "unregistration_deadline", "registration_full",
                            "subscription_type", "subscription_website_url", "registrable", "qz_event_page",
                            "max_applicants", "is_ongoing", "with_sub_events", "unregistrable",
                            "registration_status", "videoconference_url", "waiting_list_enabled", "is_internal_vcf"})
        nulls[key] = nullptr;
    // Comparing whole events shows that null and absent are equivalent for the listed keys
    // together. A new optional member has to be added to the list to be covered.
    EXPECT_EQ(decodeWith({{"base", "minimal"}, {"set", nulls}}), minimal);
    EXPECT_EQ(decodeWith({{"base", "minimal"}, {"set", {{"partners", nlohmann::json::array()}}}}), minimal);
}

TEST_F(EventDecoding, AnyDifferingFieldMakesEventsUnequal) {
    const auto event = full();
    EXPECT_EQ(event, full());
    EXPECT_NE(event, decodeWith({{"set", {{"is_internal_vcf", false}}}}));
    // Keeps the first of the two partners. The explicit json::array makes sure the single element
    // stays wrapped in an array.
    EXPECT_NE(event, decodeWith({{"set", {{"partners", nlohmann::json::array({(*fixture)["full"]["partners"][0]})}}}}));
    // This is a copy, so erasing the id leaves the shared fixture as it was.
    auto organizer = (*fixture)["full"]["organizer"];
    organizer.erase("id");
    const auto withoutOrganizerId = decodeWith({{"set", {{"organizer", organizer}}}});
    // Confirms that an organizer without an id still decodes, so the inequality below comes from
    // the missing id.
    EXPECT_FALSE(withoutOrganizerId.organizer.id);
    EXPECT_NE(event, withoutOrganizerId);
}

}  // namespace
}  // namespace kestrova
