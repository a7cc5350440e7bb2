#pragma once
// Helpers shared by the signed-in app's tests: an analytics recorder, and signing the demo
// student in to the live environment of an AppEnvironmentTest.
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string>
#include <vector>

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "UserProfileService/UserProfileService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/SessionManager.h"
#include "clients/KeychainClient/KeychainClient.h"
#include "platform/dispatch/DispatchQueue.h"
#include "services/Services/Services.h"
#include "tests/support/PlatformServerFixture.h"
#include "tests/support/VirtualMainQueue.h"

namespace shelltest {

class TrackingRecorder : public kestrova::NoAnalytics {
public:
    void track(const kestrova::TrackingEvent& event) override {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
    }
    void resetTraits() override {
        std::lock_guard lock(mutex_);
        ++resets_;
    }
    std::vector<kestrova::TrackingEvent> named(const std::string& name) const {
        std::lock_guard lock(mutex_);
        std::vector<kestrova::TrackingEvent> found;
        for (const auto& event : events_) {
            if (event.name == name) found.push_back(event);
        }
        return found;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        events_.clear();
    }
    int resets() const {
        std::lock_guard lock(mutex_);
        return resets_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<kestrova::TrackingEvent> events_;
    int resets_ = 0;
};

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

// Keeps a token pair of the demo student in the environment's keychain, fetches the profile from
// the local platform and publishes it as the signed-in session. Returns the profile.
inline kestrova::UserProfile signInDemoStudent(kestrova::AppEnvironment& env, testsupport::LocalPlatform& platform,
                                               dispatch::VirtualMainQueue& mainQueue) {
    const auto pair = platform.server().issueTokens(testsupport::kDemoEmail);
    const auto saved = env.tokenKeychainAccessor->save(kestrova::TokenData{pair.accessToken, pair.refreshToken, "Bearer",
                                                                           pair.expiresIn})
                           .awaitValue(30);
    EXPECT_TRUE(saved.hasValue());
    const auto profile = awaitOnMainQueue(env.services->userProfile.getProfile(), mainQueue);
    if (!profile) {
        std::string seen;
        for (const auto& r : platform.server().requests()) seen += " " + r.path + " " + std::to_string(r.status);
        throw std::runtime_error("the demo student's profile did not load:" + seen);
    }
    env.sessionManager->sessionSubject.send(
        kestrova::Session{kestrova::Session::State::updated(*profile), kestrova::Session::Event::login});
    return *profile;
}

}  // namespace shelltest
