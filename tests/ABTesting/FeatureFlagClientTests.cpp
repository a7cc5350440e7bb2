// The live client against the local proxy: what it asks, what it answers, what it tracks.
#include <cctype>
#include <cstdlib>
#include <thread>

#include "tests/ABTesting/FeatureFlagTestSupport.h"

namespace featureflagtest {
namespace {

using Key = ABTesting::Key;
using Context = ABTesting::Context;

// The client sends identifiers in lower case, so expected values and proxy constraints go through
// here. The cast to unsigned char is needed because std::tolower is undefined for negative char
// values.
std::string lower(const foundation::UUID& id) {
    std::string text = id.uuidString();
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A map keeps one entry per name, so size() on the result counts distinct parameter names, and two
// queries compare equal whatever order their parameters came in.
std::map<std::string, std::string> queryOf(const platformserver::LoggedRequest& request) {
    return {request.query.begin(), request.query.end()};
}

// One entry of a proxy answer. The toggle and its variant have separate enabled flags, so a test
// can send a toggle that is off with a variant that is on. The key here is impressionData, while
// the definitions given to the proxy spell it impression_data.
json toggle(const std::string& name, bool enabled, const std::string& variant, bool variantEnabled,
            bool impressionData = true) {
    return {{"name", name},
            {"enabled", enabled},
            {"variant", {{"name", variant}, {"enabled", variantEnabled}}},
            {"impressionData", impressionData}};
}

std::string answer(const std::vector<json>& toggles) { return json{{"toggles", toggles}}.dump(); }

// One toggle for the push prompt, on, with a single variant so every context gets it.
json pushPromptDefinition(const std::string& variant, const json& constraints = json::array()) {
    // json::array is spelled out so that a list of one stays a list. With the default empty
    // constraints the toggle is on for every context; the weight of 1 is the whole weight, as
    // there is no other variant.
    return json::array({{{"name", "push_notification_prompt"},
                         {"enabled", true},
                         {"impression_data", true},
                         {"constraints", constraints},
                         {"variants", json::array({{{"name", variant}, {"weight", 1}}})}}});
}

TEST_F(FeatureFlagTest, StartPoolingFetchesTheTogglesOfTheAppContext) {
    struct Case {
        ABTestingConfiguration configuration;
        std::string environment;
        std::string keySetting;
    };
    for (const auto& c : {Case{ABTestingConfiguration::staging, "development", "featureFlags.staging.keyPart"},
                          Case{ABTestingConfiguration::production, "production", "featureFlags.production.keyPart"}}) {
        SCOPED_TRACE(c.environment);
        // The log is cleared for each configuration so that exactly one request can be expected
        // below. The watch's count is not reset with it, hence the count taken before the client
        // is made.
        server().clearRequestLog();
        const std::size_t before = watch->count(kTogglePath);
        auto client = makeClient(c.configuration);
        EXPECT_EQ(watch->startedCount(kTogglePath), before) << "construction sends nothing";
        client.startPooling();
        waitHandled(kTogglePath, before + 1);

        const auto requests = server().requests(kTogglePath);
        ASSERT_EQ(requests.size(), 1u);
        const auto& request = requests[0];
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.status, 200);
        auto query = queryOf(request);
        // Exactly the four parameters checked below: userId and school_id are absent until a
        // context update sets them. Indexing a missing name would give an empty string, which
        // fails its comparison.
        EXPECT_EQ(query.size(), 4u);
        EXPECT_EQ(query["appName"], "kestrova-iOS");
        EXPECT_EQ(query["environment"], c.environment);
        EXPECT_EQ(query["visitor_id"], "3f2504e0-4f89-41d3-9a0c-0305e82c3301");
        const std::string session = query["session"];
        // An assertion rather than an expectation, because the next line dereferences the parsed
        // identifier.
        ASSERT_TRUE(foundation::UUID::fromString(session).has_value()) << session;
        // Parsing and writing it again in lower case gives the same text only if the session was
        // sent in lower case with the usual hyphens.
        EXPECT_EQ(session, lower(*foundation::UUID::fromString(session)));

        const std::string key = c.environment + "." + DeploymentSettings::shared().text(c.keySetting) + "-ios";
        EXPECT_EQ(request.header("Authorization"), key);
        // The lengths pin the configured key part as well: "production." and "-ios" take 11 + 4
        // characters of 24, leaving 9; "development." and "-ios" take 12 + 4 of 23, leaving 7. An
        // empty or missing setting therefore fails here, though the comparison above would still
        // hold.
        EXPECT_EQ(key.size(), c.configuration == ABTestingConfiguration::production ? 24u : 23u);
        EXPECT_EQ(request.header("Content-Type"), "application/json");

        // The seeded proxy has the push prompt on, with one of its two variants.
        EXPECT_TRUE(client.isEnabled(Key::pushNotificationPrompt, false));
        const auto variant = client.getVariant(Key::pushNotificationPrompt).name;
        EXPECT_TRUE(variant == "display_after_first_job_ad" || variant == "display_from_the_feed") << variant;
        client.stopPooling();
    }
}

TEST_F(FeatureFlagTest, TheToggleRequestGoesOutExactlySo) {
    // A bare peer stands in for the proxy so that the request can be compared as the text that was
    // sent, before any server has parsed it.
    RawRequestCapture peer;
    auto received = peer.request();
    // Copied into a string, since the pointer from getenv may no longer hold the old value once
    // setenv has changed the variable.
    const std::string platformURL = std::getenv("KESTROVA_PLATFORM_URL");
    ::setenv("KESTROVA_PLATFORM_URL", peer.baseURL().c_str(), 1);
    auto client = makeClient();
    client.startPooling();
    // The fetch has to be over before the platform address is put back, or it could still be under
    // way when the variable changes.
    waitHandled(kTogglePath, 1);
    ::setenv("KESTROVA_PLATFORM_URL", platformURL.c_str(), 1);
    // Checked with a limit first, because get() on a future that never becomes ready would block
    // the test for good.
    ASSERT_EQ(received.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const std::string text = received.get();

    const std::string requestLine = text.substr(0, text.find("\r\n"));
    const std::string start = "GET /proxy?appName=kestrova-iOS&environment=development&session=";
    const std::string end = "&visitor_id=3f2504e0-4f89-41d3-9a0c-0305e82c3301 HTTP/1.1";
    // The session differs from run to run, so only its length is fixed: 36 characters, the text
    // form of a UUID. Passing this check also keeps the substr calls below within the line.
    ASSERT_EQ(requestLine.size(), start.size() + 36 + end.size()) << requestLine;
    EXPECT_EQ(requestLine.substr(0, start.size()), start);
    EXPECT_EQ(requestLine.substr(start.size() + 36), end);
    // The line breaks on both sides make this match the whole header line, so a longer value or a
    // name that merely ends the same way does not pass.
    EXPECT_NE(text.find("\r\nAuthorization: " + stagingClientKey() + "\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nContent-Type: application/json\r\n"), std::string::npos) << text;
    const auto etag = text.find("\r\nIf-None-Match:");
    ASSERT_NE(etag, std::string::npos) << text;
    // The value runs from just after the colon to the end of the line. Finding nothing but spaces
    // there means the header is present with an empty value, whether or not a space follows the
    // colon.
    const auto valueStart = etag + std::string("\r\nIf-None-Match:").size();
    EXPECT_EQ(text.substr(valueStart, text.find("\r\n", valueStart) - valueStart).find_first_not_of(' '),
              std::string::npos)
        << "sent empty";
}

TEST_F(FeatureFlagTest, ContextUpdatesSetLowerCaseIdentifiersAndFetchAgain) {
    // The identifiers contain upper-case letters on purpose: without them the comparisons with
    // lower() could not tell whether the client changed the case.
    const auto a = *foundation::UUID::fromString("A1B2C3D4-0000-4000-8000-00000000000A");
    const auto b = *foundation::UUID::fromString("B1B2C3D4-0000-4000-8000-00000000000B");
    const auto c = *foundation::UUID::fromString("C1B2C3D4-0000-4000-8000-00000000000C");
    // The proxy turns the prompt on for user a only.
    defineToggles(pushPromptDefinition("display_from_the_feed",
                                       json::array({{{"context_name", "userId"}, {"values", {lower(a)}}}})));
    auto client = makeClient();  // never started: context updates fetch anyway

    client.updateContext({Context::userId(a), Context::schoolId(b)});
    waitHandled(kTogglePath, 1);
    auto query = queryOf(server().requests(kTogglePath).back());
    EXPECT_EQ(query["userId"], lower(a));
    EXPECT_EQ(query["school_id"], lower(b));
    EXPECT_TRUE(client.isEnabled(Key::pushNotificationPrompt, false));
    EXPECT_EQ(client.getVariant(Key::pushNotificationPrompt).name, "display_from_the_feed");

    // Only the user is given this time. The school set by the first update must still be sent, so
    // an update merges into the context and does not replace it.
    client.updateContext({Context::userId(c)});
    waitHandled(kTogglePath, 2);
    const auto second = queryOf(server().requests(kTogglePath).back());
    EXPECT_EQ(second.at("userId"), lower(c));
    EXPECT_EQ(second.at("school_id"), lower(b));
    // The default passed is true, and an answer that left the toggle out would return it. False
    // therefore shows that the proxy listed the toggle as off for this user.
    EXPECT_FALSE(client.isEnabled(Key::pushNotificationPrompt, true)) << "the proxy's answer, not the default";
    EXPECT_EQ(client.getVariant(Key::pushNotificationPrompt), (Variant{"disabled", false, std::nullopt}));

    // An update with nothing in it still fetches, with the context as it stood. Comparing the
    // whole query also shows that the session stays the same for the life of the client.
    client.updateContext({});
    waitHandled(kTogglePath, 3);
    EXPECT_EQ(queryOf(server().requests(kTogglePath).back()), second);
}

TEST_F(FeatureFlagTest, AnswersComeFromTheLastTogglesOrTheDefaults) {
    // An empty body means that the client is never started, so it has no toggles at all and the
    // default decides.
    struct Case {
        std::string name;
        std::string body;
        bool defaultValue;
        bool enabled;
        Variant variant;
    };
    const Variant feed{"display_from_the_feed", true, std::nullopt};
    // isEnabled and getVariant are judged apart: a toggle that is off answers false whatever the
    // default, yet still gives the variant it came with. Without the toggle, the default and the
    // disabled variant are returned. Both spellings of the impression key must be read.
    const std::vector<Case> cases{
        {"no answer yet", "", true, true, Variant::disabled()},
        {"no answer yet, default off", "", false, false, Variant::disabled()},
        {"answer without the flag", answer({toggle("another_flag", true, "x", true)}), true, true, Variant::disabled()},
        {"flag off keeps its variant", answer({toggle("push_notification_prompt", false, "display_from_the_feed", true)}),
         true, false, feed},
        {"later duplicate wins",
         answer({toggle("push_notification_prompt", true, "display_after_first_job_ad", true),
                 toggle("push_notification_prompt", false, "display_from_the_feed", true)}),
         true, false, feed},
        {"snake_case key, payload",
         R"({"toggles":[{"name":"push_notification_prompt","enabled":true,"impression_data":false,
             "variant":{"name":"display_from_the_feed","enabled":true,"payload":{"type":"string","value":"feed"}}}]})",
         false, true, Variant{"display_from_the_feed", true, Variant::Payload{"string", "feed"}}},
        {"null payload",
         R"({"toggles":[{"name":"push_notification_prompt","enabled":true,"impressionData":true,
             "variant":{"name":"display_from_the_feed","enabled":true,"payload":null}}]})",
         false, true, feed},
    };
    // Runs on across the cases, as each new client adds to the same count. The first two cases
    // fetch nothing, so the third waits for 1 and the last for 5.
    std::size_t fetched = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto client = makeClient();
        if (!c.body.empty()) {
            // The answer has to be in place before pooling starts, since starting sends the fetch.
            answerNextFetch(c.body);
            client.startPooling();
            waitHandled(kTogglePath, ++fetched);
        }
        EXPECT_EQ(client.isEnabled(Key::pushNotificationPrompt, c.defaultValue), c.enabled);
        EXPECT_EQ(client.getVariant(Key::pushNotificationPrompt), c.variant);
        client.stopPooling();
    }
}

