/*
 * Tests the session manager without launching the app: what subscribers receive, what a logout
 * publishes, how a profile record left in the shared defaults is consumed, and when an answered
 * profile may enter the session. Sessions are sent through sessionSubject and observed through
 * publisher, which starts a new subscriber with the current one. The hand-over works first on its
 * own queue and then on the main queue, and the tests run both by hand in that order. Code that
 * looks up the environment finds the fixture's override.
 */
#include <functional>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/core/AppEnvironment.h"
#include "app/core/SessionManager.h"
#include "app/core/SignedInProfile.h"
#include "monitoring/Monitoring.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/dispatch/QueueScheduler.h"
#include "platform/reactive/Just.h"
#include "services/Services/Services.h"
#include "tests/UserProfileService/ProfileTestSupport.h"
#include "tests/support/MonitoringProbe.h"
#include "tests/support/PublisherRecorder.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualMainQueue.h"

using kestrova::Session;
using kestrova::SessionManager;
using Kind = kestrova::Session::State::Kind;

namespace {

kestrova::UserProfile profileFrom(const nlohmann::json& json) {
    return profiletest::decodeAnswer<kestrova::UserProfile>(json);
}

// With clearFails, only clearing the token is replaced by a failure. Its text comes back in the
// logout test, which expects it in the log entry.
kestrova::KeychainClient keychain(bool clearFails) {
    auto client = kestrova::KeychainClient::mock(false, std::nullopt);
    if (clearFails) {
        client.clearToken = [] {
            return reactive::Result<reactive::Unit, kestrova::KeychainAccessorError>::failure(
                kestrova::KeychainAccessorError::unhandledError("item locked"));
        };
    }
    return client;
}

class SessionManagerTest : public ::testing::Test {
protected:
    SessionManagerTest()
        : environment(kestrova::AppEnvironment{
              .monitoring = std::make_shared<kestrova::Monitoring>(probe.monitoring("com.kestrova.app"))}) {}

    // The manager is given the fixture's queue, since activate() waits on that queue and would
    // otherwise not wait for the hand-over. Each call makes a manager whose session is not
    // determined yet.
    std::shared_ptr<SessionManager> makeManager(bool clearFails = false) {
        auto manager = std::make_shared<SessionManager>(keychain(clearFails));
        manager->handOverQueue = handOverQueue;
        return manager;
    }
    // Takes raw bytes and not a profile, so that a test can also leave a record that cannot be
    // decoded.
    void leaveRecord(const std::string& bytes) {
        foundation::UserDefaults::suite(SessionManager::kSharedSuiteName)
            ->set(foundation::PropertyList(foundation::Data::fromString(bytes)), SessionManager::kUserProfileKey);
    }
    // Tells whether the key still holds anything, readable or not.
    bool recordWaiting() {
        return foundation::UserDefaults::suite(SessionManager::kSharedSuiteName)
            ->object(SessionManager::kUserProfileKey)
            .has_value();
    }
    // The hand-over's background step, then what it left for the main queue.
    void activate(SessionManager& manager) {
        // The order matters: the background step is what queues work for the main queue, so
        // running the main queue first could find nothing to do.
        manager.updateProfileFromSharedDefaults();
        handOverQueue.sync([] {});
        mainQueue.runUntilIdle();
    }

    // Members are built from top to bottom and destroyed in reverse. The probe has to stand before
    // the environment, whose initialiser uses it, and the temporary home outlives everything below
    // it.
    testsupport::TempHome home;
    dispatch::VirtualMainQueue mainQueue;
    testsupport::MonitoringProbe probe;
    kestrova::AppEnvironment::TestOverride environment;
    dispatch::DispatchQueue handOverQueue{"test.handover"};
};

}  // namespace

TEST_F(SessionManagerTest, ANewSubscriberGetsTheCurrentSessionAtOnce) {
    auto manager = makeManager();
    auto first = reactivetest::record(manager->publisher);
    ASSERT_EQ(first.values().size(), 1u);
    EXPECT_EQ(first.values()[0], (Session{Session::State::notDetermined(), Session::Event::initialisation}));
    // A session that is not determined holds no profile, and asking for one throws instead of
    // returning an empty profile.
    EXPECT_THROW(manager->currentUserProfile(), std::logic_error);

    const auto profile = profileFrom(profiletest::profileJson());
    manager->sessionSubject.send({Session::State::updated(profile), Session::Event::login});
    // This subscriber comes after the login and gets one value, the login. The initial session is
    // not replayed to it.
    auto late = reactivetest::record(manager->publisher);
    ASSERT_EQ(late.values().size(), 1u);
    EXPECT_EQ(late.values()[0].event, Session::Event::login);
    EXPECT_EQ(manager->currentUserProfile(), profile);
}

