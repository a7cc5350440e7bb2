#pragma once
// Shows the snackbar a screen holds in a binding along the bottom of its content, and empties the
// binding `delay` seconds after the snackbar came on screen.
#include <optional>

#include "app/ui/SnackbarView.h"
#include "platform/views/Binding.h"

namespace kestrova {

// The screen's content with its snackbar. The removal scheduled when a snackbar appears empties
// the binding whatever it holds then; it is never cancelled, and replacing the model while one
// is shown schedules no new removal.
views::Node bindingSnackbar(const views::Node& content,
                            views::Binding<std::optional<SnackbarViewModel>> snackbarViewModel, double delay);

}  // namespace kestrova
