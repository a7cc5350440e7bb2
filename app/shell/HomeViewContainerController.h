#pragma once
// The root screen of the signed-in app: one of four tab screens above a tab bar of its own, a
// line over the selected tab, a dot badge on the saved-jobs tab and a banner while offline. It
// makes no navigation decision: it tells the model about each tab change and switches tabs when
// the model asks.
#include <memory>
#include <optional>

#include "app/shell/HomeViewContainerViewModel.h"
#include "platform/reactive/Cancellable.h"
#include "platform/ui/UITabBar.h"
#include "platform/ui/UIViewController.h"

namespace ui {
class UIWindow;
class UIImageView;
}  // namespace ui
namespace lumaform {
class HostingScreenController;
}

namespace kestrova {

class HomeViewContainerController : public ui::UIViewController, public ui::UITabBarDelegate {
public:
    // Create it with std::make_shared.
    HomeViewContainerController(std::shared_ptr<HomeViewContainerViewModel> viewModel,
                                std::shared_ptr<ui::UIWindow> window);
    std::string className() const override { return "HomeViewContainerController"; }

    std::shared_ptr<ui::UIView> indicator;
    std::shared_ptr<ui::UITabBar> tabBar;
    std::shared_ptr<HomeViewContainerViewModel> viewModel;
    std::weak_ptr<ui::UIWindow> window;
    std::shared_ptr<lumaform::HostingScreenController> feedViewController;
    std::shared_ptr<ui::UIViewController> currentViewController;
    std::shared_ptr<ui::NSLayoutConstraint> indicatorCenterConstraint;
    reactive::AnyCancellable routerCancellable;
    bool navbarIsHidden = false;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void viewDidAppear(bool animated) override;

    void tabBarDidSelectItem(ui::UITabBar& tabBar, const std::shared_ptr<ui::UITabBarItem>& item) override;

    // Built on first use, then kept.
    const std::shared_ptr<lumaform::HostingScreenController>& savedJobsController();
    const std::shared_ptr<lumaform::HostingScreenController>& searchViewController();
    const std::shared_ptr<lumaform::HostingScreenController>& eventsViewController();
    const std::shared_ptr<lumaform::HostingScreenController>& networkAlertController();
    const std::shared_ptr<ui::UIImageView>& savedJobBadgeView();

private:
    void setUpTabBar();
    void setUpIndicator();
    void embed(const std::shared_ptr<ui::UIViewController>& controller);
    std::shared_ptr<ui::UIViewController> screen(HomeViewContainerViewModel::TabIndex index);
    void select(const std::shared_ptr<ui::UITabBarItem>& item);
    void showBadge(HomeViewContainerViewModel::BadgeState state);
    void showNetworkStatus(bool reachable);
    void placeBanner(const std::shared_ptr<ui::UIView>& banner, double margin);

    std::shared_ptr<lumaform::HostingScreenController> savedJobsController_;
    std::shared_ptr<lumaform::HostingScreenController> searchViewController_;
    std::shared_ptr<lumaform::HostingScreenController> eventsViewController_;
    std::shared_ptr<lumaform::HostingScreenController> networkAlertController_;
    std::shared_ptr<ui::UIImageView> savedJobBadgeView_;

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
