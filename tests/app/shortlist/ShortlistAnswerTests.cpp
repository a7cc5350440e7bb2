// Answering a shortlist offer against the local platform: what the block shows, what the server
// receives, and what the rest of the app hears, also when the screen is gone before the answer.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clients/Localization/Localization.h"
#include "app/shortlist/ShorlistAnswerView.h"
#include "app/shortlist/ShorlistAnswerViewModel.h"
#include "app/core/Localized.h"
#include "app/core/SessionIdentity.h"
#include "app/core/WritesOnTheirWay.h"
#include "platform/ui/SystemControllers.h"
#include "platform/ui/UIViewController.h"
#include "platform/foundation/URL.h"
#include "platform/http/Request.h"
#include "platform/views/Node.h"
#include "tests/app/shortlist/ShortlistTestSupport.h"
#include "tests/support/HeldAnswer.h"
#include "tests/support/ToldOnce.h"

namespace {

using kestrova::ShorlistAnswerViewModel;
using Answer = ShorlistAnswerViewModel::Answer;
using shortlisttest::kAccept;
using shortlisttest::kReject;
constexpr const char* kGetShortlist = "/kestrova.mobile.v1/MobileService/GetShortlist";
using shortlisttest::contains;
using testsupport::HeldAnswer;

class ShortlistAnswerTest : public shortlisttest::ShortlistTest {
protected:
    ShortlistAnswerTest() : pending(pendingShortlists()), offer(pending.at(0)), other(pending.at(1)) {
        model = std::make_shared<ShorlistAnswerViewModel>(offer.id);
        responded = model->didRespond.sink([this](Answer answer) { answers.push_back(answer); });
        platform.server().clearRequestLog();
    }
    void settle() { ASSERT_TRUE(waitUntil([&] { return !model->isAnswering(); }, 30)); }

    std::vector<kestrova::Shortlist> pending;
    kestrova::Shortlist offer, other;
    std::shared_ptr<ShorlistAnswerViewModel> model;
    std::vector<Answer> answers;
    reactive::AnyCancellable responded;
};

TEST_F(ShortlistAnswerTest, EachAnswerIsTakenShownAndAnnounced) {
    struct Case {
        Answer answer;
        const char* path;
        const char* notification;
        kestrova::SnackbarViewModel::SnackbarType snackbar;
        const char* text;
        const char* status;
    };
    for (const auto& c : {Case{Answer::accepted, kAccept, ShorlistAnswerViewModel::didAcceptShortlist,
                               kestrova::SnackbarViewModel::SnackbarType::positiveInformation,
                               "Great! The employer now knows you are interested.", "accepted"},
                          Case{Answer::rejected, kReject, ShorlistAnswerViewModel::didRejectShortlist,
                               kestrova::SnackbarViewModel::SnackbarType::negativeInformation,
                               "Got it. This offer will not be shown again.", "rejected"}}) {
        SCOPED_TRACE(c.status);
        const auto target = c.answer == Answer::accepted ? offer : other;
        auto answering = std::make_shared<ShorlistAnswerViewModel>(target.id);
        std::vector<Answer> heard;
        auto sub = answering->didRespond.sink([&](Answer a) { heard.push_back(a); });
        posted.clear();
        tracking->clear();

        answering->answer(c.answer);
        EXPECT_EQ(c.answer == Answer::accepted ? answering->acceptShortlistIsLoading.get() : answering->rejectShortlistIsLoading.get(), true);
        ASSERT_TRUE(waitUntil([&] { return !answering->isAnswering(); }, 30));

        EXPECT_FALSE(answering->acceptShortlistIsLoading.get());
        EXPECT_FALSE(answering->rejectShortlistIsLoading.get());
        EXPECT_TRUE(answering->shouldDisplaySnackBar.get());
        EXPECT_EQ(answering->state.get(), ShorlistAnswerViewModel::State::answered({c.snackbar, c.text}));
        EXPECT_EQ(heard, std::vector<Answer>{c.answer});
        EXPECT_EQ(requests(c.path), 1u);
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].name, c.notification);
        EXPECT_EQ(ShorlistAnswerViewModel::shortlistId(posted[0]), target.id);
        EXPECT_TRUE(posted[0].object == nullptr);
        const auto events = tracking->named("shortlist_answer");
        ASSERT_EQ(events.size(), 1u);
    }
    // The platform took both: the accepted offer left the feed for the applied list, the refused
    // one left the feed.
    const auto after = pendingShortlists();
    EXPECT_FALSE(contains(after, offer.id));
    EXPECT_FALSE(contains(after, other.id));
    const auto applied = appliedShortlists();
    EXPECT_TRUE(contains(applied, offer.id));
    EXPECT_FALSE(contains(applied, other.id));
    for (const auto& s : applied) EXPECT_TRUE(s.stateUpdateTime) << "the platform says when each was accepted";
}

