/*
 * Wraps a whole UserProfile and forwards to its fields instead of repeating them, with the study
 * level held next to it. Accessors that exist only in a const form mark what stays fixed; the
 * others come in pairs, so a const model can be read and a non-const one edited in place. Edits
 * touch this object alone: to pass them on, a caller hands over the model or the profile taken
 * from toUserProfile.
 */
#pragma once
// The profile as the profile service keeps it: the twenty fields of UserProfile plus the study
// level, which the platform stores apart. Never coded: what leaves the service is a UserProfile.
#include <optional>

#include "UserProfileService/StudyLevel.h"
#include "UserProfileService/UserProfile.h"

namespace kestrova {

class UserProfileModel {
public:
    // firstName, lastName and fullName share one type and sit side by side, as do canAccess and
    // isShortlistOptin, so swapped arguments compile without complaint.
    UserProfileModel(foundation::UUID userId, SearchCriteria searchCriteria, std::optional<std::string> presentation,
                     std::vector<SpeakLanguage> languages, std::optional<foundation::URL> pictureUri,
                     std::optional<std::string> firstName, std::optional<std::string> lastName,
                     std::optional<std::string> fullName, std::optional<std::int64_t> yearOfGraduation,
                     std::optional<Resume> resume, bool canAccess, bool isShortlistOptin,
                     foundation::UUID studentProfileId, std::string email, bool isFullySignedUp,
                     std::vector<Course> courses, SchoolAutoComplete school, bool isSubscribedJobNewsletter,
                     std::vector<Experience> experiences, bool inCareerCenter, std::optional<StudyLevel> studyLevel);
    // For a profile that already exists; the level comes separately because UserProfile has no
    // field for it, and an empty optional means there is none to record.
    UserProfileModel(UserProfile profile, std::optional<StudyLevel> studyLevel);

    UserProfile toUserProfile() const;

    // Fixed once built.
    const foundation::UUID& userId() const { return profile_.userId; }
    bool canAccess() const { return profile_.canAccess; }
    const foundation::UUID& studentProfileId() const { return profile_.studentProfileId; }
    const std::string& email() const { return profile_.email; }
    bool isFullySignedUp() const { return profile_.isFullySignedUp; }
    const std::vector<Course>& courses() const { return profile_.courses; }
    const SchoolAutoComplete& school() const { return profile_.school; }
    bool isSubscribedJobNewsletter() const { return profile_.isSubscribedJobNewsletter; }
    bool inCareerCenter() const { return profile_.inCareerCenter; }

    // Changeable on a copy.
    SearchCriteria& searchCriteria() { return profile_.searchCriteria; }
    const SearchCriteria& searchCriteria() const { return profile_.searchCriteria; }
    // The reference points into this model, so it must not outlive it.
    // UserProfileService::profile() returns its model by value: edit a named copy, not the
    // temporary.
    std::optional<std::string>& presentation() { return profile_.presentation; }
    const std::optional<std::string>& presentation() const { return profile_.presentation; }
    std::vector<SpeakLanguage>& languages() { return profile_.languages; }
    const std::vector<SpeakLanguage>& languages() const { return profile_.languages; }
    std::optional<foundation::URL>& pictureUri() { return profile_.pictureUri; }
    const std::optional<foundation::URL>& pictureUri() const { return profile_.pictureUri; }
    std::optional<std::string>& firstName() { return profile_.firstName; }
    const std::optional<std::string>& firstName() const { return profile_.firstName; }
    std::optional<std::string>& lastName() { return profile_.lastName; }
    const std::optional<std::string>& lastName() const { return profile_.lastName; }
    std::optional<std::string>& fullName() { return profile_.fullName; }
    const std::optional<std::string>& fullName() const { return profile_.fullName; }
    std::optional<std::int64_t>& yearOfGraduation() { return profile_.yearOfGraduation; }
    const std::optional<std::int64_t>& yearOfGraduation() const { return profile_.yearOfGraduation; }
    std::optional<Resume>& resume() { return profile_.resume; }
    const std::optional<Resume>& resume() const { return profile_.resume; }
    // Returns a reference, so assigning to the call changes the model, while storing the result in
    // a plain bool takes a copy.
    bool& isShortlistOptin() { return profile_.isShortlistOptin; }
    bool isShortlistOptin() const { return profile_.isShortlistOptin; }
    std::vector<Experience>& experiences() { return profile_.experiences; }
    const std::vector<Experience>& experiences() const { return profile_.experiences; }
    // Kept outside profile_, so an edit here does not show in toUserProfile.
    std::optional<StudyLevel>& studyLevel() { return studyLevel_; }
    const std::optional<StudyLevel>& studyLevel() const { return studyLevel_; }

    // Study level included: two models around equal profiles still differ when one has a level and
    // the other does not.
    bool operator==(const UserProfileModel&) const = default;

private:
    UserProfile profile_;
    std::optional<StudyLevel> studyLevel_;
};

// The envelope of the four commands that answer with {"profile": ...}.
struct UserProfileServiceResponse {
    UserProfile profile;
    static UserProfileServiceResponse decode(const coding::Decoder& decoder);
};

}  // namespace kestrova
