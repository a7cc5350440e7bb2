/*
 * Runs EventService over a real connection to the local gateway server and checks the request
 * sent, the decoded result and what gets logged. Most tests read the server's own catalogue; those
 * on odd bodies, error statuses and cut connections inject a fault just before the call. Failures
 * reach the caller as the same unknown error, so the probe's logs and error reports are what tells
 * a decoding failure from a status or transport one.
 */
#include <algorithm>
#include <cctype>
#include <set>

#include "EventService/EventService.h"
#include "tests/support/NetworkServerFixture.h"
#include "tests/support/GatewayRequestChecks.h"

using namespace kestrova;
using testsupport::ServiceServerTest;

namespace {

constexpr const char* kGetEvent = "/kestrova.mobile.v2/MobileService/GetEvent";
constexpr const char* kListEvents = "/kestrova.mobile.v2/MobileService/ListEvents";

// Two events as the gateway writes them: the first decodes, the second names a location type
// the app does not know.
constexpr const char* kPageWithOneBadEvent = R"({"events": [
  {"id": "8a6c1c3e-5d1f-4b5e-9a43-0f3b2d8e7c11", "title": "Career fair", "kind": "Career fair",
   "start_at": {"seconds": 1799658000}, "end_at": {"seconds": 1799668800}, "location_type": "online",
   "organizer": {"name": "Veltrane", "type": "Company"}},
  {"id": "1f0e3d2c-4b5a-4978-8695-a4b3c2d1e0f9", "title": "Workshop", "kind": "Workshop",
   "start_at": {"seconds": 1799658000}, "end_at": {"seconds": 1799668800}, "location_type": "hybrid",
   "organizer": {"name": "Veltrane", "type": "Company"}}], "size": 2})";

// Services made here report to the fixture's probe, which is how the tests see what was logged or
// reported.
class EventServiceTest : public ServiceServerTest {
protected:
    EventService service() { return EventService::live(makeNetwork(), probe.monitoring()); }

    // Every page of a search, following the server's tokens.
    std::vector<ListEventsResponse> allPages(const std::string& query) {
        // Starts without a token, then passes on the token of the page before until a page has
        // none. The limit of 20 keeps a server that always gives a token from looping forever. A
        // page that fails is recorded as a test failure and ends the walk, so callers get the
        // pages up to that point.
        std::vector<ListEventsResponse> pages;
        std::optional<std::string> token;
        do {
            const auto outcome = run(service().listEvents(query, token));
            if (outcome.values.size() != 1) {
                ADD_FAILURE() << "page " << pages.size() << " did not arrive";
                break;
            }
            pages.push_back(outcome.values[0]);
            token = outcome.values[0].nextPageToken();
        } while (token && pages.size() < 20);
        return pages;
    }
};

}  // namespace

TEST_F(EventServiceTest, FirstPageSendsSizeAndQueryWithoutToken) {
    const auto outcome = run(service().listEvents("", std::nullopt));
    ASSERT_EQ(outcome.values.size(), 1u) << (outcome.failed() ? outcome.error().what() : "");
    testsupport::expectPlainJsonPost(server(), kListEvents);
    // Compares the whole body: the first request must leave page_token out altogether, not send it
    // as null, while an empty query is still sent.
    EXPECT_EQ(onlyBody(kListEvents), (nlohmann::json{{"page_size", 10}, {"query", ""}}));
    const auto& page = outcome.values[0];
    EXPECT_EQ(page.events().size(), 10u);
    EXPECT_FALSE(page.pinnedEvents().empty());
    EXPECT_TRUE(page.nextPageToken().has_value());
}

TEST_F(EventServiceTest, PagesThroughTheCatalogueWithTheServersTokensUnchanged) {
    const auto first = run(service().listEvents("", std::nullopt));
    ASSERT_EQ(first.values.size(), 1u);
    // The size is the total over all pages, not the length of this one. With ten events a page, a
    // total of 34 would take four requests: 10, 10, 10 and 4.
    const std::int64_t total = first.values[0].size();
    std::size_t seen = first.values[0].events().size();
    std::optional<std::string> token = first.values[0].nextPageToken();
    int pages = 1;
    while (token && pages < 20) {
        // Empties the log so that onlyBody finds just the request of this round.
        server().clearRequestLog();
        const auto next = run(service().listEvents("", token));
        ASSERT_EQ(next.values.size(), 1u) << *token;
        EXPECT_EQ(onlyBody(kListEvents), (nlohmann::json{{"page_size", 10}, {"page_token", *token}, {"query", ""}}));
        // Pinned events come with the first page only; repeating them would show them again on
        // every page.
        EXPECT_TRUE(next.values[0].pinnedEvents().empty());
        seen += next.values[0].events().size();
        token = next.values[0].nextPageToken();
        ++pages;
    }
    // Tells a real end from a loop that stopped at the limit of 20.
    EXPECT_FALSE(token.has_value());
    // Pinned events are not part of the total, so they are left out of this sum and added only for
    // the check below.
    EXPECT_EQ(static_cast<std::int64_t>(seen), total);
    EXPECT_GE(seen + first.values[0].pinnedEvents().size(), 40u);
}

