#include "app/shell/AppCoordinator.h"
#include "app/shell/CarriedWrites.h"

#include "Analytics/AnalyticsType.h"
#include "NavigationRouter/NavigationRouter.h"
#include "app/auth/EmailValidationCoordinator.h"
#include "app/auth/StartView.h"
#include "app/auth/StartViewModel.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Forwarding.h"
#include "app/core/Presentation.h"
#include "app/core/ScreenHosting.h"
#include "app/shell/DebugMenuSetting.h"
#include "app/shell/DebugMenuView.h"
#include "app/shell/DebugMenuViewModel.h"
#include "app/shell/AppSeams.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "monitoring/Monitoring.h"
#include "monitoring/attribution/AttributionClient.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/logging/Labelled.h"
#include "platform/lumaform/Design.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/lumaform/HostingScreenController.h"

namespace kestrova {

AppCoordinator::AppCoordinator(std::shared_ptr<ui::UIWindow> window)
    : window(std::move(window)),
      navigationController(ui::UINavigationController::make()),
      gestureTarget_(std::make_shared<AppCoordinator*>(this)) {
    // Target-action holds its target weakly: once this coordinator is gone the gesture does nothing.
    auto recognizer = std::make_shared<ui::UIGestureRecognizer>(
        ui::UIGestureRecognizer::Kind::longPress,
        [target = std::weak_ptr<AppCoordinator*>(gestureTarget_)](ui::UIGestureRecognizer&) {
            if (auto coordinator = target.lock()) (*coordinator)->didLongPress();
        });
    recognizer->numberOfTouchesRequired = 2;
    this->window->addGestureRecognizer(recognizer);

    // Before any flow: the seams every flow may meet, onboarding's criteria steps included.
    installAppSeams();

    auto& environment = AppEnvironment::current();
    // Records arrive on the attribution client's queue: they go to the analytics of now, not to
    // whatever the shared value holds then.
    environment.attributionClient->didAttributionChanged
        .sink([analytics = environment.analytics](const Attribution& attribution) {
            analytics->track(TrackingEvent::acquisitionAttribution(
                attribution.trackerToken, attribution.trackerName, attribution.network, attribution.campaign,
                attribution.adgroup, attribution.creative, attribution.clickLabel, attribution.adid,
                attribution.costType, attribution.costAmount, attribution.costCurrency));
        })
        .store(cancellables);
}

AppCoordinator::~AppCoordinator() = default;

void AppCoordinator::start() {
    debugMenucancellable = reactive::AnyCancellable();

    auto& appearance = ui::UINavigationBar::appearance();
    const auto barAppearance = lumaform::createNavigationBarAppearance();
    appearance.scrollEdgeAppearance = barAppearance;
    appearance.compactAppearance = barAppearance;
    appearance.standardAppearance = barAppearance;
    appearance.backgroundColor = lumaform::uiColor(13);
    appearance.tintColor = lumaform::uiColor(0);

    auto viewModel = std::make_shared<StartViewModel>();
    show(*navigationController, screenContainer<StartViewContainer>(viewModel),
         ScreenHosting::stackRoot().withoutAnimation());
    window->setRootViewController(navigationController);
    window->makeKeyAndVisible();

    startScreenCancellable_ = forward(viewModel->navigationAction, weakSelf<AppCoordinator>(),
                                      [](AppCoordinator& self, const StartViewModel::NavigationAction& action) {
        using Action = StartViewModel::NavigationAction;
        if (const auto* connect = std::get_if<Action::LaunchSsoActivationConnect>(&action.value)) {
            self.startAuthFlow(AuthCoordinator::NavigationAction::ssoActivationConnect(connect->userInfo, connect->school));
        } else if (const auto* monolith = std::get_if<Action::LaunchSsoActivationMonolith>(&action.value)) {
            self.startAuthFlow(AuthCoordinator::NavigationAction::ssoActivationMonolith(monolith->profile));
        } else if (std::holds_alternative<Action::LaunchSigninFlow>(action.value)) {
            self.startAuthFlow(AuthCoordinator::NavigationAction::landing());
        } else if (std::holds_alternative<Action::LaunchMainFlow>(action.value)) {
            self.startMainFlow();
        } else if (std::holds_alternative<Action::LaunchEmailValidationFlow>(action.value)) {
            self.startEmailValidationFlow();
        } else {
            AppEnvironment::current().userDefaults->delete_(KeyValueStorage::Key::didSignedUpCcWithoutSso);
            self.startOnboardingFlow();
        }
        // Signed out at launch: what the last run kept for a session is told, never sent.
        if (!std::holds_alternative<Action::LaunchMainFlow>(action.value)) tellAndDropCarriedWrites();
    });
}

void AppCoordinator::didLongPress() {
    if (!DebugMenuSetting::isEnabled()) return;
    // Also absorbs the further calls a long press makes while it changes and ends.
    if (navigationController->presentedViewController()) return;

    auto viewModel = std::make_shared<DebugMenuViewModel>(window);
    // A plain list of settings that leaves the keyboard to its hosting view.
    auto menu = show(*navigationController, screenContainer<DebugMenuViewContainer>(viewModel),
                     ScreenHosting::present().avoidingKeyboard());

    // The first value after opening restarts even when it equals the one in force; an equal value
    // right after it does not. The reaction waits for the next turn of the main queue: the value
    // is set from inside the menu, which the dismissal releases.
    debugMenucancellable =
        viewModel->currentNetworkEnvironment.publisher().dropFirst().removeDuplicates().sink(
            [weakSelf = weakSelf<AppCoordinator>(), weakMenu = std::weak_ptr<views::UIHostingController>(menu)](
                NetworkEnvironment) {
                dispatch::DispatchQueue::main().async([weakSelf, weakMenu] {
                    auto self = weakSelf.lock();
                    auto shown = weakMenu.lock();
                    if (!self || !shown || !shown->presentingViewController()) return;
                    // The menu and whatever it shows over itself: the app restarts under nothing.
                    dismissPresentation(*shown, true, [weakSelf] {
                        if (auto coordinator = weakSelf.lock()) coordinator->restart();
                    });
                });
            });
}

void AppCoordinator::restart() {
    // The new flows start afresh: a link the earlier ones already followed is not handed to them again.
    AppEnvironment::current().router->clearLatestActions();
    for (const auto& child : std::vector<std::shared_ptr<Coordinator>>(childCoordinators)) removeChild(*child);
    start();
}

void AppCoordinator::startAuthFlow(const AuthCoordinator::NavigationAction& navigationAction) {
    auto coordinator = std::make_shared<AuthCoordinator>(navigationController, window, navigationAction);
    coordinator->delegate = weakSelf<AppCoordinator>();
    addChild(coordinator);
    coordinator->start();
}

void AppCoordinator::startMainFlow() {
    startChild(MainCoordinator::make(navigationController, window, HomeViewContainerViewModel::TabIndex::home),
               [weak = weakSelf<AppCoordinator>()](MainCoordinator& ended) {
                   if (auto self = weak.lock()) self->mainCoordinatorDidLogout(ended);
               });
}

void AppCoordinator::startEmailValidationFlow() {
    auto coordinator = std::make_shared<EmailValidationCoordinator>(navigationController);
    auto weak = weakSelf<AppCoordinator>();
    coordinator->didFinishEmailValidation = [weak](EmailValidationCoordinator& child) {
        auto self = weak.lock();
        if (!self) return;
        self->removeChild(child);
        self->startOnboardingFlow();
    };
    coordinator->redirectToSignup = [weak](EmailValidationCoordinator& child) {
        auto self = weak.lock();
        if (!self) return;
        self->removeChild(child);
        self->startAuthFlow(AuthCoordinator::NavigationAction::landing());
    };
    addChild(coordinator);
    coordinator->start();
}

void AppCoordinator::startOnboardingFlow() {
    startChild(std::make_shared<OnBoardingCoordinator>(navigationController, window),
               [weak = weakSelf<AppCoordinator>()](OnBoardingCoordinator& ended) {
                   if (auto self = weak.lock()) self->onBoardingCoordinatorDidFinish(ended);
               });
}

void AppCoordinator::onBoardingCoordinatorDidFinish(OnBoardingCoordinator& coordinator) {
    removeChild(coordinator);
    startMainFlow();
}

void AppCoordinator::authCoordinatorDidSignIn(AuthCoordinator& coordinator) {
    removeChild(coordinator);
    startMainFlow();
}

void AppCoordinator::authCoordinatorNeedsEmailValidation(AuthCoordinator& coordinator) {
    removeChild(coordinator);
    startEmailValidationFlow();
}

void AppCoordinator::authCoordinatorNeedsOnboarding(AuthCoordinator& coordinator) {
    removeChild(coordinator);
    startOnboardingFlow();
}

void AppCoordinator::mainCoordinatorDidLogout(MainCoordinator& coordinator) {
    removeChild(coordinator);
    startAuthFlow(AuthCoordinator::NavigationAction::landing());
}

}  // namespace kestrova
