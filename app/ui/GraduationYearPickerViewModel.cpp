/*
 * Fills the year wheel from the environment's date and puts the selection on the given year when
 * the list has it.
 */
#include "app/ui/GraduationYearPickerViewModel.h"

#include <algorithm>

#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "platform/foundation/Calendar.h"

namespace kestrova {

using YearId = AccessibilityIdentifier::GraduationYearPickerIdentifier;

// The 10 is the starting row. It must match the number of future years listed below, or the wheel
// would not start on the current year.
GraduationYearPickerViewModel::GraduationYearPickerViewModel(std::optional<std::int64_t> selectedYear) : OneWheelPickerViewModel(10) {
    const auto& environment = AppEnvironment::current();
    const auto now = environment.date();
    // The years are sent to the server, which counts in Gregorian years whatever calendar the
    // device shows.
    const std::int64_t current =
        foundation::Calendar(foundation::Calendar::Identifier::gregorian).component(foundation::CalendarComponent::year, now);
    // With 2020 as the current year, row 0 is 2030, row 10 is 2020 and row 60 is 1970.
    for (std::int64_t year = current + 10; year >= current - 50; --year) items.push_back(year);
    if (selectedYear) {
        const auto found = std::find(items.begin(), items.end(), *selectedYear);
        // A year outside the list leaves the starting row as it was.
        if (found != items.end()) selectedRow_ = static_cast<int>(found - items.begin());
    }
}

AccessibilityIdentifier GraduationYearPickerViewModel::accessibilityIdentifier() const {
    return AccessibilityIdentifier::graduationYearPicker(YearId::yearPicker);
}

AccessibilityIdentifier GraduationYearPickerViewModel::okButtonAccessibilityIdentifier() const {
    return AccessibilityIdentifier::graduationYearPicker(YearId::doneButton);
}

}  // namespace kestrova
