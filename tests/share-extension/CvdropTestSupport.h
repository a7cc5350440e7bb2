#pragma once
// A share request served by the extension's container in a window, against the local platform
// server in a fresh home: the student's token (when the test signs in) is in the shared keychain
// item, and the environment is the live one but for analytics, which a recorder stands in for.
#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Analytics/AnalyticsType.h"
#include "NetworkKit/Network.h"
#include "NetworkKit/NetworkConfiguration.h"
#include "UserProfileService/UserProfileService.h"
#include "clients/FileClient/FileClient.h"
#include "clients/KeychainClient/KeychainClient.h"
#include "monitoring/Monitoring.h"
#include "platform/dispatch/QueueScheduler.h"
#include "platform/extension/NSExtensionContext.h"
#include "platform/foundation/Locale.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Driver.h"
#include "share-extension/CvdropContainer.h"
#include "share-extension/CvdropEnvironment.h"
#include "tests/support/PlatformServerFixture.h"
#include "tests/support/ProcessReset.h"
#include "tests/support/VirtualMainQueue.h"

namespace cvdroptest {

class RecordingAnalytics : public kestrova::NoAnalytics {
public:
    std::vector<kestrova::TrackingEvent> events;
    int activations = 0;
    void track(const kestrova::TrackingEvent& event) override { events.push_back(event); }
    void sceneDidBecomeActive() override { ++activations; }
};

class CvdropTest : public ::testing::Test {
protected:
    CvdropTest() {
        kestrova::testing::resetProcessWideValues();
        foundation::Locale::setPreferredLanguagesOverride(std::vector<std::string>{"en"});
        kestrova::NetworkKit::setConfiguration(kestrova::NetworkConfiguration::staging());
    }
    ~CvdropTest() override {
        window.reset();
        environment_.reset();
        ui::Keyboard::shared().reset();
        foundation::Locale::setPreferredLanguagesOverride(std::nullopt);
        kestrova::testing::resetProcessWideValues();
    }

    // The demo student's token goes into the shared keychain item, as the app leaves it.
    void signIn() {
        const auto tokens = platform.server().issueTokens(testsupport::kDemoEmail);
        const kestrova::TokenData token{tokens.accessToken, tokens.refreshToken, "Bearer", tokens.expiresIn};
        ASSERT_TRUE(keychain.save(token).awaitValue(10).hasValue());
    }

    // Starts the request with these input items and shows the container, as the system does.
    void start(std::vector<std::any> inputItems) {
        environment_.emplace(kestrova::cvdrop::CvdropEnvironment{
            keychain, analytics,
            kestrova::UserProfileService::live(kestrova::Network::live(), kestrova::Monitoring::disabled(),
                                               kestrova::FileClient::live(), keychain),
            dispatch::mainScheduler()});
        request = std::make_shared<extension::NSExtensionContext>(
            std::move(inputItems), [this](extension::NSExtensionContext::Ending ending,
                                          const std::optional<foundation::NSError>&) {
                endings.push_back(ending);
                if (onEnd) onEnd();
            });
        container = std::make_shared<kestrova::cvdrop::CvdropContainer>();
        extension::attachExtensionContext(container, request);
        window = ui::UIWindow::make();
        window->setRootViewController(container);
        window->makeKeyAndVisible();
        driver.emplace(window);
        driver->settle();
    }

    // One shared item holding these attachments.
    static std::vector<std::any> sharing(std::vector<std::shared_ptr<extension::NSItemProvider>> attachments) {
        auto item = std::make_shared<extension::NSExtensionItem>();
        item->attachments = std::move(attachments);
        return {std::any(item)};
    }

    bool waitFor(const std::function<bool()>& condition, double seconds = 20) {
        return mainQueue.runUntil(
            [&] {
                driver->settle();
                return condition();
            },
            seconds);
    }
    bool shows(const std::string& text) const { return driver->exists(text); }
    bool ended() const { return !endings.empty(); }

    dispatch::VirtualMainQueue mainQueue;
    testsupport::LocalPlatform platform;  // first: the clients below point at this server and home
    kestrova::KeychainClient keychain = kestrova::KeychainClient::live(kestrova::KeychainClient::Configuration::staging(true));
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::shared_ptr<extension::NSExtensionContext> request;
    std::vector<extension::NSExtensionContext::Ending> endings;
    std::function<void()> onEnd;
    std::shared_ptr<kestrova::cvdrop::CvdropContainer> container;
    std::shared_ptr<ui::UIWindow> window;
    std::optional<views::Driver> driver;

private:
    std::optional<kestrova::cvdrop::CvdropEnvironment::TestOverride> environment_;
};

}  // namespace cvdroptest
