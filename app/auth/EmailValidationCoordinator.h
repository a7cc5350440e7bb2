#pragma once
// The e-mail validation flow: one screen, the only one of the app's navigation controller, until
// the re-login succeeds or the student declares the address wrong; each outcome ends the flow
// (Coordinator::reportFlowEnd) with the creator's callback of that outcome as its end.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/Coordinator.h"
#include "platform/reactive/Cancellable.h"

namespace ui {
class UINavigationController;
}

namespace kestrova {

class EmailValidationCoordinator : public Coordinator {
public:
    using Callback = std::function<void(EmailValidationCoordinator&)>;

    // Create with std::make_shared; the creator sets both callbacks, then starts it.
    explicit EmailValidationCoordinator(std::shared_ptr<ui::UINavigationController> navigationController);

    Callback didFinishEmailValidation;
    Callback redirectToSignup;
    std::shared_ptr<ui::UINavigationController> navigationController;

    // Replaces the navigation controller's screens by the e-mail validation screen, animated.
    void start() override;
    std::string typeName() const override { return "EmailValidationCoordinator"; }

private:
    void endWith(const Callback& outcome);

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
