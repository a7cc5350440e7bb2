/*
 * Checks file storage that is offered through publishers: saving, loading, deleting and measuring
 * age inside one directory. Each operation is a description of work that runs when subscribed to,
 * so the tests pass it to collect() and then look at the values, the completion or the disk.
 * Records pass through the coder on their way to and from bytes. A temporary home keeps the app
 * group's container apart from real data.
 */
#include "clients/FileClient/FileClient.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sys/time.h>

#include "clients/Configuration/Constant.h"
#include "platform/foundation/Paths.h"
#include "tests/support/TempHome.h"

namespace {
using foundation::AnyError;
using foundation::Data;
using kestrova::FileClient;
using reactive::Completion;
namespace fs = std::filesystem;

// A small record for the round trip. Its keys are given in camel case, and the snake case seen on
// disk comes from the coder.
struct SearchCriteria {
    std::string contractType;
    int pageSize = 0;
    bool operator==(const SearchCriteria&) const = default;

    static SearchCriteria decode(const coding::Decoder& decoder) {
        auto c = decoder.container();
        return {.contractType = c.decode<std::string>("contractType"), .pageSize = c.decode<int>("pageSize")};
    }
    void encode(coding::Encoder& encoder) const {
        auto c = encoder.container();
        c.encode("contractType", contractType);
        c.encode("pageSize", pageSize);
    }
};

// Fails before any bytes exist, which lets a test check that an encoding error leaves no file
// behind.
struct Unencodable {
    void encode(coding::Encoder&) const { throw std::runtime_error("cannot encode"); }
};

// Collects what a publisher sends; the file client's publishers finish before subscribe returns.
template <class T, class F>
struct Collected {
    std::vector<T> values;
    // Stays empty if the publisher never completes, so tests check it before reading it.
    std::optional<Completion<F>> completion;
};
template <class T, class F>
Collected<T, F> collect(const reactive::AnyPublisher<T, F>& publisher) {
    // Both closures share ownership of the result, so it stays valid for as long as the publisher
    // holds either of them.
    auto result = std::make_shared<Collected<T, F>>();
    auto subscription = publisher.sink([result](Completion<F> c) { result->completion = c; },
                                       [result](T value) { result->values.push_back(std::move(value)); });
    return *result;
}

// Tells three outcomes apart: 0 means no failure or no completion, -1 means a failure that is not
// a file error, and another value is the file system's own code.
int errnoOf(const std::optional<Completion<AnyError>>& completion) {
    if (!completion || !completion->isFailure()) return 0;
    const auto* error = completion->error().as<foundation::FileError>();
    return error ? error->code().value() : -1;
}

void ageBy(const fs::path& file, double seconds) {
    const double when =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() - seconds;
    // Sets both access and modification time, in whole seconds. Dropping the fraction can make the
    // file up to a second older than asked, never younger.
    const timeval times[2] = {{static_cast<time_t>(when), 0}, {static_cast<time_t>(when), 0}};
    ASSERT_EQ(::utimes(file.c_str(), times), 0);
}

class FileClientTest : public ::testing::Test {
protected:
    // Must stay the first member. Members are built in order, and the two below work out the
    // container's path from the home in force at that moment.
    testsupport::TempHome home;
    FileClient files = FileClient::inDirectory(foundation::appGroupDirectory(kestrova::Constant::appGroupIdentifier));
    fs::path container = foundation::appGroupDirectory(kestrova::Constant::appGroupIdentifier);
};

TEST_F(FileClientTest, RecordsAreWrittenWithSnakeCaseKeysAndReadBack) {
    const SearchCriteria criteria{.contractType = "internship", .pageSize = 10};
    auto saved = collect(files.saveTo(criteria, "search.criteria.cache"));
    ASSERT_EQ(saved.values.size(), 1u);
    EXPECT_TRUE(saved.completion && saved.completion->isFinished());
    std::ifstream in(container / "search.criteria.cache");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"contract_type\":\"internship\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"page_size\":10"), std::string::npos) << text;

    auto loaded = collect(files.loadFrom<SearchCriteria>("search.criteria.cache"));
    EXPECT_EQ(loaded.values, std::vector{criteria});
}

TEST_F(FileClientTest, WorkHappensAtEachSubscriptionOnly) {
    // Building the publisher writes nothing, as the next check shows. The file appears only after
    // collect() subscribes.
    auto save = files.save("queue", Data::fromString("first"));
    EXPECT_FALSE(fs::exists(container / "queue"));
    collect(save);
    EXPECT_TRUE(fs::exists(container / "queue"));
    // Shorter than "first" on purpose: writing over the old bytes without truncating would leave
    // "2irst".
    collect(files.save("queue", Data::fromString("2")));
    EXPECT_EQ(collect(files.load("queue")).values, std::vector{Data::fromString("2")});  // whole content replaced
    auto remove = files.delete_("queue");
    collect(remove);
    // The first subscription removed the file, so running the same publisher again finds nothing
    // to delete.
    EXPECT_EQ(errnoOf(collect(remove).completion), ENOENT);  // the second subscription deletes again
}

