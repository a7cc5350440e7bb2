// The profile coordinator's routing: the other features' flows through the hub (added, started,
// removed at their end), the opt-in after the shortlist onboarding, online tests over the page,
// the journey choice from the edit form, and the router actions it does not handle.
#include <gtest/gtest.h>

#include "app/profile/ProfileCoordinator.h"
#include "tests/app/profile/ProfileTestSupport.h"

using kestrova::Coordinator;
using kestrova::NavigationAction;
using kestrova::ProfileCoordinator;
using kestrova::ProfileHub;

namespace {

class FakeFlow : public Coordinator {
public:
    explicit FakeFlow(std::string name) : name_(std::move(name)) {}
    void start() override { ++started; }
    std::string typeName() const override { return name_; }
    int started = 0;

private:
    std::string name_;
};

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
            pagesShownAtTestStart.push_back(nav->viewControllers().size());
            return make("tests", std::move(end));
        };
        hub.goalCard = [this] {
            auto card = std::make_shared<ProfileHub::GoalCard>();
            card->card.content = [] { return views::TextVerbatim("Goal card"); };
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
    std::shared_ptr<Coordinator> make(const std::string& name, ProfileHub::FlowEnd end) {
        auto flow = std::make_shared<FakeFlow>(name);
        flows[name] = flow;
        ends[name] = std::move(end);
        return flow;
    }
    std::shared_ptr<ProfileCoordinator> openArea() {
        showRoot();
        auto area = ProfileCoordinator::make(nav, window);
        area->start();
        return area;
    }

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
    nav->delegate = {};
    ends["criteria"](*flows["criteria"]);
    EXPECT_TRUE(area->childCoordinators.empty());
    EXPECT_EQ(nav->delegate.lock(), area) << "the area takes the navigation delegate back";
    EXPECT_EQ(sources, std::vector{kestrova::SearchCriteriaCompletionSource::deeplink});

    // Back from the page ends the area; the criteria flow ended before.
    driver.back();
    EXPECT_TRUE(area->hasEnded());
}

TEST_F(ProfileCoordinatorTest, AnOnlineTestFromTheProfileShowsThePageFirstAndRefreshesTheResultsAtItsEnd) {
    signInAs(testsupport::kDemoEmail);
    installFakes();
    auto area = openArea();
    area->navigate(NavigationAction::innoTests(kestrova::InnoTest::orlenna(kestrova::InnoTest::Destination::test), true));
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
    goalRedirect.send(kestrova::UniversalJourneyStatus::exploreMarket);
    driver.settle();
    ASSERT_EQ(nav->viewControllers().size(), 4u);
    EXPECT_TRUE(driver.exists("Journey choice"));
    goalDone.send(reactive::Unit{});
    driver.settle();
    EXPECT_EQ(nav->viewControllers().size(), 3u);
    EXPECT_TRUE(driver.exists("edit_profile_first_name_placeholder"));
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
    EXPECT_EQ(optedIn, std::vector<bool>{false}) << "the card follows the session's profile";
    explain.send(reactive::Unit{});
    driver.settle();
    ASSERT_EQ(nav->viewControllers().size(), 3u);
    EXPECT_TRUE(driver.exists("How the shortlist works"));
}
