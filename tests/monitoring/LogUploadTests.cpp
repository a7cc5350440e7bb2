/*
 * Follows log entries from the logger through LokiLogHandler into the LogsUploader's buffer, and
 * from there in SaveLogs requests to a test server. Time is virtual and the buffer's work waits on
 * the main queue, so a test sets the order itself: log, make the scene active, advance the timer,
 * settle() until the answer is in, then look at the buffer. Entries leave the buffer only after a
 * successful answer or when newer ones push them out. The last two tests need no server: they
 * check the JSON form of a Log and the removal of credentials from URLs.
 */
#include <chrono>
#include <future>

#include "clients/DeviceClient/DeviceClient.h"
#include "monitoring/LogRedaction.h"
#include "monitoring/LogsUploader.h"
#include "monitoring/LokiLogHandler.h"
#include "monitoring/Monitoring.h"
#include "platform/coding/JSONDecoder.h"
#include "platform/coding/JSONEncoder.h"
#include "platform/dispatch/TestScheduler.h"
#include "tests/support/NetworkServerFixture.h"

using namespace kestrova;
using testsupport::ServiceServerTest;

namespace {

constexpr const char* kSaveLogs = "/kestrova.mobile.v1/MobileService/SaveLogs";

// The vendor identifier is constant, so entries can be compared with a literal. It is given in
// capitals here and expected in lower case as `visitor_id`.
DeviceClient fixedDevice() {
    DeviceClient device;
    device.model = [] { return std::string("Desktop"); };
    device.systemName = [] { return std::string("Linux"); };
    device.systemVersion = [] { return std::string("6.1.0"); };
    device.identifierForVendor = [] { return *foundation::UUID::fromString("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"); };
    device.industrialModel = [] { return std::string("x86_64"); };
    return device;
}

// Timestamp and level are fixed, so two entries with the same message are equal, which the
// duplicate check of the buffer needs.
Log entry(std::string message) { return Log{"2026-12-13T21:00:00Z", logging::Level::info, std::move(message), {}}; }

// The upload's buffer work runs on the (virtual) main queue and its answers are delivered there,
// so a test runs exactly the work it caused and waits for an answer, never for the clock.
class LogUploadTest : public ServiceServerTest {
protected:
    std::shared_ptr<dispatch::TestScheduler> timer = std::make_shared<dispatch::TestScheduler>();
    // Answers the uploader has seen; touched on the main queue only.
    std::shared_ptr<std::size_t> settled = std::make_shared<std::size_t>(0);
    // Must stay below `timer` and `settled`: members are initialized in the order of declaration,
    // and this initializer uses both. Putting the buffer on the main scheduler means its work runs
    // only when a test runs the queue.
    Monitoring monitoring =
        Monitoring::live(Monitoring::Environment::staging, observed(makeNetwork()), fixedDevice(),
                         {.timer = dispatch::AnyScheduler(timer), .buffer = dispatch::mainScheduler()});
    LogsUploader& uploader() { return *monitoring.logsUploader; }

    Network observed(Network network) {
        // The original function is copied out before the member is replaced, so the new one calls
        // it and not itself. Completions are moved to the main queue before they are counted, and
        // failures count as well as successes.
        auto send = network.requestRoute;
        network.requestRoute = [send, settled = settled](const Route& route) {
            return send(route)
                .receiveOn(dispatch::mainScheduler())
                .handleEvents({.receiveCompletion = [settled](const auto&) { ++*settled; }});
        };
        return network;
    }

    // The numbers keep the messages distinct; equal entries would be merged and the counts in the
    // tests would be wrong.
    void logNumbered(int count) {
        for (int i = 0; i < count; ++i) monitoring.logger.info("entry " + std::to_string(i));
    }
    // Running the queue also finishes work queued earlier, such as entries just logged, so the
    // answer includes them. The zero wait turns a query that never ran into a test failure, where
    // get() alone would block.
    std::vector<Log> buffered() {
        auto future = uploader().bufferedLogs();
        mainQueue.runUntilIdle();
        if (future.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ADD_FAILURE() << "buffer query did not run";
            return {};
        }
        return future.get();
    }
    // Runs the queued work until the uploader has seen `count` answers in all.
    bool settle(std::size_t count) {
        // The count runs from the start of the test, so successive firings wait for 1, 2 and 3.
        return mainQueue.runUntil([&] { return *settled >= count; }, 10);
    }
    // The bodies' "logs" arrays, one per request received so far.
    std::vector<nlohmann::json> batches() {
        std::vector<nlohmann::json> result;
        // Refused requests are included, which lets the failing-server test compare the batch with
        // its repetition.
        for (const auto& request : server().requests(kSaveLogs))
            result.push_back(nlohmann::json::parse(request.body)["logs"]);
        return result;
    }
};

}  // namespace

