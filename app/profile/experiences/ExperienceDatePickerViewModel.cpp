/*
 * Supplies the rows of a picker with two wheels, months as component 0 and years as component 1,
 * and turns the chosen rows into a date. The constructor fills both wheels and places them on the
 * given date, or on the current one without it. Each call of didSelect stores the moved wheel's
 * row, builds a date from both rows and publishes it through selectedItem; the starting position
 * itself is not published.
 */
#include "app/profile/experiences/ExperienceDatePickerViewModel.h"

#include <algorithm>

#include "app/core/AppEnvironment.h"
#include "app/core/ShellLog.h"
#include "models/DateHelpers/CalendarHelpers.h"

namespace kestrova {

using PickerId = AccessibilityIdentifier::ExperienceDatePickerIdentifiers;

ExperienceDatePickerViewModel::ExperienceDatePickerViewModel(std::optional<foundation::Date> selectedDate)
    : selectedItem(selectedItemPassthroughSubject.eraseToAnyPublisher()), calendar(gregorianParis()) {
    const auto& environment = AppEnvironment::current();
    const auto now = environment.date();
    const int currentYear = calendar.component(foundation::CalendarComponent::year, now);
    // Both ends are included, which makes 61 rows with the current year at row 50: in 2024 the
    // wheel runs from 1974 to 2034.
    for (int year = currentYear - 50; year <= currentYear + 10; ++year) years.push_back(year);
    months = foundation::Calendar::current().monthSymbols();
    const auto reference = selectedDate.value_or(now);
    const int year = calendar.component(foundation::CalendarComponent::year, reference);
    const int month = calendar.component(foundation::CalendarComponent::month, reference);
    // A year outside the wheel selects the nearest end of it: the first row for a year long ago.
    if (year < years.front()) {
        selectedYearRow = 0;
    } else if (year > years.back()) {
        selectedYearRow = static_cast<int>(years.size()) - 1;
    } else {
        // Years follow each other without gaps, so the distance from the first year is the row:
        // 2020 on a wheel that starts at 1974 is row 46.
        selectedYearRow = year - years.front();
    }
    // Calendar months count from 1 and rows from 0, so March, month 3, is row 2. The upper bound
    // keeps the row within the month names.
    selectedMonthRow = std::min(month - 1, static_cast<int>(months.size()) - 1);
}

AccessibilityIdentifier ExperienceDatePickerViewModel::accessibilityIdentifier() const {
    return AccessibilityIdentifier::experienceDatePicker(PickerId::picker);
}

AccessibilityIdentifier ExperienceDatePickerViewModel::okButtonAccessibilityIdentifier() const {
    return AccessibilityIdentifier::experienceDatePicker(PickerId::doneButton);
}

int ExperienceDatePickerViewModel::numberOfRows(int component) const {
    if (component == 0) return static_cast<int>(months.size());
    if (component == 1) return static_cast<int>(years.size());
    return 0;
}

int ExperienceDatePickerViewModel::selectedRow(int component) const {
    if (component == 0) return selectedMonthRow;
    if (component == 1) return selectedYearRow;
    return 0;
}

// A row or component outside the wheels gives an empty title instead of an access past the end of
// the vector.
std::string ExperienceDatePickerViewModel::title(int row, int component) const {
    if (component == 0 && row >= 0 && row < static_cast<int>(months.size())) return months[static_cast<std::size_t>(row)];
    if (component == 1 && row >= 0 && row < static_cast<int>(years.size())) return std::to_string(years[static_cast<std::size_t>(row)]);
    return "";
}

// Only the wheel that moved changes its stored row; the other keeps its last one, so the date
// always combines both.
void ExperienceDatePickerViewModel::didSelect(int row, int component) {
    if (component == 0) selectedMonthRow = row;
    if (component == 1) selectedYearRow = row;
    // The clamp guards the lookup alone: a stored row of 70 among 61 years reads the last year,
    // and a negative row reads the first.
    const int year = years[static_cast<std::size_t>(std::clamp(selectedYearRow, 0, static_cast<int>(years.size()) - 1))];
    const int month = selectedMonthRow + 1;
    foundation::DateComponents components;
    components.year = year;
    components.month = month;
    // Without a valid date nothing is published, so subscribers keep the last one they received,
    // and the year and month are logged.
    if (const auto date = gregorianGmtZero().date(components)) {
        selectedItemPassthroughSubject.send(*date);
        return;
    }
    if (auto logger = shell_detail::labelledLogger("ExperienceDatePickerViewModel")) {
        logger->error("Cannot create selected date for selected year " + std::to_string(year) + " and selected month " +
                      std::to_string(month));
    }
}

}  // namespace kestrova
