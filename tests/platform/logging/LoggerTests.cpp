/*
 * Checks the logging library by giving loggers a handler that keeps entries in memory and then
 * comparing what reached it. A call passes the logger's own level filter first, then goes to the
 * handler with the logger's metadata and the call's merged. Loggers built directly on a recorder
 * do not depend on the process-wide bootstrap, which one test sets and must reset before its local
 * variables go away.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/logging/Logging.h"

using namespace logging;

namespace {

constexpr Level allLevels[] = {Level::trace,   Level::debug, Level::info,    Level::notice,
                               Level::warning, Level::error, Level::critical};

// Each message is the text toString gives for its level, and the calls follow the order of
// allLevels. The filter test compares against both, so a level added to the array needs a call
// here at the same position.
void logAtEveryLevel(const Logger& logger) {
    logger.trace("trace");
    logger.debug("debug");
    logger.info("info");
    logger.notice("notice");
    logger.warning("warning");
    logger.error("error");
    logger.critical("critical");
}

TEST(LoggerTest, MinimumLevelFiltersLowerLevels) {
    for (const auto minimum : allLevels) {
        auto recorder = std::make_shared<RecordingLogHandler>();
        Logger logger("filter", recorder);
        logger.setLogLevel(minimum);
        logAtEveryLevel(logger);

        std::vector<std::string> expected;
        // With minimum warning, the expected list is warning, error, critical: the minimum itself
        // passes.
        for (const auto level : allLevels) {
            if (level >= minimum) expected.emplace_back(toString(level));
        }
        EXPECT_EQ(recorder->messages(), expected) << "minimum " << toString(minimum);
        for (const auto& entry : recorder->entries()) EXPECT_EQ(toString(entry.level), entry.message);
    }
}

TEST(LoggerTest, NewLoggersStartAtInfoAndCopiesKeepTheirOwnLevelAndMetadata) {
    auto recorder = std::make_shared<RecordingLogHandler>();
    Logger logger("defaults", recorder);
    EXPECT_EQ(logger.logLevel(), Level::info);
    logger.debug("dropped");
    logger.info("kept");

    // The copy shares the recorder but has its own level and metadata. Lowering its level to trace
    // lets its debug call through, while the original still drops debug at info.
    Logger copy = logger;
    copy.setLogLevel(Level::trace);
    copy.setMetadataValue("request", MetadataValue("42"));
    copy.debug("from copy");
    logger.debug("still dropped");
    EXPECT_EQ(recorder->messages(), (std::vector<std::string>{"kept", "from copy"}));
    EXPECT_FALSE(logger.metadataValue("request").has_value());
    EXPECT_EQ(copy.metadataValue("request")->string(), "42");
    copy.setMetadataValue("request", std::nullopt);
    EXPECT_TRUE(copy.metadata().empty());
}

TEST(LoggerTest, CallMetadataOverlaysLoggerMetadataAndNestsListsAndMaps) {
    auto recorder = std::make_shared<RecordingLogHandler>();
    Logger logger("metadata", recorder);
    logger.setMetadataValue("subsystem", MetadataValue("network"));
    logger.setMetadataValue("attempt", MetadataValue("1"));
    // attempt is 1 on the logger and 2 in the call; the call wins for this entry, and subsystem is
    // carried over from the logger.
    logger.error("Fail to save jobAd",
                 {{"attempt", "2"},
                  {"ids", MetadataValue::List{"a", "b"}},
                  {"request", MetadataValue::Map{{"path", "/v3/session"}, {"headers", MetadataValue::List{}}}}});

    const auto entries = recorder->entries();
    ASSERT_EQ(entries.size(), 1u);
    const auto& metadata = entries[0].metadata;
    EXPECT_EQ(metadata.at("attempt").string(), "2");
    EXPECT_EQ(metadata.at("subsystem").string(), "network");
    EXPECT_EQ(metadata.at("ids").list().at(1).string(), "b");
    EXPECT_EQ(metadata.at("request").map().at("path").string(), "/v3/session");
    EXPECT_TRUE(metadata.at("request").map().at("headers").list().empty());
    EXPECT_THROW((void)metadata.at("ids").string(), std::bad_variant_access);
    // Keys come out sorted at both depths, whatever order they were given in: headers stands
    // before path although path was listed first.
    EXPECT_EQ(describe(metadata),
              "attempt=2 ids=[a, b] request=[headers: [], path: /v3/session] subsystem=network");
}

TEST(LoggerTest, EntriesCarryLabelAndTheCallersSourceLocation) {
    auto recorder = std::make_shared<RecordingLogHandler>();
    Logger logger("location", recorder);
    // The logging call must stay on the line right after this one, or the expected number is
    // wrong.
    const auto line = __LINE__ + 1;
    logger.warning("here");
    const auto entry = recorder->entries().at(0);
    EXPECT_EQ(entry.label, "location");
    EXPECT_EQ(entry.line, static_cast<std::uint32_t>(line));
    EXPECT_NE(entry.file.find("LoggerTests.cpp"), std::string::npos);
    EXPECT_NE(entry.function.find("TestBody"), std::string::npos);
}

TEST(LoggerTest, BootstrapChoosesTheHandlerOfNewLoggersByLabel) {
    auto recorder = std::make_shared<RecordingLogHandler>();
    std::vector<std::string> labels;
    // The lambda refers to local variables, so reset has to run before the test returns. network
    // keeps the handler it got when it was made, while later is made after the reset and does not
    // reach this factory.
    LoggingSystem::bootstrap([&](const std::string& label) -> std::shared_ptr<LogHandler> {
        labels.push_back(label);
        return recorder;
    });
    Logger network("com.kestrova.app.Network");
    network.info("sent");
    LoggingSystem::reset();
    Logger later("later");

    EXPECT_EQ(labels, std::vector<std::string>{"com.kestrova.app.Network"});
    EXPECT_EQ(network.handler(), recorder);
    EXPECT_NE(later.handler(), recorder);
    EXPECT_EQ(recorder->messages(), std::vector<std::string>{"sent"});
}

TEST(LoggerTest, StreamHandlerWritesOneLinePerEntry) {
    std::ostringstream out;
    auto stream = std::make_shared<StreamLogHandler>(out);
    auto recorder = std::make_shared<RecordingLogHandler>();
    Logger logger("Network", std::make_shared<MultiplexLogHandler>(
                                 std::vector<std::shared_ptr<LogHandler>>{stream, recorder}));
    logger.error("Clear token failed", {{"reason", "keychain"}});
    logger.info("second");

    const auto text = out.str();
    const auto firstEnd = text.find('\n');
    ASSERT_NE(firstEnd, std::string::npos);
    const auto first = text.substr(0, firstEnd);
    // The time in front and the source line behind vary, so the fixed middle is compared.
    // Positions 4 and 10 below fit a date written YYYY-MM-DD and followed by T.
    EXPECT_NE(first.find(" error Network: Clear token failed reason=keychain (LoggerTests.cpp:"), std::string::npos)
        << first;
    EXPECT_EQ(first[4], '-');
    EXPECT_EQ(first[10], 'T');
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find('\n', firstEnd + 1), text.size() - 1);  // exactly two lines
    EXPECT_EQ(recorder->count(), 2u);
}

TEST(LoggerTest, RecordingHandlerKeepsEveryEntryFromManyThreads) {
    auto recorder = std::make_shared<RecordingLogHandler>();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // t is captured by value because the loop goes on changing it. Notice is above the default
        // info level, so nothing is filtered and 8 threads of 100 calls give 800 entries.
        threads.emplace_back([recorder, t] {
            Logger logger("thread" + std::to_string(t), recorder);
            for (int i = 0; i < 100; ++i) logger.notice("entry");
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(recorder->count(), 800u);
    EXPECT_EQ(recorder->entries(Level::notice).size(), 800u);
    recorder->clear();
    EXPECT_EQ(recorder->count(), 0u);
}

TEST(LogLevelTest, NamesRoundTrip) {
    for (const auto level : allLevels) EXPECT_EQ(levelFromString(toString(level)), level);
    EXPECT_FALSE(levelFromString("verbose").has_value());
}

}  // namespace
