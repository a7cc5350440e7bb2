// The session's changes of hands as the request pipeline hears them, and the profile the share
// extension hands over.
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "NetworkKit/SessionEpoch.h"
#include "UserProfileService/ProfileHandOver.h"
#include "app/core/AppEnvironment.h"
#include "app/core/SessionManager.h"
#include "app/core/SignedInProfile.h"
#include "monitoring/Monitoring.h"
#include "platform/foundation/SharedNotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/dispatch/QueueScheduler.h"
#include "platform/reactive/Just.h"
#include "platform/reactive/PassthroughSubject.h"
#include "services/Services/Services.h"
#include "tests/UserProfileService/ProfileTestSupport.h"
#include "tests/support/PublisherRecorder.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualMainQueue.h"

using kestrova::Session;
using kestrova::SessionEpoch;
using kestrova::SessionManager;

namespace {

kestrova::UserProfile handOverProfile(const nlohmann::json& json) {
    return profiletest::decodeAnswer<kestrova::UserProfile>(json);
}

class SessionHandOverTest : public ::testing::Test {
protected:
    SessionHandOverTest() {
        kestrova::AppEnvironment value;
        value.monitoring = std::make_shared<kestrova::Monitoring>(kestrova::Monitoring::disabled());
        environment.emplace(std::move(value));
    }

    std::shared_ptr<SessionManager> makeManager(
        kestrova::KeychainClient keychain = kestrova::KeychainClient::mock(false, std::nullopt)) {
        auto manager = std::make_shared<SessionManager>(std::move(keychain));
        manager->handOverQueue = handOverQueue;
        return manager;
    }
    // What the share extension writes after an upload.
    void leaveData(const foundation::Data& data) {
        foundation::UserDefaults::suite(SessionManager::kSharedSuiteName)
            ->set(foundation::PropertyList(data), SessionManager::kUserProfileKey);
    }
    bool handOverWaiting() {
        return foundation::UserDefaults::suite(SessionManager::kSharedSuiteName)
            ->object(SessionManager::kUserProfileKey)
            .has_value();
    }
    // The scene becomes active: the background read, then what it left for the main queue.
    void becomeActive(SessionManager& manager) {
        manager.updateProfileFromSharedDefaults();
        handOverQueue.sync([] {});
        mainQueue.runUntilIdle();
    }

    testsupport::TempHome home;
    dispatch::VirtualMainQueue mainQueue;
    std::optional<kestrova::AppEnvironment::TestOverride> environment;
    dispatch::DispatchQueue handOverQueue{"test.session.handover"};
};

}  // namespace

