/*
 * Checks that the Mock builders of events, organizers, companies and job ads put each argument
 * into the matching field. The builders take long positional lists in which neighbours often share
 * a type, so the compiler would accept many swapped arguments. The event test reads the fields
 * back one at a time, while the job ad test compares the built record with one constructed
 * directly from the same values. No JSON or fixture is involved.
 */
#include <gtest/gtest.h>

#include "models/SharedModels/Event.h"
#include "models/SharedModels/JobAd.h"
#include "tests/models/ProtobufTimestampTestAccess.h"

namespace kestrova {
namespace {

using TS = ProtobufTimestampTestAccess;

// The text must parse as a URL, because the result is dereferenced unchecked.
foundation::URL url(const char* text) { return *foundation::URL::fromString(text); }

TEST(PreviewBuilders, EventIsBuiltFromItsArgumentsWithAnEventPage) {
    // A fresh random id can match below only if the builder passes it on; a fixed id inside the
    // builder would fail.
    const auto organizerId = foundation::UUID::random();
    const auto organizer = Event::Organizer::Mock::build(organizerId, "Ferrovia", url("https://cdn.example/f.png"),
                                                         std::nullopt, Event::OrganizerType::company);
    EXPECT_EQ(organizer.id, organizerId);  // always present
    EXPECT_EQ(organizer.name, "Ferrovia");
    EXPECT_EQ(organizer.logoUrl, url("https://cdn.example/f.png"));
    // The builder must leave an omitted URL empty and not fill in a sample value.
    EXPECT_FALSE(organizer.url);
    EXPECT_EQ(organizer.type, Event::OrganizerType::company);

    const auto partner = Event::Company::Mock::build(foundation::UUID::random(), "Aerospatia", std::nullopt,
                                                     url("https://www.aerospatia.example"));
    const auto id = foundation::UUID::random();
    // Neighbouring values differ wherever possible so that a swap is visible: start is 10 seconds
    // and end 20 seconds with 5 nanos, interested students are 42 and applicants 80. Flags cannot
    // all differ, but registrationFull is true next to a false registrable, and waitingListEnabled
    // is true next to a false isInternalVcf.
    const auto event = Event::Mock::build(
        id, "Afterwork", "Networking", url("https://cdn.example/c.jpg"), TS::make(10, 0), TS::make(20, 5),
        Event::LocationType::address, "12 rue de la Paix", Location{"France", std::nullopt, "Paris", std::nullopt},
        "Salle 2", Event::SubscriptionStatus::waiting, "Une soirée", true, {partner}, 42, TS::make(1, 0),
        std::nullopt, TS::make(3, 0), true, Event::SubscriptionType::externalWebsite,
        url("https://inscription.example"), false, url("https://www.kestrova.example/e/1"), 80, false, true, true,
        Event::RegistrationStatus::closed, std::nullopt, organizer, true, false);

    EXPECT_EQ(event.id, id);
    EXPECT_EQ(event.title, "Afterwork");
    EXPECT_EQ(event.kind, "Networking");
    EXPECT_EQ(event.coverUrl, url("https://cdn.example/c.jpg"));
    EXPECT_EQ(event.startAt, TS::make(10, 0));
    EXPECT_EQ(event.endAt, TS::make(20, 5));
    EXPECT_EQ(event.locationType, Event::LocationType::address);
    EXPECT_EQ(event.location, "12 rue de la Paix");
    EXPECT_EQ(event.locationObject, (Location{"France", std::nullopt, "Paris", std::nullopt}));
    EXPECT_EQ(event.room, "Salle 2");
    EXPECT_EQ(event.subscriptionStatus, Event::SubscriptionStatus::waiting);
    EXPECT_EQ(event.description, "Une soirée");
    EXPECT_TRUE(event.isPrivate);
    // Compares the whole list, so a partner that was dropped, duplicated or altered would fail.
    EXPECT_EQ(event.partners, std::vector<Event::Company>{partner});
    EXPECT_EQ(event.interestedStudentsValue, 42);
    EXPECT_EQ(event.registrationStartAt, TS::make(1, 0));
    // The empty deadline sits between two timestamps of 1 and 3 seconds. Checking all three shows
    // that the gap did not shift its neighbours.
    EXPECT_FALSE(event.registrationDeadline);
    EXPECT_EQ(event.unregistrationDeadline, TS::make(3, 0));
    EXPECT_TRUE(event.registrationFull);
    EXPECT_EQ(event.subscriptionType, Event::SubscriptionType::externalWebsite);
    EXPECT_EQ(event.subscriptionWebsiteUrl, url("https://inscription.example"));
    EXPECT_FALSE(event.registrable);
    EXPECT_EQ(event.qzEventPage, url("https://www.kestrova.example/e/1"));
    EXPECT_EQ(event.maxApplicants, 80);
    EXPECT_FALSE(event.isOngoing);
    EXPECT_TRUE(event.withSubEvents);
    EXPECT_TRUE(event.unregistrable);
    EXPECT_EQ(event.registrationStatus, Event::RegistrationStatus::closed);
    EXPECT_FALSE(event.videoconferenceUrl);
    // Whole-value equality covers the nested organizer, whose own fields were checked above.
    EXPECT_EQ(event.organizer, organizer);
    EXPECT_TRUE(event.waitingListEnabled);
    EXPECT_FALSE(event.isInternalVcf);
}

TEST(PreviewBuilders, JobAdEqualsTheRecordBuiltFromTheSameArguments) {
    const auto id = foundation::UUID::random();
    const auto companyId = foundation::UUID::random();
    const std::vector<Location> locations{{"France", std::nullopt, "Nantes", std::nullopt}};
    // The arguments must stay identical to the list used for the direct record below, in value and
    // in order; a change to one needs the same change in the other.
    const auto built = JobAd::Mock::build(
        "Atelier Nord", "CDI", TS::make(100, 0), "Nantes", url("https://nord.example/o/1"), "Développeur iOS", id,
        "2 ans", true, TS::make(200, 0), 24, "Tech", "Temps plein", url("https://nord.example"), "Conseil",
        url("https://cdn.example/nord.png"), companyId, {JobAd::MatchedCriteria::languages},
        url("https://www.kestrova.example/o/1"), "<p>Rejoignez-nous</p>", locations, JobAd::ApplyType::external,
        JobAd::ApplyFormat::text, true, Status::dismissed, TS::make(300, 0), true, "Télétravail total");
    // The ids and locations come from shared variables, since calling UUID::random again here
    // would give a different id and break the equality.
    const JobAd direct{
        "Atelier Nord", "CDI", TS::make(100, 0), "Nantes", url("https://nord.example/o/1"), "Développeur iOS", id,
        "2 ans", true, TS::make(200, 0), 24, "Tech", "Temps plein", url("https://nord.example"), "Conseil",
        url("https://cdn.example/nord.png"), companyId, {JobAd::MatchedCriteria::languages},
        url("https://www.kestrova.example/o/1"), "<p>Rejoignez-nous</p>", locations, JobAd::ApplyType::external,
        JobAd::ApplyFormat::text, true, Status::dismissed, TS::make(300, 0), true, "Télétravail total",
    };
    // Equality alone cannot catch a wrong order shared by both lists, so a few fields are also
    // checked by value afterwards.
    EXPECT_EQ(built, direct);
    // Start date before contract duration in the argument list, each in its own field.
    EXPECT_EQ(built.startDate, TS::make(200, 0));
    // The duration of 24 is a plain number, while the argument before it is a timestamp of 200
    // seconds.
    EXPECT_EQ(built.contractDuration, 24);
    // The last argument of the list, so it also shows that the values before it were not shifted.
    EXPECT_EQ(built.remoteType, "Télétravail total");
    EXPECT_EQ(built.status, Status::dismissed);
}

}  // namespace
}  // namespace kestrova
