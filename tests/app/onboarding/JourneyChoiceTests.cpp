// The goal choice and the profile's goal card, driven as a student uses them, against the local
// platform server: the cards follow the selection, a confirm tracks and saves the goal once, a
// failed save shows the banner and keeps the choice, and the card reads the goal again each time
// it is shown.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "clients/Localization/Localization.h"
#include "app/onboarding/EditSegmentationChoiceCardView.h"
#include "app/onboarding/SegmentationChoiceView.h"
#include "app/onboarding/SegmentationChoiceViewModel.h"
#include "app/core/SessionIdentity.h"
#include "app/core/WritesOnTheirWay.h"
#include "platform/reactive/AnyPublisher.h"
#include "tests/support/SignedInScreenFixture.h"
#include "tests/support/HeldAnswer.h"
#include "tests/support/ToldOnce.h"

namespace {

using kestrova::EditSegmentationChoiceCardViewModel;
using kestrova::SegmentationChoiceViewModel;
using kestrova::UniversalJourneyStatus;
using nlohmann::json;
using testsupport::HeldAnswer;

constexpr const char* kSetStatus = "/kestrova.mobile.v2/MobileService/SetUniversalJourneyStatus";
constexpr const char* kGetStatus = "/kestrova.mobile.v2/MobileService/GetUniversalJourneyStatus";
constexpr const char* kKnowYourself = "universal_journey_know_yourself_title";
constexpr const char* kExplore = "universal_journey_explore_title";
constexpr const char* kJobSearch = "universal_journey_job_search_title";
constexpr const char* kConfirm = "confirm_button_title";

class JourneyChoiceTest : public testsupport::SignedInScreenTest {
protected:
    JourneyChoiceTest() { signInAs(testsupport::kDemoEmail); }

    std::shared_ptr<SegmentationChoiceViewModel> showChoice(std::optional<UniversalJourneyStatus> current,
                                                            SegmentationChoiceViewModel::Source source) {
        auto model = SegmentationChoiceViewModel::make(current, source);
        model->didFinish.sink([this](reactive::Unit) { ++finished; }).store(subscriptions);
        show(views::Node(kestrova::SegmentationChoiceViewContainer{}).environmentObject(model));
        return model;
    }
    std::vector<std::string> sentStatuses() {
        std::vector<std::string> sent;
        for (const auto& request : platform.server().requests(kSetStatus)) sent.push_back(json::parse(request.body).value("status", ""));
        return sent;
    }
    // The icons of the three cards, top to bottom.
    static std::vector<std::string> icons(const SegmentationChoiceViewModel& model) {
        std::vector<std::string> names;
        for (const auto& card : model.cardsViewModels.get()) names.push_back(card.icon);
        return names;
    }
    static std::vector<int> borders(const SegmentationChoiceViewModel& model) {
        std::vector<int> colours;
        for (const auto& card : model.cardsViewModels.get()) colours.push_back(card.borderColor.rawValue);
        return colours;
    }

