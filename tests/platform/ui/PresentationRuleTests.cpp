// Where a presentation goes up and what taking presentations down leaves, and who hears it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/PresentationRule.h"
#include "platform/ui/SystemControllers.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "tests/support/VirtualMainQueue.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using Heard = std::shared_ptr<std::vector<std::string>>;

// The owner of one presentation: what it hears, in the order every owner heard it.
class Owner : public ui::UIAdaptivePresentationControllerDelegate, public ui::SFSafariViewControllerDelegate {
public:
    Owner(std::string name, Heard heard) : name_(std::move(name)), heard_(std::move(heard)) {}
    void presentationControllerDidDismiss(ui::UIPresentationController&) override { heard_->push_back(name_); }
    void safariViewControllerDidFinish(ui::SFSafariViewController&) override { heard_->push_back(name_); }

private:
    std::string name_;
    Heard heard_;
};

class PresentationRuleTest : public ::testing::Test {
protected:
    PresentationRuleTest() {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }

    // A sheet over whatever is up, whose owner is `name`.
    std::shared_ptr<ui::UINavigationController> sheet(const std::string& name) {
        auto shown = ui::UINavigationController::make(std::make_shared<ui::UIViewController>());
        own(*shown, name);
        EXPECT_TRUE(ui::presentOverTopMost(*root, shown, false));
        return shown;
    }
    std::shared_ptr<ui::UIAlertController> alert(const std::string& name) {
        auto shown = ui::UIAlertController::make("", name);
        own(*shown, name);
        EXPECT_TRUE(ui::presentOverTopMost(*root, shown, false));
        return shown;
    }
    // A question whose asker hears its cancel, or its other button chosen.
    std::shared_ptr<ui::UIAlertController> question(const std::string& name) {
        auto shown = ui::UIAlertController::make("", name);
        shown->addAction(ui::UIAlertAction::make("Cancel", ui::UIAlertAction::Style::cancel,
                                                 [h = heard, name](ui::UIAlertAction&) { h->push_back(name + " cancelled"); }));
        shown->addAction(ui::UIAlertAction::make("Delete", ui::UIAlertAction::Style::destructive,
                                                 [h = heard, name](ui::UIAlertAction&) { h->push_back(name + " chosen"); }));
        EXPECT_TRUE(ui::presentOverTopMost(*root, shown, false));
        return shown;
    }
    // The app's own alert, which outlives the screens.
    std::shared_ptr<ui::UIAlertController> sessionAlert(const std::string& name) {
        auto shown = ui::UIAlertController::make("", name);
        shown->outlivesScreens = true;
        own(*shown, name);
        EXPECT_TRUE(ui::presentOverTopMost(*root, shown, false));
        return shown;
    }
    std::shared_ptr<ui::SFSafariViewController> browser(const std::string& name, bool present = true) {
        auto shown = std::make_shared<ui::SFSafariViewController>(*foundation::URL::fromString("https://www.kestrova.test/"));
        owners.push_back(std::make_shared<Owner>(name, heard));
        shown->delegate = owners.back();
        if (present) {
            EXPECT_TRUE(ui::presentOverTopMost(*root, shown, false));
        }
        return shown;
    }
    void own(ui::UIViewController& controller, const std::string& name) {
        owners.push_back(std::make_shared<Owner>(name, heard));
        controller.presentationController()->delegate = owners.back();
    }
    std::shared_ptr<ui::UIViewController> topMost() { return ui::topMostPresenter(*root); }

    dispatch::VirtualMainQueue mainQueue;
    std::shared_ptr<ui::UIWindow> window = ui::UIWindow::make();
    std::shared_ptr<ui::UINavigationController> root =
        ui::UINavigationController::make(std::make_shared<ui::UIViewController>());
    Heard heard = std::make_shared<std::vector<std::string>>();
    std::vector<std::shared_ptr<Owner>> owners;
};

TEST_F(PresentationRuleTest, APresentationAskedOfAScreenUnderOthersGoesOverTheTopMostOne) {
    const auto filters = sheet("filters");
    const auto page = browser("page");
    EXPECT_EQ(page->presentingViewController(), filters);

    // Asked of the screen inside the root's stack, under both.
    const auto refusal = ui::UIAlertController::make("", "refused");
    ASSERT_TRUE(ui::presentOverTopMost(*root->viewControllers().front(), refusal, true));
    EXPECT_EQ(refusal->presentingViewController(), page);
    EXPECT_EQ(topMost(), refusal);

    // On screen already, or none: nothing changes.
    EXPECT_FALSE(ui::presentOverTopMost(*root, page, true));
    EXPECT_FALSE(ui::presentOverTopMost(*root, nullptr, true));
    EXPECT_EQ(topMost(), refusal);
}