TEST_F(LogUploadTest, OnlyInfoAndErrorAreRecordedWithDeviceMetadataAndCallSite) {
    // The shipped buffer queue, fed from this thread.
    Monitoring shipped = Monitoring::live(Monitoring::Environment::staging, Network{}, fixedDevice(),
                                          {.timer = dispatch::AnyScheduler(timer)});
    auto handler = std::dynamic_pointer_cast<LokiLogHandler>(shipped.logger.handler());
    ASSERT_TRUE(handler);
    // Handler and logger both let everything through, so a level threshold cannot be what drops
    // the five other messages.
    handler->setLogLevel(logging::Level::trace);
    shipped.logger.setLogLevel(logging::Level::trace);
    shipped.logger.trace("t");
    shipped.logger.debug("d");
    shipped.logger.notice("n");
    shipped.logger.warning("w");
    shipped.logger.critical("c");
    shipped.logger.info("plain");
    // Holds the line number of the error call, so that call must stay on the very next line.
    const std::uint32_t line = __LINE__ + 1;
    shipped.logger.error("with metadata", {{"eventId", "E-1"}, {"tags", logging::MetadataValue::List{"a", "b"}}});

    // This buffer works on its own queue, not the fixture's main queue, so the test has to wait in
    // real time.
    auto future = shipped.logsUploader->bufferedLogs();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const auto logs = future.get();
    ASSERT_EQ(logs.size(), 2u);
    // The two entries are told apart by message, so the check does not rely on their order in the
    // buffer.
    const Log& plain = logs[0].message == "plain" ? logs[0] : logs[1];
    const Log& error = logs[0].message == "plain" ? logs[1] : logs[0];
    EXPECT_EQ(plain.level, logging::Level::info);
    EXPECT_FALSE(plain.data.contains("metadata"));
    EXPECT_EQ(error.level, logging::Level::error);
    EXPECT_EQ(plain.data.at("operating_system").string(), "Linux");
    EXPECT_EQ(plain.data.at("operating_system_version").string(), "6.1.0");
    EXPECT_EQ(plain.data.at("visitor_id").string(), "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
    EXPECT_EQ(plain.data.at("device_model").string(), "x86_64");
    const auto& source = error.data.at("source").map();
    EXPECT_EQ(source.at("class_name").string(), "monitoring");
    EXPECT_EQ(source.at("line_number").string(), std::to_string(line));
    EXPECT_NE(source.at("file_name").string().find("LogUploadTests.cpp"), std::string::npos);
    EXPECT_EQ(error.data.at("metadata").map().at("eventId").string(), "E-1");
    // Whole seconds in UTC, as in "2026-12-13T21:00:00Z", take 20 characters; fractional seconds
    // would make the text longer.
    EXPECT_EQ(plain.timestamp.size(), 20u);
    EXPECT_EQ(plain.timestamp.back(), 'Z');
}

TEST_F(LogUploadTest, TheBufferKeepsOneOfEqualEntriesAndDropsTheOldestBeyondItsLimit) {
    // Three calls from one line can straddle a second boundary at most once.
    for (int i = 0; i < 3; ++i) monitoring.logger.info("same");

    // This is 1, or 2 if the second changed between the calls, so the next count is taken relative
    // to it.
    const std::size_t same = buffered().size();
    EXPECT_LE(same, 2u);

    LogsUploader& buffer = uploader();
    buffer.add(entry("oldest"));
    buffer.add(entry("oldest"));
    EXPECT_EQ(buffered().size(), same + 1);
    // As many new entries as the buffer holds push out all the earlier ones, leaving exactly
    // "entry 0" up to the limit minus one.
    for (std::size_t i = 0; i < LogsUploader::bufferLimit; ++i) buffer.add(entry("entry " + std::to_string(i)));
    const auto logs = buffered();
    ASSERT_EQ(logs.size(), LogsUploader::bufferLimit);
    EXPECT_EQ(logs.front().message, "entry 0");
    EXPECT_EQ(logs.back().message, "entry " + std::to_string(LogsUploader::bufferLimit - 1));
}

TEST_F(LogUploadTest, NothingIsSentBeforeTheSceneIsActiveThenOneFiringAtOnce) {
    logNumbered(2);
    timer->advance(95);
    EXPECT_EQ(buffered().size(), 2u);
    EXPECT_EQ(*settled, 0u);

    // The deadlines at 30, 60 and 90 s passed while the scene was inactive; they are made up for
    // by a single firing now, at 95 s.
    uploader().sceneDidBecomeActive();
    uploader().sceneDidBecomeActive();  // harmless: still one timer
    ASSERT_TRUE(settle(1));
    EXPECT_TRUE(buffered().empty());
    // The schedule keeps its phase: next deadline at 120 s.
    monitoring.logger.info("later");
    timer->advanceTo(119);
    // Had the period started afresh at 95 s, the next firing would come at 125 s and the check at
    // 120 s would fail.
    EXPECT_EQ(buffered().size(), 1u);
    timer->advanceTo(120);
    ASSERT_TRUE(settle(2));
    EXPECT_TRUE(buffered().empty());
    const auto sent = batches();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].size(), 2u);
    EXPECT_EQ(sent[1].size(), 1u);
}