    int finished = 0;
    reactive::SubscriptionBag subscriptions;
};

TEST_F(JourneyChoiceTest, TheCardsAndTheButtonFollowTheGoalItStartsWith) {
    struct Row {
        std::optional<UniversalJourneyStatus> current;
        std::vector<std::string> icons;
        std::vector<int> borders;
        bool enabled;
    };
    const std::vector<Row> rows{
        {std::nullopt, {"diamond_empty", "compass_empty", "magnifier_empty"}, {14, 14, 14}, false},
        {UniversalJourneyStatus::exploreMarket, {"diamond_empty", "compass_filled", "magnifier_empty"}, {14, 0, 14}, true},
        {UniversalJourneyStatus::createOpportunities, {"diamond_empty", "compass_empty", "magnifier_filled"}, {14, 14, 0}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.current ? std::string(rawValue(*row.current)) : "none");
        auto model = showChoice(row.current, SegmentationChoiceViewModel::Source::profile);
        EXPECT_EQ(icons(*model), row.icons);
        EXPECT_EQ(borders(*model), row.borders);
        EXPECT_EQ(driver.get(kConfirm).isEnabled(), row.enabled);
    }
    // Top to bottom, each with its own identifier and its texts.
    std::vector<std::string> order;
    for (const auto& element : driver.elements()) {
        const auto id = element.identifier();
        if (id == kKnowYourself || id == kExplore || id == kJobSearch) order.push_back(id);
    }
    EXPECT_EQ(order, (std::vector<std::string>{kKnowYourself, kExplore, kJobSearch}));
    EXPECT_TRUE(driver.findText("I want to discover jobs, sectors and companies").has_value());
    EXPECT_TRUE(sentStatuses().empty()) << "showing the screen sends nothing";
}

TEST_F(JourneyChoiceTest, TappingTheCardsMovesTheSelectionAndTappingTheSelectedOneClearsIt) {
    auto model = showChoice(std::nullopt, SegmentationChoiceViewModel::Source::onboarding);
    ASSERT_FALSE(driver.get(kConfirm).isEnabled());
    driver.tap(driver.get(kKnowYourself));
    driver.tap(driver.get(kJobSearch));
    EXPECT_EQ(borders(*model), (std::vector<int>{14, 14, 0}));
    EXPECT_TRUE(driver.get(kConfirm).isEnabled());
    driver.tap(driver.get(kJobSearch));
    EXPECT_EQ(borders(*model), (std::vector<int>{14, 14, 14}));
    EXPECT_FALSE(driver.get(kConfirm).isEnabled());
    // A confirm with nothing selected does nothing, even called directly.
    model->confirm();
    EXPECT_FALSE(model->isLoading.get());
    EXPECT_TRUE(tracking->named("universal_journey_choice").empty());
}

TEST_F(JourneyChoiceTest, AConfirmTracksTheChoiceOnceAndSavesItOnce) {
    // The answer is held, so the save is still on its way when the button is tapped again.
    HeldAnswer save(platform.server(), {.path = kSetStatus});
    auto model = showChoice(std::nullopt, SegmentationChoiceViewModel::Source::onboarding);
    const auto views = tracking->named("screen_viewed");
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(std::get<std::string>(views[0].data.at("screen_name")), "universal_journey_choice");
    EXPECT_EQ(std::get<std::string>(views[0].data.at("context")), "onboarding");

    driver.tap(driver.get(kExplore));
    driver.tap(driver.get(kConfirm));
    EXPECT_TRUE(model->isLoading.get());
    // The button is loading: a second tap sends nothing more.
    model->confirm();
    // The goal being saved stays the one shown: the cards take no other choice meanwhile.
    EXPECT_FALSE(driver.get(kJobSearch).isEnabled());
    model->select(UniversalJourneyStatus::createOpportunities);
    model->select(UniversalJourneyStatus::exploreMarket);
    EXPECT_EQ(borders(*model), (std::vector<int>{14, 0, 14}));
    ASSERT_TRUE(save.release());
    ASSERT_TRUE(waitUntil([&] { return finished == 1; }));
    EXPECT_FALSE(model->isLoading.get());
    EXPECT_EQ(sentStatuses(), (std::vector<std::string>{"UNIVERSAL_JOURNEY_STATUS_EXPLORE_MARKET"}));
    EXPECT_EQ(platform.server().requests(kSetStatus).front().header("content-type").value_or(""), "application/vnd.kestrova.v1+jsonpb");

    const auto choices = tracking->named("universal_journey_choice");
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(std::get<std::string>(choices[0].data.at("context")), "onboarding");
    EXPECT_EQ(std::get<std::vector<std::string>>(choices[0].data.at("choice")), (std::vector<std::string>{"explore_market"}));
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(driver.get(kJobSearch).isEnabled()) << "the cards take a choice again once it is saved";
}

TEST_F(JourneyChoiceTest, AFailedSaveShowsTheBannerKeepsTheChoiceAndASecondConfirmTriesAgain) {
    platform.server().injectFault({.path = kSetStatus, .status = 500});
    auto model = showChoice(std::nullopt, SegmentationChoiceViewModel::Source::onboarding);
    driver.tap(driver.get(kKnowYourself));
    driver.tap(driver.get(kConfirm));
    ASSERT_TRUE(waitUntil([&] { return model->errorBannerViewModel.get().has_value(); }));
    EXPECT_TRUE(driver.findText("Something went wrong. Please try again.").has_value());
    EXPECT_FALSE(model->isLoading.get());
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(borders(*model), (std::vector<int>{0, 14, 14}));
    EXPECT_TRUE(driver.get(kConfirm).isEnabled());

    driver.tap(driver.get(kConfirm));
    EXPECT_FALSE(model->errorBannerViewModel.get().has_value()) << "a new confirm hides the banner first";
    EXPECT_FALSE(driver.findText("Something went wrong. Please try again.").has_value());
    ASSERT_TRUE(waitUntil([&] { return finished == 1; }));
    EXPECT_EQ(sentStatuses(), (std::vector<std::string>(2, "UNIVERSAL_JOURNEY_STATUS_KNOW_YOURSELF")));
    EXPECT_EQ(tracking->named("universal_journey_choice").size(), 2u);
}

// No try of the save answered: she is told once, by the notice where she is, that it may not have
// been saved; the screen, when still up, says nothing of a failure and gives the choice back.
TEST_F(JourneyChoiceTest, ASaveWhoseEveryTryWasLostIsToldOnceByTheNotice) {
    // The read of her goal answers (she has none yet): a read was made, and did not show it.
    const auto maybeNotSaved = env().localization->localize("profile_changes_may_not_be_saved_after_read_message");
    std::size_t sent = 0;
    for (const auto& row : testsupport::kStillUpOrLeft) {
        SCOPED_TRACE(row.name);
        platform.server().injectFault({.path = kSetStatus, .count = 4, .cutConnection = true});
        auto model = showChoice(std::nullopt, SegmentationChoiceViewModel::Source::onboarding);
        // Opened while the earlier row's goal is still unsettled, the screen shows that goal chosen.
        const auto shown = model->didSelectStatusSubject.value();
        EXPECT_EQ(shown, sent > 0 ? std::optional(UniversalJourneyStatus::knowYourSelf) : std::nullopt);
        if (shown != UniversalJourneyStatus::knowYourSelf) driver.tap(driver.get(kKnowYourself));
        driver.tap(driver.get(kConfirm));
        if (row.leaveDuringTheTries) {
            ASSERT_TRUE(platform.server().waitForArrivals(kSetStatus, sent + 1, std::chrono::seconds(30)));
            show(views::Text("elsewhere"));
            model.reset();
        }
        ASSERT_TRUE(testsupport::toldOnceThroughTheTries([&](const auto& shown) { return waitThroughTries(shown); },
                                                         driver, mainQueue, maybeNotSaved));
        EXPECT_FALSE(driver.findText("Something went wrong. Please try again.").has_value()) << driver.screenText();
        sent += 4;
        EXPECT_EQ(platform.server().requests(kSetStatus).size(), sent);
        EXPECT_EQ(finished, 0);
        if (!model) continue;
        EXPECT_FALSE(model->errorBannerViewModel.get().has_value());
        EXPECT_FALSE(model->isLoading.get());
        EXPECT_EQ(borders(*model), (std::vector<int>{0, 14, 14})) << "the choice as she left it";
        EXPECT_TRUE(driver.get(kConfirm).isEnabled());
    }
}

// Every try of the goal lost its answer: her goal is read back, and only what that read shows is
// told. The server holding it settles it in silence, with nothing kept for a quit; a read that
// answered without it says a read was made; "could not be checked" only when no read answered.
TEST_F(JourneyChoiceTest, AGoalWhoseEveryTryWasLostIsSettledByReadingItBack) {
    struct Row {
        const char* name;
        bool actedOnBeforeTheCut;
        bool readCutToo;
        const char* notice;  // none: nothing told
    };
    const Row rows[] = {
        {"every try cut before the server acted", false, false, "profile_changes_may_not_be_saved_after_read_message"},
        {"the read cut too", false, true, "profile_changes_may_not_be_saved_message"},
        {"every try cut after the server stored it", true, false, nullptr},
    };
    auto& writes = kestrova::WritesOnTheirWay::shared();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        platform.server().clearFaults();
        const auto readsBefore = platform.server().requests(kGetStatus).size();
        const auto keptBefore = writes.unanswered(kestrova::currentSession()).size();
        platform.server().injectFault({.path = kSetStatus, .count = 4, .cutConnection = !row.actedOnBeforeTheCut,
                                       .actsAfterCut = row.actedOnBeforeTheCut});
        if (row.readCutToo) platform.server().injectFault({.path = kGetStatus, .count = 10, .cutConnection = true});
        const auto handled = platform.server().answers(kSetStatus);
        // The read of her goal waits until the server has acted on the tries, however loaded the machine.
        std::optional<HeldAnswer> read;
        if (row.actedOnBeforeTheCut) read.emplace(platform.server(), platformserver::Fault{.path = kGetStatus});
        auto model = showChoice(std::nullopt, SegmentationChoiceViewModel::Source::onboarding);
        // An earlier row's goal still unsettled is what the screen opens on.
        if (model->didSelectStatusSubject.value() != UniversalJourneyStatus::exploreMarket) driver.tap(driver.get(kExplore));
        driver.tap(driver.get(kConfirm));
        ASSERT_TRUE(writes.onItsWay(kestrova::kGoalThing).has_value());
        if (read) {
            ASSERT_TRUE(waitThroughTries([&] { return read->isHeld(); }));
            ASSERT_TRUE(platform.server().waitForAnswers(kSetStatus, handled + 4, std::chrono::seconds(30)));
            ASSERT_TRUE(read->release());
        }
        ASSERT_TRUE(waitThroughTries([&] { return !writes.onItsWay(kestrova::kGoalThing) && !model->isLoading.get(); }));
        EXPECT_GT(platform.server().requests(kGetStatus).size(), readsBefore) << "her goal was read back";
        if (row.notice) {
            ASSERT_TRUE(testsupport::answerTheNoticeOnce(driver, mainQueue, env().localization->localize(row.notice)));
        } else {
            EXPECT_EQ(driver.topLayer().message, "") << driver.screenText();
            EXPECT_EQ(writes.unanswered(kestrova::currentSession()).size(), keptBefore) << "settled: nothing more for a quit to keep";
            EXPECT_EQ(finished, 1) << "the choice ends as an answer would have ended it";
            platform.server().clearFaults();
            const auto held = testsupport::awaitOnMainQueue(env().services->userProfile.getUniversalJourneyStatus(), mainQueue);
            ASSERT_TRUE(held.has_value());
            EXPECT_EQ(*held, UniversalJourneyStatus::exploreMarket);
        }
        EXPECT_FALSE(model->errorBannerViewModel.get().has_value());
    }
}

