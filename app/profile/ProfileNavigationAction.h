#pragma once
// What the profile screen and everything on it ask the profile coordinator for. The coordinator
// names it `ProfileCoordinator::NavigationAction`.
#include <optional>

#include "NavigationRouter/NavigationAction.h"

namespace kestrova {

class ProfileNavigationAction {
public:
    enum class Kind {
        searchCriteria,
        updateResume,
        updateLanguage,
        presentOptions,
        editProfile,
        updateExperiences,
        addExperience,
        onboardingShortlist,
        shortlistEnabled
    };

    static ProfileNavigationAction searchCriteria(SearchCriteriaCompletionSource source) { return {Kind::searchCriteria, source}; }
    static ProfileNavigationAction updateResume() { return {Kind::updateResume}; }
    static ProfileNavigationAction updateLanguage() { return {Kind::updateLanguage}; }
    static ProfileNavigationAction presentOptions() { return {Kind::presentOptions}; }
    static ProfileNavigationAction editProfile() { return {Kind::editProfile}; }
    static ProfileNavigationAction updateExperiences() { return {Kind::updateExperiences}; }
    static ProfileNavigationAction addExperience() { return {Kind::addExperience}; }
    static ProfileNavigationAction onboardingShortlist() { return {Kind::onboardingShortlist}; }
    static ProfileNavigationAction shortlistEnabled() { return {Kind::shortlistEnabled}; }

    Kind kind() const { return kind_; }
    // The source of `searchCriteria`; none for the other cases.
    std::optional<SearchCriteriaCompletionSource> source() const { return source_; }

    bool operator==(const ProfileNavigationAction&) const = default;

private:
    ProfileNavigationAction(Kind kind, std::optional<SearchCriteriaCompletionSource> source = std::nullopt)
        : kind_(kind), source_(source) {}
    Kind kind_;
    std::optional<SearchCriteriaCompletionSource> source_;
};

}  // namespace kestrova
