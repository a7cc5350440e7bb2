#pragma once
// The root of the signed-in app: it installs the tab container as the only screen of the app's
// navigation controller, owns the one job-save manager, turns the tabs' and the router's
// navigation requests into child flows, ends the session when the server rejects it or a screen
// asks to log out, and offers the push-permission screen once after the first job details flow.
//
//     auto main = MainCoordinator::make(navigationController, window, HomeViewContainerViewModel::TabIndex::home);
//     startChild(main, [weak](MainCoordinator& ended) { ...remove it, show sign-in... });
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/Coordinator.h"
#include "app/criteria/SearchCriteriaCoordinator.h"
#include "app/events/EventsDetailsCoordinator.h"
#include "app/jobdetails/JobDetailsCoordinatorDelegate.h"
#include "app/profile/ProfileCoordinator.h"
#include "app/shortlist/ShortlistDetailsCoordinator.h"
#include "app/shell/HomeViewContainerViewModel.h"
#include "platform/reactive/Cancellable.h"

namespace ui {
class UIAdaptivePresentationControllerDelegate;
class UINavigationController;
class UIWindow;
class UIAlertController;
}  // namespace ui

namespace kestrova {

class MainCoordinator;
class JobAdSaveManager;
class InnoTestsCoordinator;
class NavigationAction;
class HomeViewContainerController;

// What the parent does when the student logged out, the main flow's one end
// (Coordinator::reportFlowEnd): it removes the main flow and shows sign-in.
using MainCoordinatorDelegate = FlowEnd<MainCoordinator>;

class MainCoordinator : public Coordinator {
public:
    // Posted by screens (settings, online tests) on the default notification centre to log out.
    static constexpr const char* logoutNotification = "logout";
    // In the user information of a "logout" posted once her account was deleted (true): her session
    // ends as when a call finds her account gone.
    static constexpr const char* accountDeletedKey = "account_deleted";

    // Creates the coordinator with its save manager and observes "unauthorized_Error", "logout" and
    // "account_not_found_Error".
    static std::shared_ptr<MainCoordinator> make(std::shared_ptr<ui::UINavigationController> navigationController,
                                                 std::shared_ptr<ui::UIWindow> window,
                                                 HomeViewContainerViewModel::TabIndex tabIndex);

    std::weak_ptr<ui::UIWindow> window;
    std::shared_ptr<ui::UINavigationController> navigationController;
    HomeViewContainerViewModel::TabIndex tabIndex;
    std::shared_ptr<JobAdSaveManager> saveManager;
    int jobDetailsSeeCounter = 0;

    void start() override;
    std::string typeName() const override { return "MainCoordinator"; }

    // One alert at a time: while it is shown, a second rejection adds nothing; nothing while a
    // logout waits for the student's last actions.
    void showExpiredSessionAlert();
    // The student's actions on job ads that were not sent yet leave first, under her session, and
    // her other writes on their way (list saves, applications, profile changes) go on: the session
    // ends once they all have their answers, or after `kLogoutWait` seconds at most (those still
    // waiting behind an answer then cannot leave, and she is told over the sign-in, as of one
    // refused meanwhile). A logout asked for while one waits adds nothing.
    void logout();
    // Long enough for a few answers on a slow network, short enough that a logout still ends at
    // once as far as the student can tell; on the environment's scheduler's clock.
    static constexpr double kLogoutWait = 10;
    // Her account is gone (her deletion was answered, or a call of her session found no account):
    // her session ends at once, back to the sign-in, where she is told her account was deleted.
    // Once her session has ended, nothing.
    void endDeletedAccount();
    void navigate(const NavigationAction& action);
    void presentNotificationAuthorizationIfNeeded();
    // The school partnership sheet, presented over the app; every request presents it again.
    void presentSchoolPartnership(const foundation::URL& logoUrl, const std::string& schoolName);

    // What this coordinator does when a child flow ends.
    void jobDetailsCoordinatorDidFinish(Coordinator& coordinator);
    void eventsDetailsCoordinatorDidFinish(Coordinator& coordinator);
    void shortlistDetailsCoordinatorDidFinish(Coordinator& coordinator);
    void shortlistEnabledCoordinatorDidFinish(Coordinator& coordinator);
    void innoTestsCoordinatorDidFinish(InnoTestsCoordinator& coordinator);
    // The online test from the feed card, over the tabs.
    void startInnoTestsFlow(const InnoTest& innoTest);
    // The profile area was left: it is removed. It handed the navigation delegate back to the one
    // it replaced when it ended (PushedFlow).
    void didFinish(ProfileCoordinator& coordinator);
    void searchCriteriaCoordinatorDidFinish(SearchCriteriaCoordinator& coordinator);

    const std::shared_ptr<HomeViewContainerViewModel>& homeViewModel() const { return homeViewModel_; }
    std::shared_ptr<ui::UIAlertController> expiredSessionAlert() const { return expiredSessionAlert_.lock(); }

    MainCoordinator(std::shared_ptr<ui::UINavigationController> navigationController,
                    std::shared_ptr<ui::UIWindow> window, HomeViewContainerViewModel::TabIndex tabIndex);

private:
    void handle(const HomeViewContainerViewModel::Navigation& navigation);
    // The logout itself, once the student's actions have left. When the program ends with it, what
    // she is to be told waits for the next launch.
    void endSession(bool programEnds = false, bool accountDeleted = false);
    // "Logging out…" over every screen while the logout waits.
    void showLoggingOut();
    // The program goes to the background, and may end: the actions the screens still hold leave,
    // and its end waits for the answers of all her writes on their way, as for the other
    // background tasks.
    void sendActionsInTheBackground();
    void handToProfileFlow(const NavigationAction& action);
    bool isExpiredSessionAlertShown() const;
    // Whether what arrives now (a link's action, a tab's request) goes nowhere, logged: once the
    // flow has ended, or, for what would show in the app, while the expired-session alert waits
    // for its answer.
    bool dropsWhatArrives(std::string_view what, bool staysInTheApp = true) const;

    std::shared_ptr<HomeViewContainerViewModel> homeViewModel_;
    std::weak_ptr<ui::UIAlertController> expiredSessionAlert_;
    // While a logout waits for the student's actions: set once the session has ended.
    std::shared_ptr<bool> waitingLogout_;
    // Told when the push-permission offer on screen goes (its presentation's delegate is weak).
    std::shared_ptr<ui::UIAdaptivePresentationControllerDelegate> pushOfferObserver_;

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
