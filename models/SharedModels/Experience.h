#pragma once
// One entry of the student's experience list.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "models/ProtobufTimestamp/ProtobufTimestamp.h"
#include "models/SharedModels/ContractType.h"
#include "models/SharedModels/GooglePlaceLocation.h"
#include "models/SharedModels/Organization.h"
#include "platform/foundation/UUID.h"
#include "platform/coding/Codable.h"
#include "platform/coding/RawValue.h"

namespace kestrova {

struct Experience {
    enum class ExperienceType { professionalExperience, formation, associativeExperience, sportExperience, other };

    static constexpr std::array kExperienceTypeCases{
        coding::RawCase<ExperienceType, std::string_view>{"PROFESSIONAL_EXPERIENCE",
                                                          ExperienceType::professionalExperience},
        coding::RawCase<ExperienceType, std::string_view>{"FORMATION", ExperienceType::formation},
        coding::RawCase<ExperienceType, std::string_view>{"ASSOCIATIVE_EXPERIENCE",
                                                          ExperienceType::associativeExperience},
        coding::RawCase<ExperienceType, std::string_view>{"SPORT_EXPERIENCE", ExperienceType::sportExperience},
        coding::RawCase<ExperienceType, std::string_view>{"OTHER", ExperienceType::other},
    };

    // Never fails: any text outside the table, the empty text and other letter cases included,
    // is `other`, so a kind this program does not know goes back to the server as "OTHER".
    static ExperienceType experienceType(std::string_view rawValue) {
        return coding::caseForRawValue(kExperienceTypeCases, rawValue).value_or(ExperienceType::other);
    }

    foundation::UUID id;
    ExperienceType type = ExperienceType::other;
    std::string title;
    Organization organization;
    GooglePlaceLocation location;
    ProtobufTimestamp startTime;
    std::optional<ProtobufTimestamp> endTime;
    std::optional<ContractType> contractTypeObject;

    static Experience decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;

    bool operator==(const Experience&) const = default;
};

}  // namespace kestrova

// Read from any JSON string (never a data error: unknown kinds become `other`), written as its raw value.
template <>
struct coding::Codable<kestrova::Experience::ExperienceType> {
    static kestrova::Experience::ExperienceType decode(const coding::Decoder& decoder) {
        return kestrova::Experience::experienceType(decoder.singleValueContainer().decode<std::string>());
    }
    static void encode(const kestrova::Experience::ExperienceType& value, coding::Encoder& encoder) {
        coding::encodeRawValue(encoder, coding::rawValueOf(kestrova::Experience::kExperienceTypeCases, value));
    }
};