TEST_F(ShortlistAnswerTest, AFailedAnswerShowsTheBannerAndCanBeSentAgain) {
    platform.server().injectFault({.path = kAccept, .status = 500});
    model->answer(Answer::accepted);
    settle();
    EXPECT_FALSE(model->acceptShortlistIsLoading.get());
    EXPECT_FALSE(model->rejectShortlistIsLoading.get());
    const auto* error = model->state.get().asError();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->banner.message, "Something went wrong. Please try again.");
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(tracking->named("shortlist_answer").empty());

    model->answer(Answer::accepted);
    settle();
    EXPECT_TRUE(model->state.get().asAnswered());
    EXPECT_EQ(answers, std::vector<Answer>{Answer::accepted});
    EXPECT_EQ(posted.size(), 1u);
    EXPECT_EQ(requests(kAccept), 2u);
}

// No try of an answer answered: she is told once, by the notice where she is, that it may not
// have been saved, with no banner, not even an earlier refusal's, and nothing announced, since the
// server may not hold it. While the offer is unsettled, a block of it (the one still up, or one
// opened meanwhile) shows her answer on its way, and the other answer is still hers to give; past
// its window, the block shows what the server holds.
TEST_F(ShortlistAnswerTest, AnAnswerWhoseEveryTryWasLostIsToldOnceByTheNotice) {
    // The read of the offer answers, still pending: a read was made, and did not show the answer.
    const auto maybeNotSaved = env().localization->localize("shortlist_answer_may_not_be_sent_after_read_message");
    const char* const failure = "Something went wrong. Please try again.";
    auto& writes = kestrova::WritesOnTheirWay::shared();
    struct Row {
        const char* name;
        const char* path;
        const char* button;
        const char* otherButton;
        bool refusedFirst;
        bool leaveDuringTheTries;
        bool answersAgain;  // her other answer, inside the window
    };
    for (const auto& row : {Row{"after a refusal, the block still up", kAccept, "I'm interested", "Not interested", true, false, false},
                            Row{"the block left during the tries, then the other answer", kReject, "Not interested",
                                "I'm interested", false, true, true}}) {
        SCOPED_TRACE(row.name);
        platform.server().clearRequestLog();
        const auto target = row.path == kAccept ? offer : other;
        const auto thing = ShorlistAnswerViewModel::thing(target.id);
        auto answering = std::make_shared<ShorlistAnswerViewModel>(target.id);
        show(views::Node(kestrova::ShorlistAnswerView{answering}));
        if (row.refusedFirst) {
            platform.server().injectFault({.path = row.path, .status = 500});
            driver.tap(driver.get(row.button));
            ASSERT_TRUE(waitUntil([&] { return driver.exists(failure); }, 30));
        }
        platform.server().injectFault({.path = row.path, .count = 4, .cutConnection = true});
        driver.tap(driver.get(row.button));
        if (row.leaveDuringTheTries) {
            ASSERT_TRUE(platform.server().waitForArrivals(row.path, 1, std::chrono::seconds(30)));
            show(views::Text("elsewhere"));
            answering.reset();
        }
        ASSERT_TRUE(testsupport::toldOnceThroughTheTries([&](const auto& shown) { return waitThroughTries(shown); },
                                                         driver, mainQueue, maybeNotSaved));
        EXPECT_FALSE(driver.exists(failure)) << driver.screenText();
        EXPECT_EQ(requests(row.path), (row.refusedFirst ? 1u : 0u) + 4u);
        EXPECT_TRUE(posted.empty());
        EXPECT_TRUE(tracking->named("shortlist_answer").empty());
        ASSERT_TRUE(writes.view(thing).unsettled) << "inside the window";
        if (!answering) {
            answering = std::make_shared<ShorlistAnswerViewModel>(target.id);
            show(views::Node(kestrova::ShorlistAnswerView{answering}));
        }
        EXPECT_TRUE(answering->state.get().isUnanswered());
        EXPECT_FALSE(driver.exists(row.button)) << "her answer on its way: " << driver.screenText();
        ASSERT_TRUE(driver.exists(row.otherButton)) << driver.screenText();
        EXPECT_TRUE(driver.get(row.otherButton).isEnabled()) << "her next answer is hers to give";
        const char* const heldPath = row.answersAgain ? (row.path == kAccept ? kReject : kAccept) : row.path;
        if (row.answersAgain) {
            driver.tap(driver.get(row.otherButton));
            ASSERT_TRUE(waitUntil([&] { return !answering->isAnswering(); }, 30));
            EXPECT_TRUE(answering->state.get().asAnswered()) << driver.screenText();
            EXPECT_EQ(requests(heldPath), 1u);
        }

        // Past the window, on the app's clock.
        mainQueue.advance(2 * http::kDefaultTimeoutInterval + 1);
        ASSERT_TRUE(waitThroughTries([&] { return !writes.view(thing).unsettled && !writes.onItsWay(thing); }, 60));
        driver.settle();
        const bool stillPending = contains(pendingShortlists(), target.id);
        EXPECT_EQ(contains(appliedShortlists(), target.id), heldPath == std::string(kAccept) && !stillPending);
        if (stillPending) {
            EXPECT_TRUE(answering->state.get().isUnanswered());
            EXPECT_TRUE(driver.get("I'm interested").isEnabled());
            EXPECT_TRUE(driver.get("Not interested").isEnabled());
        } else {
            EXPECT_TRUE(answering->state.get().asAnswered()) << "the server holds her answer: " << driver.screenText();
            EXPECT_FALSE(driver.exists("I'm interested"));
            EXPECT_FALSE(driver.exists("Not interested"));
        }
        EXPECT_FALSE(answering->isAnswering());
        EXPECT_FALSE(answering->acceptShortlistIsLoading.get());
        EXPECT_FALSE(answering->rejectShortlistIsLoading.get());
        answering.reset();
        show(views::Text("elsewhere"));
    }
}

