// The session's changes of hands as the request pipeline hears them, and the age of the profile the
// share extension hands over.
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "NetworkKit/SessionEpoch.h"
#include "UserProfileService/ProfileHandOver.h"
#include "app/core/AppEnvironment.h"
#include "app/core/SessionManager.h"
#include "monitoring/Monitoring.h"
#include "platform/foundation/UserDefaults.h"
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

// The extension uploads a resume, then the student renames herself in the app: coming back to the
// foreground, the older record does not put the old name back. A record newer than the session's
// profile is published, and one written before records carried their moment still reads.
TEST_F(SessionHandOverTest, AHandedOverProfileReplacesTheSessionsOnlyWhenNewer) {
    auto json = profiletest::profileJson();
    json["first_name"] = "Before";
    json["resume"] = {{"file_name", "cv-2026.pdf"}, {"url", "https://files.kestrova.test/cv-2026.pdf"}};
    const auto uploaded = handOverProfile(json);
    json["first_name"] = "After";
    const auto renamed = handOverProfile(json);
    const std::string legacy = [&] {
        auto old = json;
        old["first_name"] = "Before";
        return old.dump();
    }();

    struct Case {
        const char* name;
        bool recordFirst;  // written before the app's rename, else after it
        bool legacyFormat;
        std::optional<std::string> shownName;
    };
    const Case cases[] = {
        {"written before the rename", true, false, "After"},
        {"written after the rename", false, false, "Before"},
        {"a record without its moment", false, true, "Before"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto manager = makeManager();
        manager->sessionSubject.send({Session::State::updated(uploaded), Session::Event::login});
        auto leave = [&] {
            // A moment that cannot tie with the session's own, whichever side of it the record is on.
            const auto at = foundation::Date::now().addingTimeInterval(c.recordFirst ? -1 : 1);
            leaveData(c.legacyFormat ? foundation::Data::fromString(legacy)
                                     : kestrova::ProfileHandOver::encode(uploaded, at));
        };
        if (c.recordFirst) leave();
        manager->sessionSubject.send({Session::State::updated(renamed), Session::Event::profileUpdated});
        if (!c.recordFirst) leave();

        becomeActive(*manager);
        EXPECT_FALSE(handOverWaiting()) << "the record is consumed either way";
        EXPECT_EQ(manager->currentUserProfile().firstName, c.shownName);
        EXPECT_EQ(manager->currentUserProfile().resume->fileName, "cv-2026.pdf");
    }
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
