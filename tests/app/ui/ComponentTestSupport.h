#pragma once
// A screen on a window with a small app environment: the English (or French) texts of the app,
// analytics that record what is tracked, an application client that records the URLs it is
// asked to open, and monitoring that records its logs.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Analytics/AnalyticsType.h"
#include "app/core/AppEnvironment.h"
#include "clients/ApplicationClient/UIApplicationClient.h"
#include "clients/Localization/Localization.h"
#include "monitoring/Monitoring.h"
#include "tests/support/AnalyticsRecorder.h"
#include "tests/support/MonitoringProbe.h"
#include "tests/support/ScreenFixture.h"

namespace uicomponents {

using RecordingAnalytics = testsupport::AnalyticsRecorder;

inline std::shared_ptr<kestrova::Localization> appTexts(const std::string& language = "en") {
    auto bundle = foundation::Bundle::atPath(KESTROVA_TEST_DATA_DIR "/../../../clients/Localization/Resources");
    if (!bundle) throw std::runtime_error("the app's string tables are missing");
    return std::make_shared<kestrova::Localization>(std::vector<std::string>{language}, *bundle);
}

class ComponentTest : public ScreenTest {
protected:
    ComponentTest() {
        kestrova::AppEnvironment env;
        env.localization = appTexts();
        env.analytics = analytics;
        env.application = std::make_shared<kestrova::UIApplicationClient>();
        env.application->canOpenURL = [this](const foundation::URL& url) { return canOpen(url); };
        env.application->openURL = [this](const foundation::URL& url) { opened.push_back(url.absoluteString()); };
        env.monitoring =
            std::make_shared<kestrova::Monitoring>(probe.monitoring("com.kestrova.app", logging::Level::trace));
        scope_.emplace(std::move(env));
    }
    kestrova::AppEnvironment& env() { return scope_->value(); }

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

    testsupport::MonitoringProbe probe;
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::function<bool(const foundation::URL&)> canOpen = [](const foundation::URL&) { return true; };
    std::vector<std::string> opened;

private:
    std::optional<kestrova::AppEnvironment::TestOverride> scope_;
};

}  // namespace uicomponents
