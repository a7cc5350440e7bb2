// A screen's declared sheet and alert while something else is presented over the screen: shown over
// it, and heard when they are taken down with it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ui/PresentationRule.h"
#include "platform/ui/SystemControllers.h"
#include "platform/ui/UIAlertController.h"
#include "tests/platform/views/SampleScreens.h"
#include "tests/support/ScreenFixture.h"

using ::testing::ElementsAre;
using namespace views;
using namespace samples;

namespace {

// Adds a web page controller to the screen fixture, to stand over a screen as something the screen
// did not declare itself.
class DeclaredPresentationTest : public ScreenTest {
protected:
    static std::shared_ptr<ui::SFSafariViewController> browser() {
        return std::make_shared<ui::SFSafariViewController>(*foundation::URL::fromString("https://www.kestrova.test/"));
    }
};

// A screen whose answer (a refusal) and details sheet come while the student looks at something else.
struct Profile {
    // The test keeps its own Profile after giving a copy to Node, yet drives the screen by setting
    // this flag and reads it back: copies of a State share one value.
    State<bool> refused{false};
    State<bool> details{false};
    Events events;
    Node body() const {
        // Copied to a local so the closure holds the list itself and not a pointer to this struct.
        auto e = events;
        return Text("Profile")
            .sheet(details.binding(), [] { return TextVerbatim("Details"); }, [e] { e->push_back("details closed"); })
            .alert(refused.binding(), AlertContent{"Refused", "", {}, true});
    }
};

TEST_F(DeclaredPresentationTest, AnAlertAskedForWhileABrowserIsUpShowsOverItAndClosesItsFlagWhenAnswered) {
    Profile profile{.events = makeEvents()};
    show(Node(profile));
    const auto page = browser();
    nav->present(page, false);
    driver.settle();

    profile.refused.set(true);
    driver.settle();
    const auto alert = std::dynamic_pointer_cast<ui::UIAlertController>(driver.topController());
    ASSERT_TRUE(alert) << driver.screenText();
    // The screen that declared the alert lies under the browser, so the alert has to be presented
    // by the controller on top, not by the navigation controller.
    EXPECT_EQ(alert->presentingViewController(), page) << "over the browser, not dropped under it";
    EXPECT_TRUE(*profile.refused);

    // The alert was declared without buttons, and it is answered by an "OK" all the same.
    driver.answerAlert("OK");
    EXPECT_FALSE(*profile.refused);
    EXPECT_EQ(driver.topController(), page);
}

TEST_F(DeclaredPresentationTest, ASheetAndAnAlertTakenDownWithWhatTheyWereShownOverClearTheirFlagsAndShowAgain) {
    Profile profile{.events = makeEvents()};
    show(Node(profile));
    nav->present(browser(), false);
    // Asked for while the browser is up, so the sheet goes over the browser and the alert comes
    // after both.
    profile.details.set(true);
    driver.settle();
    ASSERT_TRUE(driver.exists("Details")) << driver.screenText();
    profile.refused.set(true);
    driver.settle();

    // Everything over the screen goes, as a logout takes it.
    ui::takeDownAllOver(*nav, true, ui::OutlivingAlerts::go);
    driver.settle();
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    // Neither was closed by its own button or by its flag; being taken down from outside has to
    // write false back all the same, and to run the sheet's closing callback once.
    EXPECT_FALSE(*profile.refused);
    EXPECT_FALSE(*profile.details);
    EXPECT_THAT(*profile.events, ElementsAre("details closed"));

    // Setting the flag shows the sheet again because it really went back to false; one left at
    // true would see no change here.
    profile.details.set(true);
    driver.settle();
    EXPECT_TRUE(driver.exists("Details")) << "asked again, it shows again\n" << driver.screenText();
}

TEST_F(DeclaredPresentationTest, ASheetClosedByItsFlagTakesWhatWasShownOverItAndTellsItsOwner) {
    Profile profile{.events = makeEvents()};
    show(Node(profile));
    profile.details.set(true);
    driver.settle();
    // Whatever is on top now is the sheet's own controller, kept so that the browser can be
    // presented from it and not from the navigation controller.
    const auto sheet = driver.topController();
    const auto page = browser();
    bool finished = false;
    struct Finished : ui::SFSafariViewControllerDelegate {
        // A local struct cannot capture the test's variables, so it reaches the result through a
        // pointer, which stays valid because the flag outlives the checks.
        bool* finished;
        explicit Finished(bool* flag) : finished(flag) {}
        void safariViewControllerDidFinish(ui::SFSafariViewController&) override { *finished = true; }
    };
    // Held in a local until the test ends, so the delegate is alive when the browser goes, however
    // the page refers to it.
    const auto owner = std::make_shared<Finished>(&finished);
    page->delegate = owner;
    sheet->present(page, false);

    // Closing by the flag removes the sheet from below, with the browser still over it.
    profile.details.set(false);
    driver.settle();
    EXPECT_EQ(nav->presentedViewController(), nullptr) << "the sheet went, and the browser over it";
    EXPECT_TRUE(finished) << "the browser's owner heard it";
}

// A screen that asks for a confirmation, and whose details sheet can be asked for meanwhile.
struct Settings {
    // Declares an alert with two answers and a sheet on the same view; the alert holds back the
    // sheet when both are asked for.
    State<bool> confirming{false};
    State<bool> details{false};
    Events events;
    Node body() const {
        auto e = events;
        return Text("Settings")
            .sheet(details.binding(), [] { return TextVerbatim("Details"); })
            .alert(confirming.binding(),
                   AlertContent{"Delete?",
                                "",
                                {AlertButton::cancel("Cancel", [e] { e->push_back("cancelled"); }),
                                 AlertButton::destructive("Delete", [e] { e->push_back("deleted"); })},
                                true});
    }
};

TEST_F(DeclaredPresentationTest, AConfirmationTakenDownWithTheScreensHearsItsCancelAndWhatWaitedForItGoesToo) {
    Settings settings{.events = makeEvents()};
    show(Node(settings));
    settings.confirming.set(true);
    driver.settle();
    // The sheet is asked for while the alert is up, so its flag is true though nothing shows yet.
    settings.details.set(true);
    driver.settle();
    ASSERT_TRUE(std::dynamic_pointer_cast<ui::UIAlertController>(driver.topController())) << "the sheet waits for the answer\n"
                                                                                          << driver.screenText();

    // Even with stay, the declared confirmation goes down with the screens. Its cancel action runs
    // once, "deleted" does not, and both flags return to false.
    ui::takeDownAllOver(*nav, true, ui::OutlivingAlerts::stay);
    driver.settle();
    EXPECT_EQ(nav->presentedViewController(), nullptr) << driver.screenText();
    EXPECT_FALSE(*settings.confirming);
    // A flag left true here would describe a sheet that is neither shown nor waiting.
    EXPECT_FALSE(*settings.details) << "the sheet that waited went with it";
    EXPECT_THAT(*settings.events, ElementsAre("cancelled"));
}

TEST_F(DeclaredPresentationTest, ASheetAskedWhileAConfirmationWaitsShowsOnceItIsAnswered) {
    Settings settings{.events = makeEvents()};
    show(Node(settings));
    settings.confirming.set(true);
    driver.settle();
    settings.details.set(true);
    driver.settle();
    EXPECT_FALSE(driver.exists("Details")) << driver.screenText();

    driver.answerAlert("Delete");
    driver.settle();
    EXPECT_THAT(*settings.events, ElementsAre("deleted"));
    // The flag was not set a second time: the waiting request is carried out once the answer has
    // removed the alert, and the flag stays true with the sheet up.
    EXPECT_TRUE(driver.exists("Details")) << driver.screenText();
    EXPECT_TRUE(*settings.details);
}

}  // namespace
