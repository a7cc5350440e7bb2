#pragma once
// The server calls of the profile service: one factory per remote procedure call, the two
// online-test pages, and the two small bodies that belong to no other record.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "NetworkKit/ParameterEncoder.h"
#include "NetworkKit/Route.h"
#include "UserProfileService/InnoTestsResult.h"
#include "UserProfileService/ProfileForms.h"
#include "UserProfileService/ProfileSettingForms.h"
#include "UserProfileService/StudyLevel.h"
#include "UserProfileService/UniversalJourneyStatus.h"
#include "platform/foundation/UUID.h"

namespace kestrova {

struct ConfirmUserForm {
    std::string lastName;
    std::string firstName;
    std::int64_t yearOfGraduation = 0;
    std::vector<foundation::UUID> courseIds;
    bool termsOfService = false;
    foundation::UUID studyLevelId;
    void encode(coding::Encoder& encoder) const;
};

struct DeleteExperienceForm {
    foundation::UUID id;
    static DeleteExperienceForm decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;
};

// Writes a flat form into the URL query: keys sorted, flags as 1 and 0, every byte but letters,
// digits, "-._~" and "/?" percent-escaped.
class SortedQueryParameterEncoder final : public ParameterEncoder {
public:
    http::Request encode(const EncodableBox& value, http::Request request) const override;
    static const std::shared_ptr<const ParameterEncoder>& shared();
};

namespace user_profile_routes {

Route getUserStudyLevel();
Route getAvailableSearchCriteria();
Route upsertExperience(const UpsertExperienceForm& form);
Route deleteExperience(const DeleteExperienceForm& form);
Route resumeUpload(const CvdropForm& form);
Route resumeDelete();
Route subscribeJobsNewsletter();
Route unsubscribeJobsNewsletter();
Route setTalentStatus(const SetTalentStatusForm& form);
Route setSearchCriteria(const SetSearchCriteriaForm& form);
Route setLanguages(const std::vector<SpeakLanguage>& languages);
Route updateUserStudyLevel(const UpdateStudyLevelForm& form);
Route updateProfile(const UpdateProfileForm& form);
Route getProfile();
Route confirmUser(const ConfirmUserForm& form);
Route setUniversalJourneyStatus(UniversalJourneyStatus status);
Route getUniversalJourneyStatus();
Route getOrlennaResult();
Route getTavinResult();
Route listAvailableStudyLevels(const ListAvailableStudyLevelForm& form);

// The online-test pages, GET on the online-tools base.
Route orlennaInnoTools(const InnoToolsForm& form);
Route tavinInnoTools(const InnoToolsForm& form);

}  // namespace user_profile_routes

}  // namespace kestrova
