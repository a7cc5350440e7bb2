#pragma once
// The one-column year wheel of the graduation-year field, the sign-up form's and the profile
// editing's: 61 years, from ten years after the current one down to fifty before. Every row the
// wheel reports is published, the one reported as the wheel shows included.
#include <cstdint>
#include <optional>
#include <string>

#include "app/ui/OneWheelPickerViewModel.h"

namespace kestrova {

class GraduationYearPickerViewModel : public OneWheelPickerViewModel<std::int64_t> {
public:
    // Starts on the given year when the list holds it, else on the current year (row 10).
    // Descending: the current year + 10 first.
    explicit GraduationYearPickerViewModel(std::optional<std::int64_t> selectedYear);

    AccessibilityIdentifier accessibilityIdentifier() const override;
    AccessibilityIdentifier okButtonAccessibilityIdentifier() const override;

private:
    std::string rowTitle(const std::int64_t& year) const override { return std::to_string(year); }
};

}  // namespace kestrova
