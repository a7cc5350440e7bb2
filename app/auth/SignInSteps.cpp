/*
 * Announces a signed-in student to the clients of one environment, one after the other. The short
 * overload only picks the current environment and hands over to the full one.
 */
#include "app/auth/SignInSteps.h"

#include "ABTesting/ABTesting.h"
#include "Analytics/AnalyticsType.h"
#include "app/core/AppEnvironment.h"
#include "app/core/SessionManager.h"
#include "monitoring/attribution/AttributionClient.h"
#include "monitoring/messaging/MessagingClient.h"

namespace kestrova {

void signInEverywhere(const UserProfile& profile, bool trackAttributionSignIn) {
    signInEverywhere(AppEnvironment::current(), profile, trackAttributionSignIn);
}

void signInEverywhere(const AppEnvironment& env, const UserProfile& profile, bool trackAttributionSignIn) {
    // The session goes out first, so a subscriber that reacts during the send runs before the
    // analytics traits, the feature-flag context and the messaging user have been updated.
    env.sessionManager->sessionSubject.send(Session{Session::State::updated(profile), Session::Event::login});
    env.analytics->update(AnalyticsTraits::userId, profile.userId.uuidString());
    env.analytics->update(AnalyticsTraits::schoolId, profile.school.uuid.uuidString());
    env.abTesting->updateContext({ABTesting::Context::userId(profile.userId), ABTesting::Context::schoolId(profile.school.uuid)});
    if (trackAttributionSignIn) env.attributionClient->trackEvent(AttributionClient::Event::signIn);
    env.messagingClient->changeUser(profile.userId);
}

}  // namespace kestrova