// Every try of an answer lost, the offer is read back: one the server took is shown taken and
// announced, as its answer would have been, with nothing told or kept for a quit; when the read
// finds no server either, she is told it could not be checked.
TEST_F(ShortlistAnswerTest, AnAnswerWhoseEveryTryWasLostIsSettledByReadingTheOffer) {
    struct Row {
        const char* name;
        bool actedOnBeforeTheCut;
        const char* notice;  // none: settled by the read
    };
    for (const auto& row : {Row{"every try cut after the server took it", true, nullptr},
                            Row{"every try and the read cut", false, "shortlist_answer_may_not_be_sent_message"}}) {
        SCOPED_TRACE(row.name);
        platform.server().clearFaults();
        posted.clear();
        const auto target = row.actedOnBeforeTheCut ? offer : other;
        auto answering = std::make_shared<ShorlistAnswerViewModel>(target.id);
        show(views::Node(kestrova::ShorlistAnswerView{answering}));
        platform.server().injectFault({.path = kAccept, .count = 4, .cutConnection = !row.actedOnBeforeTheCut,
                                       .actsAfterCut = row.actedOnBeforeTheCut});
        if (!row.actedOnBeforeTheCut) platform.server().injectFault({.path = kGetShortlist, .count = 10, .cutConnection = true});
        const auto readsBefore = requests(kGetShortlist);
        const auto handled = platform.server().answers(kAccept);
        // The read of the offer waits until the server has acted on the tries, however loaded the machine.
        std::optional<HeldAnswer> read;
        if (row.actedOnBeforeTheCut) read.emplace(platform.server(), platformserver::Fault{.path = kGetShortlist});
        driver.tap(driver.get("I'm interested"));
        if (read) {
            ASSERT_TRUE(waitThroughTries([&] { return read->isHeld(); }));
            ASSERT_TRUE(platform.server().waitForAnswers(kAccept, handled + 4, std::chrono::seconds(30)));
            ASSERT_TRUE(read->release());
        }
        ASSERT_TRUE(waitThroughTries([&] { return !answering->isAnswering(); }));
        EXPECT_GT(requests(kGetShortlist), readsBefore) << "the offer was read back";
        EXPECT_EQ(requests(kAccept), 4u);
        platform.server().clearRequestLog();
        if (row.notice) {
            ASSERT_TRUE(testsupport::answerTheNoticeOnce(driver, mainQueue, env().localization->localize(row.notice)));
            EXPECT_TRUE(answering->state.get().isUnanswered());
            EXPECT_TRUE(posted.empty());
            continue;
        }
        EXPECT_EQ(driver.topLayer().message, "") << driver.screenText();
        EXPECT_TRUE(answering->state.get().asAnswered()) << "shown as the server holds it";
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].name, ShorlistAnswerViewModel::didAcceptShortlist);
        EXPECT_TRUE(kestrova::WritesOnTheirWay::shared().unanswered(kestrova::currentSession()).empty());
        EXPECT_TRUE(contains(appliedShortlists(), target.id));
    }
}

