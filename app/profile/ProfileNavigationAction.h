/*
 * A closed set of navigation requests held in one variant. Each request is a small struct of its
 * own, and the static function of the same name wraps it, so a sender writes one call and a
 * receiver finds the case in `value`. Only the search criteria request carries data; the others
 * are empty tags told apart by type alone.
 */
#pragma once
// What the profile screen and everything on it ask the profile coordinator for. The coordinator
// names it `ProfileCoordinator::NavigationAction`.
#include <variant>

#include "NavigationRouter/NavigationAction.h"

namespace kestrova {

struct ProfileNavigationAction {
    struct SearchCriteria {
        // Part of the comparison: two search criteria requests with different sources are not
        // equal.
        SearchCriteriaCompletionSource source;
        bool operator==(const SearchCriteria&) const = default;
    };
    struct UpdateResume {
        bool operator==(const UpdateResume&) const = default;
    };
    struct UpdateLanguage {
        bool operator==(const UpdateLanguage&) const = default;
    };
    struct PresentOptions {
        bool operator==(const PresentOptions&) const = default;
    };
    struct EditProfile {
        bool operator==(const EditProfile&) const = default;
    };
    struct UpdateExperiences {
        bool operator==(const UpdateExperiences&) const = default;
    };
    struct AddExperience {
        bool operator==(const AddExperience&) const = default;
    };
    struct OnboardingShortlist {
        bool operator==(const OnboardingShortlist&) const = default;
    };
    struct ShortlistEnabled {
        bool operator==(const ShortlistEnabled&) const = default;
    };
    // The variant compares with the alternatives' own operators, which is why even the empty
    // structs declare one. A new request needs its struct, an entry here and a function below.
    std::variant<SearchCriteria, UpdateResume, UpdateLanguage, PresentOptions, EditProfile, UpdateExperiences, AddExperience, OnboardingShortlist, ShortlistEnabled> value;

    // The braces fill `value` directly, which works while this struct stays an aggregate;
    // declaring a constructor would change that.
    static ProfileNavigationAction searchCriteria(SearchCriteriaCompletionSource source) { return {SearchCriteria{source}}; }
    static ProfileNavigationAction updateResume() { return {UpdateResume{}}; }
    static ProfileNavigationAction updateLanguage() { return {UpdateLanguage{}}; }
    static ProfileNavigationAction presentOptions() { return {PresentOptions{}}; }
    static ProfileNavigationAction editProfile() { return {EditProfile{}}; }
    static ProfileNavigationAction updateExperiences() { return {UpdateExperiences{}}; }
    static ProfileNavigationAction addExperience() { return {AddExperience{}}; }
    static ProfileNavigationAction onboardingShortlist() { return {OnboardingShortlist{}}; }
    static ProfileNavigationAction shortlistEnabled() { return {ShortlistEnabled{}}; }
    bool operator==(const ProfileNavigationAction&) const = default;
};

}  // namespace kestrova
