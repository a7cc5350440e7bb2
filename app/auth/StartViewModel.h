#pragma once
// The launch decision: the version check and the session check run side by side; their joint
// answer becomes one navigation action for the app coordinator, published at once when the app is
// up to date, behind an update alert otherwise.
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "AccountService/SignInRecords.h"
#include "NetworkKit/ConfigRecords.h"
#include "UserProfileService/UserProfile.h"
#include "app/auth/SsoActivation.h"
#include "app/ui/AlertViewModel.h"
#include "models/SharedModels/SchoolAutoComplete.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/Never.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"

namespace kestrova {

class StartViewModel : public reactive::ObservableObject, public std::enable_shared_from_this<StartViewModel> {
public:
    // Where the launch leads: one case per flow, the two activation cases with what they carry.
    struct NavigationAction {
        using LaunchSsoActivationConnect = SsoActivationConnect;
        using LaunchSsoActivationMonolith = SsoActivationMonolith;
        struct LaunchSigninFlow {
            bool operator==(const LaunchSigninFlow&) const = default;
        };
        struct LaunchMainFlow {
            bool operator==(const LaunchMainFlow&) const = default;
        };
        struct LaunchEmailValidationFlow {
            bool operator==(const LaunchEmailValidationFlow&) const = default;
        };
        struct LaunchOnboardingFlow {
            bool operator==(const LaunchOnboardingFlow&) const = default;
        };
        std::variant<LaunchSsoActivationConnect, LaunchSsoActivationMonolith, LaunchSigninFlow, LaunchMainFlow,
                     LaunchEmailValidationFlow, LaunchOnboardingFlow>
            value;

        static NavigationAction launchSsoActivationConnect(UserInfoConnect userInfo, SchoolAutoComplete school) {
            return {LaunchSsoActivationConnect{std::move(userInfo), std::move(school)}};
        }
        static NavigationAction launchSsoActivationMonolith(UserProfile profile) {
            return {LaunchSsoActivationMonolith{std::move(profile)}};
        }
        static NavigationAction launchSigninFlow() { return {LaunchSigninFlow{}}; }
        static NavigationAction launchMainFlow() { return {LaunchMainFlow{}}; }
        static NavigationAction launchEmailValidationFlow() { return {LaunchEmailValidationFlow{}}; }
        static NavigationAction launchOnboardingFlow() { return {LaunchOnboardingFlow{}}; }
        bool operator==(const NavigationAction&) const = default;
    };

    // Create with std::make_shared: the subscriptions and alert buttons hold the model weakly.
    StartViewModel();

    reactive::Published<std::optional<AlertViewModel>> alertViewModel{*this, std::nullopt};
    reactive::PassthroughSubject<NavigationAction, reactive::Never> navigationActionPublisher;
    // At most one action per launch(); nothing is replayed.
    reactive::AnyPublisher<NavigationAction, reactive::Never> navigationAction;

    // Main thread; called by the start screen at each appearance.
    void launch();

    // What the session check's answer means for the launch. `retry` is a check that could not be
    // answered (no connection, a timeout, the server's failure): the stored token stays and the
    // start screen offers to try again.
    struct Decision {
        std::optional<NavigationAction> action;  // none: retry
        // What the answer means for the rest of the app, done on the main queue before the
        // navigation: the student signed in everywhere, or the session ended.
        std::optional<UserProfile> signIn;
        bool logout = false;
        bool operator==(const Decision&) const = default;
    };

private:
    void handleLaunchResult(ConfigResponse::VersionStatus versionStatus, const Decision& decision);
    AlertViewModel updateAlertViewModel(std::optional<NavigationAction> available) const;
    AlertViewModel retryAlertViewModel();
    static void openStorePage();

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

// The app's page in the system's store application: the deployment setting "appStore.pageURL",
// else the store scheme with the app's name.
std::string storePageURL();

}  // namespace kestrova
