#pragma once
// The search tests: the live environment against the local platform server, the demo student
// signed in, a window with a driver, the bodies the server received, and a job service whose
// catalogue answers the test sends by hand where a test needs to order them.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "JobService/JobService.h"
#include "app/core/SessionManager.h"
#include "platform/foundation/URLOpener.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Driver.h"
#include "platform/views/HostingController.h"
#include "services/Services/Services.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/AppEnvironmentFixture.h"

namespace searchtest {

inline std::string v1(const std::string& name) { return "/kestrova.mobile.v1/MobileService/" + name; }
inline std::string v2(const std::string& name) { return "/kestrova.mobile.v2/MobileService/" + name; }

class SearchTest : public testsupport::AppEnvironmentTest {
protected:
    // The application's resign action, as the program's application installs it.
    SearchTest() {
        env().analytics = tracking;
        foundation::URLOpener::shared().setResignFirstResponderHandler([] { ui::Keyboard::shared().resignFirstResponder(); });
    }
    ~SearchTest() override { foundation::URLOpener::shared().setResignFirstResponderHandler(nullptr); }

    kestrova::UserProfile signIn(const std::string& email = testsupport::kDemoEmail) {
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

    void show(std::shared_ptr<ui::UIViewController> controller) {
        nav->setViewControllers({std::move(controller)}, false);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        driver.settle();
    }
    // Runs the main queue until the condition holds; false after 10 s.
    bool waitUntil(const std::function<bool()>& condition) {
        const bool met = mainQueue.runUntil([&] {
            driver.settle();
            return condition();
        });
        driver.settle();
        return met;
    }
    // Lets a debounce of the main scheduler run out (a millisecond more: sums of virtual times
    // are not exact).
    void pass(double seconds) {
        mainQueue.advance(seconds + 0.001);
        driver.settle();
    }
    std::vector<nlohmann::json> bodies(const std::string& path) {
        std::vector<nlohmann::json> found;
        for (const auto& request : platform.server().requests(path)) found.push_back(nlohmann::json::parse(request.body));
        return found;
    }
    std::size_t answered(const std::string& path) {
        std::size_t count = 0;
        for (const auto& request : platform.server().requests(path)) count += request.status != 0 ? 1 : 0;
        return count;
    }

    // Catalogue answers sent by the test: each call of the job service's catalogue opens a new one.
    using CatalogueSubject = reactive::PassthroughSubject<kestrova::JobSearchFilters, kestrova::JobServiceError>;
    std::shared_ptr<std::vector<CatalogueSubject>> playCatalogue() {
        auto calls = std::make_shared<std::vector<CatalogueSubject>>();
        env().services->jobs.getJobSearchFilters = [calls] {
            calls->emplace_back();
            return calls->back().eraseToAnyPublisher();
        };
        return calls;
    }
    // The catalogue the server serves, as the job service reads it.
    kestrova::JobSearchFilters serverCatalogue() {
        auto catalogue = shelltest::awaitOnMainQueue(env().services->jobs.getJobSearchFilters(), mainQueue);
        if (!catalogue) throw std::runtime_error("no catalogue");
        return *catalogue;
    }
    // Makes the stored catalogue `days` old.
    void ageCatalogue(int days) {
        namespace fs = std::filesystem;
        for (const auto& entry : fs::recursive_directory_iterator(std::getenv("KESTROVA_HOME"))) {
            if (entry.path().filename() != kestrova::JobService::searchFilterCacheFilename) continue;
            fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(24 * days + 1));
            return;
        }
        FAIL() << "no stored catalogue";
    }

    std::shared_ptr<shelltest::TrackingRecorder> tracking = std::make_shared<shelltest::TrackingRecorder>();
    std::shared_ptr<ui::UIWindow> window = ui::UIWindow::make();
    std::shared_ptr<ui::UINavigationController> nav = ui::UINavigationController::make();
    views::Driver driver{window};
};

}  // namespace searchtest
