#include <chrono>
#include <future>

#include "clients/DeviceClient/DeviceClient.h"
#include "monitoring/LogsUploader.h"
#include "monitoring/LokiLogHandler.h"
#include "monitoring/Monitoring.h"
#include "platform/dispatch/TestScheduler.h"
#include "tests/services/support/ServiceTestSupport.h"

using namespace kestrova;
using servicetest::ServiceServerTest;

namespace {

constexpr const char* kSaveLogs = "/kestrova.mobile.v1/MobileService/SaveLogs";

DeviceClient fixedDevice() {
    DeviceClient device;
    device.model = [] { return std::string("Desktop"); };
    device.systemName = [] { return std::string("Linux"); };
    device.systemVersion = [] { return std::string("6.1.0"); };
    device.identifierForVendor = [] { return *foundation::UUID::fromString("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"); };
    device.industrialModel = [] { return std::string("x86_64"); };
    return device;
}

std::vector<Log> buffered(LogsUploader& uploader) {
    auto future = uploader.bufferedLogs();
    if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "monitoring queue did not answer";
        return {};
    }
    return future.get();
}

class LogUploadTest : public ServiceServerTest {
protected:
    std::shared_ptr<dispatch::TestScheduler> timer = std::make_shared<dispatch::TestScheduler>();
    Monitoring monitoring = Monitoring::live(Monitoring::Environment::staging, makeNetwork(), fixedDevice(),
                                             dispatch::AnyScheduler(timer));
    LogsUploader& uploader() { return *monitoring.logsUploader; }

    void logNumbered(int count) {
        for (int i = 0; i < count; ++i) monitoring.logger.info("entry " + std::to_string(i));
    }
    // The bodies' "logs" arrays, one per request received so far.
    std::vector<nlohmann::json> batches() {
        std::vector<nlohmann::json> result;
        for (const auto& request : server().requests(kSaveLogs)) result.push_back(nlohmann::json::parse(request.body)["logs"]);
        return result;
    }
    bool waitForRequests(std::size_t count) {
        return server().waitForArrivals(kSaveLogs, count, std::chrono::seconds(10));
    }
    bool waitForBuffer(std::size_t size) {
        return mainQueue.runUntil([&] { return buffered(uploader()).size() == size; }, 10);
    }
};

}  // namespace

TEST_F(LogUploadTest, OnlyInfoAndErrorAreRecordedWithDeviceMetadataAndCallSite) {
    auto handler = std::dynamic_pointer_cast<LokiLogHandler>(monitoring.logger.handler());
    ASSERT_TRUE(handler);
    handler->setLogLevel(logging::Level::trace);
    monitoring.logger.setLogLevel(logging::Level::trace);
    monitoring.logger.trace("t");
    monitoring.logger.debug("d");
    monitoring.logger.notice("n");
    monitoring.logger.warning("w");
    monitoring.logger.critical("c");
    monitoring.logger.info("plain");
    const std::uint32_t line = __LINE__ + 1;
    monitoring.logger.error("with metadata", {{"eventId", "E-1"}, {"tags", logging::MetadataValue::List{"a", "b"}}});

    const auto logs = buffered(uploader());
    ASSERT_EQ(logs.size(), 2u);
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
    EXPECT_EQ(plain.timestamp.size(), 20u);
    EXPECT_EQ(plain.timestamp.back(), 'Z');
}

TEST_F(LogUploadTest, IdenticalCallsInOneSecondAreBufferedOnce) {
    for (int i = 0; i < 3; ++i) monitoring.logger.info("same");
    // Three calls from one line can straddle a second boundary at most once.
    EXPECT_LE(buffered(uploader()).size(), 2u);
}

