/*
 * Holds the catalogue as plain value types that own their lists, with coding functions and
 * memberwise equality. Only the company categories nest; the other three lists use shared model
 * types.
 */
#pragma once
// The catalogue of values the job-search criteria are chosen from; also the criteria cache file.
#include <string>
#include <vector>

#include "models/SharedModels/CompanyBusinessType.h"
#include "models/SharedModels/ContractType.h"
#include "models/SharedModels/PositionCategory.h"
#include "platform/coding/Codable.h"
#include "platform/foundation/UUID.h"

namespace kestrova {

struct AvailableSearchCriteria {
    struct CompanyCategory {
        foundation::UUID companyCategoryId;
        std::string name;
        // A vector of the type still being defined is allowed since C++17, and it gives each
        // category ownership of its whole subtree.
        std::vector<CompanyCategory> subCategories;
        static CompanyCategory decode(const coding::Decoder& decoder);
        void encode(coding::Encoder& encoder) const;
        // Compares subtrees recursively, and list order counts.
        bool operator==(const CompanyCategory&) const = default;
    };

    std::vector<PositionCategory> positionCategories;
    std::vector<CompanyCategory> companyCategories;
    std::vector<CompanyBusinessType> companyBusinessTypes;
    std::vector<ContractType> contractTypes;

    static AvailableSearchCriteria decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;
};

}  // namespace kestrova
