// The details of a shortlist offer: what its model derives from the record, the pending answer of
// a link, the flow that chooses between the details and the expired notice and ends once, and the
// screens as the student uses them.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/Coordinator.h"
#include "app/shortlist/ShortlistDetailView.h"
#include "app/shortlist/ShortlistDetailViewModel.h"
#include "app/shortlist/ShortlistDetailsCoordinator.h"
#include "models/ProtobufTimestamp/ProtobufTimestamp.h"
#include "platform/lumaform/HostingScreenController.h"
#include "platform/ui/UINavigationController.h"
#include "platform/views/Primitives.h"
#include "tests/app/shortlist/ShortlistTestSupport.h"

namespace {

using kestrova::ProtobufTimestamp;
using kestrova::Shortlist;
using kestrova::ShortlistAction;
using kestrova::ShortlistDetailsCoordinator;
using kestrova::ShortlistDetailViewModel;
using kestrova::Status;
using Header = kestrova::JobDetailsHeaderViewModel;
using Response = ShortlistDetailViewModel::ShorlistResponse;
using shortlisttest::kAccept;
using shortlisttest::kReject;

// Fixed moment in seconds since the reference date, so the outcomes never depend on the day the
// tests run. The round numbers in the response table lie on either side of it: 900000000 is still
// to come, 700000000 has passed.
const foundation::Date kNow = foundation::Date{800000000};
// The status of an offer nobody has answered or saved: the record's first case.
constexpr Status kNotAnswered = Status{};

Shortlist offer(Status status, std::optional<double> deadline, std::optional<double> answeredAt = std::nullopt) {
    // Designated initialisers must follow the order in which the record declares its fields, so
    // moving a field in the struct means moving it here too.
    Shortlist s{.companyName = "Contoso",
                .contractType = "Internship",
                .firstActivatedAt = std::nullopt,
                .locationInfo = "Lyon, France",
                .offerUrl = *foundation::URL::fromString("https://www.kestrova.test/shortlists/1"),
                .title = "Shortlist: Data",
                .id = foundation::UUID::fromString("5A0C2E55-0000-4000-8000-000000000001").value(),
                .workExperience = "None",
                .privateOffer = true,
                .startDate = std::nullopt,
                .contractDuration = std::nullopt,
                .positionCategory = "Data",
                .employmentType = std::nullopt,
                .companyUrl = std::nullopt,
                .companyBusinessType = std::nullopt,
                .companyLogo = std::nullopt,
                .applicationDeadline = std::nullopt,
                .candidateCount = 3,
                .description = std::nullopt,
                .locationObjects = {},
                .status = kNotAnswered,
                .stateUpdateTime = std::nullopt,
                .remoteType = std::nullopt,
                .companyId = std::nullopt};
    s.status = status;
    // The test is for presence, not for value: an argument of 0 would still set a deadline at the
    // reference date, while nullopt leaves the field empty. The cases below depend on that
    // difference.
    if (deadline) s.applicationDeadline = ProtobufTimestamp(foundation::Date{*deadline});
    if (answeredAt) s.stateUpdateTime = ProtobufTimestamp(foundation::Date{*answeredAt});
    return s;
}

// An unanswered or saved offer yields an undefined response carrying its deadline, an applied one
// an accepted response carrying the moment of the answer, and a dismissed one a refusal that
// carries no date. When the date a status needs is absent there is no response at all.
TEST(ShortlistDetailResponse, FollowsTheStatusAndItsDates) {
    struct Case {
        Status status;
        std::optional<double> deadline, answeredAt;
        // Empty means that no response may be derived, which is different from an undefined
        // response with a deadline.
        std::optional<Response> expected;
    };
    // The two applied rows share the deadline 900000000. With an answer at 700000000 the result
    // carries 700000000, and without one the result is empty, so the deadline never stands in for
    // a missing answer date.
    const std::vector<Case> cases{
        {kNotAnswered, 900000000, std::nullopt, Response::undefined(foundation::Date{900000000})},
        {Status::saved, 900000000, std::nullopt, Response::undefined(foundation::Date{900000000})},
        {kNotAnswered, std::nullopt, std::nullopt, std::nullopt},
        {Status::applied, 900000000, 700000000, Response::accepted(foundation::Date{700000000})},
        {Status::applied, 900000000, std::nullopt, std::nullopt},
        {Status::dismissed, std::nullopt, std::nullopt, Response::refused()},
    };
    // The status is printed as its number. Two rows are unanswered and two are applied, so a
    // failure there also needs the printed dates or the expected value to tell which row it was.
    for (const auto& c : cases) {
        EXPECT_EQ(ShortlistDetailViewModel::response(offer(c.status, c.deadline, c.answeredAt)), c.expected)
            << static_cast<int>(c.status);
    }
}

// The moment is passed in as an argument, so the rule can be checked without the fixture, a window
// or the server.
TEST(ShortlistDetailsExpiry, OnlyAnUnansweredOfferPastItsDeadlineHasExpired) {
    const double now = kNow.timeIntervalSinceReferenceDate;
    // One second past the deadline is enough, and a saved offer counts as unanswered just as an
    // untouched one does.
    EXPECT_TRUE(ShortlistDetailsCoordinator::isExpired(offer(kNotAnswered, now - 1), kNow));
    EXPECT_TRUE(ShortlistDetailsCoordinator::isExpired(offer(Status::saved, now - 1), kNow));
    EXPECT_FALSE(ShortlistDetailsCoordinator::isExpired(offer(kNotAnswered, now), kNow)) << "equal is not earlier";
    EXPECT_FALSE(ShortlistDetailsCoordinator::isExpired(offer(kNotAnswered, std::nullopt), kNow));
    // A whole day past the deadline changes nothing once the student has answered, whether the
    // answer was yes or no.
    EXPECT_FALSE(ShortlistDetailsCoordinator::isExpired(offer(Status::applied, now - 86400), kNow));
    EXPECT_FALSE(ShortlistDetailsCoordinator::isExpired(offer(Status::dismissed, now - 86400), kNow));
}

// Stands in for the owner of the flow. It counts the ends instead of setting a flag, because the
// tests must also notice an end that is told twice.
struct FlowParent {
    int finished = 0;
    void shortlistDetailsCoordinatorDidFinish(kestrova::Coordinator&) { ++finished; }
};

class ShortlistDetailsTest : public shortlisttest::ShortlistTest {
protected:
    // The offers are loaded first, in the initialiser list, and the request log is emptied after
    // that, so the counts in the tests start from an empty log.
    ShortlistDetailsTest() : pending(pendingShortlists()) {
        // The app's clock is pinned to the same moment that now() returns, so a deadline of now()
        // - 1 has passed by exactly one second in each run.
        env().date = [] { return kNow; };
        platform.server().clearRequestLog();
    }
    // A pending offer of the demo student, with its deadline moved.
    Shortlist pendingOffer(std::size_t index, std::optional<double> deadline) {
        // Works on a copy, so the loaded list keeps its seeded values. An index past the end
        // throws instead of giving an empty offer.
        auto s = pending.at(index);
        // Clears the seeded deadline first, so that passing nullopt really gives an offer without
        // one.
        s.applicationDeadline.reset();
        if (deadline) s.applicationDeadline = ProtobufTimestamp(foundation::Date{*deadline});
        return s;
    }
    // The flow's end goes to the parent, held weakly as a parent is.
    void endTo(ShortlistDetailsCoordinator& flow) {
        // The handler owns no reference to the parent, and the lock keeps it alive just for the
        // call. If the parent is gone, the end is dropped without a count. The tests attach this
        // before start(), so no end can come before there is somebody to hear it.
        kestrova::Coordinator::whenFlowEnds(flow, [weak = std::weak_ptr<FlowParent>(parent)](ShortlistDetailsCoordinator& ended) {
            if (auto p = weak.lock()) p->shortlistDetailsCoordinatorDidFinish(ended);
        });
    }
    // Opens the flow over a single root screen. Afterwards a stack of two means that the details
    // were pushed, and a stack of one with something presented means that the notice was chosen.
    std::shared_ptr<ShortlistDetailsCoordinator> startFlow(const Shortlist& s, std::optional<ShortlistAction> action) {
        // Replaces the whole stack instead of adding to it, so a test can call this helper again
        // in a loop and start from one screen each time.
        nav->setViewControllers({lumaform::HostingScreenController::make(views::Text("tabs"))}, false);
        showWindow();
        auto flow = ShortlistDetailsCoordinator::make(nav, s, action);
        endTo(*flow);
        flow->start();
        // Work run from the main queue can change the screens again, hence the second settle after
        // the queue is drained; the tests then look at a screen at rest.
        driver.settle();
        mainQueue.runUntilIdle();
        driver.settle();
        return flow;
    }
    double now() const { return kNow.timeIntervalSinceReferenceDate; }

