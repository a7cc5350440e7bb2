#pragma once
// The settings flow: pushes the settings screen on the profile's navigation controller and
// answers its rows (legal pages in the in-app browser, the support mail, the consent screen). It
// ends once the settings screen is popped, the stack back at (or below) the depth it found.
//
//     auto flow = OptionsCoordinator::make(navigationController);
//     flow->delegate = parent;  // an OptionsCoordinatorDelegate, held weakly
//     parent->addChild(flow);
//     flow->start();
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

class OptionsCoordinatorDelegate {
public:
    virtual ~OptionsCoordinatorDelegate() = default;
    virtual void optionsCoordinatorDidFinish(OptionsCoordinator& coordinator) = 0;
};

class OptionsCoordinator : public Coordinator, public PushedFlow, public ui::MFMailComposeViewControllerDelegate {
public:
    static std::shared_ptr<OptionsCoordinator> make(std::shared_ptr<ui::UINavigationController> navigationController);
    explicit OptionsCoordinator(std::shared_ptr<ui::UINavigationController> navigationController);

    std::weak_ptr<OptionsCoordinatorDelegate> delegate;
    // A delegate made for this flow alone (see makeOptionsFlow), kept as long as the flow.
    std::shared_ptr<void> retainedDelegate;
    const std::shared_ptr<ui::UINavigationController> navigationViewController;
    reactive::SubscriptionBag cancellables;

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
};

// The flow with a closure told of its end, for a starter that is no delegate (the profile's hub).
std::shared_ptr<OptionsCoordinator> makeOptionsFlow(std::shared_ptr<ui::UINavigationController> navigationController,
                                                    std::function<void(Coordinator&)> didFinish);

}  // namespace kestrova
