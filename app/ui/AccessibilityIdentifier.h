#pragma once
// The shared accessibility-identifier table, reduced to the cases the components of this folder
// name. The full table of every screen replaces this file; the cases here keep its shape.
#include <string>
#include <variant>

namespace kestrova {

class AccessibilityIdentifier {
public:
    enum class BeginningDatePickerIdentifier { doneButton, monthPicker };
    enum class ExperienceDatePickerIdentifiers { doneButton, picker };
    enum class BigTitleNavigationViewIdentifier { navigationBar, title };
    enum class TitleViewIdentifier { title };
    enum class SnackBarViewIdentifier { snackBar };

    using Element = std::variant<BeginningDatePickerIdentifier, ExperienceDatePickerIdentifiers,
                                 BigTitleNavigationViewIdentifier, TitleViewIdentifier, SnackBarViewIdentifier>;
    enum class Case { beginningDatePicker, experienceDatePicker, bigTitleNavigationView, titleView, snackBarView };

    static AccessibilityIdentifier beginningDatePicker(BeginningDatePickerIdentifier element) {
        return {Case::beginningDatePicker, element};
    }
    static AccessibilityIdentifier experienceDatePicker(ExperienceDatePickerIdentifiers element) {
        return {Case::experienceDatePicker, element};
    }
    static AccessibilityIdentifier bigTitleNavigationView(BigTitleNavigationViewIdentifier element) {
        return {Case::bigTitleNavigationView, element};
    }
    static AccessibilityIdentifier titleView(TitleViewIdentifier element) { return {Case::titleView, element}; }
    static AccessibilityIdentifier snackBarView(SnackBarViewIdentifier element) { return {Case::snackBarView, element}; }

    Case kind() const { return case_; }
    const Element& element() const { return element_; }
    // The raw string of the carried element, unchanged.
    std::string identifier() const;

private:
    AccessibilityIdentifier(Case c, Element element) : case_(c), element_(element) {}
    Case case_;
    Element element_;
};

}  // namespace kestrova
