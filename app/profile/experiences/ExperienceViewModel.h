#pragma once
// The model of the experience form the add and edit screens share: the working copy's values as
// the texts the form shows, the two month wheels writing into it, the three choice sheets
// (contract type, organisation, place) and the banners of incoherent dates and of a failed
// place lookup or request.
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/profile/ProfileHub.h"
#include "app/profile/experiences/ExperienceContractTypeList.h"
#include "app/profile/experiences/ExperienceDatePickerViewModel.h"
#include "app/profile/experiences/ExperienceStore.h"
#include "app/profile/experiences/OrganizationsAutoComplete.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"

namespace kestrova {

class ExperienceViewModel : public reactive::ObservableObject, public std::enable_shared_from_this<ExperienceViewModel> {
public:
    using PlaceSheet = ProfileSheet<GooglePlaceLocation, NewGooglePlaceServiceError>;
    // The choice sheet on screen; each opening carries a new model, so is a new sheet.
    using Sheet = std::variant<std::shared_ptr<PlaceSheet>, std::shared_ptr<ExperienceContractTypeListViewModel>,
                               std::shared_ptr<OrganizationsAutoCompleteViewModel>>;
    struct FormattedOrganization {
        std::string name;
        std::optional<foundation::URL> url;
        bool operator==(const FormattedOrganization&) const = default;
    };

    explicit ExperienceViewModel(std::shared_ptr<ExperienceStore> store);

    const std::shared_ptr<ExperienceStore> store;
    reactive::Published<std::string> formattedStartDate;
    reactive::Published<std::string> formattedEndDate;
    reactive::Published<std::string> formattedLocation;
    reactive::Published<std::string> formattedContractType;
    reactive::Published<FormattedOrganization> formattedOrganization;
    reactive::Published<std::optional<Sheet>> sheet;
    reactive::Published<std::optional<lumaform::AlertBannerViewModel>> alertBannerViewModel;
    reactive::Published<std::optional<lumaform::AlertBannerViewModel>> datesAlertBannerViewModel;
    reactive::Published<bool> invalidExperienceDates;
    std::string rolePlaceholder;
    std::string contractTypePlaceholder;
    std::string companyPlaceholder;
    std::string startDatePlaceholder;
    std::string endDatePlaceholder;
    std::string locationPlaceholder;
    std::string currentlyWorkHerePlaceholder;
    std::string organizationPlaceholderImage = "company_placeholder";
    // Said under the place field while the app has no place search.
    std::string locationUnavailableMessage;
    const std::shared_ptr<ExperienceDatePickerViewModel> startDatePickerViewModel;
    const std::shared_ptr<ExperienceDatePickerViewModel> endDatePickerViewModel;

    void showContractTypePicker();
    void showOrganizationPicker();
    // Nothing while the app has no place search (the field says so).
    void showLocationPicker();
    bool canSearchLocation() const;

private:
    // Whether the general banner on screen is the one of a failed place lookup, which a place
    // chosen afterwards makes stale.
    bool showsPlaceLookupFailure_ = false;
    std::optional<reactive::AnyCancellable> sheetCancelable_;

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables_;
};

}  // namespace kestrova
