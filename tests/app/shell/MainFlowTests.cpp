/*
 * Runs the signed-in main flow, and the tab bar model inside it, and checks what reaches the
 * screen, the stored defaults, the tracking recorder and the logs. One fixture swaps parts of the
 * environment for recorders and subjects the tests control, and owns the window, the navigation
 * controller and the driver that taps on them. Some tests build the model alone and feed its
 * subjects; others start the whole coordinator and act through taps, router actions and posted
 * notifications. Router requests, timers and many answers arrive on a main queue whose clock the
 * tests move, so the usual order is send, run or advance the queue, then assert.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ABTesting/ABTesting.h"
#include "NavigationRouter/NavigationRouter.h"
#include "NetworkKit/NetworkConfiguration.h"
#include "app/core/NotificationAuthorizationView.h"
#include "app/core/NotificationSystem.h"
#include "app/core/SessionManager.h"
#include "app/jobs/JobAdSaveManager.h"
#include "app/resume/InnoTestsCoordinator.h"
#include "app/shell/HomeViewContainerController.h"
#include "app/shell/HomeViewContainerViewModel.h"
#include "app/shell/AppSeams.h"
#include "app/shell/MainCoordinator.h"
#include "clients/ApplicationClient/UIApplicationClient.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "clients/Localization/Localization.h"
#include "clients/ReachabilityMonitor/ReachabilityMonitor.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/http/CookieStore.h"
#include "platform/lumaform/HostingScreenController.h"
#include "platform/notifications/UNUserNotificationCenter.h"
#include "platform/reactive/Empty.h"
#include "platform/reactive/Just.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Driver.h"
#include "platform/views/Primitives.h"
#include "platform/webkit/WKWebsiteDataStore.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/SignedInScreenFixture.h"
#include "tests/support/AppEnvironmentFixture.h"

using kestrova::HomeViewContainerViewModel;
using kestrova::JobAdSaveManager;
using kestrova::MainCoordinator;
using kestrova::NavigationAction;
using TabIndex = HomeViewContainerViewModel::TabIndex;
using Badge = HomeViewContainerViewModel::BadgeState;
using Key = kestrova::KeyValueStorage::Key;

namespace {

// Shared by the saves and unsaves below, so that two results differ in their action and outcome
// alone, not in the screen they came from.
const auto kSearch = kestrova::TrackingEvent::JobScreenContext::of(kestrova::TrackingEvent::JobScreenContext::Case::search);

// Stands where the main flow's owner would be and counts the times the flow ends. The fixture owns
// it; the end-of-flow callback holds it weakly.
class Parent {
public:
    // The coordinator passed in is ignored because the tests compare the count alone: 1 after the
    // expired-session alert is answered, 2 after a logout request posted next.
    void mainCoordinatorDidLogout(MainCoordinator&) { ++logouts; }
    int logouts = 0;
};

// GoogleTest builds a new fixture for each test, so the counters and lists start empty there. A
// test that loops over several cases has to reset them itself between rounds.
class MainFlowTest : public testsupport::AppEnvironmentTest {
protected:
    // The closures write into this fixture's own members, so they are valid only as long as it
    // lives. The replacements must be in place before a model or coordinator is made, since those
    // may subscribe or send requests on creation.
    MainFlowTest() {
        env().analytics = tracking;
        env().application->registerForRemoteNotification = [this] { ++registrations; };
        env().application->openURL = [this](const foundation::URL& url) { opened.push_back(url); };
        // Reachability becomes a subject held by the fixture. It has no initial value, so no
        // network status is reported until a test sends one.
        env().reachability->status = reachability.eraseToAnyPublisher();
        // The jobs tab refreshes these at creation; without a signed-in student they would be
        // rejected and show the expired-session alert over every test of the main flow.
        env().services->userProfile.syncInnoTests = [] { return reactive::Empty<reactive::Unit>().eraseToAnyPublisher(); };
        env().services->jobs.syncSavedJobads = [] { return reactive::Empty<reactive::Unit>().eraseToAnyPublisher(); };
    }
    // The notification centre is shared by the whole process and outlives the fixture. Without
    // this reset, a permission answered in one test would still be answered in the next, and no
    // prompt would appear there.
    ~MainFlowTest() override { notifications::UNUserNotificationCenter::current().resetAuthorization(); }

    // The main flow on screen, as the app coordinator starts it.
    std::shared_ptr<MainCoordinator> startMainFlow(TabIndex first = TabIndex::home) {
        // As the app coordinator has them before any flow starts.
        kestrova::installAppSeams();
        // Reads the nav member at call time, so a test may assign a new navigation controller
        // first and get a second flow on a clean stack in the same window.
        auto main = MainCoordinator::make(nav, window, first);
        // Registered before start so that a flow ending while it starts is counted too. The weak
        // pointer keeps the callback from extending the parent's life.
        kestrova::Coordinator::whenFlowEnds(*main, [weak = std::weak_ptr<Parent>(parent)](MainCoordinator& ended) {
            if (auto p = weak.lock()) p->mainCoordinatorDidLogout(ended);
        });
        // The flow fills the navigation controller before the window shows it, so the first
        // appearance already has the tabs. Settling afterwards lets callers look up elements
        // straight away.
        main->start();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        driver.settle();
        return main;
    }
    // The tab container is the bottom of the stack, whatever is pushed over it. Call this after
    // startMainFlow, as front() needs a non-empty stack; the cast gives null if another kind of
    // screen sits there.
    std::shared_ptr<kestrova::HomeViewContainerController> container() const {
        return std::dynamic_pointer_cast<kestrova::HomeViewContainerController>(nav->viewControllers().front());
    }
    // The mock gets a fixed id so that separate calls describe the same job ad, and a save and a
    // later unsave concern one job.
    kestrova::JobAdModel someJobAd() const {
        auto ad = kestrova::JobAdModel::Mock::build();
        ad.id = *foundation::UUID::fromString("5E0B7C3A-1D2F-4A6B-9C8D-7E6F5A4B3C2D");
        return ad;
    }
    // Reads the raw stored string. Having no value differs from "hidden": the first means the
    // badge was forgotten, the second that the saved tab was opened.
    std::optional<std::string> storedBadge() { return env().userDefaults->getString(Key::savedJobTabbarBadgeisDisplayed); }
    // Keeps the info entries labelled MainCoordinator, in the order logged, so that what other
    // components log at the same level cannot fail a test.
    std::vector<std::string> infoLogs() const {
        std::vector<std::string> found;
        for (const auto& entry : probe.logs->entries(logging::Level::info)) {
            if (entry.label == "MainCoordinator") found.push_back(entry.message);
        }
        return found;
    }

    // Must stay declared before the driver, which is initialised from it; members are built in
    // declaration order.
    std::shared_ptr<ui::UIWindow> window = ui::UIWindow::make();
    std::shared_ptr<ui::UINavigationController> nav = ui::UINavigationController::make();
    views::Driver driver{window};
    std::shared_ptr<Parent> parent = std::make_shared<Parent>();
    // The constructor hands this same recorder to the environment, so what the app tracks can be
    // read here directly.
    std::shared_ptr<shelltest::TrackingRecorder> tracking = std::make_shared<shelltest::TrackingRecorder>();
    reactive::PassthroughSubject<kestrova::ReachabilityMonitor::Status> reachability;
    int registrations = 0;
    // URLs handed to the application to open outside the app, in order. In-app browser pages do
    // not land here; they are pushed on the navigation stack.
    std::vector<foundation::URL> opened;
};

}  // namespace

// ---- Tab bar model

TEST_F(MainFlowTest, TheSavedTabBadgeFollowsSavesTheServerHoldsAndVisits) {
    // The test keeps its own reference to the manager so that it can play the server: a result
    // sent on answeredSubject reaches the model as if the save had been answered.
    auto manager = std::make_shared<JobAdSaveManager>();
    HomeViewContainerViewModel model(TabIndex::home, manager);
    std::vector<Badge> badges;
    auto subscription = model.savedJobsBadgeState.sink([&](Badge badge) { badges.push_back(badge); });
    using Result = JobAdSaveManager::ActionResult;
    using Action = JobAdSaveManager::Action;

    manager->answeredSubject.send(Result::success(Action::save(kSearch), someJobAd()));
    EXPECT_TRUE(badges.empty()) << "a save before any tab change shows nothing";

    // Opening the saved tab publishes hidden; going on to search publishes nothing more but makes
    // another tab current, which a save needs to light the badge. Hence one entry, not two, in the
    // check below.
    model.currentIndexSubject.send(TabIndex::savedJobs);
    model.currentIndexSubject.send(TabIndex::search);
    // Her save shown at once, then refused, or never answered: the server holds nothing to see there.
    manager->actionResultSubject.send(Result::success(Action::save(kSearch), someJobAd()));
    // The same refusal goes through both subjects, the one that reports what the screen shows and
    // the one that reports the server's answer, so neither path can light the badge.
    manager->actionResultSubject.send(Result::failure(Action::save(kSearch), someJobAd()));
    manager->answeredSubject.send(Result::failure(Action::save(kSearch), someJobAd()));
    EXPECT_EQ(badges, std::vector{Badge::hidden}) << "a save that did not hold lights nothing";
    manager->answeredSubject.send(Result::success(Action::save(kSearch), someJobAd()));
    EXPECT_EQ(badges, (std::vector{Badge::hidden, Badge::visible})) << "a save the server took";
    EXPECT_EQ(storedBadge(), "visible");

    // From {hidden, visible}, the unsave adds nothing, opening the saved tab appends hidden, and
    // the save answered while that tab is open adds nothing. That leaves three entries and
    // "hidden" in storage.
    manager->answeredSubject.send(Result::success(Action::unsave(kSearch), someJobAd()));
    model.currentIndexSubject.send(TabIndex::savedJobs);
    manager->answeredSubject.send(Result::success(Action::save(kSearch), someJobAd()));
    EXPECT_EQ(badges, (std::vector{Badge::hidden, Badge::visible, Badge::hidden}))
        << "unsaves never count; a save while the saved tab is open leaves the badge";
    EXPECT_EQ(storedBadge(), "hidden");
}

// The badge belongs to the student who saved: her logout forgets it, a save's answer landing after
// it leaves nothing, and the next student's tab bar starts without it.
TEST_F(MainFlowTest, ALogoutForgetsTheBadge) {
    shelltest::signInDemoStudent(env(), platform, mainQueue);
    auto manager = std::make_shared<JobAdSaveManager>();
    // Held by pointer so that the first student's model can be destroyed before the next student
    // signs in; otherwise two models would be listening to the same session.
    auto model = std::make_unique<HomeViewContainerViewModel>(TabIndex::home, manager);
    std::vector<Badge> badges;
    auto subscription = model->savedJobsBadgeState.sink([&](Badge badge) { badges.push_back(badge); });
    model->currentIndexSubject.send(TabIndex::search);
    manager->answeredSubject.send(JobAdSaveManager::ActionResult::success(JobAdSaveManager::Action::save(kSearch), someJobAd()));
    ASSERT_EQ(storedBadge(), "visible");

    // Sent straight on the session subject, with no coordinator involved, so the badge has to be
    // forgotten by whatever listens to the session.
    env().sessionManager->sessionSubject.send(kestrova::Session{kestrova::Session::State::loggedOut(), kestrova::Session::Event::logout});
    EXPECT_EQ(storedBadge(), std::nullopt) << "the logout forgets it";
    // Repeats the steps that stored a badge before the logout. Storage has to stay without a
    // value: even "hidden", which opening the saved tab normally writes, would be a trace of the
    // student who left.
    model->currentIndexSubject.send(TabIndex::savedJobs);
    model->currentIndexSubject.send(TabIndex::search);
    manager->answeredSubject.send(JobAdSaveManager::ActionResult::success(JobAdSaveManager::Action::save(kSearch), someJobAd()));
    EXPECT_EQ(storedBadge(), std::nullopt) << "a save of hers answered after her logout";
    // The subscription's closure refers to the local badges list, which is reused below for the
    // next model, so it is cut before the model goes.
    subscription.cancel();
    model.reset();

    testsupport::signInSeededStudent(env(), platform, mainQueue, "second@kestrova.test");
    HomeViewContainerViewModel next(TabIndex::home, std::make_shared<JobAdSaveManager>());
    badges.clear();
    auto nextBadges = next.savedJobsBadgeState.sink([&](Badge badge) { badges.push_back(badge); });
    // A remembered badge shows half a second after the model is made, so a full second is long
    // enough to catch one that was left behind.
    mainQueue.advance(1);
    EXPECT_TRUE(badges.empty()) << "the next student's tab bar shows no badge";
}

TEST_F(MainFlowTest, ARememberedBadgeShowsHalfASecondAfterTheModelIsMade) {
    // Written before the model exists, as an earlier run would have left it. No save or tab change
    // follows, so the stored value is the sole reason for a badge here.
    env().userDefaults->setValue(foundation::PropertyList("visible"), Key::savedJobTabbarBadgeisDisplayed);
    HomeViewContainerViewModel model(TabIndex::home, std::make_shared<JobAdSaveManager>());
    std::vector<Badge> badges;
    auto subscription = model.savedJobsBadgeState.sink([&](Badge badge) { badges.push_back(badge); });
    // The two steps stand on either side of the half second: nothing at 0.4, and exactly one
    // visible at 0.4 + 0.2 = 0.6.
    mainQueue.advance(0.4);
    EXPECT_TRUE(badges.empty());
    mainQueue.advance(0.2);
    EXPECT_EQ(badges, std::vector{Badge::visible});
}

TEST_F(MainFlowTest, RouterActionsSwitchOnlyTheFourTabs) {
    HomeViewContainerViewModel model(TabIndex::home, std::make_shared<JobAdSaveManager>());
    std::vector<TabIndex> asked;
    auto subscription = model.navigateToIndex.sink([&](TabIndex index) { asked.push_back(index); });
    // Six actions go in. The job ad and the profile have no tab and are dropped, and the other
    // four come out in the order they were sent.
    for (const auto& action : {NavigationAction::jobAd(someJobAd().id), NavigationAction::events(), NavigationAction::profile(),
                               NavigationAction::saved(), NavigationAction::search(), NavigationAction::feed()}) {
        env().router->navigate(action);
    }
    mainQueue.runUntilIdle();
    EXPECT_EQ(asked, (std::vector{TabIndex::events, TabIndex::savedJobs, TabIndex::search, TabIndex::home}));
    ASSERT_EQ(model.items.size(), 4u);
    // Position in the items list matches the tab's index: saved is 1 and search is 2. The
    // accessibility name is also the one the driver uses to find the tab button, so changing it
    // breaks the tap tests.
    EXPECT_EQ(model.items[2].accessibility, "bottom_navigation_jobs_item_search");
    EXPECT_EQ(model.items[1].image, lumaform::LumaformImage(54));
}

TEST_F(MainFlowTest, SchoolPartnershipRequestsNeedATapAndASchoolWithALogo) {
    reactive::PassthroughSubject<reactive::Unit> taps;
    // Starts from the sources the tab screens provide and replaces the school taps alone, so the
    // test can tap without a feed on screen.
    auto requests = HomeViewContainerViewModel::TabRequests::fromTabScreens();
    requests.enhancedSchoolTaps = taps;
    HomeViewContainerViewModel model(TabIndex::home, std::make_shared<JobAdSaveManager>(), requests);
    std::vector<HomeViewContainerViewModel::Navigation> asked;
    auto subscription = model.navigation.sink([&](const auto& navigation) { asked.push_back(navigation); });

    auto profile = shelltest::signInDemoStudent(env(), platform, mainQueue);
    // Removing the logo and sending the profile as a session update puts the model in the state
    // where a tap must be ignored.
    profile.school.logoUrl.reset();
    env().sessionManager->sessionSubject.send({kestrova::Session::State::updated(profile), kestrova::Session::Event::profileUpdated});
    taps.send();
    EXPECT_TRUE(asked.empty()) << "a school without a logo gives nothing";

    profile.school.logoUrl = foundation::URL::fromString("https://cdn.example.test/school.png");
    profile.school.name = "École des Mines";
    // The earlier tap is remembered: this update pairs it with a profile that now has a logo and
    // gives the first request. The tap on the next line gives the second, which makes two.
    env().sessionManager->sessionSubject.send({kestrova::Session::State::updated(profile), kestrova::Session::Event::profileUpdated});
    taps.send();
    ASSERT_EQ(asked.size(), 2u) << "the new profile after a tap asks, and so does the next tap";
    const auto& request = std::get<HomeViewContainerViewModel::Navigation::EnhancedByKestrova>(asked[1].value);
    EXPECT_EQ(request.schoolName, "École des Mines");
    EXPECT_EQ(request.logoUrl, *profile.school.logoUrl);
}

// The sheet a school request opens: the school's logo on it, and its close button takes it away
// (the coordinator is not kept alive by it: it holds the coordinator weakly).
TEST_F(MainFlowTest, TheSchoolPartnershipSheetShowsTheSchoolAndItsCloseButtonDismissesIt) {
    auto main = startMainFlow();
    main->presentSchoolPartnership(*foundation::URL::fromString("https://cdn.example.test/school.png"),
                                   "Ecole des Mines");
    driver.settle();
    // The cast fails if the sheet is presented bare, without its own navigation controller.
    auto sheet = std::dynamic_pointer_cast<ui::UINavigationController>(nav->presentedViewController());
    ASSERT_TRUE(sheet) << "the sheet sits in a navigation controller of its own";
    // The driver writes images into the screen text with their address, so finding that text shows
    // that the sheet received this school's logo.
    EXPECT_NE(driver.screenText().find("[image https://cdn.example.test/school.png]"), std::string::npos)
        << driver.screenText();

    driver.tap(driver.get("enhanced_explanation_close_button"));
    EXPECT_FALSE(nav->presentedViewController());

    // The test's pointer is released while the sheet is still up. If the sheet, or anything else
    // on screen, held the coordinator strongly, the weak pointer would not expire.
    std::weak_ptr<MainCoordinator> gone = main;
    main->presentSchoolPartnership(*foundation::URL::fromString("https://cdn.example.test/school.png"), "Mines");
    driver.settle();
    ASSERT_TRUE(nav->presentedViewController()) << "every request presents it again";
    main.reset();
    EXPECT_TRUE(gone.expired()) << "the sheet on screen keeps its coordinator alive";
}

// ---- Tab bar container

TEST_F(MainFlowTest, TappingTabsSwitchesScreensMovesTheLineAndShowsTheBadge) {
    // Signed in: the search tab asks for its filter catalogue as it opens.
    shelltest::signInDemoStudent(env(), platform, mainQueue);
    auto main = startMainFlow();
    auto tabs = container();
    ASSERT_TRUE(tabs);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    // Kept for comparison after the tap, to show that the embedded screen was really replaced and
    // not just the index.
    const auto feed = tabs->currentViewController;

    driver.tap(driver.get("bottom_navigation_jobs_item_search"));
    EXPECT_EQ(main->homeViewModel()->currentIndex, TabIndex::search);
    EXPECT_NE(tabs->currentViewController, feed);
    // The line is moved by its constraint's constant: a quarter of the bar's width times the tab's
    // index. Search is index 2, so a bar 400 wide gives 200.
    EXPECT_DOUBLE_EQ(tabs->indicatorCenterConstraint->constant, tabs->tabBar->frame.width() / 4 * 2);

    // The recorded animations include those of the switch just made, so the check compares the
    // count before and after the second tap instead of expecting zero.
    const auto animations = ui::UIView::recordedAnimations().size();
    driver.tap(driver.get("bottom_navigation_jobs_item_search"));
    EXPECT_EQ(ui::UIView::recordedAnimations().size(), animations) << "the tab on display changes nothing";

    // The server took a save made on another tab.
    main->saveManager->answeredSubject.send(
        JobAdSaveManager::ActionResult::success(JobAdSaveManager::Action::save(kSearch), someJobAd()));
    const auto& badge = tabs->savedJobBadgeView();
    ASSERT_EQ(badge->superview(), tabs->tabBar) << "a save on another tab shows the badge";
    // An identity transform means the badge stands at its normal size and place once it has been
    // added to the bar.
    EXPECT_EQ(badge->transform, ui::CGAffineTransform::identity());

    // Opening the saved tab both takes the view off the bar and writes "hidden", so the badge does
    // not come back from storage with the next model.
    driver.tap(driver.get("bottom_navigation_saved_item_title"));
    EXPECT_EQ(badge->superview(), nullptr) << "opening the saved tab hides it";
    EXPECT_EQ(storedBadge(), "hidden");
}

TEST_F(MainFlowTest, TheContainerOpensOnTheGivenTabAndFollowsRouterRequests) {
    auto main = startMainFlow(TabIndex::events);
    auto tabs = container();
    // A start on another tab goes straight there: the events screen is embedded at once, without
    // passing through the feed.
    EXPECT_EQ(tabs->currentViewController, tabs->eventsViewController());
    EXPECT_EQ(tabs->feedViewController->parent(), nullptr) << "the feed screen exists but is not embedded";
    // Events is index 3, so a screen 400 wide puts the line at 300. The first position is compared
    // with the screen's width, while the tap test compares with the bar's own.
    EXPECT_DOUBLE_EQ(tabs->indicatorCenterConstraint->constant, ui::UIScreen::main().bounds.width() / 4 * 3);

    // The router delivers on the main queue, so the tabs have not moved until it has run.
    env().router->navigate(NavigationAction::saved());
    mainQueue.runUntilIdle();
    EXPECT_EQ(tabs->currentViewController, tabs->savedJobsController());
    // The bar's selected item has to follow as well; a router request does not pass through a tap,
    // which would have selected it.
    EXPECT_EQ(tabs->tabBar->selectedItem->tag, 1);
}

TEST_F(MainFlowTest, AHandledLinkSwitchesTheTabsOnceNotAtEveryReappearanceOrRestart) {
    auto main = startMainFlow();
    auto tabs = container();
    // Unlike navigate, handle takes a link and works out the action itself. Such a link can be
    // kept for subscribers that come later, which is how it could be applied a second time.
    env().router->handle(*foundation::URL::fromString("kestrova://action?type=saved"));
    mainQueue.runUntilIdle();
    ASSERT_EQ(tabs->currentViewController, tabs->savedJobsController());

    env().router->navigate(NavigationAction::feed());
    mainQueue.runUntilIdle();
    ASSERT_EQ(main->homeViewModel()->currentIndex, TabIndex::home);
    // Pushing a screen and popping it makes the tab container disappear and reappear. If the old
    // link were applied again at that moment, the saved tab would replace the feed the student had
    // gone back to.
    nav->pushViewController(lumaform::HostingScreenController::make(views::EmptyView()), false);
    driver.settle();
    nav->popViewController(false);
    driver.settle();
    mainQueue.runUntilIdle();
    EXPECT_EQ(main->homeViewModel()->currentIndex, TabIndex::home) << "the tabs came back as the student left them";
    EXPECT_EQ(tabs->currentViewController, tabs->feedViewController);

    // A later request still switches.
    env().router->navigate(NavigationAction::search());
    mainQueue.runUntilIdle();
    EXPECT_EQ(main->homeViewModel()->currentIndex, TabIndex::search);
}

TEST_F(MainFlowTest, FewerThanTwoTabButtonsMeanNoBadge) {
    auto main = startMainFlow();
    auto tabs = container();
    // Switches off touches on every subview of the bar and then on the first one again, which
    // leaves one usable button, below the two of the test's name.
    for (const auto& button : tabs->tabBar->subviews()) button->isUserInteractionEnabled = false;
    tabs->tabBar->subviews().front()->isUserInteractionEnabled = true;
    main->homeViewModel()->currentIndexSubject.send(TabIndex::search);
    auto request = main->saveManager->action(JobAdSaveManager::Action::save(kSearch), someJobAd());
    EXPECT_EQ(tabs->savedJobBadgeView()->superview(), nullptr);
}

TEST_F(MainFlowTest, TheNoNetworkBannerComesAndGoesWithReachability) {
    auto main = startMainFlow();
    auto tabs = container();
    reachability.send(kestrova::ReachabilityMonitor::Status::unreachable);
    mainQueue.runUntilIdle();
    // The view is kept in a local so that both checks concern the same banner: on the container
    // while unreachable, and without a superview once reachable.
    const auto banner = tabs->networkAlertController()->view();
    EXPECT_EQ(banner->superview(), tabs->view());
    reachability.send(kestrova::ReachabilityMonitor::Status::reachable);
    mainQueue.runUntilIdle();
    EXPECT_EQ(banner->superview(), nullptr);
    const auto crumbs = probe.breadcrumbs();
    // One breadcrumb for each status sent: the loss of the network and its return.
    ASSERT_EQ(crumbs.size(), 2u);
    EXPECT_EQ(crumbs[0].message, "Network");
}

// ---- Notification permission screen

TEST_F(MainFlowTest, EnablingAsksTheSystemTracksTheAnswerAndCloses) {
    // Each case gives the button tapped in the system prompt, the status to be tracked, and how
    // many registrations for remote notifications must follow.
    for (const auto& [answer, expected, registered] :
         std::vector<std::tuple<std::string, std::string, int>>{{"Allow", "accepted", 1}, {"Don't Allow", "refused", 0}}) {
        // The first round leaves an answered permission, a tracked event and one registration.
        // Uncleared, the system would not prompt again in the second round and the counts would be
        // wrong.
        notifications::UNUserNotificationCenter::current().resetAuthorization();
        tracking->clear();
        registrations = 0;
        // The navigation controller needs a root screen and a visible window before it can present
        // anything over itself.
        nav->setViewControllers({lumaform::HostingScreenController::make(views::EmptyView())}, false);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        auto model = std::make_shared<kestrova::NotificationAuthorizationViewModel>();
        auto screen = lumaform::HostingScreenController::make(
            views::Node(kestrova::NotificationAuthorizationViewContainer{}).environmentObject(model));
        nav->present(screen, true);
        driver.settle();
        EXPECT_EQ(tracking->named("screen_viewed").size(), 1u);
        EXPECT_TRUE(driver.exists("notification_authorization_title"));

        driver.tap(driver.get("notification_authorization_button_title"));
        // The system prompt does not appear within the tap, so the queue is run until it is up;
        // answering any earlier would find no alert.
        ASSERT_TRUE(mainQueue.runUntil([] { return notifications::UNUserNotificationCenter::current().presentedPrompt() != nullptr; }, 30));
        driver.answerAlert(answer);
        ASSERT_TRUE(mainQueue.runUntil([&] { return !tracking->named("notification_approval").empty(); }, 30));
        mainQueue.runUntilIdle();
        EXPECT_EQ(kestrova::describe(tracking->named("notification_approval")[0].data.at("status")),
                  kestrova::describe(kestrova::TrackingValue(expected)));
        // Registration follows the answer, not the request: a refusal is tracked but must not
        // register the device.
        EXPECT_EQ(registrations, registered);
        EXPECT_EQ(nav->presentedViewController(), nullptr) << "the screen closes itself";
    }
}

TEST_F(MainFlowTest, SkippingTracksPendingAndLeavesTheStatusAlone) {
    nav->setViewControllers({lumaform::HostingScreenController::make(views::EmptyView())}, false);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    auto model = std::make_shared<kestrova::NotificationAuthorizationViewModel>();
    // Presented without a coordinator, so closing after the skip is the screen's own doing.
    nav->present(lumaform::HostingScreenController::make(
                     views::Node(kestrova::NotificationAuthorizationViewContainer{}).environmentObject(model)),
                 true);
    driver.settle();
    driver.tap(driver.get("skip_navigation_button_title"));
    driver.settle();
    ASSERT_EQ(tracking->named("notification_approval").size(), 1u);
    EXPECT_EQ(kestrova::describe(tracking->named("notification_approval")[0].data.at("status")),
              kestrova::describe(kestrova::TrackingValue(std::string("pending"))));
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    // The system shows its prompt while the status is undetermined. Skipping has to leave it so,
    // or the student could not be asked again later.
    EXPECT_EQ(notifications::UNUserNotificationCenter::current().notificationSettings().authorizationStatus,
              notifications::UNAuthorizationStatus::notDetermined);
}

// ---- Main coordinator

TEST_F(MainFlowTest, TwoRejectedSessionsShowOneAlertWhoseOkLogsOutAndClearsTheStudentsData) {
    shelltest::signInDemoStudent(env(), platform, mainQueue);
    auto main = startMainFlow();
    main->childCoordinators.clear();
    // Gives the router a handled link to remember. The check near the end, that a late subscriber
    // receives nothing, would prove little without it.
    env().router->handle(*foundation::URL::fromString("kestrova://action?type=saved"));
        http::Cookie session;
    session.name = "session";
    session.value = "s";
    session.domain = "127.0.0.1";
    // Cookies live in two places, the storage shared by network requests and the web views' own
    // store. One is planted in each, as the logout has to empty both.
    kestrova::sharedCookieStorage()->setCookie(session);
    auto web = session;
    web.name = "web";
    webkit::WKWebsiteDataStore::defaultDataStore()->httpCookieStore().setCookie(web);

    foundation::NotificationCenter::defaultCenter().post("unauthorized_Error");
    // Read without running the queue: the alert is recorded while the notification is being
    // posted. That lets the second post, on the heels of the first, find it and stop.
    const auto first = main->expiredSessionAlert();
    ASSERT_TRUE(first);
    foundation::NotificationCenter::defaultCenter().post("unauthorized_Error");
    EXPECT_EQ(main->expiredSessionAlert(), first) << "no second attempt while the alert is shown";
    driver.settle();
    const auto alert = std::dynamic_pointer_cast<ui::UIAlertController>(nav->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, env().localization->localize("expired_session_message"));
    EXPECT_EQ(alert->presentedViewController(), nullptr) << "the second rejection adds no alert";

    // Takes the title from the alert itself, so the test does not depend on the wording or the
    // language of the button.
    driver.answerAlert(alert->actions().front()->title);
    mainQueue.runUntilIdle();
    EXPECT_EQ(parent->logouts, 1);
    EXPECT_EQ(env().sessionManager->sessionSubject.value().state.kind(), kestrova::Session::State::Kind::loggedOut);
    EXPECT_EQ(tracking->resets(), 1);
    EXPECT_TRUE(kestrova::sharedCookieStorage()->allCookies().empty());
    // Starts with one placeholder cookie. The store answers through a callback on the queue, and a
    // list that began empty would pass even if the callback had not run.
    std::vector<http::Cookie> webCookies{http::Cookie{}};
    webkit::WKWebsiteDataStore::defaultDataStore()->httpCookieStore().getAllCookies(
        [&](std::vector<http::Cookie> cookies) { webCookies = std::move(cookies); });
    mainQueue.runUntilIdle();
    EXPECT_TRUE(webCookies.empty());

    std::vector<NavigationAction> replayed;
    // Subscribes only now, after the logout. A link still remembered by the router would be
    // replayed to this new subscriber.
    auto late = env().router->action().sink([&](const NavigationAction& action) { replayed.push_back(action); });
    EXPECT_TRUE(replayed.empty()) << "the student who left leaves no link behind";

    // This logout has no alert to answer, and the count is checked before the queue runs again, so
    // the flow has to end while the notification is being posted.
    foundation::NotificationCenter::defaultCenter().post(MainCoordinator::logoutNotification);
    EXPECT_EQ(parent->logouts, 2) << "a screen's logout request logs out at once";
}

TEST_F(MainFlowTest, TheFirstEndedJobDetailsFlowOffersPushPermissionOnceWhenTheVariantAsks) {
    struct Case {
        const char* name;
        bool enabled;
        std::size_t presented;
    };
    // The offer needs both the right variant name and the variant enabled. The first case has
    // both, and each of the others lacks one of them.
    for (const auto& c : {Case{"display_after_first_job_ad", true, 1}, Case{"display_after_first_job_ad", false, 0},
                          Case{"display_elsewhere", true, 0}}) {
        kestrova::Variant variant;
        variant.name = c.name;
        variant.enabled = c.enabled;
        *env().abTesting = kestrova::ABTesting::mock({}, {{kestrova::ABTesting::Key::pushNotificationPrompt, variant}}, nullptr);
        notifications::UNUserNotificationCenter::current().resetAuthorization();
        auto main = startMainFlow();
        std::size_t presented = 0;
        // Two flows end in every case. Where the variant applies, the first brings the offer and
        // the second must not, so the total is 1 and not 2.
        for (int flow = 0; flow < 2; ++flow) {
            auto child = std::make_shared<MainCoordinator>(nav, window, TabIndex::home);
            main->addChild(child);
            mainQueue.runUntilIdle();
            // Taken once the queue is idle, so a rise in this count after the flow ends means that
            // the notification status has come back and been queued.
            const std::size_t delayedBefore = dispatch::MainQueue::pendingCount();
            main->jobDetailsCoordinatorDidFinish(*child);
            EXPECT_TRUE(main->childCoordinators.empty());
            // The status comes from the notification centre's own queue; the 0.3-second delay is
            // on the main queue's clock from then on. Once asked, wait for that answer to be queued.
            if (c.enabled && std::string(c.name) == "display_after_first_job_ad" && flow == 0) {
                ASSERT_TRUE(mainQueue.runUntil(
                    [delayedBefore] { return dispatch::MainQueue::pendingCount() > delayedBefore; }, 30));
            }
            // The clock stops just short of the delay and then just past it: 0.29 shows nothing,
            // and 0.29 + 0.02 = 0.31 is beyond 0.3.
            mainQueue.advance(0.29);
            EXPECT_EQ(nav->presentedViewController(), nullptr) << "the offer waits 0.3 seconds";
            mainQueue.advance(0.02);
            if (nav->presentedViewController()) {
                ++presented;
                EXPECT_TRUE(driver.exists("notification_authorization_button_title"));
                // Skipping leaves the permission undetermined, so the second flow cannot be held
                // back by the system's status; the counter is what has to stop it.
                driver.tap(driver.get("skip_navigation_button_title"));
                driver.settle();
            }
        }
        EXPECT_EQ(presented, c.presented) << c.name << " " << c.enabled;
        // With the variant applying, the counter reads 1 even after two ended flows, and it stays
        // at 0 in the other two cases.
        EXPECT_EQ(main->jobDetailsSeeCounter, c.presented) << "the counter moves only when the variant applies";
    }
}

// The feed offers the pre-prompt a moment after it is made, only while it is what she sees: due
// under a page a link opened over the tabs, it waits there; up when a screen is pushed under it,
// it goes with the feed. Either way it comes once she is back on the feed.
TEST_F(MainFlowTest, TheFeedsPrePromptComesOnlyWhileTheFeedIsWhatSheSees) {
    kestrova::Variant variant;
    variant.name = "display_from_the_feed";
    variant.enabled = true;
    *env().abTesting = kestrova::ABTesting::mock({}, {{kestrova::ABTesting::Key::pushNotificationPrompt, variant}}, nullptr);
    // The status is answered at once and is the same at every call, so the offer's timing depends
    // on the test's clock alone and not on the notification centre's own queue.
    env().notification->notificationCenter.getNotificationAuthorizationStatus = [] {
        return reactive::Just<notifications::UNAuthorizationStatus>(notifications::UNAuthorizationStatus::notDetermined)
            .eraseToAnyPublisher();
    };
    const auto page = *foundation::URL::fromString("https://www.example.test/page");
    // Settles before looking, so calling it also lets pending presentations finish. It reads nav
    // through the fixture and so follows the new navigation controller given to each round.
    const auto prompt = [this] {
        driver.settle();
        return nav->presentedViewController() != nullptr && driver.exists("notification_authorization_button_title");
    };
    for (const bool linkFirst : {true, false}) {
        SCOPED_TRACE(linkFirst ? "a link's page opened before the offer was due" : "a screen pushed under the offer");
        // A new navigation controller gives each round an empty stack and its own coordinator, so
        // an offer answered in the previous round does not silence this one.
        nav = ui::UINavigationController::make();
        auto main = startMainFlow();
        // Both branches end with one screen over the tabs. In the first, the page is there before
        // the delay has run and the further second takes the offer past its due time; in the
        // second, 0.31 shows the offer before the push.
        if (linkFirst) {
            env().router->navigate(NavigationAction::internalWebBorwser(page));
            mainQueue.runUntilIdle();
            mainQueue.advance(1);
        } else {
            mainQueue.advance(0.31);
            ASSERT_TRUE(prompt()) << "offered over the feed";
            // As the offer a job-ad link fetched is pushed over the tabs, under whatever is up.
            nav->pushViewController(lumaform::HostingScreenController::make(views::EmptyView()), false);
        }
        ASSERT_EQ(nav->viewControllers().size(), 2u);
        mainQueue.advance(1);
        EXPECT_FALSE(prompt()) << "nothing over the screen over the tabs";

        nav->popViewController(false);
        EXPECT_TRUE(prompt()) << "back on the feed, it is offered";
        // Skipping counts as an answer for the flow. The push and pop that follow bring the feed
        // back a second time, when an unanswered offer would have returned.
        driver.tap(driver.get("skip_navigation_button_title"));
        EXPECT_FALSE(prompt());
        nav->pushViewController(lumaform::HostingScreenController::make(views::EmptyView()), false);
        nav->popViewController(false);
        EXPECT_FALSE(prompt()) << "answered, it is not offered again";
    }

    // Up over the feed when a link shows another screen: the link takes it down with what it
    // covered, and as she never answered it, it is offered again once she is back on the feed.
    nav = ui::UINavigationController::make();
    auto main = startMainFlow();
    mainQueue.advance(0.31);
    ASSERT_TRUE(prompt()) << "offered over the feed";
    env().router->navigate(NavigationAction::internalWebBorwser(page));
    mainQueue.runUntilIdle();
    mainQueue.advance(1);
    ASSERT_EQ(nav->viewControllers().size(), 2u) << "the link's page is pushed";
    EXPECT_FALSE(prompt()) << "nothing over the link's page";
    // No button of the offer was tapped in this part, unlike in the loop above, so coming back to
    // the feed has to bring it up again.
    nav->popViewController(false);
    EXPECT_TRUE(prompt()) << "never answered, it is offered again on the feed";
}

TEST_F(MainFlowTest, RouterActionsPopToTheTabsOrOpenTheirFlows) {
    auto main = startMainFlow();
    // Puts a screen over the tabs so that the feed action has something to pop: the stack goes
    // from two back to one.
    nav->pushViewController(lumaform::HostingScreenController::make(views::EmptyView()), false);
    env().router->navigate(NavigationAction::feed());
    mainQueue.runUntilIdle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    // The three actions are queued together and delivered in one run, so each has to work with the
    // others still in progress.
    env().router->navigate(NavigationAction::profile());
    env().router->navigate(NavigationAction::innoTests(kestrova::InnoTest::orlenna(kestrova::InnoTest::Destination::test), false));
    const auto page = *foundation::URL::fromString("https://www.example.test/page");
    env().router->navigate(NavigationAction::openWebBrowser(page));
    mainQueue.runUntilIdle();
    EXPECT_TRUE(infoLogs().empty()) << "every flow is there";
    EXPECT_EQ(opened, std::vector{page});
    // The feed's online test opened over the tabs and, without a signed-in page to show here,
    // ended at once: nothing stays behind.
    EXPECT_EQ(main->firstChild<kestrova::InnoTestsCoordinator>(), nullptr);
    // The profile area took the profile action: its page is over the tabs, one area for both.
    ASSERT_NE(main->firstChild<kestrova::ProfileCoordinator>(), nullptr);
    // The stack holds the tabs and the profile page. The second profile action must reuse the area
    // already open, so one child coordinator remains.
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    env().router->navigate(NavigationAction::profile());
    mainQueue.runUntilIdle();
    EXPECT_EQ(main->childCoordinators.size(), 1u);

    // Of the two browser actions, openWebBrowser left through the application's openURL above,
    // while this one stays in the app and adds the third screen to the stack.
    env().router->navigate(NavigationAction::internalWebBorwser(page));
    mainQueue.runUntilIdle();
    EXPECT_EQ(nav->viewControllers().size(), 3u) << "the in-app browser is pushed";
}

TEST_F(MainFlowTest, AShortlistThatCannotBeLoadedOpensItsPageOrLogs) {
    shelltest::signInDemoStudent(env(), platform, mainQueue);
    auto main = startMainFlow();
    // A well-formed id that the local server has no shortlist for, so the request is really made
    // and fails there, not while the id is parsed.
    const auto unknown = *foundation::UUID::fromString("0B0B0B0B-0000-4000-8000-00000000DEAD");
    const auto page = *foundation::URL::fromString("https://www.example.test/shortlist");
    // The routing data carries a page beside the id. When the shortlist cannot be loaded, that
    // page is opened outside the app.
    env().router->navigate(NavigationAction::shortlist(kestrova::ShortlistRoutingData::id(unknown, page), std::nullopt));
    ASSERT_TRUE(mainQueue.runUntil([&] { return !opened.empty(); }, 30));
    EXPECT_EQ(opened, std::vector{page});

    // The same id without a page leaves nothing to open, so the failure shows up as an error entry
    // instead, and the test waits for that.
    env().router->navigate(NavigationAction::shortlist(kestrova::ShortlistRoutingData::id(unknown, std::nullopt), std::nullopt));
    ASSERT_TRUE(mainQueue.runUntil([&] { return !probe.logs->entries(logging::Level::error).empty(); }, 30));
    const auto error = probe.logs->entries(logging::Level::error).back();
    EXPECT_EQ(error.label, "MainCoordinator");
    // Matches the end of the message with the id in it, so the log has to tell which shortlist
    // failed, while the words before it may change.
    EXPECT_NE(error.message.find(" with an id instead of event object " + unknown.uuidString()), std::string::npos);
}
