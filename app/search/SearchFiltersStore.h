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
    const foundation::UUID studentSchoolId;
    const std::vector<std::string> schooldIds;

    // The empty criteria with this store's school values: no text, no selection, toggles off.
    SearchCriterias emptyCriterias() const;
    // Assigns the empty criteria; the typed text goes too.
    void resetFilters();
    // The criteria saved in the signed-in profile, matched against the catalogue's second-level
    // entries (and its languages), keeping the typed text; nothing changes without a profile.
    void applyUserSearchCriteria(const JobSearchFilters& filters);
    // One change of the published criteria, every other field kept.
    template <class Fn>
    void update(Fn change) {
        auto criterias = searchCriterias.get();
        change(criterias);
        searchCriterias.set(std::move(criterias));
    }
};

}  // namespace kestrova
