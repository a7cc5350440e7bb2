/*
 * Builds the settings bodies and writes them out under fixed keys. The search criteria form can be
 * made from separate values or from saved criteria; the second way reduces each saved option to
 * its id or key. Its public fields can then be edited before encode, while the private ones keep
 * what the constructor gave them.
 */
#include "UserProfileService/ProfileSettingForms.h"

#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"

namespace kestrova {

SetLanguagesForm SetLanguagesForm::decode(const coding::Decoder& decoder) {
    return SetLanguagesForm{decoder.container().decode<std::vector<SpeakLanguage>>("languages")};
}

void SetLanguagesForm::encode(coding::Encoder& encoder) const { encoder.container().encode("languages", languages); }

// The initialisers follow the declaration order, public fields first, because members are
// initialised in that order whatever the list says.
SetSearchCriteriaForm::SetSearchCriteriaForm(std::vector<foundation::UUID> positionCategories,
                                             std::vector<std::string> contractTypes,
                                             std::vector<GooglePlaceLocation> locations, bool abroadOnly,
                                             std::optional<foundation::Date> startAt,
                                             std::vector<foundation::UUID> companyCategories,
                                             std::optional<ContractDuration> contractDuration,
                                             std::vector<std::string> experienceLevels)
    : positionCategories(std::move(positionCategories)),
      contractTypes(std::move(contractTypes)),
      locations(std::move(locations)),
      startAt(startAt),
      abroadOnly_(abroadOnly),
      companyCategories_(std::move(companyCategories)),
      contractDuration_(contractDuration),
      experienceLevels_(std::move(experienceLevels)) {}

// The four lists left out of the initialisers start empty and are filled below, one entry per
// saved option, in the same order and with duplicates kept.
SetSearchCriteriaForm::SetSearchCriteriaForm(const SearchCriteria& criteria)
    : locations(criteria.locations), abroadOnly_(criteria.abroadOnly), contractDuration_(criteria.contractDuration) {
    for (const auto& category : criteria.positionCategories) positionCategories.push_back(category.id);
    for (const auto& type : criteria.contractTypes) contractTypes.push_back(type.key);
    // Saved criteria hold a timestamp and the form a date, so a set start is converted and an
    // unset one stays unset.
    if (criteria.startAt) startAt = criteria.startAt->date();
    for (const auto& category : criteria.companyCategories) companyCategories_.push_back(category.id);
    for (const auto& level : criteria.experienceLevels) experienceLevels_.push_back(level.key);
}

void SetSearchCriteriaForm::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("positionCategories", positionCategories);
    c.encode("contractTypes", contractTypes);
    c.encode("locations", locations);
    c.encode("abroadOnly", abroadOnly_);
    // An unset start, like an unset duration below, goes through encodeIfPresent, whereas the
    // lists are encoded even when empty.
    c.encodeIfPresent("startAt", startAt);
    c.encode("companyCategories", companyCategories_);
    c.encodeIfPresent("contractDuration", contractDuration_);
    c.encode("experienceLevels", experienceLevels_);
}

void SetTalentStatusForm::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("isShortlistOptin", isShortlistOptin);
    c.encode("studentProfileId", studentProfileId);
}

}  // namespace kestrova
