/*
 * Checks how an event record becomes a state, how that state becomes an ordered list of offered
 * actions, and how the time left is worded. The state tests change fields of one shared record and
 * build a fresh EventState from it after each change. The action tests leave the record alone and
 * pass ready-made states to EventInteractionType::interactions, mostly through one helper. Log
 * entries are read back from the environment fixture's probe, so a test can tell a silent
 * undefined state from one caused by a missing date.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/events/EventInteractionType.h"
#include "app/events/EventState.h"
#include "app/ui/RemainingTime.h"
#include "platform/foundation/RelativeDateTimeFormatter.h"
#include "tests/app/events/EventsTestSupport.h"
#include "tests/support/AppEnvironmentFixture.h"

using kestrova::Event;
using kestrova::EventInteractionType;
using kestrova::EventState;
using NotRegistred = EventState::NotRegistredState;
using R = EventState::RegistredState;
using Status = Event::SubscriptionStatus;

namespace {

// GoogleTest builds a new fixture object for each test, so changes to the record never reach
// another test. Within one test they pile up, and a check sees whatever the checks before it left
// there.
class EventStateTest : public testsupport::AppEnvironmentTest {
protected:
    Event record = eventstest::event(1);
    // Dereferences the optional deadline, so it may be called only while the record still has one,
    // not after a reset().
    foundation::Date deadline() const { return record.registrationDeadline->date(); }
    // Filters by label and not by level, so entries from other parts of the app don't disturb the
    // counts. The copies keep the probe's order, which the missing-date test relies on when it
    // reads them by index.
    std::vector<logging::LogEntry> stateLogs() const {
        std::vector<logging::LogEntry> found;
        for (const auto& entry : probe.logs->entries()) {
            if (entry.label == "[EventState]") found.push_back(entry);
        }
        return found;
    }
};

}  // namespace

// Each row sets both the status and the flag, so no row leans on the one before. Confirmed appears
// with both flag values to show that the flag picks the payload, while the last two rows set the
// flag and still expect states that take no payload.
TEST_F(EventStateTest, TheSubscriptionStatusDecidesTheRegisteredCasesAndTheFlagTheirPayload) {
    struct Row {
        Status status;
        bool unregistrable;
        EventState expected;
    };
    const std::vector<Row> rows = {
        {Status::confirmed, true, EventState::registred(R::unregistrable)},
        {Status::confirmed, false, EventState::registred(R::notUnregistrable)},
        {Status::pending, true, EventState::pendingValidation(R::unregistrable)},
        {Status::rejected, false, EventState::registrationRefused(R::notUnregistrable)},
        {Status::mandatorySubEvent, true, EventState::registrationNotCompleted(R::unregistrable)},
        {Status::waiting, false, EventState::waitingList(R::notUnregistrable)},
        {Status::registrationForbidden, true, EventState::registrationUnauthorized()},
        {Status::undefined, true, EventState::undefined()},
    };
    for (const auto& row : rows) {
        record.subscriptionStatus = row.status;
        record.unregistrable = row.unregistrable;
        // The cast prints the status as a number, so the status and flag in the message point to
        // the failing row.
        EXPECT_EQ(EventState(record), row.expected) << static_cast<int>(row.status) << " " << row.unregistrable;
    }
    // The last row left the flag true, so confirmed alone would give registred(unregistrable), as
    // in the first row. Only the type none can therefore account for the undefined state.
    record.subscriptionStatus = Status::confirmed;
    record.subscriptionType = Event::SubscriptionType::none;
    EXPECT_EQ(EventState(record), EventState::undefined()) << "no subscription at all, whatever the status";
}

TEST_F(EventStateTest, TheRegistrationWindowDecidesWhyTheStudentIsNotRegistered) {
    using Reg = Event::RegistrationStatus;
    // The start is set to a known date so that the notOpened row can show that it carries this
    // one, while the opened rows carry the deadline.
    const auto start = foundation::Date::fromTimeIntervalSinceReferenceDate(1000);
    record.registrationStartAt = kestrova::ProtobufTimestamp(start);
    struct Row {
        Reg registration;
        bool full;
        bool waitingList;
        EventState expected;
    };
    // When registration is opened, the waiting list matters only once the event is full: not full
    // with a waiting list is still registrationOpened. The notOpened and closed rows are marked
    // full to show that fullness has no say outside the open window.
    const std::vector<Row> rows = {
        {Reg::opened, false, true, EventState::notRegistred(NotRegistred::registrationOpened(deadline()))},
        {Reg::opened, true, true, EventState::notRegistred(NotRegistred::registerToWaitingList(deadline()))},
        {Reg::opened, true, false, EventState::notRegistred(NotRegistred::eventFull(deadline()))},
        {Reg::notOpened, true, false, EventState::notRegistred(NotRegistred::registrationNotOpened(start))},
        {Reg::closed, true, true, EventState::notRegistred(NotRegistred::registrationClosed())},
        {Reg::unspecified, false, false, EventState::undefined()},
    };
    // Neither status counts as a registration, so both must give the same results: six rows each,
    // twelve states in all.
    for (const auto status : {Status::empty, Status::interested}) {
        record.subscriptionStatus = status;
        for (const auto& row : rows) {
            record.registrationStatus = row.registration;
            record.registrationFull = row.full;
            record.waitingListEnabled = row.waitingList;
            EXPECT_EQ(EventState(record), row.expected) << static_cast<int>(row.registration);
        }
    }
    // The unspecified row also ends undefined, but with both dates present, so that result alone
    // must not log an error.
    EXPECT_TRUE(stateLogs().empty()) << "no date was missing";
}

// Relies on the support event having a deadline but no registration start, and a subscription
// status that lets the registration window decide. Only the deadline is removed here.
TEST_F(EventStateTest, AMissingDateIsLoggedWithTheEventIdAndLeavesTheStateUndefined) {
    record.registrationDeadline.reset();
    record.registrationStatus = Event::RegistrationStatus::opened;
    // Building the state is what writes the log entry. Each construction here adds one, so another
    // EventState built from this record would upset the count of two below.
    EXPECT_EQ(EventState(record), EventState::undefined());
    record.registrationStatus = Event::RegistrationStatus::notOpened;
    EXPECT_EQ(EventState(record), EventState::undefined());

    const auto entries = stateLogs();
    // Stops the test on a wrong count, because the indexed reads below would run past the end of a
    // shorter vector.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].message, "registration deadline nil");
    EXPECT_EQ(entries[1].message, "registration start at nil");
    for (const auto& entry : entries) {
        EXPECT_EQ(entry.level, logging::Level::error);
        EXPECT_EQ(entry.metadata.at("event_id").string(), record.id.uuidString());
    }
}

TEST_F(EventStateTest, TheTimeLeftPhraseCountsDaysHoursAndMinutesFromTheEnvironmentsNow) {
    // The clock is frozen before any text is made. With a running clock, the time left could drop
    // by a minute between choosing the date and wording it.
    const auto now = foundation::Date::fromTimeIntervalSinceReferenceDate(800000000);
    env().date = [now] { return now; };
    // The offset below is 172800 + 10800 + 300 = 183900 seconds, which must split back into 2
    // days, 3 hours and 5 minutes. Comparing with the formatter's own output keeps the test
    // independent of the wording.
    foundation::DateComponents ahead;
    ahead.day = 2;
    ahead.hour = 3;
    ahead.minute = 5;
    EXPECT_EQ(kestrova::remainingTimeText(now.addingTimeInterval(2 * 86400 + 3 * 3600 + 5 * 60)),
              kestrova::remainingTimeFormatter().localizedString(ahead));
    // A date already past keeps its sign: 86400 seconds ago is day -1 with zero hours and minutes.
    foundation::DateComponents past;
    past.day = -1;
    past.hour = 0;
    past.minute = 0;
    EXPECT_EQ(kestrova::remainingTimeText(now.addingTimeInterval(-86400)), kestrova::remainingTimeFormatter().localizedString(past));
    // If the formatter ignored the sign, both sides of the check above would still agree. This one
    // would fail.
    EXPECT_NE(kestrova::remainingTimeText(now.addingTimeInterval(-86400)), kestrova::remainingTimeText(now.addingTimeInterval(86400)));
}

// ---- The actions an event offers.

namespace {

// The page and the meeting have different addresses, so an action that carries the wrong one fails
// the comparison.
class EventInteractionsTest : public EventStateTest {
protected:
    const foundation::URL page = *foundation::URL::fromString("http://127.0.0.1/fr/events/forum");
    const foundation::URL meeting = *foundation::URL::fromString("https://meet.kestrova.test/abc");

    // Leaving out eventPage means the default page, not a missing one, because nullopt is replaced
    // here. A test of a missing page has to call interactions itself. The meeting link is passed
    // every time, so its absence from a result comes from the state or the flags.
    std::vector<EventInteractionType> offered(const EventState& state, bool withSubEvents = false, bool isOngoing = false,
                                              std::optional<foundation::URL> eventPage = std::nullopt,
                                              Event::SubscriptionType type = Event::SubscriptionType::kestrovaInvite,
                                              std::optional<foundation::URL> website = std::nullopt) {
        return EventInteractionType::interactions(state, type, eventPage ? eventPage : page, website, withSubEvents, isOngoing,
                                                  meeting, false);
    }
};

}  // namespace

TEST_F(EventInteractionsTest, EachStateOffersItsActionsInOrder) {
    const auto d = foundation::Date::fromTimeIntervalSinceReferenceDate(1);
    using I = EventInteractionType;
    struct Row {
        EventState state;
        bool subEvents;
        bool ongoing;
        std::vector<I> expected;
    };
    // Joining needs a registred state and an ongoing event: row 5 offers join, manageSlots and
    // unregister, row 6 differs only in not being ongoing and loses join, and row 8 is ongoing but
    // not completed, so it has no join either. Unregister needs the unregistrable payload.
    // Sub-events alone don't bring manageSlots, as the refused row shows. Vector equality also
    // checks the order.
    const std::vector<Row> rows = {
        {EventState::notRegistred(NotRegistred::registrationOpened(d)), true, true, {I::registerOnQz(page)}},
        {EventState::notRegistred(NotRegistred::registerToWaitingList(d)), false, false, {I::registerToWaitingList(page)}},
        {EventState::notRegistred(NotRegistred::eventFull(d)), true, true, {}},
        {EventState::notRegistred(NotRegistred::registrationNotOpened(d)), false, false, {}},
        {EventState::notRegistred(NotRegistred::registrationClosed()), false, false, {}},
        {EventState::registred(R::unregistrable), true, true, {I::join(meeting), I::manageSlots(page), I::unregister(page)}},
        {EventState::registred(R::unregistrable), true, false, {I::manageSlots(page), I::unregister(page)}},
        {EventState::registred(R::notUnregistrable), false, false, {}},
        {EventState::registrationNotCompleted(R::unregistrable), true, true, {I::manageSlots(page), I::unregister(page)}},
        {EventState::waitingList(R::notUnregistrable), true, true, {}},
        {EventState::registrationRefused(R::unregistrable), true, true, {I::unregister(page)}},
        {EventState::pendingValidation(R::unregistrable), false, false, {I::unregister(page)}},
        {EventState::registrationUnauthorized(), true, true, {}},
        {EventState::undefined(), true, true, {}},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(offered(rows[i].state, rows[i].subEvents, rows[i].ongoing), rows[i].expected) << "row " << i;
    }
    // Calls interactions directly because offered() would fill in the default page. With that
    // page, the same state and flags give three actions in row 5.
    EXPECT_TRUE(EventInteractionType::interactions(EventState::registred(R::unregistrable),
                                                   Event::SubscriptionType::kestrovaInvite, std::nullopt, std::nullopt, true,
                                                   true, meeting, false)
                    .empty())
        << "without an event page nothing is offered, not even joining";
}

TEST_F(EventInteractionsTest, AnOutsideRegistrationCarriesItsLinkAndTheKindOfItsScheme) {
    const auto opened = EventState::notRegistred(NotRegistred::registrationOpened(foundation::Date()));
    using Scheme = EventInteractionType::ExternalUrlScheme;
    // The scheme is recognised whatever its case, so HTTPS in capitals counts as http. An address
    // of unknown kind is still offered with its link; turning it down is left to the code that
    // handles the action.
    const std::vector<std::pair<std::string, Scheme>> links = {
        {"HTTPS://careers.veltrane.test/events", Scheme::http},
        {"mailto:events@veltrane.test", Scheme::email},
        {"ftp://files.veltrane.test/form", Scheme::unknown},
    };
    for (const auto& [text, scheme] : links) {
        const auto url = *foundation::URL::fromString(text);
        EXPECT_EQ(offered(opened, false, false, std::nullopt, Event::SubscriptionType::externalWebsite, url),
                  std::vector<EventInteractionType>{EventInteractionType::registerOnExternalUrl(url, false, scheme)})
            << text;
    }
    // The helper still passes the event page here, so the empty result shows that it does not
    // stand in for a missing website.
    EXPECT_TRUE(offered(opened, false, false, std::nullopt, Event::SubscriptionType::externalWebsite).empty());
    EXPECT_TRUE(offered(opened, false, false, std::nullopt, Event::SubscriptionType::none).empty());
    EXPECT_EQ(EventInteractionType::unregister(page).clickType(), kestrova::TrackingEvent::EventClickType::unregister);
    EXPECT_EQ(EventInteractionType::registerOnExternalUrl(page, true, Scheme::http).clickType(),
              kestrova::TrackingEvent::EventClickType::registerExternal);
}