TEST_F(FeatureFlagTest, AFailedFetchKeepsThePreviousTogglesAndIsNotRetried) {
    struct Case {
        std::string name;
        platformserver::Fault fault;
    };
    // Leaving out the status and the body and setting cut gives a connection that ends without an
    // answer; the other faults answer with a status.
    auto fault = [](std::optional<int> status, std::optional<std::string> body, bool cut = false) {
        platformserver::Fault f;
        f.path = kTogglePath;
        f.status = status;
        f.body = std::move(body);
        f.cutConnection = cut;
        return f;
    };
    // One unreadable toggle spoils the whole answer, even with status 200. The one without
    // impressionData says that the flag is off, so if it were accepted the checks below would see
    // the flag change.
    const std::vector<Case> cases{
        {"server error", fault(500, R"({"error":"boom"})")},
        {"not modified", fault(304, std::nullopt)},
        {"a toggle without impressionData",
         fault(200, R"({"toggles":[{"name":"push_notification_prompt","enabled":false,
                        "variant":{"name":"disabled","enabled":false}}]})")},
        {"mistyped enabled", fault(200, answer({{{"name", "push_notification_prompt"},
                                                 {"enabled", "no"},
                                                 {"variant", {{"name", "disabled"}, {"enabled", false}}},
                                                 {"impressionData", true}}}))},
        {"connection cut", fault(std::nullopt, std::nullopt, true)},
    };
    // Each case fetches twice, once well and once with the fault, so the count goes 1, 2 for the
    // first case and ends at 10.
    std::size_t fetched = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().clearRequestLog();
        auto client = makeClient();
        // A good answer comes first, so that there are toggles to keep when the next fetch fails.
        answerNextFetch(answer({toggle("push_notification_prompt", true, "display_after_first_job_ad", true)}));
        client.startPooling();
        waitHandled(kTogglePath, ++fetched);

        server().injectFault(c.fault);
        // The empty update is used only to set off a second fetch with the same context, which
        // meets the fault just injected.
        client.updateContext({});
        waitHandled(kTogglePath, ++fetched);
        timer.scheduler->advance(180);  // the metrics timer never fetches

        EXPECT_TRUE(client.isEnabled(Key::pushNotificationPrompt, false));
        EXPECT_EQ(client.getVariant(Key::pushNotificationPrompt).name, "display_after_first_job_ad");
        // Fetches started equal fetches handled, so nothing further went out, even after the clock
        // was moved on.
        EXPECT_EQ(watch->startedCount(kTogglePath), fetched) << "no retry";
        client.stopPooling();
    }
}

