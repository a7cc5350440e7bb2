#pragma once
// The settings flow: pushes the settings screen on the profile's navigation controller and
// answers its rows (legal pages in the in-app browser, the support mail, the consent screen). It
// ends once the settings screen is popped, the stack back at (or below) the depth it found.
//
//     auto flow = OptionsCoordinator::make(navigationController);
//     parent->startChild(flow, [weak](OptionsCoordinator& ended) { ...remove it... });
#include <functional>
#include <memory>

#include "app/core/Coordinator.h"
#include "app/core/PushedFlow.h"
#include "app/settings/SettingsViewModel.h"
#include "platform/reactive/Cancellable.h"
#include "platform/ui/SystemControllers.h"
#include "platform/ui/UINavigationController.h"

namespace kestrova {

class OptionsCoordinator;

// What the starter does when the flow ends (Coordinator::reportFlowEnd).
using OptionsCoordinatorDelegate = FlowEnd<OptionsCoordinator>;

class OptionsCoordinator : public Coordinator, public PushedFlow, public ui::MFMailComposeViewControllerDelegate {
public:
    static std::shared_ptr<OptionsCoordinator> make(std::shared_ptr<ui::UINavigationController> navigationController);
    explicit OptionsCoordinator(std::shared_ptr<ui::UINavigationController> navigationController);

    const std::shared_ptr<ui::UINavigationController> navigationViewController;

    void start() override;
    std::string typeName() const override { return "OptionsCoordinator"; }

    void mailComposeControllerDidFinish(ui::MFMailComposeViewController& controller, ui::MFMailComposeResult result,
                                        const std::optional<std::string>& error) override;

    // The settings model of the screen on the stack, for tests.
    std::shared_ptr<SettingsViewModel> settingsViewModel() const { return settingsViewModel_.lock(); }

protected:
    void flowDidEnd() override;

private:
    void handle(const SettingsRubric& rubric);
    void contact(const std::string& email);
    void showConsent();

    std::weak_ptr<SettingsViewModel> settingsViewModel_;

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

// The flow with its end given, not started yet, for a starter that makes it through a seam (the
// profile's hub).
std::shared_ptr<OptionsCoordinator> makeOptionsFlow(std::shared_ptr<ui::UINavigationController> navigationController,
                                                    OptionsCoordinatorDelegate didFinish);

}  // namespace kestrova
