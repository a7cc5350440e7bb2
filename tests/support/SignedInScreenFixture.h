#pragma once
// The fixture of a screen test that needs a signed-in student: the live environment against the
// local platform server (AppEnvironmentTest), analytics recorded, a key window with a navigation
// controller and a driver, signing a seeded student in and out, showing and pushing screens, and
// waiting, with a deadline, for what the main queue delivers. Header-only: the test program links
// the app shell.
//
//     class SavedJobsTest : public testsupport::SignedInScreenTest {
//     protected:
//         kestrova::UserProfile profile = signInAs(testsupport::kDemoEmail);
//     };
//     TEST_F(SavedJobsTest, ...) { show(views::Node(SavedJobAdsView{model})); driver.tap("..."); waitUntil([&] {...}); }
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "UserProfileService/UserProfileService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/SessionManager.h"
#include "clients/KeychainClient/KeychainClient.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Driver.h"
#include "platform/views/HostingController.h"
#include "services/Services/Services.h"
#include "tests/support/AnalyticsRecorder.h"
#include "tests/support/AppEnvironmentFixture.h"
#include "tests/support/PlatformServerFixture.h"
#include "tests/support/VirtualMainQueue.h"

namespace testsupport {

// The first value of a publisher whose work passes through the main queue (the token refresh
// delivers there), driving the virtual main queue until it arrives.
template <class Publisher>
auto awaitOnMainQueue(const Publisher& publisher, dispatch::VirtualMainQueue& mainQueue) {
    struct Outcome {
        std::mutex mutex;
        std::optional<typename Publisher::OutputType> value;
        bool ended = false;
    };
    auto outcome = std::make_shared<Outcome>();
    // The answer may come on another queue: wake the main queue so its wait sees it.
    auto wake = [] { dispatch::DispatchQueue::main().async([] {}); };
    auto subscription = publisher.sink(
        [outcome, wake](const auto&) {
            {
                std::lock_guard lock(outcome->mutex);
                outcome->ended = true;
            }
            wake();
        },
        [outcome, wake](const auto& output) {
            {
                std::lock_guard lock(outcome->mutex);
                outcome->value = output;
            }
            wake();
        });
    EXPECT_TRUE(mainQueue.runUntil([&] {
        std::lock_guard lock(outcome->mutex);
        return outcome->value.has_value() || outcome->ended;
    }, 60));
    std::lock_guard lock(outcome->mutex);
    return outcome->value;
}

// Keeps a token pair of the seeded student in the environment's keychain, fetches the profile
// from the local platform and publishes it as the signed-in session (event `event`). Returns the
// profile.
inline kestrova::UserProfile signInSeededStudent(kestrova::AppEnvironment& env, LocalPlatform& platform,
                                                 dispatch::VirtualMainQueue& mainQueue, const std::string& email,
                                                 kestrova::Session::Event event = kestrova::Session::Event::login) {
    const auto pair = platform.server().issueTokens(email);
    const auto saved = env.tokenKeychainAccessor->save(kestrova::TokenData{pair.accessToken, pair.refreshToken, "Bearer",
                                                                           pair.expiresIn})
                           .awaitValue(30);
    EXPECT_TRUE(saved.hasValue());
    const auto profile = awaitOnMainQueue(env.services->userProfile.getProfile(), mainQueue);
    if (!profile) {
        std::string seen;
        for (const auto& r : platform.server().requests()) seen += " " + r.path + " " + std::to_string(r.status);
        throw std::runtime_error("the profile of " + email + " did not load:" + seen);
    }
    env.sessionManager->sessionSubject.send(kestrova::Session{kestrova::Session::State::updated(*profile), event});
    return *profile;
}

class SignedInScreenTest : public AppEnvironmentTest {
protected:
    SignedInScreenTest() { env().analytics = tracking; }
    ~SignedInScreenTest() override { ui::Keyboard::shared().reset(); }

    // Signs the seeded student in: tokens in the keychain, the profile loaded into the session.
    kestrova::UserProfile signInAs(const std::string& email,
                                   kestrova::Session::Event event = kestrova::Session::Event::login) {
        return signInSeededStudent(env(), platform, mainQueue, email, event);
    }
    // The signed-in student's profile as the server holds it now, read through the platform's own call.
    kestrova::UserProfile serverProfile() {
        const auto held = awaitOnMainQueue(env().services->userProfile.getProfile(), mainQueue);
        if (!held) throw std::runtime_error("the server's profile did not load");
        return *held;
    }
    // Publishes a profile as the signed-in session, as a profile change does.
    void signIn(const kestrova::UserProfile& student) {
        env().sessionManager->sessionSubject.send(
            kestrova::Session{kestrova::Session::State::updated(student), kestrova::Session::Event::profileUpdated});
    }
    void signOut() {
        env().sessionManager->sessionSubject.send(
            kestrova::Session{kestrova::Session::State::loggedOut(), kestrova::Session::Event::logout});
    }

    // The window on screen, showing the navigation controller.
    void showWindow() {
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        driver.settle();
    }
    // The controller as the only screen of the navigation controller, in the window.
    void showScreen(const std::shared_ptr<ui::UIViewController>& screen) {
        nav->setViewControllers({screen}, false);
        showWindow();
    }
    std::shared_ptr<views::UIHostingController> show(views::Node root) {
        auto hosting = views::UIHostingController::make(std::move(root));
        showScreen(hosting);
        return hosting;
    }
    // The view pushed over what is shown, rendered.
    std::shared_ptr<views::UIHostingController> push(views::Node root) {
        auto hosting = views::UIHostingController::make(std::move(root));
        nav->pushViewController(hosting, false);
        driver.settle();
        return hosting;
    }

    // Runs the main queue (answers arrive there), rendering as it goes, until the condition holds;
    // false after the deadline.
    bool waitUntil(const std::function<bool()>& condition, double deadlineSeconds = 10) {
        const bool met = mainQueue.runUntil(
            [&] {
                driver.settle();
                return condition();
            },
            deadlineSeconds);
        driver.settle();
        return met;
    }

    // waitUntil through the tries of a write whose answer was lost (runThroughTries).
    bool waitThroughTries(const std::function<bool()>& condition, double deadlineSeconds = 30) {
        const bool met = runThroughTries(
            [&] {
                driver.settle();
                return condition();
            },
            deadlineSeconds);
        driver.settle();
        return met;
    }

    // The values of `key` in the tracked events named `event`, in order (text values only).
    std::vector<std::string> eventNames(const std::string& event, const std::string& key) const {
        std::vector<std::string> names;
        for (const auto& e : tracking->named(event)) names.push_back(std::get<std::string>(e.data.at(key)));
        return names;
    }

    std::shared_ptr<AnalyticsRecorder> tracking = std::make_shared<AnalyticsRecorder>();
    std::shared_ptr<ui::UIWindow> window = ui::UIWindow::make();
    std::shared_ptr<ui::UINavigationController> nav = ui::UINavigationController::make();
    views::Driver driver{window};
};

}  // namespace testsupport
