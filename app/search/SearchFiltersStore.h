#pragma once
// The criteria of one search tab, shared by reference: the search model watches them to search,
// the bar, the count row, the filters list and every filter screen read and replace them.
#include <memory>
#include <string>
#include <vector>

#include "JobService/JobSearchFilters.h"
#include "JobService/SearchCriterias.h"
#include "platform/foundation/UUID.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"

namespace kestrova {

class SearchFiltersStore : public reactive::ObservableObject {
public:
    SearchFiltersStore(foundation::UUID studentSchoolId, std::vector<std::string> schooldIds);

    reactive::Published<SearchCriterias> searchCriterias;
    // The student's school, which every search carries; it follows the profile (`followSchool`).
    foundation::UUID studentSchoolId;
    std::vector<std::string> schooldIds;

    // The empty criteria with this store's school values: no text, no selection, toggles off.
    SearchCriterias emptyCriterias() const;
    // Assigns the empty criteria; the typed text goes too.
    void resetFilters();
    // The criteria saved in the signed-in profile, matched against the catalogue's second-level
    // entries (and its languages), keeping the typed text; nothing changes without a profile.
    void applyUserSearchCriteria(const JobSearchFilters& filters);
    // The profile's school changed: the criteria take its values, every other field kept, and a
    // chosen partner filter takes its partners (`partnerSchoolIds`, empty where the school has no
    // career centre, which leaves the filter unchosen). Nothing changes for the same school.
    void followSchool(foundation::UUID schoolId, std::vector<std::string> schoolIds, std::vector<std::string> partnerSchoolIds);
    // One change of the published criteria, every other field kept.
    template <class Fn>
    void update(Fn change) {
        auto criterias = searchCriterias.get();
        change(criterias);
        searchCriterias.set(std::move(criterias));
    }
};

}  // namespace kestrova
