/*
 * Keeps the experience form in step with the store's working copy. Choices go one way round: a
 * wheel or a sheet changes the copy through the store's update, and the copy's publisher then
 * refreshes the formatted texts, the date flag and the dates banner, so the pickers do not touch
 * those themselves. The three pickers share one sheet value and one subscription slot, so opening
 * a picker replaces the listener of the one before. The sheets' closures hold the model weakly and
 * do nothing once it is gone.
 */
#include "app/profile/experiences/ExperienceViewModel.h"

#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/core/WiringFault.h"
#include "app/profile/experiences/ExperienceItem.h"
#include "app/ui/ErrorBanner.h"
#include "app/ui/LocationListText.h"
#include "clients/ApplicationClient/UIApplicationClient.h"

namespace kestrova {


namespace {

void resignFirstResponder() {
    const auto& application = AppEnvironment::current().application;
    // The client's callback may be unset; the keyboard is then left as it is.
    if (application->resignFirstResponder) application->resignFirstResponder();
}

}  // namespace

// The parameter is moved into the store member, so the wheels at the end of the list read the
// member, not the parameter. Members initialise in declaration order: store has to stay declared
// ahead of both wheels, and it must not be null, as its experience is read at once.
ExperienceViewModel::ExperienceViewModel(std::shared_ptr<ExperienceStore> experienceStore)
    : store(std::move(experienceStore)), formattedStartDate(*this, ""), formattedEndDate(*this, ""), formattedLocation(*this, ""),
      formattedContractType(*this, ""), formattedOrganization(*this, FormattedOrganization{}), sheet(*this, std::nullopt),
      alertBannerViewModel(*this, std::nullopt), datesAlertBannerViewModel(*this, std::nullopt), invalidExperienceDates(*this, false),
      rolePlaceholder(localized("experience_edit_role_placeholder")),
      contractTypePlaceholder(localized("experience_edit_contract_type_placeholder")),
      companyPlaceholder(localized("experience_edit_company_placeholder")),
      startDatePlaceholder(localized("experience_edit_start_date_placeholder")),
      endDatePlaceholder(localized("experience_edit_end_date_placeholder")),
      locationPlaceholder(localized("experience_edit_location_placeholder")),
      currentlyWorkHerePlaceholder(localized("experience_edit_current_job_switch")),
      locationUnavailableMessage(localized("experience_edit_location_unavailable")),
      startDatePickerViewModel(std::make_shared<ExperienceDatePickerViewModel>(store->experience->startDate())),
      endDatePickerViewModel(std::make_shared<ExperienceDatePickerViewModel>(store->experience->endDate())) {
    // The wheels need only the store, and a weak hold keeps their subscriptions from prolonging
    // its life. weak_from_this would be of no use here, since it is still empty while the
    // constructor runs.
    std::weak_ptr<ExperienceStore> weakStore = store;
    startDatePickerViewModel->selectedItem
        .sink([weakStore](foundation::Date date) {
            if (auto s = weakStore.lock()) s->update([date](NewExperience& e) { e.setStartDate(date); });
        })
        .store(cancellables_);
    endDatePickerViewModel->selectedItem
        .sink([weakStore](foundation::Date date) {
            if (auto s = weakStore.lock()) s->update([date](NewExperience& e) { e.setEndDate(date); });
        })
        .store(cancellables_);
    const auto copies = store->experience.publisher();
    // Texts whose value went away keep their last text; only the end date empties (the
    // current-role switch clears it).
    copies.compactMap([](const NewExperience& e) { return e.startDate(); }).map(&experienceMonthText).assign(formattedStartDate);
    copies.map([](const NewExperience& e) { return e.endDate() ? experienceMonthText(*e.endDate()) : std::string(); }).assign(formattedEndDate);
    copies.compactMap([](const NewExperience& e) { return e.location; }).map(&LocationListText::computeLocation).assign(formattedLocation);
    copies.compactMap([](const NewExperience& e) { return e.contractType; })
        .map([](const ContractType& contractType) { return contractType.name; })
        .assign(formattedContractType);
    // Name and logo travel as one value, so the form receives both in a single change.
    copies.compactMap([](const NewExperience& e) { return e.organization; })
        .map([](const Organization& organization) { return FormattedOrganization{organization.name, organization.logoUri}; })
        .assign(formattedOrganization);
    // Closes the keyboard only when the role turns current, not on later edits that publish the
    // same flag. The order of the steps matters: false, true, true, false, true becomes false,
    // true, false, true and then two trues, one per switch-on. Filtering first would leave three
    // trues in a row, and the second switch-on would be lost as a duplicate.
    copies.map([](const NewExperience& e) { return e.isCurrentlyWorkingAtThisRole(); })
        .removeDuplicates()
        .filter([](bool current) { return current; })
        .sink([](bool) { resignFirstResponder(); })
        .store(cancellables_);
    // The banner is rebuilt only when the dates turn incoherent or coherent again; the empty value
    // takes it off the screen.
    copies.map([](const NewExperience& e) { return e.invalidExperienceDates(); })
        .removeDuplicates()
        .map([](bool invalid) -> std::optional<lumaform::AlertBannerViewModel> {
            if (!invalid) return std::nullopt;
            return errorBannerFor("experience_incoherent_date_error_message");
        })
        .assign(datesAlertBannerViewModel);
    copies.map([](const NewExperience& e) { return e.invalidExperienceDates(); }).removeDuplicates().assign(invalidExperienceDates);
    // The form says the field is unavailable; the log says why.
    if (!canSearchLocation()) logWiringFault("place search");
}

// The list model is given the copy's present contract type. The listener is in place before the
// sheet is shown, so no choice can come ahead of it.
void ExperienceViewModel::showContractTypePicker() {
    resignFirstResponder();
    auto model = std::make_shared<ExperienceContractTypeListViewModel>(store->experience->contractType);
    // Works only while a shared_ptr owns this model; otherwise the weak pointer is empty and a
    // choice is ignored.
    std::weak_ptr<ExperienceViewModel> weak = weak_from_this();
    sheetCancelable_ = model->selectedItem.sink([weak](const ContractType& contractType) {
        auto self = weak.lock();
        if (!self) return;
        self->sheet.set(std::nullopt);
        self->store->update([contractType](NewExperience& e) { e.contractType = contractType; });
    });
    // The sheet value shares ownership of the picker's model, which would otherwise depend on a
    // local that ends with this method.
    sheet.set(Sheet{model});
}

// Follows the same steps as the contract type picker, but the search starts without the
// organisation already chosen.
void ExperienceViewModel::showOrganizationPicker() {
    resignFirstResponder();
    auto model = std::make_shared<OrganizationsAutoCompleteViewModel>();
    std::weak_ptr<ExperienceViewModel> weak = weak_from_this();
    sheetCancelable_ = model->didChooseOrganization.sink([weak](const Organization& organization) {
        auto self = weak.lock();
        if (!self) return;
        self->sheet.set(std::nullopt);
        self->store->update([organization](NewExperience& e) { e.organization = organization; });
    });
    sheet.set(Sheet{model});
}

// Needs the sheet factory; the availability check is optional. With a factory and no check the
// answer is true, with a factory and a check the check decides, and without a factory the check is
// not consulted.
bool ExperienceViewModel::canSearchLocation() const {
    const auto& hub = profileHub();
    if (!hub.placeSearch) return false;
    return !hub.placeSearchAvailable || hub.placeSearchAvailable();
}

void ExperienceViewModel::showLocationPicker() {
    const auto& makeSheet = profileHub().placeSearch;
    // A missing factory and a factory that returns null end the same way: the method leaves before
    // it touches the keyboard, the open sheet or its listener.
    auto placeSheet = makeSheet ? makeSheet() : nullptr;
    if (!placeSheet) return;
    resignFirstResponder();
    std::weak_ptr<ExperienceViewModel> weak = weak_from_this();
    sheetCancelable_ = placeSheet->selection.sink(
        [weak](const reactive::Completion<NewGooglePlaceServiceError>& completion) {
            auto self = weak.lock();
            if (!self) return;
            if (completion.isFailure()) {
                self->alertBannerViewModel.set(technicalErrorBanner());
            } else {
                self->alertBannerViewModel.set(std::nullopt);
            }
            // Set on both outcomes, so a normal end also withdraws the mark left by an earlier
            // failure. The value closure below reads it to tell the lookup's banner from one
            // raised by something else.
            self->showsPlaceLookupFailure_ = completion.isFailure();
            self->sheet.set(std::nullopt);
        },
        [weak](const GooglePlaceLocation& location) {
            auto self = weak.lock();
            if (!self) return;
            self->sheet.set(std::nullopt);
            // A place is there now: the failed lookup's banner has lost its cause.
            if (self->showsPlaceLookupFailure_) {
                self->showsPlaceLookupFailure_ = false;
                self->alertBannerViewModel.set(std::nullopt);
            }
            self->store->update([location](NewExperience& e) { e.location = location; });
        });
    sheet.set(Sheet{placeSheet});
}

}  // namespace kestrova