TEST_F(LogUploadTest, ThirtyGoOutPerFiringAndTheRestWaitWhilePaused) {
    // One more than a batch holds: 30 go out at the first firing and 1 at the second.
    logNumbered(31);
    ASSERT_EQ(buffered().size(), 31u);
    uploader().sceneDidBecomeActive();
    timer->advance(30);
    ASSERT_TRUE(settle(1));
    EXPECT_EQ(buffered().size(), 1u);
    timer->advance(30);
    ASSERT_TRUE(settle(2));
    EXPECT_TRUE(buffered().empty());
    const auto sent = batches();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].size(), 30u);
    EXPECT_EQ(sent[1].size(), 1u);

    // An empty buffer at a firing sends nothing; a paused timer never fires.
    timer->advance(30);
    // Lets the firing on the empty buffer finish before the pause, so that a request it made would
    // show in the count below.
    mainQueue.runUntilIdle();
    uploader().sceneWillResignActive();
    uploader().sceneWillResignActive();  // harmless
    monitoring.logger.error("in the background");
    // Ten deadlines pass during the pause, yet the entry stays in the buffer and no third request
    // arrives.
    timer->advance(300);
    EXPECT_EQ(buffered().size(), 1u);
    EXPECT_EQ(server().requests(kSaveLogs).size(), 2u);

    // Back in the foreground, the missed deadlines give one firing at once.
    uploader().sceneDidBecomeActive();
    ASSERT_TRUE(settle(3));
    EXPECT_TRUE(buffered().empty());
    EXPECT_EQ(batches().at(2).at(0)["message"], "in the background");
}

TEST_F(LogUploadTest, AFailingServerKeepsTheBatchAndItIsSentAgain) {
    platformserver::Fault fault = answer(kSaveLogs, 503, R"({"code":"unavailable"})");
    // The first two requests are refused and the third, at 90 s, gets through.
    fault.count = 2;
    server().injectFault(fault);
    logNumbered(31);
    uploader().sceneDidBecomeActive();
    timer->advance(30);
    ASSERT_TRUE(settle(1));
    EXPECT_EQ(buffered().size(), 31u);
    timer->advance(30);
    ASSERT_TRUE(settle(2));
    EXPECT_EQ(buffered().size(), 31u);
    const auto sent = batches();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].size(), 30u);
    // The repeated batch holds the same 30 entries in the same order; the 31st does not move up
    // into it.
    EXPECT_EQ(sent[0], sent[1]);
    timer->advance(30);
    ASSERT_TRUE(settle(3));
    EXPECT_EQ(buffered().size(), 1u);
}

