/*
 * Builds a search from the choices of the screens, counts its filters and turns it into the body
 * of the search request. The data goes one way: criterias first, then a form made from them with a
 * page token, then the encoder. On the way the filter records are flattened, so the form holds one
 * text for each chosen item, such as its key, code or id.
 */
#include "JobService/SearchCriterias.h"

#include "platform/coding/Encoder.h"

namespace kestrova {

SearchCriterias SearchCriterias::make(std::string searchText, std::vector<PositionCategoryFilter> positionCategories,
                                      std::vector<CompanyCategoryFilter> companyCategories,
                                      std::vector<CompanyBusinessTypeFilter> companyBusinessTypes,
                                      std::vector<ContractCategoryFilter> contractTypes,
                                      std::vector<AvailableLanguageFilter> languages,
                                      std::vector<GooglePlaceLocation> locations,
                                      std::vector<StartDateFilter> startDates,
                                      std::vector<AvailableStudyLevelFilter> studyLevels,
                                      foundation::UUID studentSchoolId, std::vector<std::string> schooldIds,
                                      bool appliableOnThePlatform, bool isPrivate,
                                      std::vector<std::string> partnerSchoolIds, SearchSort sort) {
    // This aggregate is filled by position, so the list follows the field order of the struct,
    // where study levels stand before locations, and not the parameter order above. The two flags
    // share a type, as do the two school id lists: exchanging either pair would still compile and
    // change the search without a warning.
    return SearchCriterias{std::move(searchText),   std::move(positionCategories), std::move(companyCategories),
                           std::move(companyBusinessTypes), std::move(contractTypes), std::move(languages),
                           std::move(studyLevels),  std::move(locations),         std::move(startDates),
                           studentSchoolId,         std::move(schooldIds),        appliableOnThePlatform,
                           isPrivate,               std::move(partnerSchoolIds),  sort};
}

int SearchCriterias::selectedFiltersNumber() const {
    // With two contract types, one location, isPrivate on and three partner schools the result is
    // 2 + 1 + 1 + 1 = 5. The search text, the sort, studentSchoolId and schooldIds do not count as
    // filters.
    std::size_t total = positionCategories.size() + companyCategories.size() + companyBusinessTypes.size() +
                        contractTypes.size() + languages.size() + locations.size() + startDates.size() +
                        studyLevels.size();
    if (appliableOnThePlatform) ++total;
    if (isPrivate) ++total;
    if (!partnerSchoolIds.empty()) ++total;
    return static_cast<int>(total);
}

namespace {
// Keeps the order and any duplicates of the items; an empty selection gives an empty list.
template <class Item, class Fn>
std::vector<std::string> texts(const std::vector<Item>& items, Fn field) {
    std::vector<std::string> out;
    out.reserve(items.size());
    for (const auto& item : items) out.push_back(field(item));
    return out;
}
}  // namespace

// Leaves pageSize, contractDurations, workExperienceCodes and curriculumIds at their defaults,
// since the criterias have nothing to fill them with.
SearchJobAdsForm SearchJobAdsForm::make(const SearchCriterias& c, std::optional<std::string> pageToken) {
    SearchJobAdsForm form;
    form.query = c.searchText;
    form.pageToken = std::move(pageToken);
    form.contractTypes = texts(c.contractTypes, [](const auto& i) { return i.key; });
    form.positionCategories = texts(c.positionCategories, [](const auto& i) { return i.positionCategoryId.uuidString(); });
    form.locations = texts(c.locations, [](const auto& i) { return i.stringValue(); });
    // Some names change between the two types: company categories go out as companySectors,
    // languages as locales.
    form.companySectors = texts(c.companyCategories, [](const auto& i) { return i.companyCategoryId; });
    form.companyBusinessTypes = texts(c.companyBusinessTypes, [](const auto& i) { return i.key; });
    form.startDates = texts(c.startDates, [](const auto& i) { return i.stringValue; });
    form.locales = texts(c.languages, [](const auto& i) { return i.code; });
    form.schoolIds = c.schooldIds;
    form.studentSchoolId = c.studentSchoolId;
    form.appliableOnThePlatform = c.appliableOnThePlatform;
    form.isPrivate = c.isPrivate;
    form.partnerSchoolIds = c.partnerSchoolIds;
    // The default order is expressed by leaving sort empty, so that the body has no such key at
    // all.
    if (c.sort == SearchSort::mostRecent) form.sort = std::map<std::string, std::int64_t>{{"first_activated_at", 1}};
    form.studyLevels = texts(c.studyLevels, [](const auto& i) { return i.studyLevel; });
    return form;
}

// Optional fields are written only when set, while lists are written even when empty. A search
// without a token and in default order therefore has no pageToken and no sort, but still has
// "locations" with an empty list.
void SearchJobAdsForm::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("query", query);
    c.encodeIfPresent("pageSize", pageSize);
    c.encodeIfPresent("pageToken", pageToken);
    c.encode("contractTypes", contractTypes);
    c.encode("positionCategories", positionCategories);
    c.encode("locations", locations);
    c.encode("companySectors", companySectors);
    c.encode("companyBusinessTypes", companyBusinessTypes);
    c.encode("contractDurations", contractDurations);
    c.encode("startDates", startDates);
    c.encode("workExperienceCodes", workExperienceCodes);
    c.encode("locales", locales);
    c.encode("schoolIds", schoolIds);
    c.encode("curriculumIds", curriculumIds);
    c.encode("studentSchoolId", studentSchoolId);
    c.encode("appliableOnThePlatform", appliableOnThePlatform);
    c.encode("isPrivate", isPrivate);
    c.encode("partnerSchoolIds", partnerSchoolIds);
    c.encodeIfPresent("sort", sort);
    c.encode("studyLevels", studyLevels);
}

}  // namespace kestrova
