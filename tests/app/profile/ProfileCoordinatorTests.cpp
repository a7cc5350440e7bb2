// The profile coordinator's routing: the other features' flows through the hub (added, started,
// removed at their end), the opt-in after the shortlist onboarding, online tests over the page,
// the journey choice from the edit form, and the router actions it does not handle.
#include <gtest/gtest.h>

#include "app/core/PushedFlow.h"
#include "app/profile/ProfileCoordinator.h"
#include "tests/app/profile/ProfileTestSupport.h"

using kestrova::Coordinator;
using kestrova::NavigationAction;
using kestrova::ProfileCoordinator;
using kestrova::ProfileHub;

namespace {

// Counts its starts and pushes no screen, so in a test built on fakes the stack grows only by what
// the area itself pushes. It never ends by itself: the test calls the end callback stored under
// its name.
class FakeFlow : public Coordinator {
public:
    explicit FakeFlow(std::string name) : name_(std::move(name)) {}
    void start() override { ++started; }
    std::string typeName() const override { return name_; }
    int started = 0;

private:
    std::string name_;
};

// A flow pushed on the shared stack (job details, event details, a feature's child flow): it
// pushes one screen and counts its end.
class StandInFlow : public Coordinator, public kestrova::PushedFlow {
public:
    StandInFlow(std::shared_ptr<ui::UINavigationController> navigation, std::string name)
        : PushedFlow(std::move(navigation)), name_(std::move(name)) {}
    // Flows are built here rather than by the constructor alone, because becoming the navigation
    // delegate takes the shared pointer to the flow, which exists only once make_shared has
    // returned. The flow therefore holds the delegate before start() pushes its screen.
    static std::shared_ptr<StandInFlow> make(std::shared_ptr<ui::UINavigationController> navigation, std::string name) {
        auto flow = std::make_shared<StandInFlow>(std::move(navigation), std::move(name));
        flow->becomeNavigationDelegate(flow);
        return flow;
    }
    void start() override { flowNavigationController->pushViewController(views::UIHostingController::make(views::TextVerbatim(name_)), true); }
    std::string typeName() const override { return name_; }
    // Left empty for the flow under the area, whose end is only counted; for the criteria flow it
    // is the hub's end callback, through which the area learns that its child is over.
    std::function<void(Coordinator&)> didEnd;
    int ended = 0;

protected:
    void flowDidEnd() override {
        auto keep = shared_from_this();  // its owner drops it when told
        ++ended;
        if (didEnd) didEnd(*this);
    }

private:
    std::string name_;
};

// The main coordinator's side: it hears what the flows hand back.
class MainStandIn : public ui::UINavigationControllerDelegate {
public:
    // Called only while this object is the stack's delegate. Transitions that happen while a flow
    // holds the delegate are not counted unless they are handed on.
    void navigationControllerDidShow(ui::UINavigationController&, const std::shared_ptr<ui::UIViewController>&, bool) override {
        ++transitionsHeard;
    }
    void didFinish(ProfileCoordinator&) {
        ++areaEnded;
        area.reset();
    }
    // The owning pointer in the tests that open the area over a flow; didFinish drops it, as an
    // owner does when its child ends.
    std::shared_ptr<ProfileCoordinator> area;
    int transitionsHeard = 0;
    int areaEnded = 0;
};

// Holds both ends of each fake: the factories given to the hub write into these members, and the
// tests read them or fire them. A test installs its hub before it makes the area.
class ProfileCoordinatorTest : public profiletest::ProfileTest {
protected:
    // Every flow of the hub is a fake that records how it was made and how to end it.
    void installFakes() {
        ProfileHub hub;
        hub.searchCriteriaFlow = [this](ProfileHub::Navigation, ProfileHub::Window, kestrova::SearchCriteriaCompletionSource source,
                                        ProfileHub::FlowEnd end) {
            sources.push_back(source);
            return make("criteria", std::move(end));
        };
        hub.languagesFlow = [this](ProfileHub::Navigation, ProfileHub::FlowEnd end) { return make("languages", std::move(end)); };
        hub.innoTestsFlow = [this](ProfileHub::Navigation, kestrova::InnoTest, ProfileHub::FlowEnd end) {
            // Taken when the area asks for the flow, before it can start it, so the number tells
            // whether the profile page was already on the stack by then.
            pagesShownAtTestStart.push_back(nav->viewControllers().size());
            return make("tests", std::move(end));
        };
        hub.goalCard = [this] {
            auto card = std::make_shared<ProfileHub::GoalCard>();
            card->card.content = [] { return views::TextVerbatim("Goal card"); };
            // Each card made gets a publisher over the one subject of the fixture, so a single
            // send reaches every card still subscribed to. The test that opens the form several
            // times relies on this to reveal a subscription left behind.
            card->redirect = goalRedirect.eraseToAnyPublisher();
            return card;
        };
        hub.goalChoice = [this](const std::optional<kestrova::UniversalJourneyStatus>&) {
            auto choice = std::make_shared<ProfileHub::GoalChoice>();
            choice->screen.content = [] { return views::TextVerbatim("Journey choice"); };
            choice->didFinish = goalDone.eraseToAnyPublisher();
            return choice;
        };
        kestrova::installProfileHub(std::move(hub));
    }
    // Keeps a strong reference to the fake, so its counter can still be read and it can still be
    // passed to its end callback after the area has dropped it. The name is the key: a second flow
    // of the same name would replace the first in both maps.
    std::shared_ptr<Coordinator> make(const std::string& name, ProfileHub::FlowEnd end) {
        auto flow = std::make_shared<FakeFlow>(name);
        flows[name] = flow;
        ends[name] = std::move(end);
        return flow;
    }
    // The caller's pointer keeps the area alive, since no owner is told of its end here; a test
    // asks hasEnded() instead.
    std::shared_ptr<ProfileCoordinator> openArea() {
        showRoot();
        auto area = ProfileCoordinator::make(nav, window);
        area->start();
        return area;
    }

