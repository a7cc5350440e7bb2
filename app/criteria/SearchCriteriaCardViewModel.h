#pragma once
// The profile's job criteria card: the saved criteria in four labelled lines (contract types, job
// categories, locations, start date) and an edit button. Built only from complete criteria.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "UserProfileService/SearchCriteria.h"
#include "models/SharedModels/GooglePlaceLocation.h"
#include "platform/foundation/Date.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/views/Node.h"

namespace kestrova {

// The criteria, complete enough to be summarised.
struct SearchCriteriaLight {
    std::vector<SearchCriteria::ContractType> contracts;
    std::vector<SearchCriteria::PositionCategory> positions;
    std::vector<GooglePlaceLocation> locations;
    foundation::Date startDate;

    // Only with contract types, categories and locations, and a start date; nothing otherwise.
    static std::optional<SearchCriteriaLight> make(const SearchCriteria& searchCriteria);
    bool operator==(const SearchCriteriaLight&) const = default;
};

// A snapshot of the criteria: its owner builds a new one when they change.
class SearchCriteriaCardViewModel : public reactive::ObservableObject {
public:
    struct Criteria {
        std::string title;
        std::string subTitle;
        bool operator==(const Criteria&) const = default;
    };

    // `navigation` is what the edit button does: the profile screen sends its "search criteria"
    // information category through it (the card lives below the profile and cannot name it).
    SearchCriteriaCardViewModel(const SearchCriteriaLight& searchCriteria, std::function<void()> navigation);

    std::string cardTitle;
    std::string editButtonTitle;
    std::vector<Criteria> criterias;
    std::function<void()> navigation;

    // The edit button: once per tap.
    void edit() const;
};

}  // namespace kestrova
