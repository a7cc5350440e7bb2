#pragma once
// A launched app with one window scene whose key window holds a navigation controller, the app
// environment's texts (the shipped English or French table), a recording analytics and a
// monitoring probe, the virtual main queue, and a driver on the window.
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "app/core/AppEnvironment.h"
#include "app/core/SessionManager.h"
#include "app/core/WindowKey.h"
#include "clients/KeychainClient/KeychainClient.h"
#include "clients/Localization/Localization.h"
#include "monitoring/Monitoring.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIView.h"
#include "platform/views/Driver.h"
#include "platform/views/HostingController.h"
#include "tests/support/AnalyticsRecorder.h"
#include "tests/support/MonitoringProbe.h"
#include "tests/support/ProcessReset.h"
#include "tests/support/VirtualMainQueue.h"

namespace uitest {

using RecordingAnalytics = testsupport::AnalyticsRecorder;

inline std::filesystem::path repositoryRoot() { return std::filesystem::path(KESTROVA_TEST_DATA_DIR) / ".." / ".." / ".."; }

inline std::shared_ptr<kestrova::Localization> shippedTexts(const std::string& language = "en") {
    auto bundle = foundation::Bundle::atPath(repositoryRoot() / "clients" / "Localization" / "Resources");
    return std::make_shared<kestrova::Localization>(std::vector<std::string>{language}, *bundle);
}

struct WindowSceneDelegate : ui::UISceneDelegate {
    std::shared_ptr<ui::UIWindow> window;
    void sceneWillConnectTo(ui::UIScene& scene, const ui::UISceneSession&, const ui::UISceneConnectionOptions&) override {
        window = ui::UIWindow::make(std::static_pointer_cast<ui::UIWindowScene>(scene.shared_from_this()));
    }
};

class ComponentTest : public ::testing::Test {
protected:
    ComponentTest() {
        kestrova::testing::resetProcessWideValues();
        auto delegate = std::make_shared<WindowSceneDelegate>();
        ui::UIApplicationMainArguments arguments;
        arguments.sceneDelegates["Default Configuration"] = [delegate] { return delegate; };
        ui::UIApplication::shared().launch(arguments);
        window = delegate->window;
        kestrova::AppEnvironment value;
        value.localization = shippedTexts();
        value.analytics = analytics;
        value.monitoring = std::make_shared<kestrova::Monitoring>(probe.monitoring());
        // Nobody signed in until a test publishes a session; the clock is the real one.
        value.sessionManager =
            std::make_shared<kestrova::SessionManager>(kestrova::KeychainClient::mock(false, std::nullopt));
        value.date = [] { return foundation::Date::now(); };
        environment.emplace(std::move(value));
    }
    ~ComponentTest() override {
        environment.reset();
        ui::Keyboard::shared().reset();
        kestrova::testing::resetProcessWideValues();
    }

    kestrova::AppEnvironment& env() { return environment->value(); }

    // The screen as the root of the navigation controller, its window in its environment.
    std::shared_ptr<views::UIHostingController> show(views::Node root) {
        auto hosting = views::UIHostingController::make(std::move(root));
        kestrova::setWindow(hosting->host()->environment(), window);
        nav->setViewControllers({hosting}, false);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        driver.settle();
        return hosting;
    }

    dispatch::VirtualMainQueue mainQueue;
    testsupport::MonitoringProbe probe;
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::optional<kestrova::AppEnvironment::TestOverride> environment;
    std::shared_ptr<ui::UIWindow> window;
    std::shared_ptr<ui::UINavigationController> nav = ui::UINavigationController::make();
    views::Driver driver{window};
};

}  // namespace uitest
