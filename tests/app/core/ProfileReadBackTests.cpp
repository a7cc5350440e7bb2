// What the session still owes its screens of the server's state: a profile read-back that failed,
// and the result of an online test whose page was closed before the result was recorded. Each is
// read again when asked, one read at a time, until it is read, for its own session only; a missing
// result is also read again by itself, a few times, after growing waits.
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/AppEnvironment.h"
#include "app/core/SessionManager.h"
#include "app/core/SignedInProfile.h"
#include "app/core/WritesOnTheirWay.h"
#include "monitoring/Monitoring.h"
#include "platform/dispatch/QueueScheduler.h"
#include "platform/foundation/URL.h"
#include "platform/reactive/CurrentValueSubject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "services/Services/Services.h"
#include "tests/UserProfileService/ProfileTestSupport.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualMainQueue.h"

using kestrova::Session;

namespace {

// Calls that answer when the test says: each call made is one subject, answered or failed by index.
template <class Output, class Failure>
class HeldCalls {
public:
    reactive::AnyPublisher<Output, Failure> call() {
        calls_.push_back(std::make_shared<reactive::PassthroughSubject<Output, Failure>>());
        return calls_.back()->eraseToAnyPublisher();
    }
    std::size_t count() const { return calls_.size(); }
    void answer(std::size_t index, const Output& value) {
        calls_.at(index)->send(value);
        calls_.at(index)->send(reactive::Completion<Failure>::finished());
    }
    void fail(std::size_t index, Failure error) { calls_.at(index)->send(reactive::Completion<Failure>::failure(std::move(error))); }
    void finish(std::size_t index) { calls_.at(index)->send(reactive::Completion<Failure>::finished()); }

private:
    std::vector<std::shared_ptr<reactive::PassthroughSubject<Output, Failure>>> calls_;
};

class ProfileReadBackTest : public ::testing::Test {
protected:
    ProfileReadBackTest() {
        services->userProfile.getProfile = [this] { return reads.call(); };
        services->userProfile.syncInnoTests = [this] { return resultReads.call(); };
        services->userProfile.innoTestsResult = results.eraseToAnyPublisher();
        kestrova::AppEnvironment value;
        value.monitoring = std::make_shared<kestrova::Monitoring>(kestrova::Monitoring::disabled());
        value.sessionManager = manager;
        value.services = services;
        value.scheduler = dispatch::mainScheduler();
        environment.emplace(std::move(value));
        signIn(profiletest::profileJson());
    }
    void signIn(const nlohmann::json& json) {
        manager->sessionSubject.send(
            {Session::State::updated(profiletest::decodeAnswer<kestrova::UserProfile>(json)), Session::Event::login});
    }
    void logOut() { manager->sessionSubject.send({Session::State::loggedOut(), Session::Event::logout}); }
    kestrova::UserProfile named(const char* firstName) {
        auto json = profiletest::profileJson();
        json["first_name"] = firstName;
        return profiletest::decodeAnswer<kestrova::UserProfile>(json);
    }
    void settle() { mainQueue.runUntilIdle(); }