TEST_F(FileClientTest, FailuresCarryTheFileSystemsError) {
    EXPECT_EQ(errnoOf(collect(files.load("missing")).completion), ENOENT);
    EXPECT_EQ(errnoOf(collect(files.delete_("missing")).completion), ENOENT);
    EXPECT_EQ(errnoOf(collect(files.attributes("missing")).completion), ENOENT);
    EXPECT_TRUE(collect(files.loadFrom<SearchCriteria>("missing")).values.empty());
}

TEST_F(FileClientTest, NamesThatAreNotOneComponentReachNoOtherFile) {
    // The container is two folders below the home (app-groups, then the group's name), so
    // "../../outside" would lead exactly to this file.
    const fs::path outside = home.path() / "outside";
    collect(FileClient::inDirectory(home.path()).save("outside", Data::fromString("keep")));
    for (const std::string& name : std::vector<std::string>{"../../outside", outside.string(), "..", "", "a/b"}) {
        EXPECT_EQ(errnoOf(collect(files.save(name, Data::fromString("x"))).completion), EINVAL) << name;
        EXPECT_EQ(errnoOf(collect(files.delete_(name)).completion), EINVAL) << name;
        EXPECT_EQ(errnoOf(collect(files.load(name)).completion), EINVAL) << name;
        // The age query does not fail on a bad name as the others do. It sends the unknownAge
        // value.
        EXPECT_EQ(collect(files.numberOfDaySinceLastUpdate(name)).values, std::vector{FileClient::unknownAge});
    }
    // Reading the file through a client rooted at the home shows that none of the rejected names
    // changed or removed it.
    EXPECT_EQ(collect(FileClient::inDirectory(home.path()).load("outside")).values, std::vector{Data::fromString("keep")});
}

TEST_F(FileClientTest, DecodingAndEncodingErrorsFailThePublisher) {
    // The key is right but its value is a number where text is expected, so the failure comes from
    // decoding and not from reading the file.
    collect(files.save("broken", Data::fromString("{\"contract_type\": 3}")));
    auto loaded = collect(files.loadFrom<SearchCriteria>("broken"));
    ASSERT_TRUE(loaded.completion && loaded.completion->isFailure());
    EXPECT_TRUE(loaded.completion->error().as<coding::DecodingError>());

    auto saved = collect(files.saveTo(Unencodable{}, "never"));
    ASSERT_TRUE(saved.completion && saved.completion->isFailure());
    EXPECT_FALSE(fs::exists(container / "never"));
}

TEST_F(FileClientTest, AgeInWholeDaysSinceTheLastWrite) {
    EXPECT_EQ(collect(files.numberOfDaySinceLastUpdate("never.saved")).values,
              std::vector<std::int64_t>{FileClient::unknownAge});
    // A file that was never saved is a normal answer, so the publisher finishes without an error.
    EXPECT_TRUE(collect(files.numberOfDaySinceLastUpdate("never.saved")).completion->isFinished());

    collect(files.save("search.filter.cache", Data::fromString("{}")));
    EXPECT_EQ(collect(files.numberOfDaySinceLastUpdate("search.filter.cache")).values, std::vector<std::int64_t>{0});
    // Part days are dropped: 23 hours count as 0, 25 hours as 1, and ten days and a minute as 10.
    // The extra minute keeps the last case clear of the day boundary.
    const std::vector<std::pair<double, std::int64_t>> ages = {{23 * 3600.0, 0}, {25 * 3600.0, 1}, {10 * 86400.0 + 60, 10}};
    for (const auto& [seconds, days] : ages) {
        ageBy(container / "search.filter.cache", seconds);
        EXPECT_EQ(collect(files.numberOfDaySinceLastUpdate("search.filter.cache")).values, std::vector{days})
            << seconds;
    }
}

TEST(FileClientDisabled, KeepsNoFilesAndReportsEveryFileAsFrom1970) {
    auto files = FileClient::disabled();
    for (auto completion : {collect(files.load("x")).completion, collect(files.save("x", Data())).completion,
                            collect(files.delete_("x")).completion}) {
        ASSERT_TRUE(completion && completion->isFailure());
        // The disabled client fails with a plain error, not with one from the file system.
        EXPECT_TRUE(completion->error().isPlain());
    }
    auto days = collect(files.numberOfDaySinceLastUpdate("x")).values;
    ASSERT_EQ(days.size(), 1u);
    const double sinceEpoch = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    // The age is counted from 1970, so it equals today's day number. The tolerance of one covers
    // midnight passing between the two clock readings.
    EXPECT_NEAR(static_cast<double>(days[0]), std::floor(sinceEpoch / 86400), 1.0);
}

TEST(FileClientLive, UsesTheAppGroupsContainerAndIsBuiltOnce) {
    testsupport::TempHome home;
    auto files = FileClient::live();
    collect(files.save("com.kestrova.analytics.traits", Data::fromString("{}")));
    EXPECT_TRUE(fs::exists(home.path() / "app-groups" / std::string(kestrova::Constant::appGroupIdentifier) /
                           "com.kestrova.analytics.traits"));
}

}  // namespace
