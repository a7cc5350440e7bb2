#pragma once
// Shows the snackbar a screen publishes along the bottom of its content and clears it `delay`
// seconds after it came on screen. (The presenting modifier of this folder's second half; this
// is the form the snackbar relies on.)
#include <optional>

#include "app/ui/SnackbarView.h"
#include "platform/views/Modifiers.h"

namespace kestrova {

struct BindingSnackbarViewModifier {
    views::Binding<std::optional<SnackbarViewModel>> snackbarViewModel;
    double delay = 0;  // seconds

    views::Node body(const views::Node& content) const;
};

}  // namespace kestrova
