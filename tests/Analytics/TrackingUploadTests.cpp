// Payload building, and the batch upload against the local platform server: what the server
// received is compared field by field with what the client tracked.
#include <gtest/gtest.h>

#include <future>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "Analytics/TrackingRequester.h"
#include "platform/http/Session.h"
#include "tests/Analytics/AnalyticsHarness.h"
#include "tests/support/PlatformServerFixture.h"

namespace analyticstest {
namespace {

using nlohmann::json;

// Merged into an event's data only when the event asks for context.
// ClientPayloadsArriveFieldByFieldWithTheVisitorCookie expects the same two values from the
// harness, so a change here needs the same change there.
const TrackingData kContext{{"context_locale", std::string("fr_FR")}, {"context_os_name", std::string("Linux")}};

// Each row sets the last two members of TrackingEvent: the first asks for the context, the second
// for the school. The first row passes a school trait with both flags false, so a merge that
// ignored the flags would show. Where the event already holds a key, its own value stays, as with
// "de" against the context's "fr_FR". Asking for the school without having the trait adds no key
// at all, not an empty one.
TEST(TrackingPayload, MergesContextAndSchoolOnlyWhereAsked) {
    const AnalyticsTraitMap school{{AnalyticsTraits::schoolId, "5C6D7E8F-0000-4000-8000-000000000001"}};
    struct Case {
        const char* title;
        TrackingEvent event;
        AnalyticsTraitMap traits;
        json data;
    };
    const Case cases[] = {
        {"own data only", {"v1", "e", "mobile", {{"n", std::int64_t{3}}, {"ok", true}}, false, false}, school,
         {{"n", 3}, {"ok", true}}},
        {"empty data", {"v1", "e", "mobile", {}, false, false}, {}, json::object()},
        {"event's locale wins", {"v1", "e", "mobile", {{"context_locale", std::string("de")}}, true, false}, {},
         {{"context_locale", "de"}, {"context_os_name", "Linux"}}},
        {"school without trait", {"v1", "e", "mobile", {}, false, true}, {}, json::object()},
        {"school with trait", {"v1", "e", "mobile", {}, false, true}, school,
         {{"trackee_school_id", "5C6D7E8F-0000-4000-8000-000000000001"}}},
        {"event's school wins", {"v1", "e", "mobile", {{"trackee_school_id", std::string(kZeroUUIDText)}}, false, true},
         school, {{"trackee_school_id", kZeroUUIDText}}},
        {"list", {"v1", "e", "mobile", {{"choice", std::vector<std::string>{"b", "a"}}}, false, false}, {},
         {{"choice", {"b", "a"}}}},
    };
    for (const auto& c : cases) {
        // A quarter of a second is exact in binary, so the split is exact too: 1'700'000'000.25
        // gives 1'700'000'000 seconds and 250'000'000 nanos.
        auto p = AnalyticsEventPayload::make(c.event, c.traits, kContext, wholeSecond(1'700'000'000.25));
        // The data is JSON text, so it is parsed before comparing; key order then does not matter,
        // while the order inside a list such as "b", "a" still does.
        EXPECT_EQ(json::parse(p.data), c.data) << c.title;
        EXPECT_EQ(p.emitSeconds, 1'700'000'000) << c.title;
        EXPECT_EQ(p.emitNanos, 250'000'000) << c.title;
    }
}

// The event asks for context and school but no traits are given, so the three identifiers fall
// back to the zero UUID text instead of being left empty.
TEST(TrackingPayload, IdentifiersDefaultToZeroAndKeysAreFresh) {
    const TrackingEvent event{"v3", "job_click", "mobile", {}, true, true};
    auto a = AnalyticsEventPayload::make(event, {}, kContext, foundation::Date::now());
    auto b = AnalyticsEventPayload::make(event, {}, kContext, foundation::Date::now());
    EXPECT_EQ(a.userId, kZeroUUIDText);
    EXPECT_EQ(a.sessionId, kZeroUUIDText);
    EXPECT_EQ(a.visitorId, kZeroUUIDText);
    EXPECT_EQ(a.trackingSource, "iOS");
    // Both payloads come from the same event and traits, yet each call of make draws its own
    // idempotency key, which keeps them apart.
    EXPECT_FALSE(a == b);
    // The emit times come from two separate clock reads, so after this copy the payloads compare
    // equal reliably only if equality does not depend on that time.
    b.idempotencyKey = a.idempotencyKey;
    EXPECT_TRUE(a == b);
}

TEST(TrackingPayload, QueueFileDecodingRules) {
    // The closing brace is left off on purpose: each case below adds either "}" or one more key
    // before it.
    const std::string good =
        R"({"idempotency_key":"0C2E9C59-3E7B-4A8E-9B1B-2A4E7E6B1D11","version":"v1","tracking_source":"iOS",)"
        R"("service":"mobile","emit_time":{"seconds":1,"nanos":2},"event":"e","user_id":"u","session_id":"s","data":"{}")";
    auto decoded = AnalyticsEventPayload::decodeList("[" + good + "}]");
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0].visitorId, kZeroUUIDText);
    // The input has nine keys; visitor_id, filled in with zeros while decoding, is written back as
    // the tenth.
    EXPECT_EQ(json::parse(AnalyticsEventPayload::encodeList(decoded))[0].size(), 10u);
    EXPECT_THROW(AnalyticsEventPayload::decodeList(R"([{"version":"v1"}])"), std::exception);
    // The zero default stands in for a missing visitor_id only. One that is present with the wrong
    // type makes the whole list fail.
    EXPECT_THROW(AnalyticsEventPayload::decodeList("[" + good + R"(,"visitor_id":4}])"), std::exception);
}

// Runs the requester, alone or under a full Analytics client, against the local server. The
// sessions made here share one cookie store, so a cookie that a client puts in it goes out with
// the uploads.
class TrackingUpload : public testsupport::PlatformServerTest {
protected:
    std::shared_ptr<http::Session> session() {
        http::SessionConfiguration configuration;
        configuration.cookieStore = cookies;
        return std::make_shared<http::Session>(configuration);
    }
    std::shared_ptr<TrackingRequester> requester(Monitoring monitoring = Monitoring::disabled()) {
        return TrackingRequester::make(session(), *foundation::URL::fromString(platform.baseURL()),
                                       std::move(monitoring));
    }
    // Turns the callback of send into a blocking call. The wait uses EXPECT because ASSERT can't
    // be used in a function that returns a value. The callback may run once per send: a second
    // set_value on the same promise would throw.
    TrackingSendResult sendOne(const std::shared_ptr<TrackingRequester>& r) {
        std::promise<TrackingSendResult> result;
        auto outcome = result.get_future();
        auto p = AnalyticsEventPayload::make(sample(), {}, kContext, foundation::Date::now());
        r->send({p}, [&result](TrackingSendResult value) { result.set_value(value); });
        EXPECT_EQ(outcome.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        return outcome.get();
    }
    // Reads back what the server kept, as opposed to what it received: "events" holds the accepted
    // payloads and "duplicates" counts repeated ones.
    json stored() {
        httplib::Client admin(platform.baseURL());
        auto answer = admin.Get("/_admin/tracking");
        EXPECT_TRUE(answer);
        return answer ? json::parse(answer->body) : json();
    }
    // The path comes from platform, a base class member, which is already built when this
    // initialiser runs.
    std::shared_ptr<http::CookieStore> cookies = std::make_shared<http::CookieStore>(platform.home() / "cookies");
};

TEST_F(TrackingUpload, StatusDecidesTheOutcome) {
    auto r = requester();
    EXPECT_EQ(sendOne(r), TrackingSendResult::sent);
    // A 1xx answer is interim on the wire (the exchange then times out); its mapping is checked directly.
    EXPECT_EQ(TrackingRequester::outcomeForStatus(199), TrackingSendResult::retry);
    // 300 is the first status past the success range and 199, checked above, the last before it. A
    // 401 is retried like a 500, so a refused login does not drop events.
    for (int status : {204, 300, 401, 500}) {
        platform.server().injectFault({.path = kBatchTrackPath, .status = status});
        EXPECT_EQ(sendOne(r), status == 204 ? TrackingSendResult::sent : TrackingSendResult::retry) << status;
    }
    const auto requests = platform.server().requests(kBatchTrackPath);
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
}

TEST_F(TrackingUpload, CutConnectionIsRetriedLoggedButNotReported) {
    // Declared before the requester that uses its monitoring, so it is destroyed after it.
    Harness h;
    auto r = requester(h.monitoring());
    platform.server().injectFault({.path = kBatchTrackPath, .cutConnection = true});
    EXPECT_EQ(sendOne(r), TrackingSendResult::retry);
    const auto messages = h.logs->messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "sending request failed"), messages.end());
    EXPECT_EQ(h.errorsReported, 0);
}

TEST_F(TrackingUpload, ClientPayloadsArriveFieldByFieldWithTheVisitorCookie) {
    Harness h;
    // Must come before dependencies(): the client and the HTTP session need the same store for the
    // visitor cookie to travel with the upload.
    h.cookies = cookies;
    auto d = h.dependencies(requester(h.monitoring()));
    // The cookie has to match the host of the local server, or the session would not send it.
    d.cookieDomain = "127.0.0.1";
    Analytics client(std::move(d));
    client.update(AnalyticsTraits::userId, "11111111-2222-3333-4444-555555555555");
    client.update(AnalyticsTraits::schoolId, "AAAAAAAA-2222-3333-4444-555555555555");
    // The three events cover different flags: this one takes context and school, the second
    // neither although the school trait is set, the third context only.
    client.track({"v1", "event_click", "mobile",
                  {{"event_id", std::string("0C2E9C59-3E7B-4A8E-9B1B-2A4E7E6B1D11")},
                   {"context_button", std::string("join_event")}},
                  true, true});
    client.track({"v1", "device_info_ios", "mobile", {{"bold_text_enabled", false}}, false, false});
    client.track({"v6", "universal_link_opened", "mobile",
                  {{"context", std::string("feed")}, {"choice", std::vector<std::string>{"x", "y"}}}, true, false});
    client.flush();
    // The queue on disk empties once the batch has been accepted, which makes it the signal that
    // the upload is over.
    ASSERT_TRUE(h.executor->runUntil([&] { return h.onDisk().events.empty(); }));

    const auto requests = platform.server().requests(kBatchTrackPath);
    ASSERT_EQ(requests.size(), 1u);
    const auto body = json::parse(requests[0].body);
    ASSERT_EQ(body.size(), 1u);
    ASSERT_EQ(body["events"].size(), 3u);
    std::map<std::string, json> byName;
    // Indexed by name, so the checks don't depend on the order of events in the batch.
    for (const auto& p : body["events"]) byName[p["event"]] = p;

    const auto traits = h.onDisk().traits;
    const auto& click = byName.at("event_click");
    EXPECT_EQ(click["version"], "v1");
    EXPECT_EQ(click["service"], "mobile");
    EXPECT_EQ(click["tracking_source"], "iOS");
    EXPECT_EQ(click["user_id"], "11111111-2222-3333-4444-555555555555");
    // The client makes this identifier itself, so the expected value is read from the traits it
    // saved.
    EXPECT_EQ(click["session_id"], traits.at(AnalyticsTraits::sessionId));
    EXPECT_EQ(click["visitor_id"], "6f9619ff-8b86-d011-b42d-00c04fc964ff");
    EXPECT_EQ(click["emit_time"], (json{{"seconds", 1'765'000'000}, {"nanos", 0}}));
    EXPECT_TRUE(foundation::UUID::fromString(click["idempotency_key"].get<std::string>()));
    // The data field is a string that holds JSON, hence the second parse.
    EXPECT_EQ(json::parse(click["data"].get<std::string>()),
              (json{{"event_id", "0C2E9C59-3E7B-4A8E-9B1B-2A4E7E6B1D11"},
                    {"context_button", "join_event"},
                    {"context_locale", "fr_FR"},
                    {"context_os_name", "Linux"},
                    {"trackee_school_id", "AAAAAAAA-2222-3333-4444-555555555555"}}));
    EXPECT_EQ(json::parse(byName.at("device_info_ios")["data"].get<std::string>()),
              (json{{"bold_text_enabled", false}}));
    EXPECT_EQ(json::parse(byName.at("universal_link_opened")["data"].get<std::string>()),
              (json{{"context", "feed"}, {"choice", {"x", "y"}}, {"context_locale", "fr_FR"}, {"context_os_name", "Linux"}}));

    const auto kept = stored();
    ASSERT_EQ(kept["events"].size(), 3u);
    // The server notes the visitor from the cookie separately from the payload's visitor_id; both
    // must name the same visitor.
    for (const auto& entry : kept["events"]) EXPECT_EQ(entry["cookie_visitor_id"], "6f9619ff-8b86-d011-b42d-00c04fc964ff");
}

TEST_F(TrackingUpload, ServerFailureKeepsTheBatchAndTheRetryIsNotDuplicated) {
    Harness h;
    auto client = h.make(requester(h.monitoring()));
    for (int i = 0; i < 3; ++i) client->track(sample());
    // Lets the three events reach the queue before the fault is set, so that the first flush
    // carries them all.
    h.drain();
    // The server refuses the batch: the client keeps all of it and sends it again later.
    platform.server().injectFault({.path = kBatchTrackPath, .status = 503});
    client->flush();
    // Waits for the log line, since the queue stays full after a refusal. Flushing again before
    // the failure is handled could overlap the first attempt.
    ASSERT_TRUE(h.executor->runUntil([&] {
        const auto m = h.logs->messages();
        return std::find(m.begin(), m.end(), "events sending fail should retry") != m.end();
    }));
    client->flush();
    ASSERT_TRUE(h.executor->runUntil([&] { return h.onDisk().events.empty(); }));
    client->track(sample());
    client->flush();
    ASSERT_TRUE(h.executor->runUntil([&] { return h.onDisk().events.empty(); }));
    // Three events from the retried batch plus the one tracked afterwards: fewer would mean a
    // loss, more a repeat.
    EXPECT_EQ(stored()["events"].size(), 4u);
}

TEST_F(TrackingUpload, ServerKeepsEachIdempotencyKeyOnce) {
    // Made once, outside the loop, so both sends carry the same idempotency key.
    auto p = AnalyticsEventPayload::make(sample(), {}, kContext, foundation::Date::now());
    auto r = requester();
    for (int i = 0; i < 2; ++i) {
        std::promise<TrackingSendResult> result;
        auto outcome = result.get_future();
        r->send({p}, [&result](TrackingSendResult value) { result.set_value(value); });
        ASSERT_EQ(outcome.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        // The repeat is answered as a success too, which lets a client that missed the first
        // answer clear its queue.
        EXPECT_EQ(outcome.get(), TrackingSendResult::sent);
    }
    const auto kept = stored();
    EXPECT_EQ(kept["events"].size(), 1u);
    EXPECT_EQ(kept["duplicates"], 1);

    // A payload missing a required key is refused whole.
    httplib::Client raw(platform.baseURL());
    auto broken = json::parse(p.jsonText());
    broken.erase("session_id");
    auto refused = raw.Post(kBatchTrackPath, json{{"events", {broken}}}.dump(), "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
    // Still the one event from before: the refused request added nothing.
    EXPECT_EQ(stored()["events"].size(), 1u);
}

}  // namespace
}  // namespace analyticstest