    testsupport::TempHome home;
    dispatch::VirtualMainQueue mainQueue;
    std::shared_ptr<kestrova::SessionManager> manager =
        std::make_shared<kestrova::SessionManager>(kestrova::KeychainClient::mock(false, std::nullopt));
    std::shared_ptr<kestrova::Services> services = std::make_shared<kestrova::Services>();
    HeldCalls<kestrova::UserProfile, kestrova::UserProfileServiceError> reads;
    HeldCalls<reactive::Unit, reactive::Never> resultReads;
    reactive::CurrentValueSubject<std::optional<kestrova::InnoTestsResult>, reactive::Never> results{std::nullopt};
    std::optional<kestrova::AppEnvironment::TestOverride> environment;
};

const kestrova::UserProfileServiceError kFailed = kestrova::UserProfileServiceError::unknown();

kestrova::OrlennaResult orlennaTaken() {
    return {{{"Autonomy", 72}}, kestrova::ProtobufTimestamp(foundation::Date::fromTimeIntervalSince1970(1'767'225'600)),
            *foundation::URL::fromString("https://tests.kestrova.test/orlenna")};
}

}  // namespace

// A failed read-back is owed: asked again, it is sent once while on its way, and again after it
// failed, until one succeeds; a read-back that a later one overtook owes nothing, the later decides.
TEST_F(ProfileReadBackTest, AFailedReadBackIsSentAgainOneAtATimeUntilOneSucceeds) {
    kestrova::readProfileBackIfOwed();
    EXPECT_EQ(reads.count(), 0u) << "nothing failed";

    kestrova::readProfileBack();
    kestrova::readProfileBack();  // overtakes the first
    reads.fail(0, kFailed);
    settle();
    kestrova::readProfileBackIfOwed();
    EXPECT_EQ(reads.count(), 2u) << "the later read-back is on its way and decides";
    reads.fail(1, kFailed);
    settle();

    kestrova::readProfileBackIfOwed();
    kestrova::readProfileBackIfOwed();
    EXPECT_EQ(reads.count(), 3u) << "sent once while it is on its way";
    reads.fail(2, kFailed);
    settle();
    kestrova::readProfileBackIfOwed();
    ASSERT_EQ(reads.count(), 4u);
    reads.answer(3, named("Server"));
    settle();
    EXPECT_EQ(manager->currentUserProfile(), named("Server"));
    kestrova::readProfileBackIfOwed();
    EXPECT_EQ(reads.count(), 4u) << "read: nothing is owed any more";
}

// What a session owes goes with it: after a logout and a sign-in (the same student's included), a
// read-back or an awaited result of the session before is not read again.
TEST_F(ProfileReadBackTest, WhatIsOwedBelongsToTheSessionThatFailedToReadIt) {
    kestrova::readProfileBack();
    reads.fail(0, kFailed);
    kestrova::readInnoTestResultsAfterTest(kestrova::InnoTest::orlenna(kestrova::InnoTest::Destination::test));
    results.send(kestrova::InnoTestsResult{kestrova::OrlennaState::empty(), kestrova::TavinState::empty()});
    resultReads.answer(0, reactive::Unit{});
    settle();

    logOut();
    signIn(profiletest::profileJson());
    kestrova::readProfileBackIfOwed();
    kestrova::readAwaitedInnoTestResults();
    mainQueue.advance(3600);
    EXPECT_EQ(reads.count(), 1u);
    EXPECT_EQ(resultReads.count(), 1u) << "nor read again by itself after a wait";
}

// Reading her online tests' results changes nothing of hers: a logout does not wait for it, and a
// quit during it keeps nothing to tell.
TEST_F(ProfileReadBackTest, ReadingTheOnlineTestsResultsIsNotOneOfHerWrites) {
    kestrova::readInnoTestResultsAfterTest(kestrova::InnoTest::orlenna(kestrova::InnoTest::Destination::test));
    ASSERT_EQ(resultReads.count(), 1u);
    const auto& writes = kestrova::WritesOnTheirWay::shared();
    EXPECT_FALSE(writes.hasOnTheirWay(kestrova::currentSession()));
    EXPECT_TRUE(writes.unanswered(kestrova::currentSession()).empty());
    resultReads.answer(0, reactive::Unit{});
    settle();
}

// An online test closed before its result was recorded: its results are read again when asked, one
// read at a time, until that test's result is there; the other test's missing result is not awaited.
TEST_F(ProfileReadBackTest, AnOnlineTestsResultIsReadAgainUntilItIsThere) {
    using kestrova::InnoTestsResult;
    using kestrova::OrlennaState;
    using kestrova::TavinState;
    const InnoTestsResult none{OrlennaState::empty(), TavinState::empty()};
    kestrova::readAwaitedInnoTestResults();
    EXPECT_EQ(resultReads.count(), 0u) << "no test was closed";

    kestrova::readInnoTestResultsAfterTest(kestrova::InnoTest::orlenna(kestrova::InnoTest::Destination::test));
    ASSERT_EQ(resultReads.count(), 1u);
    kestrova::readAwaitedInnoTestResults();
    EXPECT_EQ(resultReads.count(), 1u) << "one read at a time";
    results.send(none);
    resultReads.answer(0, reactive::Unit{});
    settle();
    EXPECT_EQ(resultReads.count(), 2u) << "asked while a read was on its way, which found nothing: read again after it";

    kestrova::readAwaitedInnoTestResults();
    ASSERT_EQ(resultReads.count(), 2u) << "one read at a time";
    results.send(none);
    resultReads.finish(1);
    settle();
    kestrova::readAwaitedInnoTestResults();
    ASSERT_EQ(resultReads.count(), 3u);
    results.send(InnoTestsResult{OrlennaState::result(orlennaTaken()), TavinState::empty()});
    resultReads.answer(2, reactive::Unit{});
    settle();
    kestrova::readAwaitedInnoTestResults();
    EXPECT_EQ(resultReads.count(), 3u) << "its result is there; the Tavin test was never closed";
}

// A read that leaves the awaited result missing (it failed, or the result is not recorded yet) is
// followed by a few reads the app makes by itself, each after a longer wait than the one before and
// all soon over; then none until a screen asks again, which starts them anew. Once the result is
// read, no read follows.
TEST_F(ProfileReadBackTest, AMissingResultIsReadAgainByItselfAfterGrowingWaitsAFewTimes) {
    using kestrova::InnoTestsResult;
    using kestrova::OrlennaState;
    using kestrova::TavinState;
    const InnoTestsResult none{OrlennaState::empty(), TavinState::empty()};
    const auto answerTheLatest = [&](const InnoTestsResult& result) {
        results.send(result);
        resultReads.answer(resultReads.count() - 1, reactive::Unit{});
        settle();
    };
    // The seconds until the app reads the results by itself; none within an hour.
    const auto nextReadIn = [&]() -> std::optional<int> {
        const auto before = resultReads.count();
        for (int second = 1; second <= 3600; ++second) {
            mainQueue.advance(1);
            if (resultReads.count() > before) return second;
        }
        return std::nullopt;
    };

    kestrova::readInnoTestResultsAfterTest(kestrova::InnoTest::orlenna(kestrova::InnoTest::Destination::test));
    std::vector<int> waits;
    for (answerTheLatest(none); const auto wait = nextReadIn(); answerTheLatest(none)) {
        waits.push_back(*wait);
        ASSERT_LT(waits.size(), 10u) << "the reads never stop";
    }
    ASSERT_GE(waits.size(), 2u);
    for (std::size_t i = 1; i < waits.size(); ++i) EXPECT_GT(waits[i], waits[i - 1]) << "the waits grow";
    int total = 0;
    for (const int wait : waits) total += wait;
    EXPECT_LE(total, 60) << "over while she is likely still on the screen she came back to";

    const auto before = resultReads.count();
    kestrova::readAwaitedInnoTestResults();
    ASSERT_EQ(resultReads.count(), before + 1) << "a screen asks again";
    answerTheLatest(none);
    EXPECT_EQ(nextReadIn(), waits.front()) << "the tries start anew";

    answerTheLatest(InnoTestsResult{OrlennaState::result(orlennaTaken()), TavinState::empty()});
    EXPECT_EQ(nextReadIn(), std::nullopt) << "the result is read";
}
