/*
 * Defines the criteria as plain values that can be decoded, encoded and compared. SearchCriteria
 * owns lists of nested option types, which pair an id or key with a name. The same criteria feed
 * two other places: ProfileCompletion checks whether enough of them are filled in, and
 * SetSearchCriteriaForm reduces them to ids and keys for sending.
 */
#pragma once
// The job-search criteria kept in the profile.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/ProtobufTimestamp/ProtobufTimestamp.h"
#include "models/SharedModels/GooglePlaceLocation.h"
#include "platform/coding/Codable.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/UUID.h"

namespace kestrova {

// A duration of 0 to 0 is still a value; having no duration is expressed by the empty optional in
// SearchCriteria.
struct ContractDuration {
    std::int64_t contractDurationMin = 0;
    std::int64_t contractDurationMax = 0;

    static ContractDuration decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;
    bool operator==(const ContractDuration&) const = default;
};

struct SearchCriteria {
    struct PositionCategory {
        foundation::UUID id;
        std::string name;
        static PositionCategory decode(const coding::Decoder& decoder);
        void encode(coding::Encoder& encoder) const;
        bool operator==(const PositionCategory&) const = default;
    };
    // Spelled as the platform spells it.
    struct CompanyCategorie {
        foundation::UUID id;
        std::string key;
        std::string name;
        static CompanyCategorie decode(const coding::Decoder& decoder);
        void encode(coding::Encoder& encoder) const;
        bool operator==(const CompanyCategorie&) const = default;
    };
    struct ContractType {
        std::string key;
        std::string searchKey;
        std::string name;
        static ContractType decode(const coding::Decoder& decoder);
        void encode(coding::Encoder& encoder) const;
        // Compares the name as well as the keys, so the same key with a differently worded name
        // counts as another value, both here and in hashed containers.
        bool operator==(const ContractType&) const = default;
    };
    struct ExperienceLevel {
        std::string key;
        std::string name;
        static ExperienceLevel decode(const coding::Decoder& decoder);
        void encode(coding::Encoder& encoder) const;
        bool operator==(const ExperienceLevel&) const = default;
    };

    // Has to be declared, because the constructor below suppresses the implicit one and decode
    // begins from a default object.
    SearchCriteria() = default;
    // The start is kept as a timestamp; no date gives no start.
    SearchCriteria(std::vector<PositionCategory> positionCategories, std::vector<CompanyCategorie> companyCategories,
                   std::optional<ContractDuration> contractDuration, bool abroadOnly,
                   std::vector<ContractType> contractTypes, std::vector<ExperienceLevel> experienceLevels,
                   std::vector<GooglePlaceLocation> locations, std::optional<foundation::Date> startAt);

    // The constructor's initialisers follow this declaration order, so move both together.
    std::vector<PositionCategory> positionCategories;
    std::vector<CompanyCategorie> companyCategories;
    std::optional<ContractDuration> contractDuration;
    bool abroadOnly = false;
    std::vector<ContractType> contractTypes;
    std::vector<ExperienceLevel> experienceLevels;
    std::vector<GooglePlaceLocation> locations;
    // A start is one of the four things ProfileCompletion needs, along with a location, a contract
    // type and a position category; the remaining fields do not affect completeness.
    std::optional<ProtobufTimestamp> startAt;

    static SearchCriteria decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;
    bool operator==(const SearchCriteria&) const = default;
};

}  // namespace kestrova

// Lets ContractType be a key in unordered containers. It must be declared before any use that
// would instantiate the hash, hence its place beside the type.
template <>
struct std::hash<kestrova::SearchCriteria::ContractType> {
    std::size_t operator()(const kestrova::SearchCriteria::ContractType& c) const noexcept;
};
