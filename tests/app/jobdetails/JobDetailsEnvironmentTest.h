#pragma once
// What the job details tests share: the signed-in live environment with its analytics recorded
// and the router's requests collected, and a window with a driver for the screens.
#include <memory>
#include <string>
#include <vector>

#include "NavigationRouter/NavigationRouter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Driver.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/AppEnvironmentFixture.h"

namespace jobdetailstest {

class JobDetailsEnvironmentTest : public testsupport::AppEnvironmentTest {
protected:
    JobDetailsEnvironmentTest() {
        env().analytics = tracking;
        routing = env().router->action().sink([this](const kestrova::NavigationAction& action) { routed.push_back(action); });
    }
    ~JobDetailsEnvironmentTest() override { ui::Keyboard::shared().reset(); }

    // The URLs of the in-app browser requests the router heard.
    std::vector<std::string> browserRequests() const {
        std::vector<std::string> urls;
        for (const auto& action : routed) {
            if (action.kind() == kestrova::NavigationAction::Kind::internalWebBorwser) urls.push_back(action.url()->absoluteString());
        }
        return urls;
    }
    std::vector<std::string> warnings() const {
        std::vector<std::string> found;
        for (const auto& entry : probe.logs->entries(logging::Level::warning)) found.push_back(entry.message);
        return found;
    }

    // A window showing the navigation controller, for screens.
    void showWindow() {
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        driver.settle();
    }

    std::shared_ptr<shelltest::TrackingRecorder> tracking = std::make_shared<shelltest::TrackingRecorder>();
    std::vector<kestrova::NavigationAction> routed;
    reactive::AnyCancellable routing;
    std::shared_ptr<ui::UIWindow> window = ui::UIWindow::make();
    std::shared_ptr<ui::UINavigationController> nav = ui::UINavigationController::make();
    views::Driver driver{window};
};

}  // namespace jobdetailstest