TEST_F(PresentationRuleTest, TakingOnePresentationDownTakesWhatIsOverItAndTellsTheirOwnersOnly) {
    const auto under = sheet("under");
    const auto closing = sheet("closing");
    browser("page over it");
    sheet("sheet over the page");

    bool completed = false;
    // Asked of the screen inside the sheet: the sheet goes.
    ui::takeDown(*closing->viewControllers().front(), true, [&] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_EQ(topMost(), std::shared_ptr<ui::UIViewController>(under)) << "what it was shown over stays";
    EXPECT_THAT(*heard, ElementsAre("sheet over the page", "page over it")) << "its own owner closed it";

    // Not up: only the completion.
    completed = false;
    ui::takeDown(*closing, true, [&] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_EQ(topMost(), std::shared_ptr<ui::UIViewController>(under));
}

TEST_F(PresentationRuleTest, TakingAllDownTakesTheScreensQuestionsAndLeavesOnlyTheAppsOwnUnlessItGoesToo) {
    struct Case {
        const char* name;
        std::vector<std::string> shown;  // "sheet", "alert", "question" (with a cancel button), "session" or "browser", bottom first
        ui::OutlivingAlerts alerts;
        std::size_t left;  // how many of them stay up, from the bottom
        std::vector<std::string> heard;
    };
    const std::vector<Case> cases = {
        {"nothing asks", {"sheet", "browser"}, ui::OutlivingAlerts::stay, 0, {"1 browser", "0 sheet"}},
        {"an alert over a sheet", {"sheet", "alert"}, ui::OutlivingAlerts::stay, 0, {"1 alert", "0 sheet"}},
        {"a question hears its cancel", {"sheet", "question"}, ui::OutlivingAlerts::stay, 0, {"1 question cancelled", "0 sheet"}},
        {"the app's own alert stays", {"sheet", "session"}, ui::OutlivingAlerts::stay, 2, {}},
        {"what is over it goes", {"sheet", "session", "browser"}, ui::OutlivingAlerts::stay, 2, {"2 browser"}},
        {"a logout", {"sheet", "session", "browser"}, ui::OutlivingAlerts::go, 0, {"2 browser", "1 session", "0 sheet"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        heard->clear();
        std::vector<std::shared_ptr<ui::UIViewController>> up;
        for (const auto& kind : c.shown) {
            const auto name = std::to_string(up.size()) + " " + kind;
            if (kind == "sheet") up.push_back(sheet(name));
            if (kind == "alert") up.push_back(alert(name));
            if (kind == "question") up.push_back(question(name));
            if (kind == "session") up.push_back(sessionAlert(name));
            if (kind == "browser") {
                // Asked while the app's own alert is up, it could not be shown: it was up before it.
                up.push_back(browser(name, false));
                up.back()->modalPresentationStyle = ui::UIModalPresentationStyle::pageSheet;
                ui::topMostPresenter(*root)->present(up.back(), false);
            }
        }
        ui::takeDownAllOver(*root->viewControllers().front(), true, c.alerts);
        EXPECT_EQ(topMost(), c.left == 0 ? std::shared_ptr<ui::UIViewController>(root) : up[c.left - 1]);
        EXPECT_EQ(*heard, c.heard);
        ui::takeDownAllOver(*root, false, ui::OutlivingAlerts::go);
    }
    heard->clear();
    ui::takeDownAllOver(*root, true, ui::OutlivingAlerts::go);
    EXPECT_THAT(*heard, IsEmpty()) << "nothing up, nobody told";
}

TEST_F(PresentationRuleTest, ANoticeThatBelongsToNoScreenIsShownAgainOverWhatIsUpOnceTheScreensPresentationsGo) {
    struct Case {
        const char* name;
        bool behindAQuestion;  // asked while a screen's question was up over the sheet: it waited
        bool closedByItsFlow;  // the sheet under it closed by its own flow, not everything taken down
        ui::OutlivingAlerts alerts;
        bool shownAgain;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"a link over a sheet", false, false, ui::OutlivingAlerts::stay, true, {"sheet"}},
        {"waiting behind a screen's question",
         true,
         false,
         ui::OutlivingAlerts::stay,
         true,
         {"question cancelled", "sheet"}},
        {"the sheet it is over closed by its flow", false, true, ui::OutlivingAlerts::stay, true, {}},
        {"a logout", false, false, ui::OutlivingAlerts::go, false, {"notice", "sheet"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        heard->clear();
        const auto filters = sheet("sheet");
        if (c.behindAQuestion) question("question");
        const auto notice = ui::UIAlertController::make("", "notice");
        notice->belongsToNoScreen = true;
        notice->addAction(ui::UIAlertAction::make("OK", ui::UIAlertAction::Style::defaultStyle));
        own(*notice, "notice");
        ASSERT_TRUE(ui::presentOverTopMost(*root, notice, false));
        if (c.closedByItsFlow) {
            ui::takeDown(*filters, false);
        } else {
            ui::takeDownAllOver(*root, false, c.alerts);
        }
        EXPECT_EQ(*heard, c.heard);
        EXPECT_EQ(topMost(), c.shownAgain ? std::shared_ptr<ui::UIViewController>(notice)
                                          : std::shared_ptr<ui::UIViewController>(root));
        if (!c.shownAgain) continue;
        EXPECT_EQ(notice->presentingViewController(), std::shared_ptr<ui::UIViewController>(root));
        // Still a question: what arrives now waits for its answer, and shows once it is answered.
        const auto page = browser("page", false);
        ASSERT_TRUE(ui::presentOverTopMost(*root, page, false));
        EXPECT_EQ(topMost(), std::shared_ptr<ui::UIViewController>(notice));
        ASSERT_TRUE(notice->select(notice->actions().front()));
        EXPECT_EQ(page->presentingViewController(), std::shared_ptr<ui::UIViewController>(root));
        ui::takeDownAllOver(*root, false, ui::OutlivingAlerts::go);
    }
}

TEST_F(PresentationRuleTest, WhatArrivesWhileAnAlertWaitsShowsOnceItIsAnsweredOverWhateverIsUpThen) {
    const auto filters = sheet("filters");
    const auto asked = question("delete?");
    const auto page = std::make_shared<ui::SFSafariViewController>(*foundation::URL::fromString("https://www.kestrova.test/"));
    bool shown = false;
    ASSERT_TRUE(ui::presentOverTopMost(*root, page, true, [&] { shown = true; }));
    EXPECT_EQ(topMost(), std::shared_ptr<ui::UIViewController>(asked)) << "nothing goes over the question";
    EXPECT_FALSE(shown);
    EXPECT_TRUE(ui::isShownOrWaiting(*page));
    EXPECT_FALSE(ui::presentOverTopMost(*root, page, true)) << "asked twice, it waits once";

    // Answered: the action first, then what waited, over the sheet the question was shown over.
    ASSERT_TRUE(asked->select(asked->actions().back()));
    EXPECT_THAT(*heard, ElementsAre("delete? chosen"));
    EXPECT_TRUE(shown);
    EXPECT_EQ(page->presentingViewController(), filters);

    // A question its own asker takes down lets what waited for it go on too.
    const auto again = question("again?");
    const auto notice = ui::UIAlertController::make("", "notice");
    ASSERT_TRUE(ui::presentOverTopMost(*root, notice, true));
    ui::takeDown(*again, true);
    EXPECT_EQ(notice->presentingViewController(), page);
}

TEST_F(PresentationRuleTest, WhatWaitedForAQuestionGoesWithItWhenEverythingIsTakenDown) {
    question("delete?");
    const auto waiting = browser("page", false);
    ASSERT_TRUE(ui::presentOverTopMost(*root, waiting, true));
    ui::takeDownAllOver(*root, true, ui::OutlivingAlerts::stay);
    EXPECT_THAT(*heard, ElementsAre("delete? cancelled", "page")) << "each owner hears it";
    EXPECT_EQ(topMost(), std::shared_ptr<ui::UIViewController>(root));
    EXPECT_FALSE(ui::isShownOrWaiting(*waiting));

    // The app's own alert, asked while a screen's question was up, is shown once that question goes.
    question("leave?");
    const auto session = ui::UIAlertController::make("", "session");
    session->outlivesScreens = true;
    ASSERT_TRUE(ui::presentOverTopMost(*root, session, true));
    ui::takeDownAllOver(*root, true, ui::OutlivingAlerts::stay);
    EXPECT_EQ(topMost(), std::shared_ptr<ui::UIViewController>(session));

    // Nothing is shown over it, nor waits for it: its answer ends what it would be shown over.
    heard->clear();
    EXPECT_FALSE(ui::presentOverTopMost(*root, browser("late page", false), true));
    EXPECT_FALSE(ui::presentOverTopMost(*root, ui::UIAlertController::make("", "late"), true));
    EXPECT_EQ(topMost(), std::shared_ptr<ui::UIViewController>(session));
    EXPECT_THAT(*heard, IsEmpty());
}

}  // namespace