TEST_F(SessionManagerTest, StatesCompareByCaseAndWholeProfile) {
    auto json = profiletest::profileJson();
    const auto profile = profileFrom(json);
    // Only the first name changes and the user id stays, so the inequality below shows that the
    // whole profile is compared.
    json["first_name"] = "Léonie";
    const auto other = profileFrom(json);
    EXPECT_EQ(Session::State::notDetermined(), Session::State::notDetermined());
    EXPECT_EQ(Session::State::updated(profile), Session::State::updated(profile));
    EXPECT_NE(Session::State::updated(profile), Session::State::updated(other));
    EXPECT_NE(Session::State::updated(profile), Session::State::loggedOut());
}

TEST_F(SessionManagerTest, LogoutPublishesLoggedOutEvenWhenTheTokenStaysAndSaysSoOnce) {
    for (const bool clearFails : {false, true}) {
        SCOPED_TRACE(clearFails);
        // The probe is shared by both rounds, so an entry from one must not be counted in the
        // other.
        probe.logs->clear();
        auto manager = makeManager(clearFails);
        auto sessions = reactivetest::record(manager->publisher);
        manager->didLogout();
        // The first value is the current session given on subscribing, so the logout itself
        // published exactly one, even when the token could not be cleared.
        ASSERT_EQ(sessions.values().size(), 2u);
        EXPECT_EQ(sessions.values()[1], (Session{Session::State::loggedOut(), Session::Event::logout}));
        const auto entries = probe.logs->entries();
        ASSERT_EQ(entries.size(), clearFails ? 1u : 0u);
        if (clearFails) {
            EXPECT_EQ(entries[0].message, "Clear token failed");
            EXPECT_EQ(entries[0].metadata.at("error").description(),
                      kestrova::KeychainAccessorError::unhandledError("item locked").what());
        }
    }
}