// While an answer is on its way, the other button and a link's pending answer do nothing: the
// server never receives both, and only the answer on its way spins.
TEST_F(ShortlistAnswerTest, ASecondAnswerWhileOneIsOnItsWayIsIgnored) {
    HeldAnswer accepted(platform.server(), {.path = kAccept});
    model->answer(Answer::accepted);
    model->answer(Answer::rejected);
    model->didRespondPublisher.send(Answer::rejected);
    EXPECT_TRUE(model->acceptShortlistIsLoading.get());
    EXPECT_FALSE(model->rejectShortlistIsLoading.get());
    ASSERT_TRUE(accepted.release());
    settle();
    mainQueue.runUntilIdle();
    EXPECT_EQ(requests(kAccept), 1u);
    EXPECT_EQ(requests(kReject), 0u);
    EXPECT_EQ(answers, std::vector<Answer>{Answer::accepted});
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, ShorlistAnswerViewModel::didAcceptShortlist);
}

// The screen goes while the answer is on its way: the answer still reaches the server and the app
// hears of it.
TEST_F(ShortlistAnswerTest, AnAnswerRunsToItsEndWhenTheScreenIsGone) {
    HeldAnswer accepted(platform.server(), {.path = kAccept});
    model->answer(Answer::accepted);
    responded.cancel();
    model.reset();
    ASSERT_TRUE(accepted.release());
    ASSERT_TRUE(waitUntil([&] { return !posted.empty(); }, 30));
    EXPECT_EQ(requests(kAccept), 1u);
    EXPECT_EQ(ShorlistAnswerViewModel::shortlistId(posted[0]), offer.id);
    EXPECT_EQ(tracking->named("shortlist_answer").size(), 1u);
    EXPECT_TRUE(contains(appliedShortlists(), offer.id));
}

