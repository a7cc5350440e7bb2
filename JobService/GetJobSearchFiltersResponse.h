/*
 * Declares the value types that carry the filter choices from the decoder to the code that joins
 * them with counts. Company and contract categories are trees whose nodes own their children by
 * value, so copying a response copies every level. Equality compares all levels and depends on
 * order: the same categories in another sequence are unequal.
 */
#pragma once
// The filter catalogue as the server sends it, without counts. Also written to and read back
// from the catalogue cache file.
#include <optional>
#include <string>
#include <vector>

#include "models/SharedModels/CompanyBusinessType.h"
#include "models/SharedModels/PositionCategory.h"
#include "platform/coding/Codable.h"
#include "platform/foundation/UUID.h"

namespace kestrova {

struct GetJobSearchFiltersResponse {
    struct CompanyCategory {
        std::string companyCategoryId;
        // Carried along to the filter, but not used for counting: the count is looked up under
        // companyCategoryId.
        foundation::UUID companyCategoryProfileId;
        std::string name;
        // A vector may hold the type still being defined, as std::vector accepts an incomplete
        // element type until its members are used. An empty one marks a leaf.
        std::vector<CompanyCategory> subCategories;
        static CompanyCategory decode(const coding::Decoder& decoder);
        void encode(coding::Encoder& encoder) const;
        bool operator==(const CompanyCategory&) const = default;
    };
    struct ContractCategory {
        std::string key;
        // May be absent without harm to the counts, which are looked up under key.
        std::optional<std::string> id;
        std::string name;
        std::vector<ContractCategory> subCategories;
        static ContractCategory decode(const coding::Decoder& decoder);
        void encode(coding::Encoder& encoder) const;
        bool operator==(const ContractCategory&) const = default;
    };
    struct AvailableLanguage {
        // The text under which the language's count is looked up; name plays no part in that.
        std::string code;
        std::string name;
        static AvailableLanguage decode(const coding::Decoder& decoder);
        void encode(coding::Encoder& encoder) const;
        bool operator==(const AvailableLanguage&) const = default;
    };
    struct AvailableStudyLevel {
        std::string studyLevel;
        std::string name;
        static AvailableStudyLevel decode(const coding::Decoder& decoder);
        void encode(coding::Encoder& encoder) const;
        bool operator==(const AvailableStudyLevel&) const = default;
    };

    std::vector<PositionCategory> positionCategories;
    std::vector<CompanyCategory> companyCategories;
    std::vector<CompanyBusinessType> companyBusinessTypes;
    std::vector<ContractCategory> contractTypes;
    std::vector<AvailableLanguage> availableLanguages;
    std::vector<AvailableStudyLevel> availableStudyLevels;

    // All six lists required.
    static GetJobSearchFiltersResponse decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;
    bool operator==(const GetJobSearchFiltersResponse&) const = default;
};

}  // namespace kestrova