TEST_F(FeatureFlagTest, ASuccessfulAnswerReplacesTheTogglesWhole) {
    auto client = makeClient();
    answerNextFetch(answer({toggle("push_notification_prompt", true, "display_from_the_feed", true)}));
    client.startPooling();
    waitHandled(kTogglePath, 1);
    // Asked with a default of false, so true can only come from the first answer; without this the
    // checks at the end would prove nothing.
    ASSERT_TRUE(client.isEnabled(Key::pushNotificationPrompt, false));

    answerNextFetch(answer({toggle("another_flag", true, "x", true)}));
    client.updateContext({});
    waitHandled(kTogglePath, 2);
    // The second answer does not name the flag, so the default comes back. Had the answers been
    // merged, the flag would still be on.
    EXPECT_FALSE(client.isEnabled(Key::pushNotificationPrompt, false));
    EXPECT_EQ(client.getVariant(Key::pushNotificationPrompt), Variant::disabled());
}

TEST_F(FeatureFlagTest, ANewFetchCancelsTheOneInFlight) {
    platformserver::Fault slow;
    slow.path = kTogglePath;
    slow.delay = std::chrono::seconds(30);  // never answers before the server stops
    slow.status = 200;
    slow.body = answer({toggle("push_notification_prompt", true, "display_after_first_job_ad", true)});
    server().injectFault(slow);
    // The second fetch is answered from this definition. Its variant differs from the slow
    // answer's, so the name read at the end tells which of the two was applied.
    defineToggles(pushPromptDefinition("display_from_the_feed"));
    auto client = makeClient();

    client.updateContext({});
    // The first request must have reached the server before the second update. Otherwise it might
    // be cancelled before it left, and the delayed answer would fall to the second fetch.
    ASSERT_TRUE(server().waitForArrivals(kTogglePath, 1, std::chrono::seconds(10)));
    client.updateContext({});
    // Waits for one although two are started: the cancelled fetch does not count as handled.
    waitHandled(kTogglePath, 1);

    EXPECT_EQ(watch->startedCount(kTogglePath), 2u);
    EXPECT_EQ(client.getVariant(Key::pushNotificationPrompt).name, "display_from_the_feed");
}

