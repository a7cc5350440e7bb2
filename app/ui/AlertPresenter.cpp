#include "app/ui/AlertPresenter.h"

#include "platform/views/Binding.h"
#include "platform/views/Node.h"

namespace kestrova {

namespace {

views::AlertButton alertButton(const AlertButtonViewModel& button) {
    using Kind = AlertButtonViewModel::Kind;
    const auto role = button.kind() == Kind::cancel        ? views::AlertButton::Role::cancel
                      : button.kind() == Kind::destructive ? views::AlertButton::Role::destructive
                                                           : views::AlertButton::Role::defaultRole;
    // Run once the alert has gone (see `alert` below), not on the tap as well.
    if (button.runsWhenTakenDown()) return {button.title(), role, nullptr};
    return {button.title(), role, button.action()};
}

views::AlertContent content(const AlertViewModel& value, AlertPresentationForm form) {
    views::AlertContent alert;
    alert.title = value.title;
    alert.message = value.message.value_or("");
    alert.verbatim = true;  // the view model localized the texts
    if (form == AlertPresentationForm::actions) {
        if (value.primaryButton) alert.buttons.push_back(alertButton(*value.primaryButton));
        if (value.secondaryButton) alert.buttons.push_back(alertButton(*value.secondaryButton));
    } else if (value.primaryButton) {
        alert.buttons.push_back(alertButton(*value.primaryButton));
        if (value.secondaryButton) alert.buttons.push_back(alertButton(*value.secondaryButton));
    }
    // No button: the platform's own dismiss button closes it.
    return alert;
}

}  // namespace

views::Node alert(const views::Node& view, views::Binding<std::optional<AlertViewModel>> viewModel,
                  AlertPresentationForm form) {
    // Present while the binding holds a value; closing the alert, whichever way, sets it back to
    // nothing, and then its button that goes on when the alert is taken down runs.
    views::Binding<std::optional<AlertViewModel>> closing(
        [viewModel] { return viewModel.get(); },
        [viewModel](std::optional<AlertViewModel> value) {
            const auto gone = value ? std::nullopt : viewModel.get();
            viewModel.set(std::move(value));
            if (!gone) return;
            for (const auto* button : {&gone->primaryButton, &gone->secondaryButton}) {
                if (*button && (*button)->runsWhenTakenDown()) (*button)->action()();
            }
        });
    return view.alert<AlertViewModel>(closing, [form](const AlertViewModel& value) { return content(value, form); });
}

}  // namespace kestrova
