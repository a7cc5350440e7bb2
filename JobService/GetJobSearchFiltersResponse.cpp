/*
 * Converts the filter catalogue between its keyed wire form and plain structs, in both directions.
 * The top-level decode reads six lists, and the two category types recurse through their own
 * decode for their children. The encode functions write under the same keys that the decoders
 * read, so a key renamed on one side has to be renamed on the other. No state is kept between
 * calls.
 */
#include "JobService/GetJobSearchFiltersResponse.h"

#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"

namespace kestrova {

GetJobSearchFiltersResponse::CompanyCategory GetJobSearchFiltersResponse::CompanyCategory::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    CompanyCategory category;
    category.companyCategoryId = c.decode<std::string>("companyCategoryId");
    category.companyCategoryProfileId = c.decode<foundation::UUID>("companyCategoryProfileId");
    category.name = c.decode<std::string>("name");
    // A leaf may come without this key or with null; both become an empty list, so later code only
    // has to test for emptiness. The recursion ends there: a category with two leaf children runs
    // this function three times.
    category.subCategories = c.decodeIfPresent<std::vector<CompanyCategory>>("subCategories").value_or(std::vector<CompanyCategory>{});
    return category;
}

void GetJobSearchFiltersResponse::CompanyCategory::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("companyCategoryId", companyCategoryId);
    c.encode("companyCategoryProfileId", companyCategoryProfileId);
    c.encode("name", name);
    // Written even when empty. A leaf that came without the key is written with an empty list, and
    // decode gives the same value for both.
    c.encode("subCategories", subCategories);
}

GetJobSearchFiltersResponse::ContractCategory GetJobSearchFiltersResponse::ContractCategory::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    ContractCategory category;
    category.key = c.decode<std::string>("key");
    // A contract category without an id decodes to nullopt, while an absent key or name fails.
    category.id = c.decodeIfPresent<std::string>("id");
    category.name = c.decode<std::string>("name");
    category.subCategories = c.decodeIfPresent<std::vector<ContractCategory>>("subCategories").value_or(std::vector<ContractCategory>{});
    return category;
}

void GetJobSearchFiltersResponse::ContractCategory::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("key", key);
    // Leaves the key out when there is no id, which decode turns back into nullopt. An empty text
    // is still a value and is written, so the two cases stay distinct.
    c.encodeIfPresent("id", id);
    c.encode("name", name);
    c.encode("subCategories", subCategories);
}

GetJobSearchFiltersResponse::AvailableLanguage GetJobSearchFiltersResponse::AvailableLanguage::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    // The braces fill the members in declaration order. Both are strings, so reordering them in
    // the struct would still compile and silently swap code and name.
    return AvailableLanguage{c.decode<std::string>("code"), c.decode<std::string>("name")};
}

void GetJobSearchFiltersResponse::AvailableLanguage::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("code", code);
    c.encode("name", name);
}

GetJobSearchFiltersResponse::AvailableStudyLevel GetJobSearchFiltersResponse::AvailableStudyLevel::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    return AvailableStudyLevel{c.decode<std::string>("studyLevel"), c.decode<std::string>("name")};
}

void GetJobSearchFiltersResponse::AvailableStudyLevel::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("studyLevel", studyLevel);
    c.encode("name", name);
}

GetJobSearchFiltersResponse GetJobSearchFiltersResponse::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    GetJobSearchFiltersResponse r;
    // An empty list passes, but an absent or malformed one stops the decode, so a partly filled
    // catalogue never reaches the caller.
    r.positionCategories = c.decode<std::vector<PositionCategory>>("positionCategories");
    r.companyCategories = c.decode<std::vector<CompanyCategory>>("companyCategories");
    r.companyBusinessTypes = c.decode<std::vector<CompanyBusinessType>>("companyBusinessTypes");
    r.contractTypes = c.decode<std::vector<ContractCategory>>("contractTypes");
    r.availableLanguages = c.decode<std::vector<AvailableLanguage>>("availableLanguages");
    r.availableStudyLevels = c.decode<std::vector<AvailableStudyLevel>>("availableStudyLevels");
    return r;
}

// Writes empty lists too, since decode refuses a catalogue that lacks one of them. A further list
// that decode requires would make cache files written before that change unreadable.
void GetJobSearchFiltersResponse::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("positionCategories", positionCategories);
    c.encode("companyCategories", companyCategories);
    c.encode("companyBusinessTypes", companyBusinessTypes);
    c.encode("contractTypes", contractTypes);
    c.encode("availableLanguages", availableLanguages);
    c.encode("availableStudyLevels", availableStudyLevels);
}

}  // namespace kestrova
