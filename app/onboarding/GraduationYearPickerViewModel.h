#pragma once
// The one-column year wheel of the graduation-year field (the sign-up form, the profile's editing):
// 61 years, from ten years after the current one down to fifty before. Every row the wheel reports
// is published, the one reported as the wheel shows included.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/DatePickerView.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/PassthroughSubject.h"

namespace kestrova {

class GraduationYearPickerViewModel : public DatePickerViewModelType {
public:
    // Starts on the given year when the list holds it, else on the current year (row 10).
    explicit GraduationYearPickerViewModel(std::optional<std::int64_t> selectedYear);

    AccessibilityIdentifier accessibilityIdentifier() const override;
    AccessibilityIdentifier okButtonAccessibilityIdentifier() const override;
    int numberOfComponents() const override { return 1; }
    int numberOfRows(int) const override { return static_cast<int>(items.size()); }
    int selectedRow(int) const override { return selectedRow_; }
    std::string title(int row, int component) const override;
    void didSelect(int row, int component) override;

    // Descending: the current year + 10 first.
    std::vector<std::int64_t> items;
    reactive::AnyPublisher<std::int64_t, reactive::Never> selectedItem;

private:
    reactive::PassthroughSubject<std::int64_t, reactive::Never> selectedItemSubject_;
    int selectedRow_ = 10;
};

}  // namespace kestrova
