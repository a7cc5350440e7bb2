/*
 * Holds the values sent when a profile is updated, a resume uploaded or an experience added or
 * changed. Each body type writes itself through encode, and the experience types can also be
 * decoded and compared. UpsertExperienceForm wraps a single UpsertExperience, so the fields live
 * in one place and the form adds only the enclosing key.
 */
#pragma once
// Bodies of the profile update, the resume upload and the experience upsert.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "UserProfileService/StudyLevel.h"
#include "models/ProtobufTimestamp/ProtobufTimestamp.h"
#include "models/SharedModels/ContractType.h"
#include "models/SharedModels/Experience.h"
#include "models/SharedModels/GooglePlaceLocation.h"
#include "models/SharedModels/Organization.h"
#include "platform/coding/Codable.h"
#include "platform/foundation/UUID.h"

namespace kestrova {

struct UpdateProfileForm {
    std::string firstName;
    std::string lastName;
    foundation::UUID schoolId;
    std::int64_t yearOfGraduation = 0;
    std::vector<foundation::UUID> courseIds;
    void encode(coding::Encoder& encoder) const;
};

// Never on the wire as a whole: the form goes to UpdateProfile, the level's id to UpdateUserStudyLevel.
struct UpdateProfileFormWrapper {
    // Arguments come in by value and the strings and course list are moved on, so a caller handing
    // over temporaries does not pay for copying them. In the last initialiser the studyLevel in
    // parentheses is the parameter, which hides the member.
    UpdateProfileFormWrapper(std::string firstName, std::string lastName, foundation::UUID schoolId,
                             std::int64_t yearOfGraduation, std::vector<foundation::UUID> courseIds,
                             StudyLevel studyLevel)
        : form{std::move(firstName), std::move(lastName), schoolId, yearOfGraduation, std::move(courseIds)},
          studyLevel(std::move(studyLevel)) {}
    UpdateProfileForm form;
    StudyLevel studyLevel;
};

struct CvdropForm {
    std::string fileName;
    // Standard padded Base64 of the whole file.
    std::string fileContent;
    void encode(coding::Encoder& encoder) const;
};

// Has to stay an aggregate, since UpsertExperienceForm fills it by position from a brace list.
struct UpsertExperience {
    std::optional<foundation::UUID> id;
    Experience::ExperienceType type = Experience::ExperienceType::professionalExperience;
    std::string title;
    Organization organization;
    GooglePlaceLocation location;
    ProtobufTimestamp startTime;
    std::optional<ProtobufTimestamp> endTime;
    std::optional<ContractType> contractTypeObject;

    static UpsertExperience decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;
    // The id takes part too, so two experiences with the same contents differ when just one of
    // them has an id.
    bool operator==(const UpsertExperience&) const = default;
};

struct UpsertExperienceForm {
    // The brace list must follow the field order of UpsertExperience exactly: id, type, title,
    // organization, location, startTime, endTime, contractTypeObject. Reordering the fields there
    // means reordering them here.
    UpsertExperienceForm(std::optional<foundation::UUID> id, Experience::ExperienceType type, std::string title,
                         Organization organization, GooglePlaceLocation location, ProtobufTimestamp startTime,
                         std::optional<ProtobufTimestamp> endTime, std::optional<ContractType> contractTypeObject)
        : experience{id,          type,      std::move(title), std::move(organization), std::move(location),
                     startTime,   endTime,   std::move(contractTypeObject)} {}
    explicit UpsertExperienceForm(UpsertExperience experience) : experience(std::move(experience)) {}

    UpsertExperience experience;

    static UpsertExperienceForm decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;
    bool operator==(const UpsertExperienceForm&) const = default;
};

}  // namespace kestrova
