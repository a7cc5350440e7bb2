/*
 * Runs the settings flow on the navigation controller it is given. `start` pushes the settings
 * screen and listens to its model; `handle` then answers each row with a browser, a mail composer
 * or alert, or the consent screen. Pages and mail are presented on top, while the consent screen
 * is pushed onto the same stack. The subscriptions refer to the flow weakly and are kept in
 * `cancellables`, so they do not prolong its life. When the flow is over, `flowDidEnd` reports it
 * to the starter.
 */
#include "app/settings/OptionsCoordinator.h"

#include <algorithm>
#include <map>

#include "app/auth/ThirdPartyConsent.h"
#include "app/auth/ThirdPartyConsentView.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Forwarding.h"
#include "app/core/Localized.h"
#include "app/core/Presentation.h"
#include "app/core/ScreenHosting.h"
#include "app/settings/SettingsView.h"
#include "clients/Localization/Localization.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/HostingScreenController.h"
#include "platform/ui/UIAlertController.h"

namespace kestrova {

// The base gets a copy of the pointer and the member takes it by move. Bases are initialised
// before members, so the copy is made while the argument still holds the controller.
OptionsCoordinator::OptionsCoordinator(std::shared_ptr<ui::UINavigationController> navigationController)
    : PushedFlow(navigationController), navigationViewController(std::move(navigationController)) {}

std::shared_ptr<OptionsCoordinator> OptionsCoordinator::make(std::shared_ptr<ui::UINavigationController> navigationController) {
    return std::make_shared<OptionsCoordinator>(std::move(navigationController));
}

void OptionsCoordinator::start() {
    // `shared_from_this` needs a flow already owned by a shared pointer, so create it with `make`;
    // it cannot be called from the constructor. The flow is the navigation delegate before the
    // settings screen is pushed.
    becomeNavigationDelegate(std::static_pointer_cast<OptionsCoordinator>(shared_from_this()));
    auto model = SettingsViewModel::make();
    // Kept as a weak pointer, so the flow does not hold the settings model alive;
    // `settingsViewModel()` gives null once the model is gone.
    settingsViewModel_ = model;
    std::weak_ptr<OptionsCoordinator> weak = weakSelf<OptionsCoordinator>();
    forward(model->navigation, weak, &OptionsCoordinator::handle).store(cancellables);
    show(*navigationViewController, screenContainer<SettingsViewContainer>(model), ScreenHosting::push());
}

void OptionsCoordinator::handle(const SettingsRubric& rubric) {
    switch (rubric.kind()) {
        case SettingsRubric::Kind::termsOfUse:
        case SettingsRubric::Kind::confidentialityPolicy: {
            // The result of `url()` is dereferenced directly, so both kinds that reach this case
            // must supply an address. The same rule holds for `email()` under `contactUs`.
            auto browser = std::make_shared<ui::SFSafariViewController>(*rubric.url());
            browser->preferredBarTintColor = lumaform::uiColor(19);
            browser->preferredControlTintColor = lumaform::uiColor(0);
            presentOnTop(*navigationViewController, browser, "OptionsCoordinator");
            return;
        }
        case SettingsRubric::Kind::contactUs:
            contact(*rubric.email());
            return;
        case SettingsRubric::Kind::privacy:
            showConsent();
            return;
        case SettingsRubric::Kind::deleteAccount:
            return;
    }
}

void OptionsCoordinator::contact(const std::string& email) {
    // The system composer can be shown only where mail is set up. Elsewhere an alert takes its
    // place, with the support address in its message so that the user can still write from another
    // app.
    if (ui::MFMailComposeViewController::canSendMail()) {
        auto composer = std::make_shared<ui::MFMailComposeViewController>();
        // The composer does not close itself: it reports to this delegate, and
        // `mailComposeControllerDidFinish` dismisses it. Without the delegate it would stay on
        // screen after sending or cancelling.
        composer->mailComposeDelegate = std::static_pointer_cast<OptionsCoordinator>(shared_from_this());
        composer->setToRecipients({email});
        presentOnTop(*navigationViewController, composer, "OptionsCoordinator");
        return;
    }
    auto alert = ui::UIAlertController::make(localized("settings_contact_us_title"),
                                             localized("settings_email_not_configured_error_message", {{"email", email}}),
                                             ui::UIAlertController::Style::alert);
    alert->addAction(ui::UIAlertAction::make(localized("ok_button_title"), ui::UIAlertAction::Style::defaultStyle, nullptr));
    presentOnTop(*navigationViewController, alert, "OptionsCoordinator");
}

void OptionsCoordinator::showConsent() {
    auto consent = std::make_shared<ThirdPartyConsentViewModel>();
    std::weak_ptr<OptionsCoordinator> weak = weakSelf<OptionsCoordinator>();
    // Pops the consent screen itself, never whatever happens to be on top.
    auto screen = show(*navigationViewController, screenContainer<ThirdPartyConsentViewContainer>(consent), ScreenHosting::push());
    // The subscription lives in `cancellables` as long as the flow does. Holding the screen weakly
    // keeps a consent screen that was popped from staying in memory until then.
    std::weak_ptr<ui::UIViewController> weakScreen = screen;
    forward(consent->didSavePreferences, weak, [weakScreen](OptionsCoordinator& self) {
        auto shown = weakScreen.lock();
        if (!shown) return;
        auto stack = self.navigationViewController->viewControllers();
        // With a stack of profile, settings and consent, a save leaves profile and settings. If
        // the user has already gone back, the screen is gone or not found and the stack is left
        // alone. Removing it by position also works when another screen lies above it, which a
        // plain pop would remove instead.
        const auto found = std::find(stack.begin(), stack.end(), shown);
        if (found == stack.end()) return;
        stack.erase(found);
        self.navigationViewController->setViewControllers(stack, true);
    }).store(cancellables);
}

// The result and the error are ignored: whether the mail was sent, saved, cancelled or failed, the
// composer is just closed and the settings screen shows again.
void OptionsCoordinator::mailComposeControllerDidFinish(ui::MFMailComposeViewController& controller, ui::MFMailComposeResult,
                                                        const std::optional<std::string>&) {
    dismissPresentation(controller, true);
}

void OptionsCoordinator::flowDidEnd() {
    reportFlowEnd();
}

std::shared_ptr<OptionsCoordinator> makeOptionsFlow(std::shared_ptr<ui::UINavigationController> navigationController,
                                                    OptionsCoordinatorDelegate didFinish) {
    auto flow = OptionsCoordinator::make(std::move(navigationController));
    // The end handler is attached before the flow is returned, so it is in place by the time the
    // caller calls `start`.
    Coordinator::whenFlowEnds(*flow, std::move(didFinish));
    return flow;
}

}  // namespace kestrova
