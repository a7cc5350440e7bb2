// What the end-to-end tests name again and again: the local platform's calls they count, hold or
// read, the offers of its seed they open, and texts the program prints. One place, so a renamed
// call or a reworded text is changed once.
#pragma once

#include <chrono>

namespace programtest {

inline constexpr const char* kGetAdFeed = "/kestrova.mobile.v1/MobileService/GetAdFeed";
inline constexpr const char* kGetJobAd = "/kestrova.mobile.v1/MobileService/GetJobAd";
inline constexpr const char* kSearch = "/kestrova.mobile.v1/MobileService/SearchJobAd";
inline constexpr const char* kSave = "/kestrova.mobile.v1/MobileService/SaveJobAd";
inline constexpr const char* kUnsave = "/kestrova.mobile.v1/MobileService/DismissJobAd";
inline constexpr const char* kSavedList = "/kestrova.mobile.v1/MobileService/ListSavedJobAds";
inline constexpr const char* kFastApply = "/kestrova.mobile.v2/MobileService/FastApply";
inline constexpr const char* kAccept = "/kestrova.mobile.v1/MobileService/AcceptShortlist";
inline constexpr const char* kGetProfile = "/kestrova.mobile.v1/MobileService/GetProfile";
inline constexpr const char* kUpdateProfile = "/kestrova.mobile.v1/MobileService/UpdateProfile";
inline constexpr const char* kSetLanguages = "/kestrova.mobile.v1/MobileService/SetLanguages";

// The first offer of the seeded feed, and the first of the demo student's saved offers.
inline constexpr const char* kFirstOffer = "Graduate Production and quality";
inline constexpr const char* kFirstSaved = "Associate Financial audit";
inline constexpr const char* kTechnicalError = "Something went wrong. Please try again.";

// How long a test waits for the platform to see a call the script makes: far above any plausible
// run, so only a call that never comes reaches it.
inline constexpr std::chrono::milliseconds kDeadline = std::chrono::minutes(3);

}  // namespace programtest
