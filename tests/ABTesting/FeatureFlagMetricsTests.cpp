// Usage metrics: counted per evaluation, posted on every tick of the 60-second timer, the window
// started anew once a report has finished.
#include <atomic>
#include <cmath>
#include <cstdint>

#include "ABTesting/MetricsReporter.h"
#include "platform/coding/JSONEncoder.h"
#include "tests/ABTesting/FeatureFlagTestSupport.h"

namespace featureflagtest {
namespace {

using Key = ABTesting::Key;
using featureflags::MetricsReporter;

// Expected entry for one toggle. The comparisons are exact, so variants defaults to an empty
// object rather than null: count(1, 0) requires "variants":{} to be present in the report.
json count(int yes, int no, json variants = json::object()) {
    return {{"yes", yes}, {"no", no}, {"variants", std::move(variants)}};
}

// The whole second the reporter's own clock reads now, as the report writes it (rounded down).
// Not std::time: it reads the kernel's coarse clock, which still gives the second before for a few
// milliseconds after the precise clock the reporter reads has passed into the next.
std::int64_t reporterSecondNow() {
    return static_cast<std::int64_t>(std::floor(foundation::Date::now().timeIntervalSince1970()));
}

TEST_F(FeatureFlagTest, EveryTickPostsTheWindowAndStartsANewOne) {
    // Defined before the client starts, so that its first fetch already brings this toggle. With a
    // single variant the answer is certain, whatever the weighting does.
    defineToggles(json::array({{{"name", "push_notification_prompt"},
                                {"enabled", true},
                                {"impression_data", true},
                                {"variants", json::array({{{"name", "display_after_first_job_ad"}, {"weight", 1}}})}}}));
    // Read before the client exists, so it is a lower bound for the start of the first window.
    const auto createdAt = reporterSecondNow();
    auto client = makeClient();
    client.startPooling();
    // The evaluations must wait for the fetched toggles: only then can getVariant for the prompt
    // give display_after_first_job_ad.
    waitHandled(kTogglePath, 1);

    // "none" is not a defined toggle, so the default passed in is the result that gets counted:
    // true, true, false makes yes 2, no 1. The two getVariant calls add "disabled": 2 under
    // variants and leave yes and no alone, which is why the prompt's entry expects 0 and 0.
    client.isEnabled(Key::none, true);
    client.isEnabled(Key::none, true);
    client.isEnabled(Key::none, false);
    client.getVariant(Key::none);
    client.getVariant(Key::none);
    client.getVariant(Key::pushNotificationPrompt);

    // 59 and then 1 pin the tick to the 60th second. The check in between looks at requests
    // started, not handled, so a report sent too early shows even if its answer is still on the
    // way.
    timer.scheduler->advance(59);
    EXPECT_EQ(watch->startedCount(kMetricsRoutePath), 0u);
    timer.scheduler->advance(1);
    waitHandled(kMetricsRoutePath, 1);
    // Read after the answer was handled, so it is an upper bound for the window's stop.
    const auto sentBy = reporterSecondNow();

    const auto requests = server().requests(kMetricsServerPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].status, 200);
    EXPECT_EQ(requests[0].header("Authorization"), stagingClientKey());
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");

    const json first = json::parse(requests[0].body);
    ASSERT_EQ(first.size(), 3u) << first.dump();
    EXPECT_EQ(first["appName"], "kestrova-iOS");
    EXPECT_EQ(first["instanceId"], "not-set");
    const json& bucket = first["bucket"];
    ASSERT_EQ(bucket.size(), 3u) << bucket.dump();
    const auto start = internetDateTime(bucket["start"]);
    const auto stop = internetDateTime(bucket["stop"]);
    // Both are optionals, empty for a date of any other shape, and are dereferenced from here on,
    // so the test has to end here if either is empty.
    ASSERT_TRUE(start && stop) << bucket.dump();
    // All four values are whole seconds and the test may run within one of them, so equality has
    // to pass.
    EXPECT_LE(createdAt, *start);
    EXPECT_LE(*start, *stop);
    EXPECT_LE(*stop, sentBy);
    EXPECT_EQ(bucket["toggles"], (json{{"none", count(2, 1, {{"disabled", 2}})},
                                       {"push_notification_prompt", count(0, 0, {{"display_after_first_job_ad", 1}})}}));

