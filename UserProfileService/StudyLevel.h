/*
 * Carries study levels between the server's answers and the forms that pick or list them. The
 * answers only decode and ListAvailableStudyLevelForm only encodes, while StudyLevel and
 * UpdateStudyLevelForm go both ways.
 */
#pragma once
// A level of study as the server defines it, and the bodies and answers of the study-level calls.
#include <optional>
#include <string>
#include <vector>

#include "platform/coding/Codable.h"
#include "platform/foundation/UUID.h"

namespace kestrova {

struct StudyLevel {
    foundation::UUID id;
    std::string name;
    std::optional<std::string> key;

    static StudyLevel decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;
    bool operator==(const StudyLevel&) const = default;
};

struct GetStudyLevelResponse {
    StudyLevel studyLevel;
    static GetStudyLevelResponse decode(const coding::Decoder& decoder);
};

struct ListStudyLevelResponse {
    std::vector<StudyLevel> studyLevels;
    static ListStudyLevelResponse decode(const coding::Decoder& decoder);
};

struct UpdateStudyLevelForm {
    // Text here, whereas StudyLevel::id is a UUID, so a chosen level's id must be turned into its
    // string form first.
    std::string studyLevelId;
    static UpdateStudyLevelForm decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;
    bool operator==(const UpdateStudyLevelForm&) const = default;
};

struct ListAvailableStudyLevelForm {
    std::string country;
    foundation::UUID schoolId;
    void encode(coding::Encoder& encoder) const;
};

}  // namespace kestrova
