#pragma once
// The criteria and languages tests: the live environment against the local platform server, a
// seeded student signed in, analytics recorded, a window with a driver, and the bodies the server
// received.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/SessionManager.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Driver.h"
#include "platform/views/HostingController.h"
#include "platform/views/Primitives.h"
#include "services/Services/Services.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/AppEnvironmentFixture.h"

namespace criteriatest {

// The seeded student whose criteria hold only two locations, without any language, subscribed
// to job alerts and opted in to shortlists.
inline constexpr const char* kCriteriaEmail = "criteria@kestrova.test";
// The seeded student without any criteria or language, neither subscribed nor opted in.
inline constexpr const char* kBlankEmail = "blank@kestrova.test";

inline std::string rpcPath(const std::string& name) { return "/kestrova.mobile.v1/MobileService/" + name; }

class CriteriaTest : public testsupport::AppEnvironmentTest {
protected:
    CriteriaTest() { env().analytics = tracking; }

    // Signs the seeded student in: tokens in the keychain, the profile loaded into the session.
    kestrova::UserProfile signInAs(const std::string& email) {
        const auto pair = platform.server().issueTokens(email);
        const auto saved = env().tokenKeychainAccessor
                               ->save(kestrova::TokenData{pair.accessToken, pair.refreshToken, "Bearer", pair.expiresIn})
                               .awaitValue(30);
        EXPECT_TRUE(saved.hasValue());
        const auto profile = shelltest::awaitOnMainQueue(env().services->userProfile.getProfile(), mainQueue);
        if (!profile) throw std::runtime_error("the profile of " + email + " did not load");
        publish(*profile);
        return *profile;
    }
    void publish(const kestrova::UserProfile& profile) {
        env().sessionManager->sessionSubject.send(
            kestrova::Session{kestrova::Session::State::updated(profile), kestrova::Session::Event::profileUpdated});
    }
    kestrova::UserProfile sessionProfile() const { return env_().sessionManager->currentUserProfile(); }

    // The screen at the root of the test's navigation controller, in the window.
    void show(std::shared_ptr<ui::UIViewController> controller) {
        nav->setViewControllers({std::move(controller)}, false);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        driver.settle();
    }
    void showRoot() { show(views::UIHostingController::make(views::TextVerbatim("Root"))); }

    // Runs the main queue (answers arrive there) until the condition holds; false after 10 s.
    bool waitUntil(const std::function<bool()>& condition) {
        const bool met = mainQueue.runUntil([&] {
            driver.settle();
            return condition();
        });
        driver.settle();
        return met;
    }
    std::vector<nlohmann::json> bodies(const std::string& rpc) {
        std::vector<nlohmann::json> found;
        for (const auto& request : platform.server().requests(rpcPath(rpc))) found.push_back(nlohmann::json::parse(request.body));
        return found;
    }
    std::size_t answered(const std::string& rpc) {
        std::size_t count = 0;
        for (const auto& request : platform.server().requests(rpcPath(rpc))) count += request.status != 0 ? 1 : 0;
        return count;
    }
    std::vector<std::string> eventNames(const std::string& event, const std::string& key) const {
        std::vector<std::string> names;
        for (const auto& e : tracking->named(event)) names.push_back(std::get<std::string>(e.data.at(key)));
        return names;
    }

    std::shared_ptr<shelltest::TrackingRecorder> tracking = std::make_shared<shelltest::TrackingRecorder>();
    std::shared_ptr<ui::UIWindow> window = ui::UIWindow::make();
    std::shared_ptr<ui::UINavigationController> nav = ui::UINavigationController::make();
    views::Driver driver{window};

private:
    const kestrova::AppEnvironment& env_() const { return const_cast<CriteriaTest*>(this)->env(); }
};

}  // namespace criteriatest