    // Nothing counted since: the next tick still reports, with an empty window.
    timer.scheduler->advance(60);
    // waitHandled takes a running total: 2 means the second report, not two more.
    waitHandled(kMetricsRoutePath, 2);
    const auto bodies = metricsBodies();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[1]["bucket"]["toggles"], json::object());
    // The new window opens when the first report finishes, which cannot be before that report's
    // stop; in whole seconds the two may be equal.
    EXPECT_GE(*internetDateTime(bodies[1]["bucket"]["start"]), *stop);

    // The proxy kept both, under the client key.
    httplib::Client admin("127.0.0.1", server().port());
    auto res = admin.Get("/_admin/feature-flags/metrics");
    ASSERT_TRUE(res && res->status == 200);
    const json kept = json::parse(res->body)["reports"];
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0]["client_key"], stagingClientKey());
    EXPECT_EQ(kept[0]["report"], first);
}

TEST_F(FeatureFlagTest, StoppedClientsReportNothingUntilStartedAgain) {
    auto client = makeClient();
    client.startPooling();
    waitHandled(kTogglePath, 1);
    timer.scheduler->advance(30);
    client.startPooling();  // again without a stop: one timer, restarted
    waitHandled(kTogglePath, 2);
    // This is second 60 since the first start. The timer was restarted at 30 and is due at 90, so
    // a report now would mean the first timer still ran.
    timer.scheduler->advance(30);
    EXPECT_EQ(watch->startedCount(kMetricsRoutePath), 0u);
    // Up to second 120 only the tick at 90 falls due. Two timers running side by side would have
    // sent reports at 60, 90 and 120.
    timer.scheduler->advance(60);
    EXPECT_EQ(watch->startedCount(kMetricsRoutePath), 1u);
    // The report has to finish before the client is stopped, so that the window is already started
    // anew when the evaluation below is counted.
    waitHandled(kMetricsRoutePath, 1);

    client.stopPooling();
    // The default is false, yet the last check expects a yes: the toggles fetched earlier still
    // answer after the stop.
    client.isEnabled(Key::pushNotificationPrompt, false);  // counted while inactive
    // Long enough for ten ticks; neither a report nor a toggle fetch may start.
    timer.scheduler->advance(600);
    EXPECT_EQ(watch->startedCount(kMetricsRoutePath), 1u);
    EXPECT_EQ(watch->startedCount(kTogglePath), 2u);

    client.startPooling();
    waitHandled(kTogglePath, 3);
    // A restart begins a full 60 seconds again; nothing of the time spent stopped counts towards
    // the tick.
    timer.scheduler->advance(59);
    EXPECT_EQ(watch->startedCount(kMetricsRoutePath), 1u);
    timer.scheduler->advance(1);
    waitHandled(kMetricsRoutePath, 2);
    // The evaluation made while stopped was kept in the window and goes out with the first report
    // after the restart.
    EXPECT_EQ(metricsBodies().back()["bucket"]["toggles"], (json{{"push_notification_prompt", count(1, 0)}}));
}

// The reporter alone, over the real pipeline, with a clock the test sets.
class MetricsReporterTest : public FeatureFlagTest {
protected:
    // 2024-03-05T10:00:00.750Z: the fraction is never written.
    std::shared_ptr<std::atomic<double>> now =
        std::make_shared<std::atomic<double>>(foundation::Date::fromTimeIntervalSince1970(1709632800.75)
                                                  .timeIntervalSinceReferenceDate);
    // Must stay below the clock member: members are initialised in order of declaration, and the
    // lambda copies that pointer. Sharing the atomic lets a test move the time while the reporter
    // holds its own reference. No timer is involved, so reports go out only when a test calls
    // sendReport.
    std::shared_ptr<MetricsReporter> reporter = MetricsReporter::make(
        makeNetwork(), ABTestingConfiguration::staging,
        [clock = now] { return foundation::Date::fromTimeIntervalSinceReferenceDate(clock->load()); });

    void setClock(double secondsSince1970) {
        now->store(foundation::Date::fromTimeIntervalSince1970(secondsSince1970).timeIntervalSinceReferenceDate);
    }
};