    // The criteria flow is a stand-in that pushes its screen and ends as a pushed flow does.
    void installPushedCriteriaFlow() {
        ProfileHub hub;
        hub.searchCriteriaFlow = [this](ProfileHub::Navigation navigation, ProfileHub::Window, kestrova::SearchCriteriaCompletionSource,
                                        ProfileHub::FlowEnd end) {
            auto flow = StandInFlow::make(std::move(navigation), "Criteria");
            flow->didEnd = std::move(end);
            // Only a weak reference is kept, so that expired() can show that the area let go of
            // the flow at its end.
            criteria = flow;
            return flow;
        };
        kestrova::installProfileHub(std::move(hub));
    }
    // Over the root, a flow the student opened before a link brought the profile area (job
    // details, an event), and the area itself, as the main coordinator starts them.
    void openAreaOverAFlow() {
        showRoot();
        nav->delegate = main;
        under = StandInFlow::make(nav, "Job details");
        under->start();
        // The flow's screen is on the stack before the area is made, so the area starts at two
        // screens (root and job details) and is over when the stack is back to two.
        driver.settle();
        main->area = ProfileCoordinator::make(nav, window);
        kestrova::Coordinator::whenFlowEnds(*main->area, [weak = std::weak_ptr<MainStandIn>(main)](ProfileCoordinator& ended) {
            if (auto m = weak.lock()) m->didFinish(ended);
        });
        main->area->start();
    }

    std::shared_ptr<MainStandIn> main = std::make_shared<MainStandIn>();
    std::shared_ptr<StandInFlow> under;
    std::weak_ptr<StandInFlow> criteria;
    std::map<std::string, std::shared_ptr<FakeFlow>> flows;
    std::map<std::string, ProfileHub::FlowEnd> ends;
    std::vector<kestrova::SearchCriteriaCompletionSource> sources;
    std::vector<std::size_t> pagesShownAtTestStart;
    reactive::PassthroughSubject<std::optional<kestrova::UniversalJourneyStatus>> goalRedirect;
    reactive::PassthroughSubject<reactive::Unit> goalDone;
};

}  // namespace

TEST_F(ProfileCoordinatorTest, FeatureFlowsAreAddedStartedAndRemovedAtTheirEnd) {
    signInAs(testsupport::kDemoEmail);
    installFakes();
    auto area = openArea();
    area->navigate(NavigationAction::searchCriteria(kestrova::SearchCriteriaCompletionSource::deeplink));
    ASSERT_EQ(area->childCoordinators.size(), 1u);
    EXPECT_EQ(flows["criteria"]->started, 1);
    EXPECT_EQ(nav->viewControllers().size(), 1u) << "the criteria open without the page";
    area->navigate(NavigationAction::profile());
    driver.settle();
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    // Cleared first, so that finding the area as delegate afterwards proves that it took the role
    // again at the child's end, not that it had kept it since its start.
    nav->delegate = {};
    ends["criteria"](*flows["criteria"]);
    EXPECT_TRUE(area->childCoordinators.empty());
    EXPECT_EQ(nav->delegate.lock(), area) << "the area takes the navigation delegate back";
    EXPECT_EQ(sources, std::vector{kestrova::SearchCriteriaCompletionSource::deeplink});

    // Back from the page ends the area; the criteria flow ended before.
    driver.back();
    EXPECT_TRUE(area->hasEnded());
}

