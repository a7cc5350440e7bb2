#pragma once
// The month-and-year wheels of an experience's start or end field: every selection sends the
// first instant of the chosen month in universal time.
#include <optional>
#include <string>
#include <vector>

#include "app/ui/DatePickerView.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Date.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/PassthroughSubject.h"

namespace kestrova {

class ExperienceDatePickerViewModel : public DatePickerViewModelType {
public:
    // The wheels start on the given date's month, else the current one (read in Paris).
    explicit ExperienceDatePickerViewModel(std::optional<foundation::Date> selectedDate);

    AccessibilityIdentifier accessibilityIdentifier() const override;
    AccessibilityIdentifier okButtonAccessibilityIdentifier() const override;
    int numberOfComponents() const override { return 2; }
    int numberOfRows(int component) const override;
    int selectedRow(int component) const override;
    std::string title(int row, int component) const override;
    void didSelect(int row, int component) override;

    reactive::PassthroughSubject<foundation::Date> selectedItemPassthroughSubject;
    reactive::AnyPublisher<foundation::Date, reactive::Never> selectedItem;
    // The current year minus 50 to the current year plus 10, ascending.
    std::vector<int> years;
    // The device calendar's month names, January first.
    std::vector<std::string> months;
    foundation::Calendar calendar;
    int selectedYearRow = 0;
    int selectedMonthRow = 0;
};

}  // namespace kestrova