// Collects the distinct values over the whole catalogue. The exact counts at the end mean that a
// value the catalogue loses, or one it gains, fails the test until the numbers are updated.
TEST_F(EventServiceTest, TheCatalogueDecodesEveryStatusTypeWindowAndOrganiser) {
    std::set<Event::SubscriptionStatus> statuses;
    std::set<Event::SubscriptionType> types;
    std::set<Event::RegistrationStatus> windows;
    std::set<Event::OrganizerType> organizers;
    std::set<Event::LocationType> locations;
    bool partners = false;
    for (const auto& page : allPages("")) {
        // Takes both lists by address, so pinned events count too and nothing is copied.
        for (const auto* list : {&page.events(), &page.pinnedEvents()}) {
            for (const auto& event : *list) {
                statuses.insert(event.subscriptionStatus);
                types.insert(event.subscriptionType);
                windows.insert(event.registrationStatus);
                organizers.insert(event.organizer.type);
                locations.insert(event.locationType);
                partners = partners || !event.partners.empty();
            }
        }
    }
    EXPECT_EQ(statuses.size(), 9u);
    EXPECT_EQ(types.size(), 3u);
    EXPECT_EQ(windows.size(), 4u);
    EXPECT_EQ(organizers.size(), 2u);
    EXPECT_EQ(locations.size(), 3u);
    EXPECT_TRUE(partners);
}

// The capitals match events whose kind reads "Atelier", so the server's search ignores case and is
// not tied to the language of the answer.
TEST_F(EventServiceTest, ASearchNarrowsTheListAndANewSearchStartsWithoutToken) {
    const auto pages = allPages("WORKSHOP");
    ASSERT_FALSE(pages.empty());
    std::size_t count = 0;
    for (const auto& page : pages) {
        for (const auto& event : page.events()) EXPECT_EQ(event.kind, "Atelier") << event.title;  // the fixture asks in French first
        count += page.events().size();
    }
    EXPECT_GT(count, 0u);
    // The total given with a search counts its matches, not the whole catalogue, so it equals the
    // events gathered over all pages.
    EXPECT_EQ(static_cast<std::int64_t>(count), pages[0].size());
    const auto requests = server().requests(kListEvents);
    ASSERT_FALSE(requests.empty());
    // The query goes out as typed; matching without regard to case is left to the server.
    EXPECT_EQ(nlohmann::json::parse(requests[0].body)["query"], "WORKSHOP");
}

TEST_F(EventServiceTest, GetEventSendsTheUpperCaseIdentifierAndGivesTheEvent) {
    // Any event of the catalogue would do; the search only supplies one to ask for by its
    // identifier.
    const auto list = run(service().listEvents("career fair", std::nullopt));
    ASSERT_EQ(list.values.size(), 1u);
    ASSERT_FALSE(list.values[0].events().empty());
    const Event wanted = list.values[0].events().front();
    std::string lower = wanted.id.uuidString();
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });

    const auto outcome = run(service().getEvent(*foundation::UUID::fromString(lower)));
    ASSERT_EQ(outcome.values.size(), 1u) << (outcome.failed() ? outcome.error().what() : "");
    // Compares the whole event, so the list and the detail call must decode to equal values.
    EXPECT_EQ(outcome.values[0], wanted);
    testsupport::expectPlainJsonPost(server(), kGetEvent);
    EXPECT_EQ(onlyBody(kGetEvent), (nlohmann::json{{"event_id", wanted.id.uuidString()}}));
    // Guards the test itself: an identifier made of digits alone reads the same in both cases and
    // would prove nothing about the upper case.
    EXPECT_NE(wanted.id.uuidString(), lower);
}

TEST_F(EventServiceTest, MissingOrNullPageFieldsTakeTheirEmptyValues) {
    // An absent field and an explicit null must give the same result.
    const char* bodies[] = {"{}", R"({"size": null, "next_page_token": null, "events": null, "pinned_events": null})"};
    for (const char* body : bodies) {
        server().injectFault(answer(kListEvents, 200, body));
        const auto outcome = run(service().listEvents("x", std::nullopt));
        ASSERT_EQ(outcome.values.size(), 1u) << body;
        EXPECT_TRUE(outcome.values[0].events().empty()) << body;
        EXPECT_TRUE(outcome.values[0].pinnedEvents().empty()) << body;
        EXPECT_FALSE(outcome.values[0].nextPageToken().has_value()) << body;
        EXPECT_EQ(outcome.values[0].size(), 0) << body;
    }
    // A search without results: the server leaves every field out.
    const auto nothing = run(service().listEvents("no event is called this", std::nullopt));
    ASSERT_EQ(nothing.values.size(), 1u);
    EXPECT_TRUE(nothing.values[0].events().empty());
    EXPECT_EQ(nothing.values[0].size(), 0);
    // An empty page is a valid answer, so it must not pass for a decoding failure.
    EXPECT_EQ(probe.logs->count(), 0u);
    EXPECT_TRUE(probe.errors().empty());
}

