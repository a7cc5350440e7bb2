#pragma once
// The profile tests: the live environment against the local platform server, a seeded student
// signed in, analytics recorded, a window with a driver, the bodies the server received, and
// profiles made to measure.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "UserProfileService/UserProfileService.h"
#include "app/core/SessionManager.h"
#include "app/profile/ProfileHub.h"
#include "models/ProtobufTimestamp/ProtobufTimestamp.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Driver.h"
#include "platform/views/HostingController.h"
#include "platform/views/Primitives.h"
#include "services/Services/Services.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/AppEnvironmentFixture.h"

namespace profiletest {

// No resume, no language, no experience.
inline constexpr const char* kFreshEmail = "fresh@kestrova.test";
// A student of an intranet school without courses, whose logo this server serves.
inline constexpr const char* kIntranetEmail = "intranet@kestrova.test";

inline std::string rpcPath(int version, const std::string& name) {
    return "/kestrova.mobile.v" + std::to_string(version) + "/MobileService/" + name;
}

inline kestrova::Experience experience(const char* id, const char* title, std::int64_t start, std::optional<std::int64_t> end) {
    std::optional<kestrova::ProtobufTimestamp> endTime;
    if (end) endTime = kestrova::ProtobufTimestamp(foundation::Date::fromTimeIntervalSince1970(static_cast<double>(*end)));
    return kestrova::Experience{*foundation::UUID::fromString(id),
                                kestrova::Experience::ExperienceType::professionalExperience,
                                title,
                                kestrova::Organization{"Veltrane", std::nullopt},
                                kestrova::GooglePlaceLocation{"place-lyon", "Auvergne-Rhône-Alpes", "France", "Lyon", std::nullopt},
                                kestrova::ProtobufTimestamp(foundation::Date::fromTimeIntervalSince1970(static_cast<double>(start))),
                                endTime,
                                kestrova::ContractType{"internship", "Stage"}};
}

class ProfileTest : public testsupport::AppEnvironmentTest {
protected:
    ProfileTest() {
        env().analytics = tracking;
        kestrova::installProfileHub({});
    }
    ~ProfileTest() override { kestrova::installProfileHub({}); }

    // Signs the seeded student in: tokens in the keychain, the profile loaded into the service and
    // the session.
    kestrova::UserProfile signInAs(const std::string& email) {
        const auto pair = platform.server().issueTokens(email);
        const auto saved = env().tokenKeychainAccessor
                               ->save(kestrova::TokenData{pair.accessToken, pair.refreshToken, "Bearer", pair.expiresIn})
                               .awaitValue(30);
        EXPECT_TRUE(saved.hasValue());
        const auto profile = shelltest::awaitOnMainQueue(env().services->userProfile.getProfile(), mainQueue);
        if (!profile) throw std::runtime_error("the profile of " + email + " did not load");
        publish(*profile);
        platform.server().clearRequestLog();
        return *profile;
    }
    void publish(const kestrova::UserProfile& profile) {
        env().sessionManager->sessionSubject.send(
            kestrova::Session{kestrova::Session::State::updated(profile), kestrova::Session::Event::profileUpdated});
    }
    kestrova::UserProfile sessionProfile() { return env().sessionManager->currentUserProfile(); }

    void show(std::shared_ptr<ui::UIViewController> controller) {
        nav->setViewControllers({std::move(controller)}, false);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        driver.settle();
    }
    void showRoot() { show(views::UIHostingController::make(views::TextVerbatim("Root"))); }

    // Runs the main queue (answers arrive there) until the condition holds; false after 30 s.
    bool waitUntil(const std::function<bool()>& condition) {
        return settlingWhile([&](const std::function<bool()>& settled) { return mainQueue.runUntil(settled, 30); }, condition);
    }
    // Runs `run` with the condition asked of a settled screen, and settles the screen after it.
    bool settlingWhile(const std::function<bool(const std::function<bool()>&)>& run, const std::function<bool()>& condition) {
        const bool met = run([&] {
            driver.settle();
            return condition();
        });
        driver.settle();
        return met;
    }
    // waitUntil through the tries of a write whose answer was lost (runThroughTries).
    bool waitThroughTries(const std::function<bool()>& condition) {
        return settlingWhile([&](const std::function<bool()>& settled) { return runThroughTries(settled, 30); }, condition);
    }
    std::vector<nlohmann::json> bodies(int version, const std::string& rpc) {
        std::vector<nlohmann::json> found;
        for (const auto& request : platform.server().requests(rpcPath(version, rpc))) found.push_back(nlohmann::json::parse(request.body));
        return found;
    }
    std::size_t answered(int version, const std::string& rpc) {
        std::size_t count = 0;
        for (const auto& request : platform.server().requests(rpcPath(version, rpc))) count += request.status != 0 ? 1 : 0;
        return count;
    }
    std::vector<std::string> screenViews() const {
        std::vector<std::string> names;
        for (const auto& event : tracking->named("screen_viewed")) names.push_back(std::get<std::string>(event.data.at("screen_name")));
        return names;
    }

    std::shared_ptr<shelltest::TrackingRecorder> tracking = std::make_shared<shelltest::TrackingRecorder>();
    std::shared_ptr<ui::UIWindow> window = ui::UIWindow::make();
    std::shared_ptr<ui::UINavigationController> nav = ui::UINavigationController::make();
    views::Driver driver{window};
};

}  // namespace profiletest