TEST_F(FeatureFlagTest, ContextUpdatesFromAnotherThreadMeetPoolingOnTheMainThread) {
    // The launch decision signs the student in on the network's queue while the scene starts and
    // stops pooling on the main thread: both replace the fetch in flight.
    const auto user = *foundation::UUID::fromString("D1B2C3D4-0000-4000-8000-00000000000D");
    const auto school = *foundation::UUID::fromString("E1B2C3D4-0000-4000-8000-00000000000E");
    defineToggles(pushPromptDefinition("display_from_the_feed",
                                       json::array({{{"context_name", "userId"}, {"values", {lower(user)}}}})));
    auto client = makeClient();
    // The thread holds the client by reference, so it has to be joined before the client goes out
    // of scope. Forty rounds on each side give the two threads many chances to overlap.
    std::thread network([&client, user, school] {
        for (int i = 0; i < 40; ++i) client.updateContext({Context::userId(user), Context::schoolId(school)});
    });
    for (int i = 0; i < 40; ++i) {
        client.startPooling();
        client.stopPooling();
    }
    // Joining first puts the update below after all other calls, so nothing can replace or stop
    // its fetch. It names no identifiers and relies on those the other thread left in the context.
    network.join();
    client.updateContext({});
    // The fetch kept last carries the student: the toggle that is on for them alone comes on.
    EXPECT_TRUE(mainQueue.runUntil([&] { return client.isEnabled(Key::pushNotificationPrompt, false); }, 30));
}

