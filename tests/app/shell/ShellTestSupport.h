#pragma once
// Helpers shared by the signed-in app's tests: the analytics recorder, and signing the demo
// student in to the live environment of an AppEnvironmentTest (tests/support has them all).
#include "tests/support/AnalyticsRecorder.h"
#include "tests/support/SignedInScreenFixture.h"

namespace shelltest {

// Gateway paths the feed and job details tests arm faults on and count.
inline constexpr const char* kGetAdFeed = "/kestrova.mobile.v1/MobileService/GetAdFeed";
inline constexpr const char* kGetJobAd = "/kestrova.mobile.v1/MobileService/GetJobAd";

using TrackingRecorder = testsupport::AnalyticsRecorder;
using testsupport::awaitOnMainQueue;

inline kestrova::UserProfile signInDemoStudent(kestrova::AppEnvironment& env, testsupport::LocalPlatform& platform,
                                               dispatch::VirtualMainQueue& mainQueue) {
    return testsupport::signInSeededStudent(env, platform, mainQueue, testsupport::kDemoEmail);
}

}  // namespace shelltest