TEST_F(JourneyChoiceTest, FromTheProfileAPreselectedGoalIsSavedAgainWithoutATouch) {
    showChoice(UniversalJourneyStatus::createOpportunities, SegmentationChoiceViewModel::Source::profile);
    driver.tap(driver.get(kConfirm));
    ASSERT_TRUE(waitUntil([&] { return finished == 1; }));
    EXPECT_EQ(sentStatuses(), (std::vector<std::string>{"UNIVERSAL_JOURNEY_STATUS_CREATE_OPPORTUNITIES"}));
    EXPECT_EQ(std::get<std::string>(tracking->named("universal_journey_choice").at(0).data.at("context")), "profile");
    EXPECT_EQ(std::get<std::string>(tracking->named("screen_viewed").at(0).data.at("context")), "profile");
}

// ---- The goal card of the edit form.

class GoalCardTest : public JourneyChoiceTest {
protected:
    std::shared_ptr<EditSegmentationChoiceCardViewModel> showCard() {
        auto model = EditSegmentationChoiceCardViewModel::make();
        model->redirectToSegmentationChoice
            .sink([this](const std::optional<UniversalJourneyStatus>& status) { redirects.push_back(status); })
            .store(subscriptions);
        show(views::Node(kestrova::EditSegmentationChoiceCardView{model}));
        return model;
    }
    void saveGoal(UniversalJourneyStatus status) {
        const auto saved = testsupport::awaitOnMainQueue(env().services->userProfile.setUniversalJourneyStatus(status), mainQueue);
        ASSERT_TRUE(saved.has_value());
    }