TEST_F(FeatureFlagTest, EveryEvaluationIsTrackedAsAnImpression) {
    auto client = makeClient();
    // Holds what the expected events have in common, so that the list below differs only in the
    // data of each evaluation.
    auto impression = [](TrackingData data) {
        return TrackingEvent{"v1", "unleash_impression", "feature_flag", std::move(data), false, true};
    };
    // Before any answer: defaults, still tracked.
    client.isEnabled(Key::pushNotificationPrompt, true);
    // No toggle is known yet, so this gives the disabled variant, and the event must still name
    // the key that was asked for.
    client.getVariant(Key::none);
    // A toggle that is off, without impression data, whose variant is on.
    answerNextFetch(answer({toggle("push_notification_prompt", false, "display_from_the_feed", true, false)}));
    // The toggle arrives with impressionData false, yet the two evaluations after it are expected
    // in the list all the same: the flag in the answer does not silence tracking.
    client.startPooling();
    waitHandled(kTogglePath, 1);
    client.isEnabled(Key::pushNotificationPrompt, true);
    client.getVariant(Key::pushNotificationPrompt);

    // For an "enabled" event, is_enabled is the value returned: true from the default, then false
    // from the toggle. For a "variant" event it is true both times, even with the disabled variant
    // and with a toggle that is off.
    const std::vector<TrackingEvent> expected{
        impression({{"flag_type", std::string("enabled")},
                    {"platform", std::string("ios")},
                    {"is_enabled", true},
                    {"feature_name", std::string("push_notification_prompt")}}),
        impression({{"flag_type", std::string("variant")},
                    {"platform", std::string("ios")},
                    {"is_enabled", true},
                    {"feature_name", std::string("none")},
                    {"variant", std::string("disabled")}}),
        impression({{"flag_type", std::string("enabled")},
                    {"platform", std::string("ios")},
                    {"is_enabled", false},
                    {"feature_name", std::string("push_notification_prompt")}}),
        impression({{"flag_type", std::string("variant")},
                    {"platform", std::string("ios")},
                    {"is_enabled", true},
                    {"feature_name", std::string("push_notification_prompt")},
                    {"variant", std::string("display_from_the_feed")}}),
    };
    // Comparing the full lists fixes order and number too: four evaluations give four events, and
    // the fetch between them adds none.
    EXPECT_EQ(analytics->events(), expected);
}

}  // namespace
}  // namespace featureflagtest
