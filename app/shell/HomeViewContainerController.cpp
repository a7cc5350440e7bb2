/*
 * Hosts the four tab screens and keeps the tab bar, the line over it and the shown screen in step
 * with the model's currentIndex. A tap and a request from the router both end in select, which
 * records the index, tells the model's subject, swaps the child controller and slides the line.
 * viewDidLoad must build the tab bar before the line, whose constraints refer to it, and before
 * subscribing to the badge and the network status, whose handlers place their views by the bar.
 * The subscriptions hold the controller weakly.
 */
#include "app/shell/HomeViewContainerController.h"

#include <algorithm>

#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/events/EventsView.h"
#include "app/feed/FeedContainerView.h"
#include "app/myjobs/MyJobsContainerView.h"
#include "app/search/SearchView.h"
#include "app/search/SearchViewModel.h"
#include "app/ui/ErrorBanner.h"
#include "clients/Localization/Localization.h"
#include "clients/ReachabilityMonitor/ReachabilityMonitor.h"
#include "monitoring/Monitoring.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "app/core/ScreenHosting.h"
#include "platform/lumaform/HostingScreenController.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Primitives.h"

namespace kestrova {

namespace {

using TabIndex = HomeViewContainerViewModel::TabIndex;
using BadgeState = HomeViewContainerViewModel::BadgeState;

// Draws a filled circle that touches all four edges of a 12 by 12 image. A stroke is centred on
// its path, so of the width of 3 only the inner 1.5 is visible where the circle meets an edge.
std::shared_ptr<ui::UIImage> badgeImage(int strokeColor) {
    ui::UIGraphicsImageRenderer renderer({12, 12});
    return renderer.image([strokeColor](ui::UIGraphicsImageRendererContext& context) {
        context.setFillColor(lumaform::uiColor(4));
        context.setStrokeColor(lumaform::uiColor(strokeColor));
        context.setLineWidth(3);
        context.addEllipse({{0, 0}, {12, 12}});
        context.drawPath(ui::UIGraphicsImageRendererContext::DrawingMode::fillStroke);
    });
}

}  // namespace

HomeViewContainerController::HomeViewContainerController(std::shared_ptr<HomeViewContainerViewModel> model,
                                                         std::shared_ptr<ui::UIWindow> appWindow)
    : indicator(std::make_shared<ui::UIView>()),
      tabBar(std::make_shared<ui::UITabBar>()),
      viewModel(std::move(model)),
      window(appWindow) {
    // The feed screen is built whatever the starting tab is, because screen returns this member as
    // it stands; the other three are built on demand.
    feedViewController = Coordinator::host(screenContainer<FeedContainerView>(viewModel->feedContainerViewModel));
    currentViewController = feedViewController;
    // Only chosen here, not embedded: embed calls shared_from_this, which does not work until the
    // constructor has finished.
    if (viewModel->currentIndex != TabIndex::home) currentViewController = screen(viewModel->currentIndex);
}

const std::shared_ptr<lumaform::HostingScreenController>& HomeViewContainerController::savedJobsController() {
    if (!savedJobsController_) {
        savedJobsController_ = Coordinator::host(screenContainer<MyJobsContainerView>(viewModel->myJobsContainerViewModel));
    }
    return savedJobsController_;
}

const std::shared_ptr<lumaform::HostingScreenController>& HomeViewContainerController::searchViewController() {
    if (!searchViewController_) {
        // Asking the model for its search model also creates that model and starts the relay of
        // job details from the search tab.
        searchViewController_ = Coordinator::host(screenContainer<SearchViewContainer>(viewModel->searchViewModel()));
    }
    return searchViewController_;
}

const std::shared_ptr<lumaform::HostingScreenController>& HomeViewContainerController::eventsViewController() {
    if (!eventsViewController_) {
        eventsViewController_ = Coordinator::host(screenContainer<EventsViewContainer>(viewModel->eventsViewModel));
    }
    return eventsViewController_;
}

const std::shared_ptr<lumaform::HostingScreenController>& HomeViewContainerController::networkAlertController() {
    if (!networkAlertController_) {
        networkAlertController_ = Coordinator::host(
            lumaform::AlertBannerView(errorBannerFor("no_network_error_message")).background(lumaform::designColor(19)),
            ScreenHosting().configured([](lumaform::HostingScreenController& controller) {
                // Clears the hosting view's own background, so that only the banner's colour
                // shows.
                controller.view()->backgroundColor = ui::UIColor::clear();
            }));
    }
    return networkAlertController_;
}

const std::shared_ptr<ui::UIImageView>& HomeViewContainerController::savedJobBadgeView() {
    if (!savedJobBadgeView_) {
        // The plain image has stroke colour 13. The variant with stroke colour 7 is registered in
        // its asset for the dark style, so the image view can follow the interface style without a
        // new image.
        auto image = badgeImage(13);
        image->imageAsset()->registerImage(badgeImage(7), ui::UIUserInterfaceStyle::dark);
        savedJobBadgeView_ = std::make_shared<ui::UIImageView>(image);
        savedJobBadgeView_->frame = {{0, 0}, {12, 12}};
    }
    return savedJobBadgeView_;
}

std::shared_ptr<ui::UIViewController> HomeViewContainerController::screen(TabIndex index) {
    switch (index) {
        case TabIndex::home:
            return feedViewController;
        case TabIndex::savedJobs:
            return savedJobsController();
        case TabIndex::search:
            return searchViewController();
        case TabIndex::events:
            // Leaves the switch for the last return, so a value outside the enum would also show
            // the events screen.
            break;
    }
    return eventsViewController();
}

void HomeViewContainerController::viewDidLoad() {
    ui::UIViewController::viewDidLoad();
    setUpTabBar();
    setUpIndicator();
    // A strong pointer in the closures would form a cycle: the controller owns the subscriptions
    // and they own the closures. The weak pointer is typed as the base class, hence the cast back
    // in each handler.
    std::weak_ptr<ui::UIViewController> weak = weak_from_this();
    viewModel->savedJobsBadgeState
        .sink([weak](BadgeState state) {
            if (auto self = std::static_pointer_cast<HomeViewContainerController>(weak.lock())) self->showBadge(state);
        })
        .store(cancellables);
    // embed sends the screen's view to the back, so the bar and the line stay on top although they
    // were added earlier.
    embed(currentViewController);
    const auto& env = AppEnvironment::current();
    // Delivery moves to the environment's scheduler before the handler touches views.
    env.reachability->status.receiveOn(env.scheduler)
        .sink([weak](ReachabilityMonitor::Status status) {
            auto self = std::static_pointer_cast<HomeViewContainerController>(weak.lock());
            if (!self) return;
            // The monitoring client is looked up again for each status, so a replaced one is used
            // at once. Its breadcrumb function may be unset and is tested before the call.
            if (const auto& monitoring = AppEnvironment::current().monitoring; monitoring->breadcrumb) {
                monitoring->breadcrumb("Network", Monitoring::BreadcrumbMetadata{{"status", std::string(description(status))}},
                                       Monitoring::BreadcrumbType::state);
            }
            self->showNetworkStatus(status == ReachabilityMonitor::Status::reachable);
        })
        .store(cancellables);
    // The consent banner of systems before 14.5 is never set up: the model never has one.
}

void HomeViewContainerController::setUpTabBar() {
    auto root = view();
    root->addSubview(tabBar);
    // shared_from_this needs a controller that is already owned by a shared pointer, which is why
    // it must come from std::make_shared. The cast reaches the delegate base class from the view
    // controller base class.
    tabBar->delegate = std::dynamic_pointer_cast<ui::UITabBarDelegate>(shared_from_this());
    tabBar->standardAppearance = lumaform::createTabBarAppearance();
    // Otherwise the autoresizing mask would add constraints that conflict with the ones below.
    tabBar->translatesAutoresizingMaskIntoConstraints = false;
    ui::NSLayoutConstraint::activate({
        tabBar->bottomAnchor().constraint(root->safeAreaLayoutGuide().bottomAnchor()),
        tabBar->leadingAnchor().constraint(root->safeAreaLayoutGuide().leadingAnchor()),
        tabBar->trailingAnchor().constraint(root->safeAreaLayoutGuide().trailingAnchor()),
    });
    std::vector<std::shared_ptr<ui::UITabBarItem>> items;
    for (const auto& item : viewModel->items) {
        // The tag carries the tab's raw index, which select turns back into a TabIndex. The items
        // must also stand in index order, because the selection below and the router's handler use
        // the index as a position.
        auto barItem = std::make_shared<ui::UITabBarItem>(item.title, lumaform::uiImage(item.image),
                                                          lumaform::uiImage(item.selectedImage), static_cast<int>(item.index));
        barItem->accessibilityIdentifier = item.accessibility;
        items.push_back(std::move(barItem));
    }
    tabBar->setItems(items, false);
    const auto position = static_cast<std::size_t>(viewModel->currentIndex);
    if (position < items.size()) tabBar->selectedItem = items[position];
}

void HomeViewContainerController::setUpIndicator() {
    auto root = view();
    root->addSubview(indicator);
    indicator->backgroundColor = lumaform::uiColor(0);
    indicator->translatesAutoresizingMaskIntoConstraints = false;
    // The floor of 1 avoids a division by zero when there are no items. With four items the line
    // takes a quarter of the width.
    const double count = std::max<double>(1, static_cast<double>(viewModel->items.size()));
    // The line is 2 high and its bottom lies 2 below the bar's top, so it covers the bar's upper
    // edge instead of standing above it.
    ui::NSLayoutConstraint::activate({
        indicator->bottomAnchor().constraint(tabBar->topAnchor(), 2),
        indicator->heightAnchor().constraint(2),
        indicator->widthAnchor().constraint(root->widthAnchor(), 1 / count, 0),
    });
    // This places the line's leading edge: on a screen 400 wide with four items, index 2 gives 400
    // / 4 * 2 = 200. The screen's width is used because the bar has not been laid out yet.
    indicatorCenterConstraint = indicator->leadingAnchor().constraint(
        root->leadingAnchor(), ui::UIScreen::main().bounds.width() / count * static_cast<double>(viewModel->currentIndex));
    ui::NSLayoutConstraint::activate({indicatorCenterConstraint});
}

// Keeps the order that view controller containment asks for: addChild, then the view, then
// didMoveToParent.
void HomeViewContainerController::embed(const std::shared_ptr<ui::UIViewController>& controller) {
    auto root = view();
    addChild(controller);
    auto child = controller->view();
    root->addSubview(child);
    root->sendSubviewToBack(child);
    controller->didMoveToParent(shared_from_this());
    // The child's view reaches down to the same edge as the tab bar and lies behind it; the extra
    // bottom inset keeps its content clear of the bar.
    controller->additionalSafeAreaInsets = {0, 0, 49, 0};
    child->translatesAutoresizingMaskIntoConstraints = false;
    // The top is tied to the root's own edge, so the screen runs under the status bar, while the
    // other sides stop at the safe area.
    ui::NSLayoutConstraint::activate({
        child->topAnchor().constraint(root->topAnchor()),
        child->leadingAnchor().constraint(root->safeAreaLayoutGuide().leadingAnchor()),
        child->trailingAnchor().constraint(root->safeAreaLayoutGuide().trailingAnchor()),
        child->bottomAnchor().constraint(root->safeAreaLayoutGuide().bottomAnchor()),
    });
}

void HomeViewContainerController::tabBarDidSelectItem(ui::UITabBar&, const std::shared_ptr<ui::UITabBarItem>& item) {
    select(item);
}

void HomeViewContainerController::select(const std::shared_ptr<ui::UITabBarItem>& item) {
    if (!item) return;
    const auto index = HomeViewContainerViewModel::tabIndex(item->tag);
    // Ignores a tag outside the known tabs and the tab already shown. Without the second test, a
    // repeated tap would remove and embed the same screen again.
    if (!index || *index == viewModel->currentIndex) return;
    // Stored before it is sent, so that a subscriber reading currentIndex already sees the new
    // tab.
    viewModel->currentIndex = *index;
    viewModel->currentIndexSubject.send(*index);

    // Undoes embed in the order containment asks for: the notice with a null parent comes first
    // and removeFromParent last. The old screen survives the reassignment below because its own
    // member still owns it.
    currentViewController->willMoveToParent(nullptr);
    currentViewController->view()->removeFromSuperview();
    currentViewController->removeFromParent();
    currentViewController = screen(*index);
    embed(currentViewController);

    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
    // Settles the new screen's layout now, so that the animated pass below moves the line and not
    // the freshly embedded view.
    view()->layoutIfNeeded();
    // The bar has its real width by now: 400 wide with four items gives a step of 100, and tag 3
    // puts the line at 300.
    const double step = tabBar->frame.width() / std::max<double>(1, static_cast<double>(viewModel->items.size()));
    const auto constraint = indicatorCenterConstraint;
    const auto root = view();
    ui::UIView::animate(0.33, 0, 0.7, 0, ui::UIViewAnimationOptions::none,
                        [constraint, root, step, tag = item->tag] {
                            // Changing the constant moves nothing by itself; the layout pass
                            // inside the block is what gets animated.
                            constraint->constant = step * tag;
                            root->layoutIfNeeded();
                        },
                        nullptr);
}

void HomeViewContainerController::viewWillAppear(bool animated) {
    ui::UIViewController::viewWillAppear(animated);
    // Makes the next layout pass hide the navigation bar again, since a pushed screen may have
    // shown it.
    navbarIsHidden = false;
}

void HomeViewContainerController::viewDidLayoutSubviews() {
    ui::UIViewController::viewDidLayoutSubviews();
    // Layout can run many times per appearance, and the flag limits the hiding to the first pass.
    if (navbarIsHidden) return;
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
    navbarIsHidden = true;
}

void HomeViewContainerController::viewDidAppear(bool animated) {
    ui::UIViewController::viewDidAppear(animated);
    // One subscription for the container's life: the router hands its latest link to every new
    // subscriber, so subscribing again at each reappearance (back from a pushed screen) would
    // switch the tabs again to a link the student already followed.
    if (!routerCancellable.isEmpty()) return;
    std::weak_ptr<ui::UIViewController> weak = weak_from_this();
    routerCancellable = viewModel->navigateToIndex.sink([weak](TabIndex index) {
        auto self = std::static_pointer_cast<HomeViewContainerController>(weak.lock());
        if (!self) return;
        const auto position = static_cast<std::size_t>(index);
        if (position >= self->tabBar->items.size()) return;
        const auto item = self->tabBar->items[position];
        // Setting selectedItem in code does not call the delegate, so select has to be called as
        // well.
        self->tabBar->selectedItem = item;
        self->select(item);
    });
}

void HomeViewContainerController::showBadge(BadgeState state) {
    std::vector<std::shared_ptr<ui::UIView>> buttons;
    for (const auto& subview : tabBar->subviews()) {
        // The bar offers no list of its buttons, so they are taken to be the subviews that accept
        // touches. The badge, an image view, does not accept them by default and so is not
        // counted.
        if (subview->isUserInteractionEnabled) buttons.push_back(subview);
    }
    // The order of subviews need not be the order on screen, so the buttons are sorted by their
    // left edge.
    std::stable_sort(buttons.begin(), buttons.end(),
                     [](const auto& a, const auto& b) { return a->frame.minX() < b->frame.minX(); });
    // The saved-jobs button is the second one; without it there is nothing to badge.
    if (buttons.size() < 2) return;
    const auto& badge = savedJobBadgeView();
    if (state == BadgeState::hidden) {
        badge->removeFromSuperview();
        return;
    }
    const auto button = buttons[1]->frame;
    // A button at x 100 and y 0 that is 100 wide puts the badge at x 155 and y 4. The frame is set
    // before the scaling, because a frame is not valid while the transform is not the identity.
    badge->frame = {{button.midX() + 5, button.minY() + 4}, {12, 12}};
    badge->transform = ui::CGAffineTransform::scale(0, 0);
    tabBar->addSubview(badge);
    ui::UIView::animate(0.2, 0, 0.5, 5, ui::UIViewAnimationOptions::curveEaseOut,
                        [badge] { badge->transform = ui::CGAffineTransform::identity(); }, nullptr);
}

void HomeViewContainerController::showNetworkStatus(bool reachable) {
    // The first status builds the banner even when the network is reachable; removing a view that
    // was never added does nothing.
    const auto banner = networkAlertController()->view();
    if (reachable) {
        banner->removeFromSuperview();
        return;
    }
    placeBanner(banner, lumaform::LumaformConstant::defaultPadding);
}

void HomeViewContainerController::placeBanner(const std::shared_ptr<ui::UIView>& banner, double margin) {
    auto root = view();
    // Leaving the root also drops the banner's constraints to the root and the bar, so a repeated
    // offline status does not pile up a second set.
    banner->removeFromSuperview();
    root->addSubview(banner);
    banner->translatesAutoresizingMaskIntoConstraints = false;
    // Constants grow to the right and downwards, so the margin is negative at the bottom and
    // trailing edges.
    ui::NSLayoutConstraint::activate({
        banner->bottomAnchor().constraint(tabBar->safeAreaLayoutGuide().topAnchor(), -margin),
        banner->leadingAnchor().constraint(root->safeAreaLayoutGuide().leadingAnchor(), margin),
        banner->trailingAnchor().constraint(root->safeAreaLayoutGuide().trailingAnchor(), -margin),
    });
}

}  // namespace kestrova
