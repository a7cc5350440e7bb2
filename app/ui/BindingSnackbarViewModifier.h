#pragma once
// Shows the snackbar a screen holds in a binding along the bottom of its content, and empties the
// binding `delay` seconds after the snackbar came on screen.
#include <optional>

#include "app/ui/SnackbarView.h"
#include "platform/views/Binding.h"

namespace kestrova {

// The screen's content with its snackbar. Each snackbar that comes on screen (a replacing model
// included) is removed `delay` seconds later, unless another came on screen meanwhile: that one
// then goes at the end of its own time.
views::Node bindingSnackbar(const views::Node& content,
                            views::Binding<std::optional<SnackbarViewModel>> snackbarViewModel, double delay);

}  // namespace kestrova
