/*
 * Replaces clients of an AppEnvironment with ones that write what they are told into shared logs,
 * so that a test can drive the app and then read the logs. Recorders owns the logs, and its
 * install puts the clients in place; it has to run before the code under test uses them, since
 * earlier calls go to the previous clients and leave no trace. The closures hold the logs by
 * shared_ptr, so they stay valid even if the Recorders object goes first. The token helpers work
 * on the same environment's keychain: storeToken has the platform issue a pair and hands it to
 * storeRawToken, which also takes made-up strings.
 */
#pragma once
// Recorders and helpers shared by the sign-in tests: what analytics, attribution, messaging and
// feature flags were told, and a stored token for a seeded account of the local platform.
#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ABTesting/ABTesting.h"
#include "Analytics/AnalyticsType.h"
#include "app/core/AppEnvironment.h"
#include "clients/BundleClient/BundleClient.h"
#include "clients/KeychainClient/KeychainClient.h"
#include "monitoring/attribution/AttributionClient.h"
#include "monitoring/messaging/MessagingClient.h"
#include "tests/support/AnalyticsRecorder.h"
#include "tests/support/PlatformServerFixture.h"

namespace authtest {

using RecordingAnalytics = testsupport::AnalyticsRecorder;

// Calls to the attribution client, in order, as text ("start", "sharing:false", "measurement:true",
// "event:signIn", "request").
struct AttributionLog {
    std::mutex mutex;
    std::vector<std::string> calls;
    // Read each time the client is asked, so a test can change it after the client is installed.
    // The prompt's answer is not copied into it.
    kestrova::AttributionClient::TrackingAuthorizationStatus status =
        kestrova::AttributionClient::TrackingAuthorizationStatus::denied;
    // What the system prompt answers.
    kestrova::AttributionClient::TrackingAuthorizationStatus promptAnswer =
        kestrova::AttributionClient::TrackingAuthorizationStatus::authorized;

    // Takes the text by value and moves it in; the lock lets callbacks on different threads append
    // without corrupting the vector.
    void add(std::string call) {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(call));
    }
    // Returns a copy made under the lock, so the caller can walk through it while further calls
    // are being logged.
    std::vector<std::string> all() {
        std::lock_guard lock(mutex);
        return calls;
    }
};

inline std::shared_ptr<kestrova::AttributionClient> recordingAttribution(const std::shared_ptr<AttributionLog>& log) {
    // Starts from the disabled client, so whatever is not replaced below keeps that client's
    // behaviour.
    auto client = kestrova::AttributionClient::disabled();
    client.start = [log] { log->add("start"); };
    client.trackEvent = [log](kestrova::AttributionClient::Event e) {
        log->add(e == kestrova::AttributionClient::Event::signIn ? "event:signIn" : "event:other");
    };
    client.trackThirdPartySharing = [log](bool v) { log->add(std::string("sharing:") + (v ? "true" : "false")); };
    client.trackMeasurementConsent = [log](bool v) { log->add(std::string("measurement:") + (v ? "true" : "false")); };
    client.trackingAuthorizationStatus = [log] { return log->status; };
    // Logs first and then answers within the same call, so "request" precedes anything the
    // completion itself logs.
    client.requestTrackingAuthorization = [log](auto completion) {
        log->add("request");
        completion(log->promptAnswer);
    };
    return std::make_shared<kestrova::AttributionClient>(client);
}

// Filled by the closures that install creates; hold the mutex when reading the vectors directly,
// as signIns does.
struct SignInWitness {
    std::mutex mutex;
    std::vector<std::vector<kestrova::ABTesting::Context>> contexts;
    std::vector<foundation::UUID> messagingUsers;
};

// Installs recorders for analytics, attribution, messaging and feature-flag context in `env`.
struct Recorders {
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::shared_ptr<AttributionLog> attribution = std::make_shared<AttributionLog>();
    std::shared_ptr<SignInWitness> witness = std::make_shared<SignInWitness>();

    void install(kestrova::AppEnvironment& env) const {
        // The app version the local platform's seed calls current (the build's own may lag behind).
        auto bundle = std::make_shared<kestrova::BundleClient>(*env.bundle);
        // Only the info dictionary is replaced. The copy keeps the other members of the
        // environment's bundle client, which must therefore be set before install runs.
        bundle->infoDictionary = [] {
            return std::optional<foundation::PropertyListDictionary>(
                foundation::PropertyListDictionary{{"CFBundleShortVersionString", foundation::PropertyList(std::string("4.2.0"))},
                                                   {"CFBundleIdentifier", foundation::PropertyList(std::string("com.kestrova.app"))}});
        };
        env.bundle = bundle;
        env.analytics = analytics;
        env.attributionClient = recordingAttribution(attribution);
        // The closures capture this copy of the pointer rather than `this`, so they do not depend
        // on where the Recorders object lives.
        auto w = witness;
        env.messagingClient = std::make_shared<kestrova::MessagingClient>(kestrova::MessagingClient::mock(
            [w](const foundation::UUID& id) {
                std::lock_guard lock(w->mutex);
                w->messagingUsers.push_back(id);
            }));
        env.abTesting = std::make_shared<kestrova::ABTesting>(
            kestrova::ABTesting::mock({}, {}, [w](std::vector<kestrova::ABTesting::Context> c) {
                std::lock_guard lock(w->mutex);
                w->contexts.push_back(std::move(c));
            }));
    }
    // Counts calls to the messaging client, not distinct people: the same id reported twice gives
    // 2, which is how a doubled sign-in shows up.
    size_t signIns() const {
        std::lock_guard lock(witness->mutex);
        return witness->messagingUsers.size();
    }
};

// Returns void because ASSERT_TRUE needs it. A failed save ends only this helper, and the calling
// test goes on with its failure recorded.
inline void storeRawToken(kestrova::AppEnvironment& env, const std::string& access, const std::string& refresh) {
    kestrova::TokenData token{access, refresh, "Bearer", 3600};
    // Waits for the save to finish, so the token is in the keychain before the test's next step
    // looks for it.
    auto saved = env.tokenKeychainAccessor->save(token).awaitValue(30);
    ASSERT_TRUE(saved.hasValue()) << "the token could not be stored";
}

// Stores a fresh token pair of the seeded account in the environment's keychain.
inline void storeToken(testsupport::LocalPlatform& platform, kestrova::AppEnvironment& env, const std::string& email) {
    const auto pair = platform.server().issueTokens(email);
    storeRawToken(env, pair.accessToken, pair.refreshToken);
}


// Compares whole messages, so a part of a logged line does not match. Works with any probe whose
// `logs` points to something with messages().
template <class Probe>
bool logged(const Probe& probe, const std::string& message) {
    // Kept in a local so that begin and end below belong to the same container.
    const auto messages = probe.logs->messages();
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}

}  // namespace authtest