TEST_F(ProfileCoordinatorTest, APopToTheRootWhileAChildRunsEndsTheChildTheAreaAndTheFlowUnderIt) {
    signInAs(testsupport::kDemoEmail);
    installPushedCriteriaFlow();
    openAreaOverAFlow();
    main->area->navigate(NavigationAction::profile());
    main->area->navigate(NavigationAction::searchCriteria(kestrova::SearchCriteriaCompletionSource::profile));
    driver.settle();
    ASSERT_EQ(nav->viewControllers().size(), 4u) << "root, job details, the profile page, the criteria";

    // One pop removes three screens at once (job details, the page, the criteria), so three nested
    // flows have to end on a single transition.
    nav->popToRootViewController(true);
    driver.settle();
    EXPECT_TRUE(criteria.expired());
    EXPECT_EQ(main->areaEnded, 1);
    EXPECT_EQ(under->ended, 1) << "the pop went past the flow under the area: it ends too";
    EXPECT_EQ(nav->delegate.lock(), main) << "the navigation delegate is back with the main coordinator";
    // The earlier pushes went to the flows that held the delegate at the time, which is why the
    // count is one and not four.
    EXPECT_EQ(main->transitionsHeard, 1) << "which hears the pop that ended them";
}

TEST_F(ProfileCoordinatorTest, AChildEndingWithTheStackBackAtItsStartHandsTheDelegateToTheFlowUnderTheArea) {
    signInAs(testsupport::kDemoEmail);
    installPushedCriteriaFlow();
    openAreaOverAFlow();
    // A link opened the criteria alone, without the profile page.
    main->area->navigate(NavigationAction::searchCriteria(kestrova::SearchCriteriaCompletionSource::deeplink));
    driver.settle();
    // Root, job details and the criteria: going back once leaves two screens, the height at which
    // the area started.
    ASSERT_EQ(nav->viewControllers().size(), 3u);

    driver.back();
    EXPECT_EQ(main->areaEnded, 1) << "the stack is back where the area started";
    EXPECT_EQ(under->ended, 0) << "its screen is still on top";
    EXPECT_EQ(nav->delegate.lock(), under);
    driver.back();
    EXPECT_EQ(under->ended, 1) << "it hears its own pop";
    EXPECT_EQ(nav->delegate.lock(), main);
}

TEST_F(ProfileCoordinatorTest, AnOnlineTestFromTheProfileShowsThePageFirstAndRefreshesTheResultsAtItsEnd) {
    signInAs(testsupport::kDemoEmail);
    installFakes();
    auto area = openArea();
    area->navigate(NavigationAction::innoTests(kestrova::InnoTest::orlenna(kestrova::InnoTest::Destination::test), true));
    // Two screens are the root and the page. Nothing has settled the driver since navigate(), so
    // the page must be pushed within that call, ahead of the test flow.
    EXPECT_EQ(pagesShownAtTestStart, std::vector<std::size_t>{2}) << "the page is under the test";
    ASSERT_EQ(area->childCoordinators.size(), 1u);
    ends["tests"](*flows["tests"]);
    EXPECT_TRUE(area->childCoordinators.empty());
    ASSERT_TRUE(waitUntil([&] { return answered(2, "GetOrlennaResult") >= 1; })) << "the results are fetched again";
}

TEST_F(ProfileCoordinatorTest, ActionsOutsideTheAreaAreLoggedAndChangeNothing) {
    signInAs(testsupport::kDemoEmail);
    auto area = openArea();
    for (const auto& action : {NavigationAction::feed(), NavigationAction::events(),
                               NavigationAction::innoTests(kestrova::InnoTest::orlenna(kestrova::InnoTest::Destination::test), false)}) {
        area->navigate(action);
    }
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    std::size_t unhandled = 0;
    // Matches label and message exactly, so another error in the log does not disturb the count of
    // three, one for each action sent.
    for (const auto& entry : probe.logs->entries(logging::Level::error)) {
        if (entry.label == "ProfileCoordinator" && entry.message == "try to navigate to no handled action") ++unhandled;
    }
    EXPECT_EQ(unhandled, 3u);
    area->navigate(NavigationAction::resume());
    EXPECT_TRUE(area->childCoordinators.empty()) << "no resume flow in the app: nothing opens";
}