    std::vector<std::optional<UniversalJourneyStatus>> redirects;
};

TEST_F(GoalCardTest, WithoutAGoalTheWholeCardOpensTheChoiceWithNothingPreselected) {
    // The answer is held back while the pending card is looked at: showing the card runs the main
    // queue, where a quick answer would otherwise already have landed.
    HeldAnswer firstAnswer(platform.server(), {.path = kGetStatus});
    auto card = showCard();
    // The first answer is pending: the empty texts, shimmering, not tappable.
    EXPECT_EQ(card->state.get().kind(), EditSegmentationChoiceCardViewModel::State::Kind::loading);
    EXPECT_TRUE(driver.findText("No goal chosen yet").has_value());
    EXPECT_TRUE(driver.findKind("button").empty());

    ASSERT_TRUE(firstAnswer.release());
    ASSERT_TRUE(waitUntil([&] { return card->state.get() == EditSegmentationChoiceCardViewModel::State::empty(); }));
    EXPECT_EQ(platform.server().requests(kGetStatus).front().status, 404);
    EXPECT_TRUE(driver.findText("Tell us what you are after and we will show you what fits.").has_value());
    driver.tap(driver.get("No goal chosen yet"));
    ASSERT_EQ(redirects.size(), 1u);
    EXPECT_EQ(redirects[0], std::nullopt);
}