// A session that takes the signed-in student's place ends the pipeline's epoch (so a refresh still
// running for her ends); the launch's first answer and her own profile changes do not.
TEST_F(SessionHandOverTest, TheEpochEndsWhenTheSessionChangesHands) {
    auto json = profiletest::profileJson();
    const auto first = handOverProfile(json);
    json["first_name"] = "Renamed";
    const auto renamed = handOverProfile(json);
    json["user_id"] = "9A9A9A9A-4D5E-4F60-8A9B-0C1D2E3F4A5B";
    const auto second = handOverProfile(json);
    const Session launch{Session::State::notDetermined(), Session::Event::initialisation};
    const Session firstIn{Session::State::updated(first), Session::Event::login};
    const Session loggedOut{Session::State::loggedOut(), Session::Event::logout};

    struct Case {
        const char* name;
        Session before;
        Session after;
        bool ends;
    };
    const Case cases[] = {
        {"the launch signs the stored student in", launch, firstIn, false},
        {"the launch finds nobody", launch, loggedOut, true},
        {"her own profile change", firstIn, {Session::State::updated(renamed), Session::Event::profileUpdated}, false},
        {"a logout", firstIn, loggedOut, true},
        {"a sign-in after the logout", loggedOut, {Session::State::updated(second), Session::Event::login}, false},
        {"another student in her place", firstIn, {Session::State::updated(second), Session::Event::login}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto manager = makeManager();
        if (!(c.before == launch)) manager->sessionSubject.send(c.before);
        const auto epoch = SessionEpoch::shared()->current();
        manager->sessionSubject.send(c.after);
        EXPECT_EQ(SessionEpoch::shared()->current() != epoch, c.ends);
    }
}

// The logout ends the epoch before it clears the token: a refresh's save made under the epoch lands
// before the clear (which removes it) or not at all.
TEST_F(SessionHandOverTest, LogoutEndsTheEpochBeforeItClearsTheToken) {
    auto keychain = kestrova::KeychainClient::mock(false, std::nullopt);
    std::optional<SessionEpoch::Value> epochAtClear;
    keychain.clearToken = [&epochAtClear] {
        epochAtClear = SessionEpoch::shared()->current();
        return reactive::Result<reactive::Unit, kestrova::KeychainAccessorError>::success(reactive::Unit{});
    };
    auto manager = makeManager(keychain);
    manager->sessionSubject.send(
        {Session::State::updated(handOverProfile(profiletest::profileJson())), Session::Event::login});
    const auto before = SessionEpoch::shared()->current();
    manager->didLogout();
    ASSERT_TRUE(epochAtClear);
    EXPECT_GT(*epochAtClear, before);
}

// What the share extension hands over is its own answer, which reached it at a moment that says
// nothing of the server's order with the app's answers: the app reads the profile back from the
// server and shows that. An answer of the app whose request was on its way when a read-back arrived,
// or that arrived while a read-back was on its way, may be older or newer than it: the profile is
// read back again, and that last read is shown.
TEST_F(SessionHandOverTest, AHandedOverProfileIsReadBackFromTheServerInItsOrder) {
    auto json = profiletest::profileJson();
    json["first_name"] = "Before";
    const auto before = handOverProfile(json);
    json["resume"] = {{"file_name", "cv-2026.pdf"}, {"url", "https://files.kestrova.test/cv-2026.pdf"}};
    const auto uploaded = handOverProfile(json);  // the extension's answer: the old name
    json["first_name"] = "After";
    const auto server = handOverProfile(json);  // the server's: the rename and the upload
    json.erase("resume");
    const auto renamed = handOverProfile(json);  // the app's own answer, from before the upload

    enum class AppAnswer { none, sentBeforeReadBackArrives, arrivesBeforeReadBack };
    struct Case {
        const char* name;
        AppAnswer appAnswer;
        std::size_t reads;
    };
    const Case cases[] = {
        {"the record alone", AppAnswer::none, 1},
        {"the app's answer lands after the read-back", AppAnswer::sentBeforeReadBackArrives, 2},
        {"the app's answer lands while the read-back is on its way", AppAnswer::arrivesBeforeReadBack, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto manager = makeManager();
        std::vector<std::shared_ptr<reactive::PassthroughSubject<kestrova::UserProfile, kestrova::UserProfileServiceError>>>
            reads;
        auto services = std::make_shared<kestrova::Services>();
        services->userProfile.getProfile = [&reads] {
            reads.push_back(std::make_shared<
                            reactive::PassthroughSubject<kestrova::UserProfile, kestrova::UserProfileServiceError>>());
            return reads.back()->eraseToAnyPublisher();
        };
        kestrova::AppEnvironment value;
        value.monitoring = std::make_shared<kestrova::Monitoring>(kestrova::Monitoring::disabled());
        value.sessionManager = manager;
        value.services = services;
        value.scheduler = dispatch::mainScheduler();
        kestrova::AppEnvironment::TestOverride scope(std::move(value));
        const auto answer = [&](std::size_t read, const kestrova::UserProfile& profile) {
            ASSERT_LT(read, reads.size());
            reads[read]->send(profile);
            reads[read]->send(reactive::Completion<kestrova::UserProfileServiceError>::finished());
            mainQueue.runUntilIdle();
        };
        manager->sessionSubject.send({Session::State::updated(before), Session::Event::login});
        const auto sender = kestrova::sessionOwner();  // the app's rename leaves
        leaveData(kestrova::ProfileHandOver::encode(uploaded, foundation::Date::now()));

        becomeActive(*manager);
        EXPECT_FALSE(handOverWaiting()) << "the record is consumed";
        ASSERT_EQ(reads.size(), 1u) << "the handed-over profile is not read back from the server";
        EXPECT_EQ(manager->currentUserProfile(), before) << "the extension's answer is shown as it is";
        switch (c.appAnswer) {
            case AppAnswer::none:
                answer(0, server);
                break;
            case AppAnswer::sentBeforeReadBackArrives:
                answer(0, server);
                EXPECT_TRUE(kestrova::publishProfile(renamed, sender));
                break;
            case AppAnswer::arrivesBeforeReadBack:
                EXPECT_TRUE(kestrova::publishProfile(renamed, sender));
                answer(0, server);
                break;
        }
        ASSERT_EQ(reads.size(), c.reads);
        if (c.reads > 1) answer(1, server);
        EXPECT_EQ(manager->currentUserProfile(), server);
    }
}

// In the foreground the app reads a record as the extension says it wrote one, not only when it
// becomes active; once it has left the foreground, the next record waits for its return.
TEST_F(SessionHandOverTest, InTheForegroundARecordIsReadWhenTheExtensionSaysItWroteOne) {
    const auto profile = handOverProfile(profiletest::profileJson());
    auto manager = makeManager();
    std::size_t reads = 0;
    auto services = std::make_shared<kestrova::Services>();
    services->userProfile.getProfile = [&reads, profile] {
        ++reads;
        return reactive::Just<kestrova::UserProfile>(profile).setFailureType<kestrova::UserProfileServiceError>().eraseToAnyPublisher();
    };
    kestrova::AppEnvironment value;
    value.monitoring = std::make_shared<kestrova::Monitoring>(kestrova::Monitoring::disabled());
    value.sessionManager = manager;
    value.services = services;
    value.scheduler = dispatch::mainScheduler();
    kestrova::AppEnvironment::TestOverride scope(std::move(value));
    manager->sessionSubject.send({Session::State::updated(profile), Session::Event::login});
    const auto write = [&] {
        leaveData(kestrova::ProfileHandOver::encode(profile, foundation::Date::now()));
        foundation::SharedNotificationCenter::post(kestrova::kProfileHandOverNotification);
    };

    manager->startReadingHandOvers();
    handOverQueue.sync([] {});
    mainQueue.runUntilIdle();
    EXPECT_EQ(reads, 0u) << "nothing was waiting";
    write();
    ASSERT_TRUE(mainQueue.runUntil([&] { return reads == 1; }, 30)) << "the record written in the foreground was not read";
    EXPECT_FALSE(handOverWaiting());

    manager->stopReadingHandOvers();
    // A witness hears the next post; the app, out of the foreground, leaves its record waiting.
    std::promise<void> heard;
    std::atomic<bool> told{false};
    const dispatch::DispatchQueue witnessQueue("test.session.handover.witness");
    auto witness = foundation::SharedNotificationCenter::observe(kestrova::kProfileHandOverNotification, witnessQueue, [&] {
        if (!told.exchange(true)) heard.set_value();
    });
    ASSERT_TRUE(witness);
    write();
    ASSERT_EQ(heard.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    mainQueue.runUntilIdle();
    handOverQueue.sync([] {});
    mainQueue.runUntilIdle();
    EXPECT_TRUE(handOverWaiting()) << "read out of the foreground";
    EXPECT_EQ(reads, 1u);
    witnessQueue.sync([&] { witness.reset(); });
}

TEST_F(SessionHandOverTest, TheRecordKeepsTheProfileAndItsMomentWhole) {
    const auto profile = handOverProfile(profiletest::profileJson());
    const auto at = foundation::Date::fromTimeIntervalSinceReferenceDate(787654321.25);
    const auto read = kestrova::ProfileHandOver::decode(kestrova::ProfileHandOver::encode(profile, at));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->profile, profile);
    ASSERT_TRUE(read->handedOverAt);
    EXPECT_DOUBLE_EQ(read->handedOverAt->timeIntervalSinceReferenceDate, 787654321.25);
    // What a reader of the plain profile sees: the profile, the moment aside.
    const auto plain = profiletest::decodeAnswer<kestrova::UserProfile>(
        nlohmann::json::parse(kestrova::ProfileHandOver::encode(profile, at).toString()));
    EXPECT_EQ(plain, profile);
    EXPECT_FALSE(kestrova::ProfileHandOver::decode(foundation::Data::fromString(R"({"user_id": 3})")));
}
