// The reminder and job-alert prompt cards of the home feed, driven on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "UserProfileService/UserProfileService.h"
#include "app/core/SessionIdentity.h"
#include "app/core/SignedInProfile.h"
#include "app/core/WritesOnTheirWay.h"
#include "platform/http/Request.h"
#include "platform/lumaform/Design.h"
#include "app/feed/ReminderCardView.h"
#include "app/feed/ReminderCardViewModel.h"
#include "app/feed/SubscribeToJobAlertCardView.h"
#include "app/feed/SubscribeToJobAlertCardViewModel.h"
#include "services/Services/Services.h"
#include "tests/app/feed/FeedCardsTestSupport.h"
#include "tests/support/HeldAnswer.h"

using kestrova::ReminderCardView;
using kestrova::ReminderCardViewModel;
using kestrova::SubscribeToJobAlertCardView;
using kestrova::SubscribeToJobAlertCardViewModel;
using Reminder = kestrova::ReminderCardViewModel::ReminderType;
using testsupport::HeldAnswer;

namespace {

// The path is used three ways here: to count the requests that reached the server, to aim injected
// faults, and to hold back an answer. It has to match the path the app calls, or the faults would
// hit nothing and the counts would stay at zero.
constexpr const char* kNewsletterPath = "/kestrova.mobile.v1/MobileService/SubscribeJobsNewsletter";

class PromptCardTest : public feedtest::FeedScreenTest {};

}  // namespace