// She answers on the offer's screen and the answer is refused at once. While that screen is up, on
// screen or covered (by a screen pushed over it, by the in-app browser), its block tells it, and
// nothing more is told: she finds it there when she comes back. Once `back` has taken the screen
// away, its block still exists a while (what showed it lets it go later) but nobody sees it: she is
// told where she is.
TEST_F(ShortlistAnswerTest, ARefusalIsToldByItsScreenWhileItIsUpAndWhereSheIsOnceBackTookItAway) {
    const auto refused = kestrova::localized("refused_shortlist_answer_message");
    enum class Road { onItsScreen, underAPushedScreen, underTheBrowser, afterBack };
    struct Case {
        const char* name;
        Road road;
    };
    for (const auto& c : {Case{"on its screen", Road::onItsScreen}, Case{"under a pushed screen", Road::underAPushedScreen},
                          Case{"under the browser", Road::underTheBrowser}, Case{"after back", Road::afterBack}}) {
        SCOPED_TRACE(c.name);
        showScreen(std::make_shared<ui::UIViewController>());
        // Each road answers an offer of its own: a refused answer leaves its offer pending.
        auto block = std::make_shared<ShorlistAnswerViewModel>(pending.at(static_cast<std::size_t>(c.road)).id);
        const auto screen = push(views::Node(kestrova::ShorlistAnswerView{block}));
        HeldAnswer refusal(platform.server(), {.path = kAccept, .status = 500});
        block->answer(Answer::accepted);
        ASSERT_TRUE(refusal.waitUntilHeld());
        std::shared_ptr<ui::SFSafariViewController> browser;
        switch (c.road) {
            case Road::onItsScreen: break;
            case Road::underAPushedScreen:
                nav->pushViewController(std::make_shared<ui::UIViewController>(), false);
                driver.settle();
                break;
            case Road::underTheBrowser:
                browser = std::make_shared<ui::SFSafariViewController>(*foundation::URL::fromString("https://www.kestrova.test/terms"));
                screen->present(browser, false);
                driver.settle();
                break;
            case Road::afterBack: driver.back(); break;
        }
        ASSERT_TRUE(refusal.release());
        ASSERT_TRUE(waitUntil([&] { return !block->isAnswering(); }, 30));
        driver.settle();
        EXPECT_TRUE(block->state.get().asError()) << "its block shows the failure";
        if (c.road == Road::afterBack) {
            EXPECT_TRUE(testsupport::answerTheNoticeOnce(driver, mainQueue, refused));
        } else {
            EXPECT_EQ(driver.topLayer().message, "") << "told over the block that shows it";
        }
        if (browser) {
            browser->dismiss(false);
            driver.settle();
        }
    }
}

TEST(ShortlistAnswerNotification, ReadsTheIdOnlyFromAUuidUnderItsKey) {
    const auto id = foundation::UUID::fromString("7E1A58C4-3F3B-4C55-9E59-0B6B3D1B2A11").value();
    const auto made = ShorlistAnswerViewModel::makeShortlistAnswerNotification(ShorlistAnswerViewModel::didRejectShortlist, id);
    EXPECT_EQ(made.name, "kestrova.notifications.did.reject.shortlist");
    EXPECT_EQ(ShorlistAnswerViewModel::shortlistId(made), id);
    const foundation::Notification none{"n", nullptr, {}};
    const foundation::Notification otherKey{"n", nullptr, {{"id", id}}};
    const foundation::Notification text{"n", nullptr, {{"shortlist_id", id.uuidString()}}};
    for (const auto& note : {none, otherKey, text}) EXPECT_EQ(ShorlistAnswerViewModel::shortlistId(note), std::nullopt);
}

// The block as the student sees it: both buttons, refuse first; after the answer the snackbar for
// five seconds, then nothing.
TEST_F(ShortlistAnswerTest, TheBlockShowsTheButtonsThenTheSnackbarForFiveSeconds) {
    show(views::Node(kestrova::ShorlistAnswerView{model}));
    std::vector<std::string> buttons;
    for (const auto& element : driver.interactiveElements()) buttons.push_back(element.text());
    EXPECT_EQ(buttons, (std::vector<std::string>{"Not interested", "I'm interested"})) << "refuse first, then accept";
    const auto accept = driver.get("I'm interested");

    platform.server().injectFault({.path = kAccept, .status = 503});
    driver.tap(accept);
    ASSERT_TRUE(waitUntil([&] { return driver.exists("Something went wrong. Please try again."); }, 30));
    EXPECT_TRUE(driver.exists("I'm interested")) << "the buttons stay under the banner";

    driver.tap(driver.get("I'm interested"));
    ASSERT_TRUE(waitUntil([&] { return driver.exists("Great! The employer now knows you are interested."); }, 30));
    EXPECT_FALSE(driver.exists("Not interested"));
    mainQueue.advance(4.9);
    driver.settle();
    EXPECT_TRUE(driver.exists("Great! The employer now knows you are interested."));
    mainQueue.advance(0.2);
    driver.settle();
    EXPECT_FALSE(driver.exists("Great! The employer now knows you are interested."));
    EXPECT_FALSE(driver.exists("I'm interested"));
}

}  // namespace
