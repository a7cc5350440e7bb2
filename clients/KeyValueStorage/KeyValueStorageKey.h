#pragma once
// The entries of the shared user defaults that the program reads and writes; each entry is
// named by its case's own name.
#include <array>
#include <optional>
#include <string_view>

namespace kestrova {

enum class KeyValueStorageKey {
    swipeLikeExplaned,
    swipeDeleteExplaned,
    savedJobCount,
    savedJobTabbarBadgeisDisplayed,
    lastVersionPromptedForReview,
    currentUserEmail,
    trackingConsentDate,
    adjustTrackingConsent,
    shortlistableCongratulation,
    appLaunchCount,
    jobDetailDisplayCount,
    didSignedUpCcWithoutSso,
    jobDetailsWalkthroughDisplayed,
    abTestingData,
    // The schools the platform said lock shortlists (an opt-in refused), by id: a dictionary.
    shortlistLockedSchools,
};

struct KeyValueStorageKeyCase {
    KeyValueStorageKey key;
    std::string_view rawValue;
};

// Every case, in declaration order (allCases).
inline constexpr std::array<KeyValueStorageKeyCase, 15> kKeyValueStorageKeyCases{{
    {KeyValueStorageKey::swipeLikeExplaned, "swipeLikeExplaned"},
    {KeyValueStorageKey::swipeDeleteExplaned, "swipeDeleteExplaned"},
    {KeyValueStorageKey::savedJobCount, "savedJobCount"},
    {KeyValueStorageKey::savedJobTabbarBadgeisDisplayed, "savedJobTabbarBadgeisDisplayed"},
    {KeyValueStorageKey::lastVersionPromptedForReview, "lastVersionPromptedForReview"},
    {KeyValueStorageKey::currentUserEmail, "currentUserEmail"},
    {KeyValueStorageKey::trackingConsentDate, "trackingConsentDate"},
    {KeyValueStorageKey::adjustTrackingConsent, "adjustTrackingConsent"},
    {KeyValueStorageKey::shortlistableCongratulation, "shortlistableCongratulation"},
    {KeyValueStorageKey::appLaunchCount, "appLaunchCount"},
    {KeyValueStorageKey::jobDetailDisplayCount, "jobDetailDisplayCount"},
    {KeyValueStorageKey::didSignedUpCcWithoutSso, "didSignedUpCcWithoutSso"},
    {KeyValueStorageKey::jobDetailsWalkthroughDisplayed, "jobDetailsWalkthroughDisplayed"},
    {KeyValueStorageKey::abTestingData, "abTestingData"},
    {KeyValueStorageKey::shortlistLockedSchools, "shortlistLockedSchools"},
}};

std::string_view rawValue(KeyValueStorageKey key);
// Exact, case-sensitive match of a raw value.
std::optional<KeyValueStorageKey> keyValueStorageKey(std::string_view rawValue);
std::array<KeyValueStorageKey, 15> allKeyValueStorageKeys();

}  // namespace kestrova