TEST_F(LogUploadTest, WireFormKeepsDataKeysAsHeldAndNoCredentials) {
    // A conversion to snake_case would turn `innerKey` into `inner_key`; keys inside `data` must
    // arrive as they were logged.
    monitoring.logger.error("Decoding failed", {{"eventId", "E-1"}, {"nested", logging::Metadata{{"innerKey", "v"}}}});
    monitoring.logger.info("empty", {});
    monitoring.logger.error("Unable to retreive deeplink action",
                            {{"url", "kestrova://connect_signin?code=OAUTH-CODE&state=S-1"},
                             {"pages", logging::MetadataValue::List{
                                           "opening https://tests.example/account?redirect=%2Faccount&token=TKN&webview=1",
                                           "kestrova://jobs/42?utm_source=mail"}}});
    uploader().sceneDidBecomeActive();
    timer->advance(30);
    ASSERT_TRUE(settle(1));
    const auto request = server().requests(kSaveLogs).at(0);
    EXPECT_EQ(request.status, 200);
    EXPECT_FALSE(request.header("Content-Type").value_or("").starts_with("application/vnd"));
    // The raw body is searched, so a credential would be found in whichever field it ended up.
    for (const char* secret : {"OAUTH-CODE", "TKN", "S-1"}) EXPECT_EQ(request.body.find(secret), std::string::npos);

    std::map<std::string, nlohmann::json> byMessage;
    // Kept in a variable because the loop below refers into it; a temporary from batches() could
    // be gone before the first pass.
    const auto sent = batches();
    for (const auto& log : sent.at(0)) byMessage[log["message"]] = log;
    // Checked before the lookups, since operator[] on the map adds a null entry for a message that
    // is not there.
    ASSERT_EQ(byMessage.size(), 3u);
    const auto& decoding = byMessage["Decoding failed"];
    EXPECT_EQ(decoding["level"], "error");
    EXPECT_EQ(decoding["data"]["metadata"], (nlohmann::json{{"eventId", "E-1"}, {"nested", {{"innerKey", "v"}}}}));
    EXPECT_TRUE(decoding["data"]["source"]["line_number"].is_string());
    EXPECT_EQ(decoding["data"]["visitor_id"], "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
    EXPECT_EQ(decoding["timestamp"].get<std::string>().size(), 20u);
    EXPECT_EQ(byMessage["empty"]["level"], "info");
    EXPECT_FALSE(byMessage["empty"]["data"].contains("metadata"));
    const auto& link = byMessage["Unable to retreive deeplink action"]["data"]["metadata"];
    // The whole query goes, harmless parameters included, as with `webview=1` in the first page.
    // The second page names no credential and keeps its query.
    EXPECT_EQ(link["url"], "kestrova://connect_signin");
    EXPECT_EQ(link["pages"],
              (nlohmann::json{"opening https://tests.example/account", "kestrova://jobs/42?utm_source=mail"}));
}

TEST(LogWireForm, ReadsBackWhatItWritesAndRefusesOtherValues) {
    const Log log{"2026-12-13T21:00:00Z", logging::Level::error, "m",
                  {{"camelKey", "v"},
                   {"nested", logging::Metadata{{"innerKey", logging::MetadataValue::List{
                                                                 "1", logging::Metadata{{"deepKey", "y"}}}}}}}};
    EXPECT_EQ(coding::JSONDecoder().decode<Log>(coding::JSONEncoder().encodeToString(log)), log);

    // `data` is pasted in as raw JSON, so that values a Log cannot hold can be written.
    const auto entry = [](const std::string& level, const std::string& data) {
        return R"({"timestamp":"t","level":")" + level + R"(","message":"m","data":)" + data + "}";
    };
    // Metadata values are strings, lists or maps. A number, a boolean and a null are refused
    // directly, inside a list after a valid item, and inside a map.
    const std::pair<std::string, const char*> refused[] = {
        {entry("info", R"({"n":5})"), "Unsupported MetadataValue type."},
        {entry("info", R"({"n":["a",true]})"), "Unsupported MetadataValue type."},
        {entry("info", R"({"n":{"k":null}})"), "Unsupported MetadataValue type."},
        {entry("warn", "{}"), "Cannot initialize Level from invalid String value warn"},
    };
    for (const auto& [text, description] : refused) {
        try {
            coding::JSONDecoder().decode<Log>(text);
            ADD_FAILURE() << "decoded " << text;
        } catch (const coding::DecodingError& error) {
            EXPECT_EQ(error.kind(), coding::DecodingError::Kind::dataCorrupted) << text;
            EXPECT_EQ(error.debugDescription(), description) << text;
        }
    }
}

TEST(LogRedaction, URLsThatCanCarryACredentialLoseTheirQuery) {
    // Names match whole and in either case: `Access_Token` counts, `codes` does not. Query and
    // fragment are both cut, each URL ends at a space or quote and is judged by itself, and text
    // without a scheme is left as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"kestrova://connect_signin?code=C&state=S", "kestrova://connect_signin"},
        {"kestrova://CONNECT_SIGNIN#code=C", "kestrova://CONNECT_SIGNIN"},
        {"see https://h.example/p?a=1&Access_Token=T done", "see https://h.example/p done"},
        {"https://h.example/cb#id_token=T", "https://h.example/cb"},
        {"\"https://h.example/x?client_secret=S\", next", "\"https://h.example/x\", next"},
        {"https://h.example/jobs?page=2&codes=1", "https://h.example/jobs?page=2&codes=1"},
        {"no url here: token=T", "no url here: token=T"},
        {"://?code=C", "://?code=C"},
        {"a://x?password=p b://y?code=c", "a://x b://y"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(withoutCredentialQueries(text), expected) << text;
}
