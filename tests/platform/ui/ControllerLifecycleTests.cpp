/*
 * These tests pin down the order of appearance callbacks and delegate messages when view
 * controllers are shown in a window, presented, embedded as children and dismissed. Recording
 * controllers write their callbacks into one shared log, and the tests compare that log with an
 * exact sequence after each step. Because a comparison covers everything logged so far, a test
 * clears the log before the step it wants to examine. Alerts and the system's browser, mail,
 * document and share controllers are driven through the calls that stand in for the user, and the
 * tests check whether each is still presented when its handler or delegate runs.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ui/SystemControllers.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIWindow.h"
#include "tests/platform/ui/Recorder.h"
#include "tests/support/VirtualMainQueue.h"

using ::testing::ElementsAre;
using namespace uitest;

namespace {

// Stands in for an app's answer to a swipe: `allow` decides the reply to the "should" question,
// and `calls` keeps the order in which the four messages arrive.
struct SwipeDelegate : ui::UIAdaptivePresentationControllerDelegate {
    bool allow = true;
    std::vector<std::string> calls;
    bool presentationControllerShouldDismiss(ui::UIPresentationController&) override {
        calls.push_back("should");
        return allow;
    }
    void presentationControllerWillDismiss(ui::UIPresentationController&) override { calls.push_back("will"); }
    void presentationControllerDidDismiss(ui::UIPresentationController&) override { calls.push_back("did"); }
    void presentationControllerDidAttemptToDismiss(ui::UIPresentationController&) override { calls.push_back("attempt"); }
};

class ControllerLifecycleTest : public ::testing::Test {
protected:
    // Declared first, so it is built before the window and controllers and destroyed after them.
    dispatch::VirtualMainQueue mainQueue;
    // Has to stay above `root`, whose initializer already passes this log on.
    Log log = makeLog();
    std::shared_ptr<ui::UIWindow> window = ui::UIWindow::make();
    std::shared_ptr<RecordingController> root = RecordingController::make("root", log);

    // Clearing at the end drops the root's own load and appearance entries, so a test that starts
    // here sees only what its own steps cause.
    void show() {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        log->clear();
    }
};

TEST_F(ControllerLifecycleTest, WindowShowsRootWithLoadBeforeAppearance) {
    window->setRootViewController(root);
    EXPECT_TRUE(log->empty()) << "nothing appears before the window is visible";
    window->makeKeyAndVisible();
    EXPECT_THAT(*log, ElementsAre("root.didLoad", "root.willAppear", "root.didAppear"));
    EXPECT_TRUE(window->isKeyWindow());
}

TEST_F(ControllerLifecycleTest, SheetKeepsPresenterOnScreenButFullScreenCoversIt) {
    show();
    auto sheet = RecordingController::make("sheet", log);
    bool completed = false;
    // The flag is checked right after the call, without running the queue, so even an animated
    // presentation is expected to complete before `present` returns.
    root->present(sheet, true, [&] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_EQ(sheet->modalPresentationStyle, ui::UIModalPresentationStyle::pageSheet);
    // The exact match also proves that the root logged nothing: under a page sheet it stays on
    // screen and gets no disappearance calls.
    EXPECT_THAT(*log, ElementsAre("sheet.didLoad", "sheet.willAppear", "sheet.didAppear"));
    EXPECT_EQ(window->topViewController(), sheet);
    log->clear();
    // Called on the presented controller itself, which presents nothing, so it takes itself away.
    // The full-screen half below dismisses from the presenter instead, covering both directions.
    sheet->dismiss(true);
    EXPECT_THAT(*log, ElementsAre("sheet.willDisappear", "sheet.didDisappear"));

    log->clear();
    auto cover = RecordingController::make("cover", log);
    cover->modalPresentationStyle = ui::UIModalPresentationStyle::fullScreen;
    root->present(cover, false);
    // The two sequences interleave: the presenter is told it will disappear before the cover even
    // loads, and both "did" calls wait until both "will" calls are done.
    EXPECT_THAT(*log, ElementsAre("root.willDisappear", "cover.didLoad", "cover.willAppear", "root.didDisappear",
                                  "cover.didAppear"));
    log->clear();
    root->dismiss(false);
    EXPECT_THAT(*log, ElementsAre("cover.willDisappear", "root.willAppear", "cover.didDisappear", "root.didAppear"));
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(ControllerLifecycleTest, PresentingTwiceFromTheSameControllerIsIgnored) {
    show();
    auto first = RecordingController::make("first", log);
    auto second = RecordingController::make("second", log);
    root->present(first, false);
    bool completed = false;
    root->present(second, false, [&] { completed = true; });
    // An ignored presentation also drops its completion, so a caller cannot count on it to learn
    // about the refusal.
    EXPECT_FALSE(completed);
    EXPECT_EQ(window->topViewController(), first);
    // Presenting from the presented one stacks.
    first->present(second, false);
    EXPECT_EQ(window->topViewController(), second);
    // Dismissing from the root takes both away.
    root->dismiss(false);
    EXPECT_EQ(window->topViewController(), root);
    // `second` was presented by `first`, not by the root, so an empty presenter here shows that
    // the dismissal unwound the whole stack and not just its lowest level.
    EXPECT_EQ(second->presentingViewController(), nullptr);
}

TEST_F(ControllerLifecycleTest, SwipeAwayAsksDelegateAndReportsDismissal) {
    show();
    auto sheet = RecordingController::make("sheet", log);
    auto delegate = std::make_shared<SwipeDelegate>();
    root->present(sheet, true);
    sheet->presentationController()->delegate = delegate;

    delegate->allow = false;
    EXPECT_FALSE(sheet->userSwipeToDismiss());
    // A refusal ends in "attempt" with neither "will" nor "did", so a delegate can tell a blocked
    // swipe from a real dismissal.
    EXPECT_THAT(delegate->calls, ElementsAre("should", "attempt"));
    EXPECT_EQ(window->topViewController(), sheet);

    // The matcher looks at the whole vector, so the two entries of the refused swipe must go
    // first.
    delegate->calls.clear();
    delegate->allow = true;
    EXPECT_TRUE(sheet->userSwipeToDismiss());
    EXPECT_THAT(delegate->calls, ElementsAre("should", "will", "did"));
    EXPECT_EQ(window->topViewController(), root);
}

TEST_F(ControllerLifecycleTest, FullScreenAndModalInPresentationCannotBeSwipedAway) {
    show();
    auto cover = RecordingController::make("cover", log);
    cover->modalPresentationStyle = ui::UIModalPresentationStyle::fullScreen;
    root->present(cover, false);
    EXPECT_FALSE(cover->userSwipeToDismiss());
    // The root ignores a second presentation while it still presents something, so the cover has
    // to leave before `locked` can be shown.
    root->dismiss(false);

    auto locked = RecordingController::make("locked", log);
    // The style is left at its default, the page sheet that can normally be swiped away, so the
    // flag alone accounts for the refusal.
    locked->isModalInPresentation = true;
    root->present(locked, false);
    EXPECT_FALSE(locked->userSwipeToDismiss());
    EXPECT_EQ(window->topViewController(), locked);
}

TEST_F(ControllerLifecycleTest, ChildAppearsWithItsParentAndWhenEmbeddedInAVisibleParent) {
    auto early = RecordingController::make("early", log);
    // The child is embedded before the window shows anything, so its appearance depends entirely
    // on the parent's.
    root->addChild(early);
    early->didMoveToParent(root);
    show();
    window->setRootViewController(nullptr);
    // The parent goes first in each phase, and the child's "will" still comes before the parent's
    // "did".
    EXPECT_THAT(*log, ElementsAre("root.willDisappear", "early.willDisappear", "root.didDisappear", "early.didDisappear"));
    log->clear();
    window->setRootViewController(root);
    auto late = RecordingController::make("late", log);
    root->addChild(late);
    late->didMoveToParent(root);
    // The log also holds the entries of the root and `early` appearing again, so this checks only
    // that both calls for `late` are present, not their order.
    EXPECT_THAT(*log, ::testing::IsSupersetOf({"late.willAppear", "late.didAppear"}));
    log->clear();
    late->removeFromParent();
    EXPECT_THAT(*log, ElementsAre("late.willDisappear", "late.didDisappear"));
    // Two children were added and one removed, which leaves `early`.
    EXPECT_EQ(root->children().size(), 1u);
}

TEST_F(ControllerLifecycleTest, AlertDismissesBeforeRunningTheChosenHandler) {
    show();
    auto alert = ui::UIAlertController::make("Delete?", "This cannot be undone");
    std::vector<std::string> events;
    // The handler looks at the alert's presenter at the moment it runs, which turns the order of
    // dismissal and handler into text that can be compared. It captures locals by reference, so
    // `alert` and `events` must outlive the action's use.
    auto destroy = ui::UIAlertAction::make("Delete", ui::UIAlertAction::Style::destructive, [&](ui::UIAlertAction&) {
        events.push_back(alert->presentingViewController() ? "handler while shown" : "handler after dismissal");
    });
    auto cancel = ui::UIAlertAction::make("Cancel", ui::UIAlertAction::Style::cancel);
    alert->addAction(cancel);
    alert->addAction(destroy);
    root->present(alert, true);
    EXPECT_EQ(alert->modalPresentationStyle, ui::UIModalPresentationStyle::overFullScreen);
    EXPECT_FALSE(alert->userSwipeToDismiss()) << "alerts are not swiped away";

    destroy->isEnabled = false;
    // The single entry expected in `events` at the end also proves that this refused selection did
    // not run the handler.
    EXPECT_FALSE(alert->select(destroy));
    destroy->isEnabled = true;
    EXPECT_TRUE(alert->select(destroy));
    EXPECT_THAT(events, ElementsAre("handler after dismissal"));
    EXPECT_EQ(window->topViewController(), root);
}

// One object plays all three delegate roles, so the messages of different system controllers land
// in a single list and their order can be checked together.
struct Finished : ui::SFSafariViewControllerDelegate, ui::MFMailComposeViewControllerDelegate, ui::UIDocumentPickerDelegate {
    std::vector<std::string> events;
    std::shared_ptr<ui::UIViewController> presenter;
    void safariViewControllerDidFinish(ui::SFSafariViewController& c) override {
        // A controller that still has a presenter counts as shown, so the text records whether
        // dismissal came before or after this message.
        events.push_back(std::string("browser finished ") + (c.presentingViewController() ? "shown" : "gone"));
    }
    void mailComposeControllerDidFinish(ui::MFMailComposeViewController& c, ui::MFMailComposeResult result,
                                        const std::optional<std::string>&) override {
        events.push_back(std::string("mail ") + (result == ui::MFMailComposeResult::sent ? "sent" : "other") +
                         (c.presentingViewController() ? " shown" : " gone"));
        // Mail is still presented when it reports, so the delegate has to dismiss it. Without this
        // the root would still be presenting, and the document picker's presentation would be
        // ignored.
        c.dismiss(true);
    }
    void documentPickerDidPickDocumentsAt(ui::UIDocumentPickerViewController&, const std::vector<foundation::URL>& urls) override {
        // Takes the first URL without a check, so the list must not be empty.
        events.push_back("picked " + urls.front().lastPathComponent());
    }
    void documentPickerWasCancelled(ui::UIDocumentPickerViewController&) override { events.push_back("picker cancelled"); }
};

TEST_F(ControllerLifecycleTest, SystemControllersRecordTheirInputAndReportHowTheyFinished) {
    show();
    auto finished = std::make_shared<Finished>();

    auto browser = std::make_shared<ui::SFSafariViewController>(*foundation::URL::fromString("https://example.org/terms"));
    browser->delegate = finished;
    root->present(browser, true);
    browser->finish();

    auto mail = std::make_shared<ui::MFMailComposeViewController>();
    mail->setToRecipients({"help@example.org"});
    mail->setSubject("Help");
    mail->mailComposeDelegate = finished;
    root->present(mail, true);
    mail->finish(ui::MFMailComposeResult::sent);

    auto picker = std::make_shared<ui::UIDocumentPickerViewController>(std::vector<std::string>{"com.adobe.pdf"}, true);
    picker->delegate = finished;
    root->present(picker, true);
    picker->pick({foundation::URL::fileURLWithPath("/tmp/resume.pdf")});

    std::optional<std::string> sharedTo;
    auto share = std::make_shared<ui::UIActivityViewController>(std::vector<std::any>{std::string("Look at this job")});
    share->completionWithItemsHandler = [&](std::optional<std::string> type, bool completed) {
        // An unfinished share becomes the text "not completed", which keeps it apart from a
        // handler that never ran and left `sharedTo` empty.
        sharedTo = completed ? type : std::optional<std::string>("not completed");
    };
    root->present(share, true);
    share->complete("com.apple.UIKit.activity.Mail", true);

    // The browser is already gone when its delegate hears of it, while mail is still shown and
    // waits for the delegate to dismiss it.
    EXPECT_THAT(finished->events, ElementsAre("browser finished gone", "mail sent shown", "picked resume.pdf"));
    EXPECT_EQ(sharedTo, "com.apple.UIKit.activity.Mail");
    EXPECT_EQ(std::any_cast<std::string>(share->activityItems().front()), "Look at this job");
    // Reaching the root again means that each of the four controllers was taken down, whether by
    // itself or by its delegate.
    EXPECT_EQ(window->topViewController(), root);
}

}  // namespace
