#pragma once
// The fixture of a component or screen test without a server: a launched app with one window
// scene whose key window holds a navigation controller, the virtual main queue and a driver on the
// window, and a small app environment: the shipped English (or French) texts, analytics that
// record what is tracked, an application client that records the addresses it is asked to open,
// monitoring that records its logs, a session manager with nobody signed in and the real clock.
//
//     class CheckmarkCellTest : public uitest::ComponentTest {};
//     TEST_F(CheckmarkCellTest, ...) { show(views::Node(CheckmarkCell{...})); driver.tap("..."); EXPECT_EQ(opened, ...); }
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "app/core/AppEnvironment.h"
#include "app/core/SessionManager.h"
#include "app/core/WindowKey.h"
#include "clients/ApplicationClient/UIApplicationClient.h"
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
#include "tests/support/TempHome.h"
#include "tests/support/VirtualMainQueue.h"

namespace uitest {

using RecordingAnalytics = testsupport::AnalyticsRecorder;

inline std::filesystem::path repositoryRoot() { return std::filesystem::path(KESTROVA_TEST_DATA_DIR) / ".." / ".." / ".."; }

inline std::shared_ptr<kestrova::Localization> shippedTexts(const std::string& language = "en") {
    auto bundle = foundation::Bundle::atPath(repositoryRoot() / "clients" / "Localization" / "Resources");
    if (!bundle) throw std::runtime_error("the app's string tables are missing");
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
        value.application = std::make_shared<kestrova::UIApplicationClient>();
        value.application->canOpenURL = [this](const foundation::URL& url) { return canOpen(url); };
        value.application->openURL = [this](const foundation::URL& url) { opened.push_back(url.absoluteString()); };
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

    // Runs the main queue until the condition holds; false past a deadline far above any load.
    bool waitFor(const std::function<bool()>& condition) {
        const bool met = mainQueue.runUntil(condition, 60);
        driver.settle();
        return met;
    }
    bool waitForText(const std::string& text) {
        return waitFor([&] { return driver.screenText().find(text) != std::string::npos; });
    }
    // The height the first `.frame(...)` under the named view sets, read from the view tree.
    std::optional<double> frameHeightUnder(const std::string& view) const {
        const auto dump = driver.dump();
        auto at = dump.find(view);
        if (at == std::string::npos) return std::nullopt;
        at = dump.find(".frame(", at);
        if (at == std::string::npos) return std::nullopt;
        const auto height = dump.find("height: ", at);
        if (height == std::string::npos) return std::nullopt;
        return std::stod(dump.substr(height + 8));
    }
    // The first recorded `.name(...)` under the named view, as the view tree prints it.
    std::string modifierUnder(const std::string& view, const std::string& name) const {
        const auto dump = driver.dump();
        auto at = dump.find(view);
        if (at == std::string::npos) return "";
        at = dump.find("." + name + "(", at);
        if (at == std::string::npos) return "";
        return dump.substr(at, dump.find('\n', at) - at);
    }
    // Whether a UIKit view wrapped under that name is in the view tree.
    bool showsRepresentable(const std::string& name) const {
        return driver.dump().find("Representable \"" + name + "\"") != std::string::npos;
    }

    // First made, last gone: what the app keeps on disk (its app group's defaults, its web views'
    // cookies) goes to the test's own home, never the user's.
    testsupport::TempHome home;
    dispatch::VirtualMainQueue mainQueue;
    testsupport::MonitoringProbe probe;
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::function<bool(const foundation::URL&)> canOpen = [](const foundation::URL&) { return true; };
    std::vector<std::string> opened;
    std::optional<kestrova::AppEnvironment::TestOverride> environment;
    std::shared_ptr<ui::UIWindow> window;
    std::shared_ptr<ui::UINavigationController> nav = ui::UINavigationController::make();
    views::Driver driver{window};
};

}  // namespace uitest