TEST_F(LogUploadTest, NothingIsSentBeforeTheSceneIsActiveThenOneFiringAtOnce) {
    logNumbered(2);
    timer->advance(95);
    EXPECT_EQ(buffered(uploader()).size(), 2u);
    EXPECT_TRUE(server().requests(kSaveLogs).empty());

    uploader().sceneDidBecomeActive();
    uploader().sceneDidBecomeActive();  // harmless
    ASSERT_TRUE(waitForRequests(1));
    ASSERT_TRUE(waitForBuffer(0));
    // The schedule keeps its phase: next deadline at 120 s.
    monitoring.logger.info("later");
    timer->advanceTo(119);
    EXPECT_EQ(buffered(uploader()).size(), 1u);
    timer->advanceTo(120);
    ASSERT_TRUE(waitForRequests(2));
    EXPECT_TRUE(waitForBuffer(0));
}

TEST_F(LogUploadTest, ThirtyGoOutPerFiringAndTheRestWait) {
    logNumbered(31);
    ASSERT_EQ(buffered(uploader()).size(), 31u);
    uploader().sceneDidBecomeActive();
    timer->advance(30);
    ASSERT_TRUE(waitForRequests(1));
    ASSERT_TRUE(waitForBuffer(1));
    timer->advance(30);
    ASSERT_TRUE(waitForRequests(2));
    ASSERT_TRUE(waitForBuffer(0));
    const auto sent = batches();
    EXPECT_EQ(sent[0].size(), 30u);
    EXPECT_EQ(sent[1].size(), 1u);

    // An empty buffer at a firing sends nothing; a paused timer fires never.
    timer->advance(30);
    EXPECT_EQ(buffered(uploader()).size(), 0u);
    uploader().sceneWillResignActive();
    uploader().sceneWillResignActive();  // harmless
    monitoring.logger.error("in the background");
    timer->advance(300);
    EXPECT_EQ(buffered(uploader()).size(), 1u);
    EXPECT_EQ(server().requests(kSaveLogs).size(), 2u);
}

TEST_F(LogUploadTest, DISABLED_AFailingServerKeepsTheBatchAndItIsSentAgain) {
    platformserver::Fault fault = answer(kSaveLogs, 503, R"({"code":"unavailable"})");
    fault.count = 2;
    server().injectFault(fault);
    logNumbered(31);
    uploader().sceneDidBecomeActive();
    timer->advance(30);
    ASSERT_TRUE(waitForRequests(1));
    timer->advance(30);
    ASSERT_TRUE(waitForRequests(2));
    EXPECT_EQ(buffered(uploader()).size(), 31u);
    const auto sent = batches();
    EXPECT_EQ(sent[0].size(), 30u);
    EXPECT_EQ(sent[0], sent[1]);
    timer->advance(30);
    ASSERT_TRUE(waitForRequests(3));
    EXPECT_TRUE(waitForBuffer(1));
}

TEST_F(LogUploadTest, DISABLED_WireFormKeepsDataKeysAsHeld) {
    monitoring.logger.error("Decoding failed", {{"eventId", "E-1"}, {"nested", logging::Metadata{{"innerKey", "v"}}}});
    monitoring.logger.info("empty", {});
    uploader().sceneDidBecomeActive();
    timer->advance(30);
    ASSERT_TRUE(waitForRequests(1));
    const auto request = server().requests(kSaveLogs).at(0);
    EXPECT_FALSE(request.header("Content-Type").value_or("").starts_with("application/vnd"));
    const auto logs = batches().at(0);
    ASSERT_EQ(logs.size(), 2u);
    const auto& entry = logs[0]["message"] == "Decoding failed" ? logs[0] : logs[1];
    EXPECT_EQ(entry["level"], "error");
    EXPECT_EQ(entry["data"]["metadata"], (nlohmann::json{{"eventId", "E-1"}, {"nested", {{"innerKey", "v"}}}}));
    EXPECT_TRUE(entry["data"]["source"]["line_number"].is_string());
    EXPECT_EQ(entry["data"]["visitor_id"], "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
    EXPECT_TRUE(entry["timestamp"].is_string());
}
