#include "app/onboarding/SchoolSearchViewModel.h"

#include <vector>

#include "AccountService/AccountService.h"
#include "app/core/AppEnvironment.h"
#include "platform/reactive/Just.h"
#include "services/Services/Services.h"

namespace kestrova {

namespace {
constexpr double kSearchDebounce = 0.3;
}  // namespace

SchoolSearchViewModel::SchoolSearchViewModel(SearchSchoolScope scope)
    : SearchableSheetViewModel("signup_school_picker_button_title", "school_picker_search_placeholder") {
    using Schools = std::vector<SchoolAutoComplete>;
    const auto scheduler = AppEnvironment::current().scheduler;
    // The subscription belongs to the published list it writes: it ends with the model.
    searchText.publisher()
        .debounce(kSearchDebounce, scheduler)
        .removeDuplicates()
        .map([scope](const std::string& text) -> reactive::AnyPublisher<Schools, reactive::Never> {
            if (text.empty()) return reactive::Just(Schools{}).eraseToAnyPublisher();
            const auto& services = AppEnvironment::current().services;
            // The text goes as typed: no trimming, no case folding.
            return services->account.searchSchools(text, scope).replaceError(Schools{});
        })
        .switchToLatest()
        .receiveOn(scheduler)
        .assign(searchResult);
}

}  // namespace kestrova
