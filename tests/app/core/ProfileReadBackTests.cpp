// What the session still owes its screens of the server's state: a profile read-back that failed,
// and the result of an online test whose page was closed before the result was recorded. Each is
// read again when asked, one read at a time, until it is read, for its own session only.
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
    EXPECT_EQ(reads.count(), 1u);
    EXPECT_EQ(resultReads.count(), 1u);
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
    const kestrova::OrlennaResult taken{{{"Autonomy", 72}},
                                        kestrova::ProtobufTimestamp(foundation::Date::fromTimeIntervalSince1970(1'767'225'600)),
                                        *foundation::URL::fromString("https://tests.kestrova.test/orlenna")};
    results.send(InnoTestsResult{OrlennaState::result(taken), TavinState::empty()});
    resultReads.answer(2, reactive::Unit{});
    settle();
    kestrova::readAwaitedInnoTestResults();
    EXPECT_EQ(resultReads.count(), 3u) << "its result is there; the Tavin test was never closed";
}