TEST_F(SessionManagerTest, TheHandOverReachesTheSignedInStudentOnceAndIsConsumedEitherWay) {
    auto json = profiletest::profileJson();
    const auto signedIn = profileFrom(json);
    // The same JSON is edited in steps: signedIn was decoded before the CV was added, uploaded is
    // the same student with the CV, and someoneElse differs from uploaded in the user id alone.
    json["resume"] = {{"file_name", "cv-2026.pdf"}, {"url", "https://files.kestrova.test/cv-2026.pdf"}};
    const std::string uploaded = json.dump();
    json["user_id"] = "9A9A9A9A-4D5E-4F60-8A9B-0C1D2E3F4A5B";
    const std::string someoneElse = json.dump();

    struct Case {
        const char* name;
        bool signedInFirst;
        std::string record;
        // True when the record should lead to one more session. The record has to disappear in
        // either case.
        bool published;
    };
    const Case cases[] = {
        {"the signed-in student's record", true, uploaded, true},
        {"another student's record", true, someoneElse, false},
        {"nobody signed in", false, uploaded, false},
        {"not JSON", true, "%PDF-1.4", false},
        {"JSON but no profile", true, R"({"user_id": 3})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto manager = makeManager();
        // The server's profile, read back when the record is the signed-in student's.
        std::size_t reads = 0;
        auto services = std::make_shared<kestrova::Services>();
        // Counts how often the server is asked and answers with the profile that has the CV.
        services->userProfile.getProfile = [&reads, read = profileFrom(nlohmann::json::parse(uploaded))] {
            ++reads;
            return reactive::Just(read).setFailureType<kestrova::UserProfileServiceError>().eraseToAnyPublisher();
        };
        // Starts from the fixture's environment, so monitoring stays the same, and replaces the
        // parts this case needs. The override lasts until the end of the round.
        kestrova::AppEnvironment value = environment.value();
        value.sessionManager = manager;
        value.services = services;
        value.scheduler = dispatch::mainScheduler();
        kestrova::AppEnvironment::TestOverride scope(std::move(value));
        // The sign-in is sent before recording starts, so the recorder begins with one value in
        // every case and a second one can come only from the hand-over.
        if (c.signedInFirst) manager->sessionSubject.send({Session::State::updated(signedIn), Session::Event::login});
        auto sessions = reactivetest::record(manager->publisher);
        leaveRecord(c.record);

        activate(*manager);
        EXPECT_FALSE(recordWaiting());
        ASSERT_EQ(sessions.values().size(), c.published ? 2u : 1u);
        if (c.published) {
            EXPECT_EQ(sessions.values()[1].event, Session::Event::profileUpdated);
            // The signed-in profile was decoded before this CV was added, so the name shows that
            // the newer profile reached the session.
            EXPECT_EQ(sessions.values()[1].state.profile()->resume->fileName, "cv-2026.pdf");
        }
        activate(*manager);  // a second activation finds nothing
        EXPECT_EQ(sessions.values().size(), c.published ? 2u : 1u);
        // Counted over both activations: a record that is unreadable, belongs to someone else or
        // finds nobody signed in does not cause a request.
        EXPECT_EQ(reads, c.published ? 1u : 0u);
    }
}

// Sessions are the main queue's: a send from another thread (a service's answer handled where it
// arrives) stops a debug build, naming the subject, instead of reaching subscribers there.
TEST_F(SessionManagerTest, ASessionSentOffTheMainThreadStopsADebugBuild) {
#ifdef NDEBUG
    GTEST_SKIP() << "the check is a debug-build check";
#else
    // This style runs the test program afresh for the dying statement instead of only forking,
    // which suits a statement that starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto manager = makeManager();
    // The join is part of the statement, so the child process stays alive until the thread has
    // made its call.
    EXPECT_DEATH(std::thread([&] { manager->didLogout(); }).join(),
                 "SessionManager::sessionSubject.send ran off the main thread");
    // The death happened in a child process, so this manager is untouched and can still log out
    // here.
    manager->didLogout();
    EXPECT_EQ(manager->sessionSubject.value().event, Session::Event::logout) << "the main thread may";
#endif
}

namespace {

// The session manager in the environment, as the screens reach it.
class ProfileHandBackTest : public SessionManagerTest {
protected:
    // The manager is built by its member initialiser after the base fixture and before this body,
    // so it is ready to be put in the environment.
    ProfileHandBackTest() { environment.value().sessionManager = manager; }
    void signIn(const kestrova::UserProfile& profile) { manager->sessionSubject.send({Session::State::updated(profile), Session::Event::login}); }

    std::shared_ptr<SessionManager> manager = makeManager();
};

}  // namespace

// A profile a request answered reaches the session only while the session still belongs to the
// student who sent the request: a logout or another sign-in meanwhile drops it, and says so.
TEST_F(ProfileHandBackTest, AnAnswerReachesTheSessionOnlyWhileItBelongsToTheStudentWhoSentIt) {
    auto json = profiletest::profileJson();
    const auto student = profileFrom(json);
    json["first_name"] = "Renamed";
    const auto answered = profileFrom(json);
    // The other student's profile keeps the new first name, so the user id is what sets it apart
    // from the answered one.
    json["user_id"] = "9A9A9A9A-4D5E-4F60-8A9B-0C1D2E3F4A5B";
    const auto otherStudent = profileFrom(json);
    auto changed = student;
    changed.lastName = "Changed elsewhere";

    struct Case {
        const char* name;
        bool signedInWhenSent;
        // Runs after the sender is noted and before the answer is published, as events during a
        // request would.
        std::function<void()> meanwhile;
        bool reaches;
    };
    const std::vector<Case> cases = {
        {"nothing meanwhile", true, [] {}, true},
        {"another change of the same student's profile", true,
         [&] { manager->sessionSubject.send({Session::State::updated(changed), Session::Event::profileUpdated}); }, true},
        {"a logout", true, [&] { manager->didLogout(); }, false},
        {"a logout, then another student signs in", true, [&] {
             manager->didLogout();
             signIn(otherStudent);
         }, false},
        {"a logout, then the same student signs in again", true, [&] {
             // The user id is the same again, and the answer is still dropped. The sender
             // therefore stands for one sign-in and not just for a student.
             manager->didLogout();
             signIn(student);
         }, false},
        {"nobody was signed in", false, [&] { signIn(student); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The manager is shared by all cases, so each starts logged out, and the log is cleared
        // after that logout.
        manager->didLogout();
        probe.logs->clear();
        if (c.signedInWhenSent) signIn(student);
        // The owner must be taken before meanwhile() runs. In the last case nobody is signed in at
        // this point, and the student who signs in afterwards does not count as the sender.
        const auto sender = kestrova::sessionOwner();
        c.meanwhile();
        // Taken after meanwhile(), so a dropped answer is compared with the session those events
        // left behind.
        const auto before = manager->sessionSubject.value();

        EXPECT_EQ(kestrova::publishProfile(answered, sender), c.reaches);
        const auto after = manager->sessionSubject.value();
        const auto dropped = probe.logs->messages();
        if (c.reaches) {
            // The answer replaces the whole profile: in the second case the last name "Changed
            // elsewhere" gives way to the one in the answer.
            EXPECT_EQ(after, (Session{Session::State::updated(answered), Session::Event::profileUpdated}));
            EXPECT_TRUE(dropped.empty());
        } else {
            EXPECT_EQ(after, before) << "the session is left as it is";
            ASSERT_EQ(dropped, std::vector<std::string>{"Answered profile dropped: the session changed since its request was sent"});
            // The answered profile has the same user id as student, since only its first name was
            // changed.
            EXPECT_EQ(probe.logs->entries()[0].metadata.at("userId").description(), student.userId.uuidString());
        }
    }
}
