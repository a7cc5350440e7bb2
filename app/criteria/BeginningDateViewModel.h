#pragma once
// The start-date step: the month from which the student can start, the current one (shown with
// its own text) or one of the 14 after it, picked on a wheel and saved as the first instant of
// that month in Paris.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "NavigationRouter/NavigationAction.h"
#include "UserProfileService/SearchCriteria.h"
#include "app/ui/OneWheelPickerViewModel.h"
#include "platform/foundation/Date.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Unit.h"

namespace kestrova {

// The wheel's 15 months, computed once at creation from the environment's date.
class BeginningDatePickerViewModel : public OneWheelPickerViewModel<std::pair<foundation::Date, std::string>> {
public:
    using Item = std::pair<foundation::Date, std::string>;

    explicit BeginningDatePickerViewModel(std::optional<foundation::Date> selectedDate);

    AccessibilityIdentifier accessibilityIdentifier() const override;
    AccessibilityIdentifier okButtonAccessibilityIdentifier() const override;

private:
    std::string rowTitle(const Item& item) const override { return item.second; }
};

class BeginningDateViewModel : public reactive::ObservableObject, public std::enable_shared_from_this<BeginningDateViewModel> {
public:
    static std::shared_ptr<BeginningDateViewModel> make(SearchCriteria searchCriteria, SearchCriteriaCompletionSource source);

    std::string title;
    // Spelled as the platform spells it.
    std::string placehodler;
    std::string buttonTitle;
    std::shared_ptr<BeginningDatePickerViewModel> datePickerViewModel;
    reactive::PassthroughSubject<reactive::Unit> didUpdateDateSubject;
    reactive::AnyPublisher<reactive::Unit, reactive::Never> didUpdateDate;
    reactive::Published<std::optional<lumaform::AlertBannerViewModel>> alertBannerViewModel;
    reactive::Published<std::string> localizedDate;
    reactive::Published<bool> isLoading;
    // The criteria at creation; never replaced.
    const SearchCriteria searchCriteria;
    // The first instant of the chosen month; drives the confirm button.
    reactive::Published<std::optional<foundation::Date>> selectedDate;
    SearchCriteriaCompletionSource source;

    void trackScreenViewed() const;
    void confirm();

private:
    struct Token {};

public:
    BeginningDateViewModel(Token, SearchCriteria searchCriteria, SearchCriteriaCompletionSource source);

private:
    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
