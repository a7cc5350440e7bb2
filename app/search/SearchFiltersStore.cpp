/*
 * Keeps the one set of criteria that a search tab reads and writes, together with the school
 * values a fresh set starts from. Resetting, following a school and applying the saved profile
 * each end in a single assignment to searchCriterias, so watchers see a finished set and not its
 * fields changing one by one.
 */
#include "app/search/SearchFiltersStore.h"

#include <algorithm>

#include "app/core/SignedInProfile.h"
#include "app/search/SearchSupport.h"

namespace kestrova {

SearchFiltersStore::SearchFiltersStore(foundation::UUID schoolId, std::vector<std::string> ids)
    : searchCriterias(*this), studentSchoolId(schoolId), schooldIds(std::move(ids)) {
    // Set in the body because emptyCriterias reads studentSchoolId and schooldIds, which are
    // declared after searchCriterias and so get their values later than it.
    searchCriterias.set(emptyCriterias());
}

SearchCriterias SearchFiltersStore::emptyCriterias() const {
    return SearchCriterias::make("", {}, {}, {}, {}, {}, {}, {}, {}, studentSchoolId, schooldIds, false, false, {},
                                 SearchSort::default_);
}

void SearchFiltersStore::resetFilters() { searchCriterias.set(emptyCriterias()); }

void SearchFiltersStore::followSchool(foundation::UUID schoolId, std::vector<std::string> schoolIds,
                                      std::vector<std::string> partnerSchoolIds) {
    if (schoolId == studentSchoolId && schoolIds == schooldIds) return;
    // The store's fields change first: the lambda copies from them, and a later reset must start
    // from the new school.
    studentSchoolId = schoolId;
    schooldIds = std::move(schoolIds);
    update([&](SearchCriterias& criterias) {
        criterias.studentSchoolId = studentSchoolId;
        criterias.schooldIds = schooldIds;
        // A non-empty list means the partner filter is chosen: {a} is replaced by the new
        // partners, while an empty list stays empty.
        if (!criterias.partnerSchoolIds.empty()) criterias.partnerSchoolIds = std::move(partnerSchoolIds);
    });
}

namespace {

// The second-level entries of a two-level catalogue, parent after parent, kept when `saved` says so.
template <class Entry, class Saved>
std::vector<Entry> keptSubCategories(const std::vector<Entry>& catalogue, Saved saved) {
    std::vector<Entry> kept;
    // Parents are walked but not tested, and the result has the catalogue's order; a saved entry
    // that the catalogue lacks drops out.
    for (const auto& parent : catalogue)
        for (const auto& sub : parent.subCategories)
            if (saved(sub)) kept.push_back(sub);
    return kept;
}

}  // namespace

void SearchFiltersStore::applyUserSearchCriteria(const JobSearchFilters& filters) {
    const auto profile = signedInProfile();
    if (!profile) return;
    const auto& saved = profile->searchCriteria;
    const auto current = searchCriterias.get();
    auto positions = keptSubCategories(filters.positionCategories, [&](const PositionCategoryFilter& entry) {
        return std::any_of(saved.positionCategories.begin(), saved.positionCategories.end(),
                           [&](const auto& s) { return s.id == entry.positionCategoryId; });
    });
    auto companies = keptSubCategories(filters.companyCategories, [&](const CompanyCategoryFilter& entry) {
        return std::any_of(saved.companyCategories.begin(), saved.companyCategories.end(),
                           [&](const auto& s) { return s.id == entry.companyCategoryProfileId; });
    });
    // Contracts are matched by their search key, unlike the two lists above, which are matched by
    // id.
    auto contracts = keptSubCategories(filters.contractTypes, [&](const ContractCategoryFilter& entry) {
        return std::any_of(saved.contractTypes.begin(), saved.contractTypes.end(),
                           [&](const auto& s) { return s.searchKey == entry.key; });
    });
    std::vector<AvailableLanguageFilter> languages;
    for (const auto& language : filters.availableLanguages) {
        if (std::any_of(profile->languages.begin(), profile->languages.end(),
                        [&](const auto& spoken) { return spoken.code == language.code; }))
            languages.push_back(language);
    }
    // Replaces the former selection instead of merging with it: only the text and the school
    // values come from the current criteria, and the saved locations are taken without matching
    // them to the catalogue.
    searchCriterias.set(SearchCriterias::make(current.searchText, std::move(positions), std::move(companies), {},
                                              std::move(contracts), std::move(languages), saved.locations, {}, {},
                                              current.studentSchoolId, current.schooldIds, false, false, {},
                                              SearchSort::default_));
}

}  // namespace kestrova
