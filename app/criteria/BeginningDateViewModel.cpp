/*
 * Builds the wheel of start months, mirrors the picked row into the field's text and the selected
 * month, and saves that month into the search criteria. Models must come from `make`: the
 * constructor fills in the stored choice, but only `make` connects the wheel to the model.
 * `confirm` then either announces the end of the step at once, when there is nothing to save, or
 * saves first and announces on success. A failed save leaves the step open with a banner.
 */
#include "app/criteria/BeginningDateViewModel.h"

#include "Analytics/AnalyticsType.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/criteria/CriteriaSupport.h"
#include "app/ui/ErrorBanner.h"
#include "models/DateHelpers/CalendarHelpers.h"
#include "models/DateHelpers/DateFormatters.h"

namespace kestrova {

using Picker = AccessibilityIdentifier::BeginningDatePickerIdentifier;

namespace {

foundation::Date now() {
    const auto& date = AppEnvironment::current().date;
    return date();
}

std::optional<foundation::Date> storedStart(const SearchCriteria& criteria) {
    if (!criteria.startAt) return std::nullopt;
    return criteria.startAt->date();
}

}  // namespace

// Row 0 carries its own text instead of a month name. If now is in March 2024, row 1 is April
// 2024, and a stored date in May 2024 preselects row 2. A stored month that is not on the wheel
// matches no row, so the selection stays at row 0.
BeginningDatePickerViewModel::BeginningDatePickerViewModel(std::optional<foundation::Date> selectedDate) : OneWheelPickerViewModel(0) {
    for (const auto& [index, date] : startDateRange(gregorianParis(), now())) {
        // Month names in the Paris zone the dates are made in, so each row names its own month.
        items.emplace_back(date, index == 0 ? localized("beginning_search_criteria_picker_first_item_text")
                                            : parisMonthYearText(date));
    }
    if (selectedDate) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            // Compared by Paris month and not by instant, so a stored date in the middle of a
            // month still finds its row.
            if (criteria_detail::sameParisMonth(items[i].first, *selectedDate)) {
                selectedRow_ = static_cast<int>(i);
                break;
            }
        }
    }
}

AccessibilityIdentifier BeginningDatePickerViewModel::accessibilityIdentifier() const {
    return AccessibilityIdentifier::beginningDatePicker(Picker::monthPicker);
}

AccessibilityIdentifier BeginningDatePickerViewModel::okButtonAccessibilityIdentifier() const {
    return AccessibilityIdentifier::beginningDatePicker(Picker::doneButton);
}

BeginningDateViewModel::BeginningDateViewModel(Token, SearchCriteria criteria, SearchCriteriaCompletionSource givenSource)
    : title(localized("beginning_search_criteria_title")),
      placehodler(localized("beginning_search_criteria_textfield_placeholder")),
      buttonTitle(localized("confirm_button_title")),
      didUpdateDate(didUpdateDateSubject.eraseToAnyPublisher()),
      alertBannerViewModel(*this, std::nullopt),
      localizedDate(*this, ""),
      isLoading(*this, false),
      searchCriteria(std::move(criteria)),
      selectedDate(*this, std::nullopt),
      source(givenSource) {
    // Read from the member, because the `criteria` parameter has already been moved from.
    const auto stored = storedStart(searchCriteria);
    if (stored) {
        // Brings the stored instant to the start of its month, the form the rows have: 15 May
        // becomes 1 May at midnight in Paris. Without a stored date the selection stays empty.
        if (auto month = gregorianParis().dateInterval(foundation::CalendarComponent::month, *stored)) selectedDate.set(month->start);
    }
    if (const auto& selected = selectedDate.get()) {
        // A month that has already begun gets the first row's text. With now at 10 March, a stored
        // March or February shows that text, while April shows its month name.
        localizedDate.set(now() < *selected ? parisMonthYearText(*selected)
                                            : localized("beginning_search_criteria_picker_first_item_text"));
    }
    datePickerViewModel = std::make_shared<BeginningDatePickerViewModel>(stored);
}

// The subscription is made here because it needs a weak pointer to the model, which does not exist
// until `make_shared` has returned. Capturing the model strongly would form a cycle, as the model
// owns both the wheel and the subscription.
std::shared_ptr<BeginningDateViewModel> BeginningDateViewModel::make(SearchCriteria searchCriteria, SearchCriteriaCompletionSource source) {
    auto model = std::make_shared<BeginningDateViewModel>(Token{}, std::move(searchCriteria), source);
    std::weak_ptr<BeginningDateViewModel> weak = model;
    model->datePickerViewModel->selectedItem
        .sink([weak](const BeginningDatePickerViewModel::Item& item) {
            auto self = weak.lock();
            if (!self) return;
            self->localizedDate.set(item.second);
            self->selectedDate.set(item.first);
        })
        .store(model->cancellables);
    return model;
}

// Reports whether a month is selected at the moment of the call, so a stored date counts as well
// as a picked one.
void BeginningDateViewModel::trackScreenViewed() const {
    const auto& analytics = AppEnvironment::current().analytics;
    analytics->track(TrackingEvent::screenViewed(selectedDate->has_value() ? "start_date_default_search_not_empty"
                                                                             : "start_date_default_search_empty",
                                                 std::nullopt, std::nullopt));
}

void BeginningDateViewModel::confirm() {
    if (isLoading.get()) return;  // one save at a time
    const auto stored = storedStart(searchCriteria);
    const auto& chosen = selectedDate.get();
    // Nothing to save when there is neither a choice nor a stored date, or when both are the same
    // instant. The comparison is exact, so a stored date that is not the start of its month counts
    // as changed.
    if ((!chosen && !stored) || (chosen && stored && *chosen == *stored)) {
        didUpdateDateSubject.send(reactive::Unit{});
        return;
    }
    // Set before the save starts, so that a second tap returns at the guard above; the last
    // callback releases it.
    isLoading.set(true);
    alertBannerViewModel.set(std::nullopt);
    std::weak_ptr<BeginningDateViewModel> weak = weak_from_this();
    const auto trackingSource = searchCriteriaTrackingSource(source);
    // Copied out of the published value now, so moving the wheel during the save does not alter
    // what is written.
    std::optional<ProtobufTimestamp> start;
    if (chosen) start = ProtobufTimestamp(*chosen);
    criteria_detail::saveSearchCriteria(
        [start](SearchCriteria& criteria) { criteria.startAt = start; },
        [weak, trackingSource](const UserProfile&) {
            // The event is tracked even if the step has been closed meanwhile; only the
            // announcement needs the model.
            const auto& analytics = AppEnvironment::current().analytics;
            analytics->track(TrackingEvent::searchCriteriaAdded(TrackingEvent::SearchCriteria::startDate, trackingSource));
            if (auto self = weak.lock()) self->didUpdateDateSubject.send(reactive::Unit{});
        },
        [weak](bool failed) {
            auto self = weak.lock();
            if (!self) return;
            // The loading flag is cleared after success and failure alike, so a failed save can be
            // tried again from the same screen.
            if (failed) self->alertBannerViewModel.set(technicalErrorBanner());
            self->isLoading.set(false);
        },
        WritesOnTheirWay::Telling::byScreen("refused_search_criteria_message", "BeginningDateViewModel", "Start date", weak));
}

}  // namespace kestrova