    std::vector<Shortlist> pending;
    std::shared_ptr<FlowParent> parent = std::make_shared<FlowParent>();
};

// Two models show the two shapes: an unanswered offer without company or deadline, which has an
// answer block and an empty header response, and a dismissed one, which has no answer block and a
// header already showing the refusal.
TEST_F(ShortlistDetailsTest, TheModelBuildsItsBlocksFromTheRecord) {
    auto s = pendingOffer(0, std::nullopt);
    // Without the id the company block disappears, yet the content context still names a company
    // as the owner, only with an empty id.
    s.companyId.reset();
    s.privateOffer = true;
    const auto model = std::make_shared<ShortlistDetailViewModel>(s, std::nullopt);
    EXPECT_FALSE(model->companySectionViewModel) << "no company block without a company id";
    ASSERT_TRUE(model->answerViewModel);
    EXPECT_FALSE(model->headerViewModel.get()->shortlistResponse) << "no deadline, no response";
    EXPECT_EQ(model->contentContext, (kestrova::ContentContext{kestrova::ContentContext::Content::shortlist(s.id),
                                                               kestrova::ContentContext::Owner::company(std::nullopt),
                                                               profile.school.uuid, false}));
    EXPECT_EQ(model->jobDescritpionSectionTitle, "Job description");

    auto answered = pending.at(0);
    // The record already says no while the link asks for yes. The record wins, and the requested
    // answer must be discarded.
    answered.status = Status::dismissed;
    const auto refused = std::make_shared<ShortlistDetailViewModel>(answered, ShortlistAction::accept);
    EXPECT_FALSE(refused->answerViewModel);
    ASSERT_TRUE(refused->headerViewModel.get()->shortlistResponse);
    EXPECT_EQ(refused->headerViewModel.get()->shortlistResponse->imageName, Header::refusedIcon);
    EXPECT_TRUE(refused->companySectionViewModel) << "the seeded offers name their company";
    // Must cope with a missing answer block: it clears the action and sends nothing.
    refused->performPendingAction();
    EXPECT_FALSE(refused->action) << "an answered offer drops the requested answer";
    // Drains the queue before counting, since a request that was merely queued would otherwise
    // escape the check for zero.
    mainQueue.runUntilIdle();
    EXPECT_EQ(requests(kAccept), 0u);
}

// A link's answer is sent once, at the first appearance; the header then shows the answer with
// the moment it was taken.
TEST_F(ShortlistDetailsTest, ALinksAnswerIsSentOnceAndTheHeaderShowsIt) {
    // The deadline is a day ahead, so the header starts with the deadline icon. That makes the
    // later change to the accepted icon visible as a change.
    const auto model = std::make_shared<ShortlistDetailViewModel>(pendingOffer(0, now() + 86400), ShortlistAction::accept);
    ASSERT_TRUE(model->headerViewModel.get()->shortlistResponse);
    EXPECT_EQ(model->headerViewModel.get()->shortlistResponse->imageName, Header::deadlineIcon);
    model->performPendingAction();
    // The loading flag is already up when the call returns, with no settling in between, so the
    // state can be checked before the answer arrives.
    EXPECT_TRUE(model->answerViewModel->acceptShortlistIsLoading.get());
    // Called again while the first answer is still out, as a second appearance would do. The
    // single request counted below shows that the action was used up by the first call.
    model->performPendingAction();
    ASSERT_TRUE(waitUntil([&] { return !model->answerViewModel->isAnswering(); }, 30));
    EXPECT_EQ(requests(kAccept), 1u);
    ASSERT_TRUE(model->headerViewModel.get()->shortlistResponse);
    // The header value is read afresh after the answer, because the one read earlier described the
    // offer as still pending.
    EXPECT_EQ(model->headerViewModel.get()->shortlistResponse->imageName, Header::acceptedIcon);
}

TEST_F(ShortlistDetailsTest, WithoutAProfileTheDetailsStillOpen) {
    // Signing out comes before the model is built, so the content context is made without a
    // profile and its school id stays empty.
    signOut();
    const auto model = std::make_shared<ShortlistDetailViewModel>(pendingOffer(1, std::nullopt), ShortlistAction::refuse);
    EXPECT_EQ(model->contentContext.schoolId, std::nullopt);
    model->performPendingAction();
    ASSERT_TRUE(waitUntil([&] { return !model->answerViewModel->isAnswering(); }, 30));
    EXPECT_EQ(requests(kReject), 1u);
    // This offer has no deadline, so it has no response to show until it is refused. A refusal
    // needs no date, which is why the header can show one now.
    EXPECT_EQ(model->headerViewModel.get()->shortlistResponse->imageName, Header::refusedIcon);
}

// The details screen opened by a link asking to refuse: the refusal starts at once, the screen
// view is tracked with the offer's context, and the flow ends once when the screen is popped, not
// when a screen above it is.
TEST_F(ShortlistDetailsTest, TheDetailScreenAnswersALinkAndTheFlowEndsWhenItIsPopped) {
    // One hour before the deadline, so the flow picks the details and not the notice.
    const auto flow = startFlow(pendingOffer(1, now() + 3600), ShortlistAction::refuse);
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    ASSERT_TRUE(waitUntil([&] { return driver.exists("Got it. This offer will not be shown again."); }, 30));
    EXPECT_EQ(requests(kReject), 1u);
    EXPECT_EQ(eventNames("screen_viewed", "screen_name"), std::vector<std::string>{"shortlist_detail"});
    EXPECT_TRUE(driver.exists("Job description"));

    push(views::Text("above"));
    // The details appear a second time here, and the stack is back at two screens. The flow must
    // tell this pop from the one that removes its own screen, and the link's answer must not be
    // repeated.
    nav->popViewController(false);
    driver.settle();
    EXPECT_EQ(parent->finished, 0) << "back on the details: the flow goes on";
    EXPECT_EQ(requests(kReject), 1u) << "coming back sends nothing again";

    // This time the details themselves leave and the stack drops to one, which is the flow's end.
    driver.back();
    driver.settle();
    EXPECT_EQ(parent->finished, 1);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

// Opened over another pushed screen (a job's details): a pop to the tabs goes below the depth the
// flow recorded, and still ends it, once.
TEST_F(ShortlistDetailsTest, APopPastTheDetailsEndsTheFlowOnce) {
    // With two screens below it, the details become the third and the screen above them the
    // fourth. Popping to the root goes from four straight to one and never stops at two, so a
    // check for exactly the starting depth would miss the end.
    nav->setViewControllers({lumaform::HostingScreenController::make(views::Text("tabs")),
                             lumaform::HostingScreenController::make(views::Text("job details"))},
                            false);
    showWindow();
    // The seeded offer is used as it stands, with its own deadline. The stack of three asserted
    // below confirms that the flow treated it as open.
    const auto flow = ShortlistDetailsCoordinator::make(nav, pending.at(0), std::nullopt);
    endTo(*flow);
    flow->start();
    driver.settle();
    ASSERT_EQ(nav->viewControllers().size(), 3u);
    push(views::Text("above"));
    nav->popToRootViewController(false);
    driver.settle();
    EXPECT_EQ(parent->finished, 1);
    // The stack moves from one to two and back to one after the flow is over. Another pop to a low
    // depth must not be told as a second end.
    push(views::Text("another"));
    nav->popViewController(false);
    driver.settle();
    EXPECT_EQ(parent->finished, 1);
}

TEST_F(ShortlistDetailsTest, AnAnsweredOfferShowsNoAnswerBar) {
    // The deadline passed a day ago and the answer is dated an hour ago. Judged by the deadline
    // alone this offer would get the notice, so the case shows that the status is looked at as
    // well.
    auto answered = pendingOffer(0, now() - 86400);
    answered.status = Status::applied;
    answered.stateUpdateTime = ProtobufTimestamp(foundation::Date{now() - 3600});
    startFlow(answered, ShortlistAction::refuse);
    ASSERT_EQ(nav->viewControllers().size(), 2u) << "answered offers open their details, whatever their deadline";
    EXPECT_FALSE(driver.exists("Not interested"));
    EXPECT_FALSE(driver.exists("I'm interested"));
    // Gives a wrongly queued refusal the chance to go out before the count is checked.
    mainQueue.runUntilIdle();
    EXPECT_EQ(requests(kReject), 0u);
}

// An expired offer opens the notice over the stack; its close button dismisses it and then ends
// the flow; a swipe-down ends it once, too. A requested answer is dropped.
TEST_F(ShortlistDetailsTest, AnExpiredOfferShowsTheNoticeUntilItIsClosed) {
    // Both ways of closing run in the same fixture, so the count and the tracked events are reset
    // for each pass. The request log is not, which is fine because the expected number of answers
    // is zero throughout.
    for (const bool swipe : {false, true}) {
        SCOPED_TRACE(swipe ? "swipe down" : "close button");
        parent->finished = 0;
        tracking->clear();
        // The link asks to accept, and the flow still has to open the notice and leave that answer
        // unsent.
        const auto flow = startFlow(pendingOffer(2, now() - 1), ShortlistAction::accept);
        EXPECT_EQ(nav->viewControllers().size(), 1u) << "nothing pushed";
        // A fatal check, because closing the notice makes no sense if none is up.
        ASSERT_TRUE(nav->presentedViewController());
        EXPECT_TRUE(driver.exists("This offer has expired"));
        EXPECT_EQ(eventNames("screen_viewed", "screen_name"), std::vector<std::string>{"shortlist_expired"});
        if (swipe) {
            driver.dismissSheet();
        } else {
            driver.tap(driver.get("Close"));
        }
        // Waits for any end and then asks for exactly one. The notice must be gone by the time the
        // parent has been told.
        ASSERT_TRUE(waitUntil([&] { return parent->finished > 0; }, 10));
        EXPECT_EQ(parent->finished, 1);
        EXPECT_FALSE(nav->presentedViewController());
        EXPECT_EQ(requests(kAccept), 0u);
    }
}

}  // namespace

// A link can open an expired offer while a sheet is up: the notice shows over the sheet, and its
// close button takes the notice away alone.
TEST_F(ShortlistDetailsTest, OverASheetAlreadyUpTheNoticeShowsAndLeavesTheSheet) {
    // The steps of startFlow are written out here because the sheet has to be presented after the
    // window is shown and before the flow starts.
    nav->setViewControllers({lumaform::HostingScreenController::make(views::Text("tabs"))}, false);
    showWindow();
    auto sheet = lumaform::HostingScreenController::make(views::Text("A sheet already up"));
    nav->present(sheet, false);
    driver.settle();
    // The flow is given the navigation controller, which is already presenting. The notice
    // therefore has to be presented from the sheet, the topmost controller, and not from the one
    // passed in.
    auto flow = ShortlistDetailsCoordinator::make(nav, pendingOffer(2, now() - 1), std::nullopt);
    endTo(*flow);
    flow->start();
    driver.settle();
    mainQueue.runUntilIdle();
    driver.settle();

    // Looked up on the sheet and not on the navigation controller, whose presented controller is
    // still the sheet itself.
    const auto notice = sheet->presentedViewController();
    ASSERT_TRUE(notice) << "the notice is shown over the sheet";
    EXPECT_TRUE(driver.exists("This offer has expired"));
    EXPECT_EQ(parent->finished, 0);
    driver.tap(driver.get("Close"));
    ASSERT_TRUE(waitUntil([&] { return parent->finished > 0; }, 10));
    EXPECT_EQ(parent->finished, 1);
    // Comparing with the very same sheet object shows that closing removed the top presentation
    // alone and did not unwind the chain from the navigation controller.
    EXPECT_EQ(nav->presentedViewController(), sheet) << "the sheet it was shown over stays";
    EXPECT_FALSE(sheet->presentedViewController());
}
