/*
 * Gives each identifier its raw string: std::visit hands the enum held by the variant to the
 * matching overload, so an enum added to Element needs one here too, or the visit no longer
 * compiles.
 */
#include "app/ui/AccessibilityIdentifier.h"

namespace kestrova {

namespace {
using A = AccessibilityIdentifier;
std::string raw(A::BeginningDatePickerIdentifier e) {
    return e == A::BeginningDatePickerIdentifier::doneButton ? "beginning_date_picker_done_button" : "beginning_date_picker";
}
std::string raw(A::ExperienceDatePickerIdentifiers e) {
    return e == A::ExperienceDatePickerIdentifiers::doneButton ? "experience_date_picker_done_button" : "experience_date_picker";
}
std::string raw(A::BigTitleNavigationViewIdentifier e) {
    return e == A::BigTitleNavigationViewIdentifier::navigationBar ? "navigation_bar" : "title";
}
// Same string as the big title's own element; only kind() tells the two apart.
std::string raw(A::TitleViewIdentifier) { return "title"; }
std::string raw(A::SnackBarViewIdentifier) { return "snack_bar"; }
}  // namespace

std::string AccessibilityIdentifier::identifier() const {
    return std::visit([](auto element) { return raw(element); }, element_);
}

}  // namespace kestrova