TEST_F(GoalCardTest, WithAGoalOnlyTheEditButtonOpensTheChoiceAndAReloadSkipsTheLoadingState) {
    saveGoal(UniversalJourneyStatus::createOpportunities);
    auto card = showCard();
    ASSERT_TRUE(waitUntil([&] { return card->state.get().kind() == EditSegmentationChoiceCardViewModel::State::Kind::filled; }));
    EXPECT_TRUE(driver.findText("Search for a job").has_value());
    EXPECT_TRUE(driver.findText("I am looking for an internship, an apprenticeship or a job").has_value());
    EXPECT_THROW(driver.tap(driver.get("Search for a job")), views::DriverError) << "the card itself does nothing";
    EXPECT_TRUE(redirects.empty());
    driver.tap(driver.get("Edit"));
    ASSERT_EQ(redirects.size(), 1u);
    EXPECT_EQ(redirects[0], UniversalJourneyStatus::createOpportunities);

    // Back from the choice with another goal: the card reads it again, without showing `loading`.
    saveGoal(UniversalJourneyStatus::knowYourSelf);
    std::vector<EditSegmentationChoiceCardViewModel::State::Kind> seen;
    card->state.publisher().sink([&](const EditSegmentationChoiceCardViewModel::State& state) { seen.push_back(state.kind()); }).store(subscriptions);
    card->loadStateSubject.send(reactive::Unit{});
    ASSERT_TRUE(waitUntil([&] { return card->state.get() == EditSegmentationChoiceCardViewModel::State::filled(UniversalJourneyStatus::knowYourSelf); }));
    for (const auto kind : seen) EXPECT_NE(kind, EditSegmentationChoiceCardViewModel::State::Kind::loading);
    EXPECT_TRUE(driver.findText("Know yourself").has_value());
}

TEST_F(GoalCardTest, AFailedReadShowsTheEmptyCard) {
    saveGoal(UniversalJourneyStatus::exploreMarket);
    // Every attempt fails (a cut connection may be tried again by the network layer).
    for (const auto& fault : std::vector<platformserver::Fault>{{.path = kGetStatus, .count = 10, .status = 500},
                                                                {.path = kGetStatus, .count = 10, .cutConnection = true}}) {
        platform.server().clearFaults();
        platform.server().injectFault(fault);
        auto card = showCard();
        ASSERT_TRUE(waitUntil([&] { return card->state.get() == EditSegmentationChoiceCardViewModel::State::empty(); }));
        EXPECT_TRUE(driver.findText("No goal chosen yet").has_value());
    }
}

}  // namespace