// Each reminder kind is drawn, tapped twice and compared with its row in the table. The last two
// kinds share their icon, identifier, card type and title, so a tracked "notification" does not
// tell which of the two was shown.
TEST_F(PromptCardTest, EachReminderShowsItsContentAndTracksItsKindBeforeItsAction) {
    struct Case {
        Reminder type;
        const char* icon;
        const char* identifier;
        const char* cardType;
        const char* title;
    };
    const std::vector<Case> cases{
        {Reminder::resume, "cv_upload", "missing_resume_card", "resume", "Add your resume"},
        {Reminder::shortlistOptin, "optin_binoculars", "shortlist_optin_card", "shortlist_optin", "Let employers find you"},
        {Reminder::enableNotification, "notification_bell", "enable_notification_card", "notification", "Turn on notifications"},
        {Reminder::disabledNotification, "notification_bell", "enable_notification_card", "notification", "Turn on notifications"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        // The recorder outlives one pass of the loop, and the checks below compare whole lists, so
        // events of the previous kind must go first.
        tracking->clear();
        // The action stores how many clicks were tracked at the moment it runs. Two taps give {1,
        // 2} when tracking comes first; an action that ran before its own tracking would give {0,
        // 1}.
        std::vector<std::size_t> clicksSeenByAction;
        auto card = std::make_shared<ReminderCardViewModel>(
            c.type, [&] { clicksSeenByAction.push_back(tracking->named("feed_card_clicked").size()); });
        EXPECT_EQ(card->iconName, c.icon);
        show(views::Node(ReminderCardView{card}));

        const auto element = driver.get(c.identifier);
        EXPECT_NE(element.text().find(c.title), std::string::npos) << element.text();
        driver.tap(element);
        driver.tap(driver.get(c.identifier));
        EXPECT_EQ(cardTypes("feed_card_clicked"), (std::vector<std::string>{c.cardType, c.cardType}));
        EXPECT_EQ(clicksSeenByAction, (std::vector<std::size_t>{1, 2})) << "the click is tracked before the action runs";
        // The two taps may redraw the card, yet they must not add a display: one entry is expected
        // for the one appearance.
        EXPECT_EQ(cardTypes("feed_card_display"), std::vector<std::string>{c.cardType});
    }
}

// The display is remembered by the model and not by the view. Two separate views are built around
// the same model, with a hide between them, and a single event is expected.
TEST_F(PromptCardTest, AReminderReportsItsDisplayOncePerModel) {
    auto card = std::make_shared<ReminderCardViewModel>(Reminder::resume, [] {});
    show(views::Node(ReminderCardView{card}));
    hide();
    show(views::Node(ReminderCardView{card}));
    EXPECT_EQ(cardTypes("feed_card_display"), std::vector<std::string>{"resume"}) << "scrolled away and back";

    // Nothing was cleared since the first model, so the total of 2 is one display from the old
    // model and one from this new one.
    auto rebuilt = std::make_shared<ReminderCardViewModel>(Reminder::resume, [] {});
    show(views::Node(ReminderCardView{rebuilt}));
    EXPECT_EQ(cardTypes("feed_card_display").size(), 2u) << "a new model after a rebuild reports again";
}

// The two resume models carry actions that touch different counters and still compare equal, so
// the action takes no part in equality. Code that compares models to detect a change will
// therefore not notice a replaced action.
TEST_F(PromptCardTest, RemindersAreEqualByKindOnly) {
    int first = 0, second = 0;
    const ReminderCardViewModel resume(Reminder::resume, [&] { ++first; });
    const ReminderCardViewModel otherResume(Reminder::resume, [&] { ++second; });
    EXPECT_TRUE(resume == otherResume);
    EXPECT_FALSE(ReminderCardViewModel(Reminder::enableNotification, [] {}) ==
                 ReminderCardViewModel(Reminder::disabledNotification, [] {}))
        << "same look, different kinds";
}

// The path of a successful subscription: the look changes and the events are tracked right at the
// tap, then the answer updates the profile, and the card ends as plain content that can no longer
// be tapped.
TEST_F(PromptCardTest, SubscribingSwitchesAtOnceAndStaysSubscribedWhenTheServerAgrees) {
    shelltest::signInDemoStudent(env(), platform, mainQueue);
    auto card = std::make_shared<SubscribeToJobAlertCardViewModel>();
    show(views::Node(SubscribeToJobAlertCardView{}).environmentObject(card));
    const auto offer = driver.get("subscribe_to_jobalert_not_clicked");
    EXPECT_NE(offer.text().find("Subscribe"), std::string::npos) << "the offer has its button text";

    driver.tap(offer);
    // Checked before the test waits for any answer, so the new look comes from the tap itself and
    // not from the server's reply.
    EXPECT_TRUE(driver.exists("subscribe_to_jobalert_clicked")) << "subscribed look before the server answers";
    EXPECT_EQ(cardTypes("feed_card_clicked"), std::vector<std::string>{"jobalert"});
    const auto answers = tracking->named("job_alert_subscription");
    // Stops the test when the event is absent or doubled, because the next lines index into the
    // list.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(feedtest::field(answers[0], "answer"), "true");
    EXPECT_EQ(feedtest::field(answers[0], "context"), "feed_card");

    // The profile can be empty, so it is tested before it is read. The wait ends once the profile
    // service reports the subscription, or fails after the limit of 60.
    ASSERT_TRUE(mainQueue.runUntil([&] {
        const auto profile = env().services->userProfile.profile();
        return profile && profile->isSubscribedJobNewsletter();
    }, 60));
    driver.settle();
    const auto subscribed = driver.get("subscribe_to_jobalert_clicked");
    EXPECT_FALSE(subscribed.isInteractive()) << "the subscribed card is no button";
    EXPECT_FALSE(driver.exists("subscribe_to_jobalert_not_clicked"));
    EXPECT_EQ(subscribed.text().find("Subscribe"), std::string::npos) << "no button text once subscribed";
    // One tap makes one request: neither the early change of look nor the arrival of the answer
    // sends another.
    EXPECT_EQ(platform.server().requests(kNewsletterPath).size(), 1u);
}

// The early switch to the subscribed look is undone by a refusal. The offer must then work as
// before, with its click and its answer tracked again and a second request sent.
TEST_F(PromptCardTest, ARefusedSubscriptionBringsTheOfferBackAndASecondTapTriesAgain) {
    shelltest::signInDemoStudent(env(), platform, mainQueue);
    platform.server().injectFault({.path = kNewsletterPath, .status = 500});
    auto card = std::make_shared<SubscribeToJobAlertCardViewModel>();
    show(views::Node(SubscribeToJobAlertCardView{}).environmentObject(card));

    driver.tap(driver.get("subscribe_to_jobalert_not_clicked"));
    // The tap has already moved the card to clicked, so a return to notClicked marks the arrival
    // of the refusal. The screen is read only after the settle that follows.
    ASSERT_TRUE(mainQueue.runUntil([&] { return card->state.get() == SubscribeToJobAlertCardViewModel::State::notClicked; }, 60));
    driver.settle();
    ASSERT_TRUE(driver.exists("subscribe_to_jobalert_not_clicked"));

    driver.tap(driver.get("subscribe_to_jobalert_not_clicked"));
    EXPECT_EQ(cardTypes("feed_card_clicked").size(), 2u);
    EXPECT_EQ(tracking->named("job_alert_subscription").size(), 2u);
    // Waits until the server has answered both requests, which shows that the second tap really
    // sent one. What the second answer does to the card is not checked here.
    ASSERT_TRUE(platform.server().waitForAnswers(kNewsletterPath, 2, std::chrono::seconds(60)));
}

TEST_F(PromptCardTest, ASubscriptionShownAsDoneStillCompletesWhenTheCardGoesAwayMeanwhile) {
    shelltest::signInDemoStudent(env(), platform, mainQueue);
    // Holding the answer fixes the order of events: the request has reached the server, but its
    // reply waits until the test releases it. No status is given, and the profile is expected to
    // become subscribed, so the held reply is a success.
    HeldAnswer subscription(platform.server(), {.path = kNewsletterPath});
    auto card = std::make_shared<SubscribeToJobAlertCardViewModel>();
    show(views::Node(SubscribeToJobAlertCardView{}).environmentObject(card));
    driver.tap(driver.get("subscribe_to_jobalert_not_clicked"));
    ASSERT_TRUE(subscription.waitUntilHeld());

    // The feed rebuilds its rows while the answer is on its way: the card is released.
    hide();
    // Hiding drops the view and this drops the test's own reference. Both come before the release,
    // otherwise the card would still be there to receive the answer and the test would prove
    // nothing about its absence.
    card.reset();
    ASSERT_TRUE(subscription.release());
    EXPECT_TRUE(mainQueue.runUntil([&] {
        const auto profile = env().services->userProfile.profile();
        return profile && profile->isSubscribedJobNewsletter();
    }, 60)) << "the student's profile learns of the subscription";
    // Lets work that the answer queued run out while the test's objects still exist.
    mainQueue.runUntilIdle();
}

// The subscription belongs to the session of the tap, as the shortlist's switch of the same
// newsletter does: its answered profile is what every screen shows next, and an answer that lands
// once the session changed hands (a logout, another sign-in) is dropped, card included.
TEST_F(PromptCardTest, TheAnsweredSubscriptionReachesOnlyTheSessionThatTappedIt) {
    const auto student = shelltest::signInDemoStudent(env(), platform, mainQueue);
    // The student must start unsubscribed, or the wait on the session's profile below would
    // succeed before any answer came.
    ASSERT_FALSE(student.isSubscribedJobNewsletter);
    auto card = std::make_shared<SubscribeToJobAlertCardViewModel>();
    show(views::Node(SubscribeToJobAlertCardView{}).environmentObject(card));
    driver.tap(driver.get("subscribe_to_jobalert_not_clicked"));
    // This reads the profile held by the session, while the tests above read the one held by the
    // profile service. The answer has to reach this copy too.
    ASSERT_TRUE(mainQueue.runUntil([&] {
        const auto session = env().sessionManager->sessionSubject.value().state.profile();
        return session && session->isSubscribedJobNewsletter;
    }, 60)) << "the session's profile is subscribed";

    // Both ways for a session to end while an answer is pending. Each pass signs the demo student
    // in again, because the pass before it left her logged out or replaced by another student.
    for (const bool anotherSignsIn : {false, true}) {
        SCOPED_TRACE(anotherSignsIn ? "another student signs in" : "a logout");
        shelltest::signInDemoStudent(env(), platform, mainQueue);
        // The wait below looks for a log message, and the one left by the first pass would end the
        // second pass's wait too early.
        probe.logs->clear();
        // A refusal is used because its effect would be visible: delivered to the card, it would
        // turn clicked back into notClicked. A successful answer would leave the card looking the
        // same whether dropped or not.
        HeldAnswer refusal(platform.server(), {.path = kNewsletterPath, .status = 500});
        card = std::make_shared<SubscribeToJobAlertCardViewModel>();
        show(views::Node(SubscribeToJobAlertCardView{}).environmentObject(card));
        driver.tap(driver.get("subscribe_to_jobalert_not_clicked"));
        ASSERT_TRUE(refusal.waitUntilHeld());

        // Sent only once the request is held at the server, so the request belongs to the old
        // session and its answer arrives in the new one.
        env().sessionManager->sessionSubject.send(
            kestrova::Session{kestrova::Session::State::loggedOut(), kestrova::Session::Event::logout});
        // The second student signs in after the logout above, so in this pass the session changes
        // twice before the answer arrives.
        if (anotherSignsIn) signInAs("second@kestrova.test");
        ASSERT_TRUE(refusal.release());
        // A dropped answer leaves nothing to see on the card, so the log line is the sign that it
        // arrived and was discarded. Without this wait, the state check below could pass simply
        // because the answer had not come yet.
        ASSERT_TRUE(mainQueue.runUntil([&] {
            const auto messages = probe.logs->messages();
            return std::find(messages.begin(), messages.end(),
                             "Answer dropped: the session changed hands since its request was sent") != messages.end();
        }, 60));
        mainQueue.runUntilIdle();
        EXPECT_EQ(card->state.get(), SubscribeToJobAlertCardViewModel::State::clicked)
            << "the refusal belongs to the session that is over";
    }
}

// Her subscription whose every try was cut before the server acted: the card shows her change for
// as long as the registry of her writes has it, its outcome unknown included; once its window ends
// the registry reads her profile, finds no subscription there and makes her change again, and the
// card shows what the server then holds.
TEST_F(PromptCardTest, ASubscriptionLostOnEveryTryShowsHerChangeUntilItEndsThenWhatTheServerHolds) {
    shelltest::signInDemoStudent(env(), platform, mainQueue);
    auto& writes = kestrova::WritesOnTheirWay::shared();
    // Finds the open job alert entry among the writes the current session still has unanswered. It
    // gives nothing once the entry is closed, so the result serves as a yes or no in the waits
    // below.
    const auto jobAlertEntry = [&]() -> std::optional<kestrova::WritesOnTheirWay::Id> {
        for (const auto& open : writes.unanswered(kestrova::currentSession()))
            if (open.kind == kestrova::WriteKind::jobAlert) return open.id;
        return std::nullopt;
    };
    // Four cuts match the four requests that one tap is expected to make in this setup, so every
    // try of the first round fails and the next request gets through. A changed number of tries
    // means changing this count and the check on the requests.
    platform.server().injectFault({.path = kNewsletterPath, .count = 4, .cutConnection = true});
    auto card = std::make_shared<SubscribeToJobAlertCardViewModel>();
    show(views::Node(SubscribeToJobAlertCardView{}).environmentObject(card));
    driver.tap(driver.get("subscribe_to_jobalert_not_clicked"));
    // Waits for the state in between: the entry is still open, but no try is running any more.
    // Either condition alone would also hold at other moments, such as during the tries or after
    // the write has settled.
    ASSERT_TRUE(waitThroughTries([&] { return jobAlertEntry() && !writes.onItsWay(kestrova::kJobAlertThing); }, 60));
    ASSERT_EQ(platform.server().requests(kNewsletterPath).size(), 4u);
    while (driver.topLayer().heading == "alert") driver.answerAlert("OK");
    // Makes sure that the subscribed look checked next is the student's own pending change and not
    // something the server already holds.
    ASSERT_FALSE(serverProfile().isSubscribedJobNewsletter) << "no try reached the server";
    EXPECT_TRUE(driver.exists("subscribe_to_jobalert_clicked")) << "her change, while its outcome is unknown";

    // Past the window, on the app's clock: the registry reads her profile back, finds no subscription
    // and makes her change again; the card then shows what the server holds.
    mainQueue.advance(2 * http::kDefaultTimeoutInterval + 1);
    // The three conditions together mean a finished second round: the entry is closed, no request
    // is running and the server has the subscription. The four cuts are used up by now, so the
    // repeated request can succeed.
    ASSERT_TRUE(waitThroughTries(
        [&] { return !jobAlertEntry() && !writes.onItsWay(kestrova::kJobAlertThing) && serverProfile().isSubscribedJobNewsletter; },
        60))
        << "her subscription is made again once its window ended";
    // The card shows the same clicked look before and after the window, so the screen alone cannot
    // tell the two apart. The wait on the server's profile above gives this check its meaning.
    driver.settle();
    EXPECT_TRUE(driver.exists("subscribe_to_jobalert_clicked")) << "the server's: subscribed\n" << driver.screenText();
}

// A card shown, hidden and shown again while her subscription is unsettled watches her job alert
// once: the settle past the window is heard once, however often the card appeared.
TEST_F(PromptCardTest, ACardShownAgainHearsItsJobAlertSettleOnce) {
    shelltest::signInDemoStudent(env(), platform, mainQueue);
    auto& writes = kestrova::WritesOnTheirWay::shared();
    platform.server().injectFault({.path = kNewsletterPath, .count = 4, .cutConnection = true});
    auto card = std::make_shared<SubscribeToJobAlertCardViewModel>();
    // Each settled state is appended in order, so a card that watched its job alert once per
    // appearance would leave several entries here instead of one. The sink is attached before the
    // first show so that no early event is missed.
    std::vector<SubscribeToJobAlertCardViewModel::State> heard;
    auto hearing = card->settled.sink([&](SubscribeToJobAlertCardViewModel::State state) { heard.push_back(state); });
    show(views::Node(SubscribeToJobAlertCardView{}).environmentObject(card));
    driver.tap(driver.get("subscribe_to_jobalert_not_clicked"));
    // Ends when all four tries have been made and none is running, which is the unsettled state
    // the rest of the test depends on.
    ASSERT_TRUE(waitThroughTries([&] { return platform.server().requests(kNewsletterPath).size() == 4u && !writes.onItsWay(kestrova::kJobAlertThing); }, 60));
    while (driver.topLayer().heading == "alert") driver.answerAlert("OK");
    ASSERT_TRUE(writes.view(kestrova::kJobAlertThing).unsettled);
    // Two further appearances after the first, each with another view put in between so that the
    // card really leaves the screen. The same model is passed back each time.
    for (int shown = 0; shown < 2; ++shown) {
        show(views::Text("elsewhere"));
        show(views::Node(SubscribeToJobAlertCardView{}).environmentObject(card));
        EXPECT_TRUE(driver.exists("subscribe_to_jobalert_clicked")) << "her change, while unsettled";
    }
    // Neither the cut tries nor the repeated appearances count as a settle; the first one may come
    // only after the window has ended.
    EXPECT_TRUE(heard.empty());

    mainQueue.advance(2 * http::kDefaultTimeoutInterval + 1);
    ASSERT_TRUE(waitThroughTries(
        [&] { return !writes.view(kestrova::kJobAlertThing).unsettled && serverProfile().isSubscribedJobNewsletter; }, 60));
    mainQueue.runUntilIdle();
    driver.settle();
    // Compares the whole list, so a missing event, a repeated one or a different state each fail.
    EXPECT_EQ(heard, std::vector{SubscribeToJobAlertCardViewModel::State::clicked});
    EXPECT_TRUE(driver.exists("subscribe_to_jobalert_clicked")) << driver.screenText();
}

// The state is set by hand, so no sign-in and no request are needed to get the subscribed look.
// One model serves both schemes, which is why the two appearances are expected to give a single
// display event.
TEST_F(PromptCardTest, TheJobAlertCardReportsItsDisplayOnceAndTakesTheSchemeColour) {
    auto card = std::make_shared<SubscribeToJobAlertCardViewModel>();
    card->state.set(SubscribeToJobAlertCardViewModel::State::clicked);
    for (const auto scheme : {views::ColorScheme::light, views::ColorScheme::dark}) {
        show(views::Node(SubscribeToJobAlertCardView{}).environmentObject(card).environment([scheme](views::EnvironmentValues& values) {
            values.colorScheme = scheme;
        }));
        ASSERT_TRUE(driver.exists("subscribe_to_jobalert_clicked"));
        // The light scheme uses design colour 7 and the dark one 9. The name is then searched for
        // in the dump as a background, so a colour used only for text would not match.
        const auto colour = lumaform::designColor(scheme == views::ColorScheme::light ? 7 : 9).name;
        EXPECT_NE(driver.dump().find(".background(color: " + colour + ")"), std::string::npos) << colour;
        hide();
    }
    EXPECT_EQ(cardTypes("feed_card_display"), std::vector<std::string>{"jobalert"});
}
