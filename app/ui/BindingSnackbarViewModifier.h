#pragma once
// Shows the snackbar a screen holds in a binding along the bottom of its content, and empties the
// binding `delay` seconds after the snackbar came on screen. (The presenting modifier of this
// folder's second half; this is the form the snackbar relies on.)
#include <optional>

#include "app/ui/SnackbarView.h"
#include "platform/views/Binding.h"

namespace kestrova {

views::Node bindingSnackbar(const views::Node& content,
                            views::Binding<std::optional<SnackbarViewModel>> snackbarViewModel, double delay);

}  // namespace kestrova
