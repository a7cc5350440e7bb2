/*
 * Reads and writes the search catalogue as four keyed lists. Company categories form a tree: each
 * one decodes its children through the same function, so the depth follows the data. Encoding
 * mirrors decoding key for key, which lets a written catalogue be read back as an equal value.
 */
#include "UserProfileService/AvailableSearchCriteria.h"

#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"

namespace kestrova {

AvailableSearchCriteria::CompanyCategory AvailableSearchCriteria::CompanyCategory::decode(
    const coding::Decoder& decoder) {
    auto c = decoder.container();
    auto id = c.decode<foundation::UUID>("companyCategoryId");
    auto name = c.decode<std::string>("name");
    // A leaf may come without this key and then gets an empty list, which also ends the recursion.
    // The encoder writes the key even for a leaf, so re-encoded data can hold an empty list the
    // source did not have.
    auto sub = c.decodeIfPresent<std::vector<CompanyCategory>>("subCategories");
    return CompanyCategory{id, std::move(name), std::move(sub).value_or(std::vector<CompanyCategory>{})};
}

void AvailableSearchCriteria::CompanyCategory::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("companyCategoryId", companyCategoryId);
    c.encode("name", name);
    c.encode("subCategories", subCategories);
}

AvailableSearchCriteria AvailableSearchCriteria::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    AvailableSearchCriteria criteria;
    criteria.positionCategories = c.decode<std::vector<PositionCategory>>("positionCategories");
    criteria.companyCategories = c.decode<std::vector<CompanyCategory>>("companyCategories");
    criteria.companyBusinessTypes = c.decode<std::vector<CompanyBusinessType>>("companyBusinessTypes");
    criteria.contractTypes = c.decode<std::vector<ContractType>>("contractTypes");
    return criteria;
}

void AvailableSearchCriteria::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("positionCategories", positionCategories);
    c.encode("companyCategories", companyCategories);
    c.encode("companyBusinessTypes", companyBusinessTypes);
    c.encode("contractTypes", contractTypes);
}

}  // namespace kestrova