TEST_F(ProfileCoordinatorTest, TheGoalCardOpensTheJourneyChoiceWhichClosesItself) {
    signInAs(testsupport::kDemoEmail);
    installFakes();
    auto area = openArea();
    area->navigate(NavigationAction::profile());
    driver.settle();
    driver.tap(driver.get("edit_profile_button_title"));
    ASSERT_EQ(nav->viewControllers().size(), 3u);
    EXPECT_TRUE(driver.exists("Goal card"));
    // Stands for a choice made on the goal card. The journey choice goes over the form, from three
    // screens to four, and its end takes away that screen alone.
    goalRedirect.send(kestrova::UniversalJourneyStatus::exploreMarket);
    driver.settle();
    ASSERT_EQ(nav->viewControllers().size(), 4u);
    EXPECT_TRUE(driver.exists("Journey choice"));
    goalDone.send(reactive::Unit{});
    driver.settle();
    EXPECT_EQ(nav->viewControllers().size(), 3u);
    EXPECT_TRUE(driver.exists("edit_profile_first_name_placeholder"));
}

TEST_F(ProfileCoordinatorTest, AnEditFormOpenedAgainFollowsItsOwnGoalCardOnly) {
    signInAs(testsupport::kDemoEmail);
    installFakes();
    auto area = openArea();
    area->navigate(NavigationAction::profile());
    driver.settle();
    // Read with the page open and before the first form, so whatever the page itself subscribes to
    // is already in the number.
    const auto subscriptions = area->subscriptionCountForTesting();
    for (int opening = 0; opening < 3; ++opening) {
        driver.tap(driver.get("edit_profile_button_title"));
        ASSERT_EQ(nav->viewControllers().size(), 3u);
        // The third form stays open: only its card should answer the redirect sent below.
        if (opening < 2) driver.back();
    }
    EXPECT_EQ(area->subscriptionCountForTesting(), subscriptions) << "the openings replace their subscriptions";
    goalRedirect.send(kestrova::UniversalJourneyStatus::exploreMarket);
    driver.settle();
    // Had the two closed forms kept their subscriptions, one send would push three choices and the
    // stack would be at six.
    EXPECT_EQ(nav->viewControllers().size(), 4u) << "one journey choice, not one per opening of the form";
    goalDone.send(reactive::Unit{});
    driver.settle();
    EXPECT_EQ(nav->viewControllers().size(), 3u);
}

TEST_F(ProfileCoordinatorTest, TheShortlistCardIsShownAndItsExplanationPushed) {
    signInAs(testsupport::kDemoEmail);
    reactive::PassthroughSubject<reactive::Unit> explain;
    std::vector<bool> optedIn;
    ProfileHub hub;
    hub.shortlistCard = [&](reactive::AnyPublisher<kestrova::UserProfile, reactive::Never> profiles,
                            reactive::PassthroughSubject<kestrova::ProfileNavigationAction>,
                            reactive::AnyPublisher<reactive::Unit, reactive::Never> optin) {
        auto card = std::make_shared<ProfileHub::ShortlistCard>();
        auto seen = std::make_shared<std::vector<bool>>();
        // A subscription lasts as long as its cancellable is held, so both are stored as the
        // card's model and live with the card.
        card->card.model = std::make_shared<std::vector<reactive::AnyCancellable>>(std::vector<reactive::AnyCancellable>{
            profiles.sink([&optedIn](const kestrova::UserProfile& p) { optedIn.push_back(p.isShortlistOptin); }),
            optin.sink([](reactive::Unit) {})});
        card->card.content = [] { return views::TextVerbatim("Shortlist card"); };
        card->presentExplanation = explain.eraseToAnyPublisher();
        card->explanationScreen = [] { return views::TextVerbatim("How the shortlist works"); };
        return card;
    };
    kestrova::installProfileHub(std::move(hub));
    auto area = openArea();
    area->navigate(NavigationAction::profile());
    driver.settle();
    EXPECT_TRUE(driver.exists("Shortlist card"));
    // Exactly one value is expected: the profile as it stands when the card subscribes, not opted
    // in. A second delivery would fail this as well as a wrong value.
    EXPECT_EQ(optedIn, std::vector<bool>{false}) << "the card follows the session's profile";
    explain.send(reactive::Unit{});
    driver.settle();
    // Root, page and explanation: the send alone pushed the screen, with no tap on the card.
    ASSERT_EQ(nav->viewControllers().size(), 3u);
    EXPECT_TRUE(driver.exists("How the shortlist works"));
}
