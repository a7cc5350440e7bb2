#pragma once
// `alert(viewModel:)`: presents the `AlertViewModel` a screen holds in a binding and sets the
// binding back to nothing when the alert closes, whichever way.
#include <optional>

#include "app/ui/AlertViewModel.h"
#include "platform/views/Binding.h"

namespace views {
class Node;
}

namespace kestrova {

// The platform's two alert forms: its current one builds the buttons from the value's present
// buttons; the older item form shows two buttons only when both are present, else the primary
// one (or the platform's dismiss button), never a lone secondary button.
enum class AlertPresentationForm { actions, item };

views::Node alert(const views::Node& view, views::Binding<std::optional<AlertViewModel>> viewModel,
                  AlertPresentationForm form = AlertPresentationForm::actions);

}  // namespace kestrova
