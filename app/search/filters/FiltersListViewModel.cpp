/*
 * Keeps the filters list in step with three sources: the job filter catalogue, the user's profile
 * and the shared search criteria. The criteria store is the one source of truth: switches and
 * filter screens write to it, and its publisher leads back to fresh rows here. Fetching starts
 * when a value is sent into the fetch subject, and the answer moves the state from loading to
 * content or error. A tapped row makes a separate catalogue request, whose answer builds the
 * filter model to push. Instances must come from make, which sets up the subscriptions.
 */
#include "app/search/filters/FiltersListViewModel.h"

#include "JobService/JobService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/core/SessionManager.h"
#include "app/search/SearchSupport.h"
#include "app/ui/ErrorBanner.h"
#include "app/ui/LocationListText.h"
#include "models/DateHelpers/DateFormatters.h"
#include "services/Services/Services.h"

namespace kestrova {


// Built once on first use and shared afterwards, so returning a reference is sound for the whole
// run.
const std::vector<SelectableFilterItemViewModel>& FiltersListViewModel::placeholderItems() {
    static const std::vector<SelectableFilterItemViewModel> items(7, SelectableFilterItemViewModel::placeholder());
    return items;
}

// Only the texts and the store are set here. The subscriptions need a weak pointer to an object
// already owned by a shared pointer, which does not exist during construction, so make adds them.
FiltersListViewModel::FiltersListViewModel(Token, std::shared_ptr<SearchFiltersStore> givenStore)
    : title(localized("search_filters_list_view_title")),
      resetButtonTitle(localized("reset_button_title")),
      seeResultsButtonTitle(localized("search_filters_list_see_results_button_title")),
      internalApplyFilterTitle(localized("search_filters_list_easy_apply_item")),
      exclusiveFilterTitle(localized("filter_exclusivity_facet_title")),
      partnerFilterTitle(localized("filter_partner_facet_title")),
      store(std::move(givenStore)) {}

std::shared_ptr<FiltersListViewModel> FiltersListViewModel::make(std::shared_ptr<SearchFiltersStore> store) {
    auto model = std::make_shared<FiltersListViewModel>(Token{}, std::move(store));
    std::weak_ptr<FiltersListViewModel> weak = model;

    // Catalogue requests: each value starts its own request, and every answer sets the rows.
    model->fetchFilterSubject
        .sink([weak](reactive::Unit) {
            auto self = weak.lock();
            if (!self) return;
            // Set before the request starts, so even an immediate answer comes after it and is not
            // overwritten by loading.
            self->state.set(State::loading(placeholderItems()));
            const auto& env = AppEnvironment::current();
            auto request = env.services->jobs.getJobSearchFilters()
                               .receiveOn(env.scheduler)
                               .sink(
                                   [weak](const reactive::Completion<JobServiceError>& completion) {
                                       // Only a failure changes the state; after a normal
                                       // completion the rows set by the last catalogue stay.
                                       auto model = weak.lock();
                                       if (model && completion.isFailure())
                                           model->state.set(State::error(
                                               errorBannerFor("search_filters_list_loading_error_message")));
                                   },
                                   [weak](const JobSearchFilters& filters) {
                                       if (auto model = weak.lock()) model->receiveCatalogue(filters);
                                   });
            // Each request is kept in a list rather than in a single slot, so a retry does not
            // drop the handle of an earlier one. Two fetches leave two entries, held as long as
            // the model.
            self->catalogueRequests_.push_back(std::move(request));
        })
        .store(model->cancellables);

    // The profile: the career-centre section and the partner schools.
    const auto& sessionManager = AppEnvironment::current().sessionManager;
    // Sessions without a profile are skipped, and a profile equal to the previous one is dropped,
    // so the headers and school ids are not rebuilt for session changes that leave the profile as
    // it was.
    sessionManager->publisher.compactMap([](const Session& session) { return session.state.profile(); })
        .removeDuplicates()
        .sink([weak](const UserProfile& profile) {
            auto self = weak.lock();
            if (!self) return;
            self->shouldDisplayCCFilters.set(profile.inCareerCenter);
            // Outside a career centre the headers and partner ids are not taken from this profile;
            // the flag just set is what hides the section.
            if (!profile.inCareerCenter) return;
            self->generalFilterHeaderViewModel.set(
                FilterHeaderViewModel{localized("filter_general_section_title"), {lumaform::LumaformImage(48)}});
            self->ccFilterHeaderViewModel.set(FilterHeaderViewModel{
                localized("filter_specialized_section_title", std::nullopt, {{"uni_name", profile.school.name}}),
                {profile.school.logoUrl}});
            // The list has one or two ids: a school A alone gives {A}, and with a main career
            // centre B it gives {A, B}. The partner switch later writes this list into the
            // criteria.
            std::vector<std::string> ids{profile.school.id};
            if (profile.school.mainCareerCenter) ids.push_back(profile.school.mainCareerCenter->id);
            self->partnerSchoolIds = std::move(ids);
        })
        .store(model->cancellables);

    // The criteria: every change gives the rows, and closes a pushed filter screen.
    model->store->searchCriterias.publisher()
        .sink([weak](const SearchCriterias& criterias) {
            auto self = weak.lock();
            if (!self) return;
            // The rows come from the criteria handed over, not from a second read of the store, so
            // they do not depend on whether the store already holds the new value.
            self->state.set(State::content(self->makeItems(criterias)));
            // FilterSelectionViewModel's confirm only writes to the store; this line is what then
            // takes the student back to the list.
            self->setFilterPushed(false);
        })
        .store(model->cancellables);
    return model;
}

// The profile's saved criteria are applied to the first catalogue only, and only while the
// student has changed nothing: a later catalogue (the fresh one after a stored one, or a reload),
// or a first one that comes after a keystroke, a switch or an opened filter screen, would throw
// away what the student chose and close the screen they are ticking in.
void FiltersListViewModel::receiveCatalogue(const JobSearchFilters& filters) {
    if (!userCriteriaApplied_) {
        // Set before the check and whatever its outcome, so a first catalogue that finds the
        // criteria touched uses up the chance too.
        userCriteriaApplied_ = true;
        const bool untouched = store->searchCriterias.get() == store->emptyCriterias() && !isFilterPushed();
        if (untouched) store->applyUserSearchCriteria(filters);
    }
    // Read after the saved criteria may have been applied, so the rows include them. It also runs
    // when nothing was applied, because this is what ends the loading state.
    state.set(State::content(makeItems(store->searchCriterias.get())));
}

void FiltersListViewModel::setInternalApplyFilterSelected(bool selected) {
    store->update([selected](SearchCriterias& c) { c.appliableOnThePlatform = selected; });
}

void FiltersListViewModel::setExclusiveFilterSelected(bool selected) {
    store->update([selected](SearchCriterias& c) { c.isPrivate = selected; });
}

// Switching on copies the ids gathered from the profile, and switching off writes an empty list.
// With ids {A, B} the criteria go to {A, B} and back to {}. Before a career-centre profile has
// arrived there are no ids to write.
void FiltersListViewModel::setPartnerFilterSelected(bool selected) {
    auto ids = selected ? partnerSchoolIds : std::vector<std::string>{};
    store->update([&](SearchCriterias& c) { c.partnerSchoolIds = std::move(ids); });
}

namespace {

// Works for any record with a name and keeps the order of the selection, which is also the order
// shown in the row.
template <class Record>
std::vector<std::string> names(const std::vector<Record>& records) {
    std::vector<std::string> found;
    for (const auto& record : records) found.push_back(record.name);
    return found;
}

}  // namespace

// Gives the rows in a fixed order, whatever is selected; a filter without a selection keeps its
// row with an empty list of values. Places and dates need their own text, while the other records
// show their names. The type stored in each row is what a tap passes to pushFilter, so title,
// values and type must stay matched.
std::vector<SelectableFilterItemViewModel> FiltersListViewModel::makeItems(const SearchCriterias& criterias) const {
    std::vector<std::string> places;
    for (const auto& location : criterias.locations) places.push_back(LocationListText::computeLocation(location));
    std::vector<std::string> dates;
    for (const auto& date : criterias.startDates) dates.push_back(startDateText(date));
    return {
        {localized("search_filters_list_contract_item"), names(criterias.contractTypes), FilterType::contractType},
        {localized("search_filters_list_job_category_item"), names(criterias.positionCategories), FilterType::jobCategory},
        {localized("search_filters_list_localisation_item"), places, FilterType::localisation},
        {localized("search_filters_list_company_sector_item"), names(criterias.companyCategories), FilterType::companyCategory},
        {localized("search_filters_list_business_type_item"), names(criterias.companyBusinessTypes), FilterType::businessType},
        {localized("search_filters_list_language_item"), names(criterias.languages), FilterType::language},
        {localized("search_filters_list_start_date_item"), dates, FilterType::startDate},
        {localized("search_filters_list_study_level_item"), names(criterias.studyLevels), FilterType::studyLevel},
    };
}

// Only the last tap counts, and only its first catalogue: a later answer (the fresh catalogue
// after a stored one) would replace the screen the student is ticking in and lose the ticks.
void FiltersListViewModel::pushFilter(FilterType type) {
    // Each tap takes a number. With the counter at 4, a first tap gets 5 and a quick second one
    // gets 6, so the answer for 5 no longer matches and is ignored. The answer for 6 matches and
    // raises the counter to 7, which makes a second catalogue for the same tap fail the check too.
    const auto tap = ++pushTap_;
    std::weak_ptr<FiltersListViewModel> weak = weak_from_this();
    const auto& env = AppEnvironment::current();
    // The request is made anew on each tap, and its handle replaces that of the previous tap. A
    // failure is ignored: nothing is pushed and the list stays as it is.
    pushRequest_ = env.services->jobs.getJobSearchFilters()
                       .receiveOn(env.scheduler)
                       .sink([](const reactive::Completion<JobServiceError>&) {},
                             [weak, type, tap](const JobSearchFilters& filters) {
                                 auto self = weak.lock();
                                 if (!self || tap != self->pushTap_) return;
                                 ++self->pushTap_;  // this tap is answered
                                 self->filterToPush.set(self->makeFilter(type, filters));
                             });
}

// Pairs each row type with its part of the catalogue and hands every model the same store, so that
// what it confirms comes back through the criteria subscription.
FiltersListViewModel::Filter FiltersListViewModel::makeFilter(FilterType type, const JobSearchFilters& filters) const {
    switch (type) {
        case FilterType::contractType:
            return {ContractTypeFilterViewModel::make(filters.contractTypes, store)};
        case FilterType::jobCategory:
            return {JobCategoryFilterViewModel::make(filters.positionCategories, store)};
        case FilterType::localisation: {
            auto model = std::make_shared<LocationFilterViewModel>(filters.locationFacets, store);
            return {model};
        }
        case FilterType::language:
            return {LanguageFilterViewModel::make(filters.availableLanguages, store)};
        case FilterType::startDate:
            return {StartDateFilterViewModel::make(filters.startDates, store)};
        case FilterType::businessType:
            return {BusinessTypeFilterViewModel::make(filters.companyBusinessTypes, store)};
        case FilterType::companyCategory:
            return {CompanyCategoryFilterViewModel::make(filters.companyCategories, store)};
        // Leaves the switch for the return below it, so that the function ends with a value on
        // every path.
        case FilterType::studyLevel:
            break;
    }
    return {StudyLevelFilterViewModel::make(filters.availableStudyLevels, store)};
}

}  // namespace kestrova