TEST_F(MetricsReporterTest, TheReportBodyIsExact) {
    reporter->countEvaluation("push_notification_prompt", true);
    reporter->countEvaluation("push_notification_prompt", false);
    reporter->countVariant("push_notification_prompt", Variant::disabled());
    // Stopped at 10:01:00.6: the stop is written as the second it stopped in, never the next.
    setClock(1709632860.6);
    reporter->sendReport();
    waitHandled(kMetricsRoutePath, 1);

    // Compared as text, because comparing parsed JSON would not notice a change in the order of
    // the members.
    EXPECT_EQ(server().requests(kMetricsServerPath).at(0).body,
              R"({"appName":"kestrova-iOS","instanceId":"not-set","bucket":{"start":"2024-03-05T10:00:00Z",)"
              R"("stop":"2024-03-05T10:01:00Z","toggles":{"push_notification_prompt":)"
              R"({"yes":1,"no":1,"variants":{"disabled":1}}}}})");
    // Reset once finished: a new window from the moment the answer came.
    EXPECT_EQ(reporter->bucket(), (featureflags::Bucket{foundation::Date::fromTimeIntervalSince1970(1709632860.6),
                                                        std::nullopt, {}}));
}

TEST_F(MetricsReporterTest, AFailedReportStillStartsANewWindow) {
    platformserver::Fault refused;
    refused.path = kMetricsServerPath;
    refused.status = 500;
    refused.body = "{}";
    server().injectFault(refused);
    reporter->countEvaluation("push_notification_prompt", true);
    setClock(1709632860);
    reporter->sendReport();
    // The clock must still read 10:01:00 when the failure arrives, as that moment becomes the next
    // window's start. Moving it on before this wait could yield 10:02:00.
    waitHandled(kMetricsRoutePath, 1);

    reporter->countVariant("none", Variant::disabled());
    setClock(1709632920);
    reporter->sendReport();
    waitHandled(kMetricsRoutePath, 2);
    const auto bodies = metricsBodies();
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[1]["bucket"]["start"], "2024-03-05T10:01:00Z");
    // Only the later count is here: the yes from the refused report is dropped, not sent again.
    EXPECT_EQ(bodies[1]["bucket"]["toggles"], (json{{"none", count(0, 0, {{"disabled", 1}})}}));
}

TEST_F(MetricsReporterTest, AReportStillRunningAtTheNextTickIsCancelledAndItsCountsGoAgain) {
    platformserver::Fault slow;
    slow.path = kMetricsServerPath;
    slow.delay = std::chrono::seconds(30);  // never answers before the server stops
    server().injectFault(slow);
    reporter->countEvaluation("none", true);
    setClock(1709632860);
    reporter->sendReport();
    // Waits for arrival at the server, since this request never gets an outcome to wait for. It
    // makes sure the first report is really under way when the second is sent.
    ASSERT_TRUE(server().waitForArrivals(kMetricsServerPath, 1, std::chrono::seconds(10)));

    reporter->countEvaluation("none", false);
    setClock(1709632920);
    reporter->sendReport();
    // A cancelled request is not counted as handled, so the total of 1 is the second report.
    waitHandled(kMetricsRoutePath, 1);

    const auto bodies = metricsBodies();
    ASSERT_EQ(bodies.size(), 1u) << "the slow report never finished";
    // The window was never reset, so it keeps its first start, takes the new stop and adds up both
    // counts: yes 1 from before the first report, no 1 from after it.
    EXPECT_EQ(bodies[0]["bucket"]["start"], "2024-03-05T10:00:00Z");
    EXPECT_EQ(bodies[0]["bucket"]["stop"], "2024-03-05T10:02:00Z");
    EXPECT_EQ(bodies[0]["bucket"]["toggles"], (json{{"none", count(1, 1)}}));
}

TEST(MetricsBucketEncoding, StopIsWrittenOnlyOnceSet) {
    coding::JSONEncoder encoder;
    encoder.dateEncodingStrategy = coding::DateEncodingStrategy::iso8601();
    featureflags::Bucket bucket{foundation::Date::fromTimeIntervalSince1970(1709632800), std::nullopt, {}};
    // An unset stop is left out altogether, not written as null.
    EXPECT_EQ(encoder.encodeToString(bucket), R"({"start":"2024-03-05T10:00:00Z","toggles":{}})");
    bucket.stop = foundation::Date::fromTimeIntervalSince1970(1709632860);
    EXPECT_EQ(encoder.encodeToString(bucket),
              R"({"start":"2024-03-05T10:00:00Z","stop":"2024-03-05T10:01:00Z","toggles":{}})");
}

}  // namespace
}  // namespace featureflagtest
