/*
 * Builds the service's profile model and turns it back into a UserProfile. Both constructors end
 * in the same state: the profile's fields in profile_ and the study level beside it in
 * studyLevel_. The envelope's decode yields only a UserProfile, so a caller that wants a model
 * must supply the level itself.
 */
#include "UserProfileService/UserProfileModel.h"

#include "platform/coding/Decoder.h"

namespace kestrova {

UserProfileModel::UserProfileModel(
    foundation::UUID userId, SearchCriteria searchCriteria, std::optional<std::string> presentation,
    std::vector<SpeakLanguage> languages, std::optional<foundation::URL> pictureUri, std::optional<std::string> firstName,
    std::optional<std::string> lastName, std::optional<std::string> fullName,
    std::optional<std::int64_t> yearOfGraduation, std::optional<Resume> resume, bool canAccess, bool isShortlistOptin,
    foundation::UUID studentProfileId, std::string email, bool isFullySignedUp, std::vector<Course> courses,
    SchoolAutoComplete school, bool isSubscribedJobNewsletter, std::vector<Experience> experiences,
    bool inCareerCenter, std::optional<StudyLevel> studyLevel)
    : studyLevel_(std::move(studyLevel)) {
    // Assigned one by one because UserProfile has no memberwise construction. A field added to
    // UserProfile but forgotten here would compile and silently keep its default.
    profile_.userId = userId;
    profile_.searchCriteria = std::move(searchCriteria);
    profile_.presentation = std::move(presentation);
    profile_.languages = std::move(languages);
    profile_.pictureUri = std::move(pictureUri);
    profile_.firstName = std::move(firstName);
    profile_.lastName = std::move(lastName);
    profile_.fullName = std::move(fullName);
    profile_.yearOfGraduation = yearOfGraduation;
    profile_.resume = std::move(resume);
    profile_.canAccess = canAccess;
    profile_.isShortlistOptin = isShortlistOptin;
    profile_.studentProfileId = studentProfileId;
    profile_.email = std::move(email);
    profile_.isFullySignedUp = isFullySignedUp;
    profile_.courses = std::move(courses);
    profile_.school = std::move(school);
    profile_.isSubscribedJobNewsletter = isSubscribedJobNewsletter;
    profile_.experiences = std::move(experiences);
    profile_.inCareerCenter = inCareerCenter;
}

UserProfileModel::UserProfileModel(UserProfile profile, std::optional<StudyLevel> studyLevel)
    : profile_(std::move(profile)), studyLevel_(std::move(studyLevel)) {}

// Returns a copy without the study level, so later changes to the model do not reach it. Building
// a model from that copy and the same level gives an equal model.
UserProfile UserProfileModel::toUserProfile() const { return profile_; }

UserProfileServiceResponse UserProfileServiceResponse::decode(const coding::Decoder& decoder) {
    return UserProfileServiceResponse{decoder.container().decode<UserProfile>("profile")};
}

}  // namespace kestrova
