#pragma once
// The root of the signed-in app: it installs the tab container as the only screen of the app's
// navigation controller, owns the one job-save manager, turns the tabs' and the router's
// navigation requests into child flows, ends the session when the server rejects it or a screen
// asks to log out, and offers the push-permission screen once after the first job details flow.
//
//     auto main = MainCoordinator::make(navigationController, window, HomeViewContainerViewModel::TabIndex::home);
//     main->delegate = appCoordinator;  // a MainCoordinatorDelegate, held weakly
//     addChild(main);
//     main->start();
#include <memory>
#include <optional>
#include <string>

#include "app/core/Coordinator.h"
#include "app/criteria/SearchCriteriaCoordinator.h"
#include "app/events/EventsDetailsCoordinator.h"
#include "app/jobdetails/JobDetailsCoordinatorDelegate.h"
#include "app/profile/ProfileCoordinator.h"
#include "app/shortlist/ShortlistDetailsCoordinator.h"
#include "app/shell/HomeViewContainerViewModel.h"
#include "platform/reactive/Cancellable.h"

namespace ui {
class UINavigationController;
class UIWindow;
class UIAlertController;
}  // namespace ui

namespace kestrova {

class MainCoordinator;
class JobAdSaveManager;
class NavigationAction;
class HomeViewContainerController;

class MainCoordinatorDelegate {
public:
    virtual ~MainCoordinatorDelegate() = default;
    // The student logged out: the parent removes the main flow and shows sign-in.
    virtual void mainCoordinatorDidLogout(MainCoordinator& coordinator) = 0;
};

class MainCoordinator : public Coordinator,
                        public JobDetailsCoordinatorDelegate,
                        public SearchCriteriaCoordinatorDelegate,
                        public ProfileCoordinatorDelegate,
                        public EventsDetailsCoordinatorDelegate,
                        public ShortlistDetailsCoordinatorDelegate {
public:
    // Posted by screens (settings, online tests) on the default notification centre to log out.
    static constexpr const char* logoutNotification = "logout";

    // Creates the coordinator with its save manager and observes "unauthorized_Error" and "logout".
    static std::shared_ptr<MainCoordinator> make(std::shared_ptr<ui::UINavigationController> navigationController,
                                                 std::shared_ptr<ui::UIWindow> window,
                                                 HomeViewContainerViewModel::TabIndex tabIndex);

    std::weak_ptr<MainCoordinatorDelegate> delegate;
    std::weak_ptr<ui::UIWindow> window;
    std::shared_ptr<ui::UINavigationController> navigationController;
    HomeViewContainerViewModel::TabIndex tabIndex;
    std::shared_ptr<JobAdSaveManager> saveManager;
    int jobDetailsSeeCounter = 0;

    void start() override;
    std::string typeName() const override { return "MainCoordinator"; }

    // One alert at a time: while it is shown, a second rejection adds nothing.
    void showExpiredSessionAlert();
    void logout();
    void navigate(const NavigationAction& action);
    void presentNotificationAuthorizationIfNeeded();
    // The school partnership sheet, presented over the app; every request presents it again.
    void presentSchoolPartnership(const foundation::URL& logoUrl, const std::string& schoolName);

    // What the child flows call when they end.
    void jobDetailsCoordinatorDidFinish(Coordinator& coordinator) override;
    void eventsDetailsCoordinatorDidFinish(Coordinator& coordinator) override;
    void shortlistDetailsCoordinatorDidFinish(Coordinator& coordinator) override;
    void shortlistEnabledCoordinatorDidFinish(Coordinator& coordinator);
    void innoTestsCoordinatorDidFinish(Coordinator& coordinator);
    // The online test from the feed card, over the tabs.
    void startInnoTestsFlow(const InnoTest& innoTest);
    // The profile area was left: it is removed, and the first remaining child that pushes takes
    // the navigation delegate back.
    void didFinish(ProfileCoordinator& coordinator) override;
    void searchCriteriaCoordinatorDidFinish(SearchCriteriaCoordinator& coordinator) override;

    const std::shared_ptr<HomeViewContainerViewModel>& homeViewModel() const { return homeViewModel_; }
    std::shared_ptr<ui::UIAlertController> expiredSessionAlert() const { return expiredSessionAlert_.lock(); }

    MainCoordinator(std::shared_ptr<ui::UINavigationController> navigationController,
                    std::shared_ptr<ui::UIWindow> window, HomeViewContainerViewModel::TabIndex tabIndex);

private:
    void handle(const HomeViewContainerViewModel::Navigation& navigation);
    void handToProfileFlow(const NavigationAction& action);

    std::shared_ptr<HomeViewContainerViewModel> homeViewModel_;
    std::weak_ptr<ui::UIAlertController> expiredSessionAlert_;

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