// The first event of the body is valid and the second has the location type "hybrid". The page
// fails as a whole: the caller gets no value, not a list with one event fewer.
TEST_F(EventServiceTest, OneUndecodableEventFailsThePageAndIsLoggedWithTheQuery) {
    server().injectFault(answer(kListEvents, 200, kPageWithOneBadEvent));
    const auto outcome = run(service().listEvents("data", std::nullopt));
    ASSERT_TRUE(outcome.failed());
    EXPECT_TRUE(outcome.values.empty());
    EXPECT_EQ(outcome.error(), EventServiceError::unknown());

    const auto entries = probe.logs->entries(logging::Level::error);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "Decoding failed on list events");
    EXPECT_EQ(entries[0].metadata, (logging::Metadata{{"query", "data"}}));
    const auto errors = probe.errors();
    // A single bad event gives one log entry and one reported error, the latter carrying the path
    // of the call.
    ASSERT_EQ(errors.size(), 1u);
    const auto* fail = errors[0].as<DecodingFail>();
    ASSERT_NE(fail, nullptr);
    EXPECT_EQ(fail->text(DecodingFail::apiPathKey), kListEvents);
}

TEST_F(EventServiceTest, AnUndecodableEventDetailIsLoggedWithTheUpperCaseIdentifier) {
    const auto id = *foundation::UUID::fromString("3f2504e0-4f89-41d3-9a0c-0305e82c3301");
    // The first body has no event at all; the second has one with nothing but its identifier. Each
    // must fail and log once, which makes the two entries expected below.
    for (const char* body : {"{}", R"({"event": {"id": "3f2504e0-4f89-41d3-9a0c-0305e82c3301"}})"}) {
        server().injectFault(answer(kGetEvent, 200, body));
        EXPECT_EQ(run(service().getEvent(id)).error(), EventServiceError::unknown()) << body;
    }
    const auto entries = probe.logs->entries(logging::Level::error);
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& entry : entries) {
        EXPECT_EQ(entry.message, "Decoding failed on event detail");
        // The identifier was parsed from lower case; the log carries the upper-case form, the same
        // as in requests.
        EXPECT_EQ(entry.metadata, (logging::Metadata{{"event_id", "3F2504E0-4F89-41D3-9A0C-0305E82C3301"}}));
    }
    const auto errors = probe.errors();
    ASSERT_EQ(errors.size(), 2u);
    for (const auto& error : errors) EXPECT_NE(error.as<DecodingFail>(), nullptr);
}

TEST_F(EventServiceTest, StatusAndTransportFailuresAreNeitherLoggedNorReported) {
    const auto unknownId = *foundation::UUID::fromString("00000000-0000-4000-8000-000000000000");
    const auto events = service();
    EXPECT_EQ(run(events.getEvent(unknownId)).error(), EventServiceError::unknown());  // 404 from the catalogue

    server().injectFault(answer(kGetEvent, 500, R"({"code": 2, "message": "boom", "details": []})"));
    EXPECT_EQ(run(events.getEvent(unknownId)).error(), EventServiceError::unknown());
    // This body alone would decode as an empty page, as
    // MissingOrNullPageFieldsTakeTheirEmptyValues shows, so the error proves that the status is
    // looked at first.
    server().injectFault(answer(kListEvents, 404, "{}"));
    EXPECT_EQ(run(events.listEvents("", std::nullopt)).error(), EventServiceError::unknown());
    // Text that can't be parsed under a 500 must count as a status failure; treated as a decoding
    // one, it would be logged and reported.
    server().injectFault(answer(kListEvents, 500, "not json"));
    EXPECT_EQ(run(events.listEvents("", std::nullopt)).error(), EventServiceError::unknown());
    EXPECT_EQ(run(events.listEvents("", std::string("not-a-token"))).error(), EventServiceError::unknown());

    // Here no HTTP answer arrives at all, so the failure comes from the transport instead of a
    // status.
    platformserver::Fault cut;
    cut.path = kListEvents;
    cut.cutConnection = true;
    server().injectFault(cut);
    EXPECT_EQ(run(events.listEvents("", std::nullopt)).error(), EventServiceError::unknown());

    // Covers all six calls above: a single entry from any of them would fail here.
    EXPECT_EQ(probe.logs->count(), 0u);
    EXPECT_TRUE(probe.errors().empty());
}
