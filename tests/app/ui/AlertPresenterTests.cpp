// The alert presenter: the value held in the screen's binding is shown as a system alert, with
// its buttons by role, and the binding is emptied whichever way the alert closes.
#include "app/ui/AlertPresenter.h"

#include <gtest/gtest.h>

#include "platform/views/Primitives.h"
#include "tests/app/ui/ComponentFixture.h"

namespace {

using kestrova::AlertButtonViewModel;
using kestrova::AlertPresentationForm;
using kestrova::AlertViewModel;

// The binding is the link between the test and the presenter: tests fill it through present() and
// read it back after an answer to see that it was emptied.
class AlertPresenterTest : public uitest::ComponentTest {
protected:
    views::Binding<std::optional<AlertViewModel>> alertViewModel =
        views::Binding<std::optional<AlertViewModel>>::variable(std::nullopt);

    // The screen goes up before the value is set, so the alert comes from the change of the
    // binding. One binding serves the whole test, so an alert has to be answered before the next
    // call; otherwise the new screen would start with the old value.
    void present(AlertViewModel value, AlertPresentationForm form = AlertPresentationForm::actions) {
        show(kestrova::alert(views::VStack({views::TextVerbatim("Start")}), alertViewModel, form));
        alertViewModel.set(std::move(value));
        driver.settle();
    }
    // Reads whatever layer is on top, so the titles are an alert's buttons only while an alert is
    // up. They come in the order shown, which the comparisons rely on.
    std::vector<std::string> buttons() const {
        std::vector<std::string> titles;
        for (const auto& e : driver.topLayer().content) titles.push_back(e.text());
        return titles;
    }
    // Follows alertAction on each element without a check, so it may be called only while an alert
    // is the top layer.
    std::vector<ui::UIAlertAction::Style> styles() const {
        std::vector<ui::UIAlertAction::Style> out;
        for (const auto& e : driver.topLayer().content) out.push_back(e.alertAction->style);
        return out;
    }
};

AlertViewModel update(std::optional<AlertButtonViewModel> primary, std::optional<AlertButtonViewModel> secondary,
                      std::optional<std::string> message = "A new version is available.") {
    return AlertViewModel{"Update", std::move(message), std::move(primary), std::move(secondary)};
}

// The two forms agree except when there is a secondary button and no primary: the actions form
// shows "Later", the item form falls back to "OK". With neither button, both forms show a single
// "OK".
TEST_F(AlertPresenterTest, ButtonsFollowTheValueInEachForm) {
    const auto primary = AlertButtonViewModel::defaultButton("Update now");
    const auto secondary = AlertButtonViewModel::cancel("Later");
    struct Case {
        std::optional<AlertButtonViewModel> primary, secondary;
        AlertPresentationForm form;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {primary, secondary, AlertPresentationForm::actions, {"Update now", "Later"}},
        {primary, secondary, AlertPresentationForm::item, {"Update now", "Later"}},
        {primary, std::nullopt, AlertPresentationForm::actions, {"Update now"}},
        {primary, std::nullopt, AlertPresentationForm::item, {"Update now"}},
        {std::nullopt, std::nullopt, AlertPresentationForm::actions, {"OK"}},
        {std::nullopt, std::nullopt, AlertPresentationForm::item, {"OK"}},
        {std::nullopt, secondary, AlertPresentationForm::actions, {"Later"}},
        {std::nullopt, secondary, AlertPresentationForm::item, {"OK"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.shown) +
                     (c.form == AlertPresentationForm::item ? " item" : " actions"));
        present(update(c.primary, c.secondary), c.form);
        // Stops the test if no alert came up, since buttons() and answerAlert() below would
        // otherwise work on the screen's own content.
        ASSERT_EQ(driver.topLayer().heading, "alert");
        EXPECT_EQ(driver.topLayer().title, "Update");
        EXPECT_EQ(buttons(), c.shown);
        // Taps the first button of each case, which includes the "OK" that no button of the value
        // stands behind. That one must empty the binding too.
        driver.answerAlert(c.shown.front());
        EXPECT_FALSE(alertViewModel.get().has_value());
        // The alert must really be gone, not just the value, or the next case would be presented
        // over it.
        EXPECT_NE(driver.topLayer().heading, "alert");
    }
}

// The action writes to a local vector by reference, and the comparison right after the tap shows
// that it ran exactly once and before answerAlert() returned.
TEST_F(AlertPresenterTest, RolesFollowTheKindsAndTappingRunsTheActionThenClearsTheBinding) {
    std::vector<std::string> taps;
    present(update(AlertButtonViewModel::destructive("Delete", [&] { taps.push_back("delete"); }),
                   AlertButtonViewModel::cancel("Keep")));
    // Styles are compared in button order: the primary's destructive style first, then the
    // secondary's cancel.
    EXPECT_EQ(styles(), (std::vector{ui::UIAlertAction::Style::destructive, ui::UIAlertAction::Style::cancel}));
    driver.answerAlert("Delete");
    EXPECT_EQ(taps, std::vector<std::string>{"delete"});
    EXPECT_FALSE(alertViewModel.get().has_value());

    // A button without an action closes the alert all the same.
    present(update(AlertButtonViewModel::defaultButton("Fine"), std::nullopt));
    EXPECT_EQ(styles(), std::vector{ui::UIAlertAction::Style::defaultStyle});
    driver.answerAlert("Fine");
    EXPECT_FALSE(alertViewModel.get().has_value());
}

// Uses key-like texts for both the title and the button, so a lookup in either place would change
// what is shown. A missing message reads as an empty string, not as some default text.
TEST_F(AlertPresenterTest, TextsShowVerbatimAndWithoutAMessageTheTitleStandsAlone) {
    // A text that is also a localization key is not looked up: the view model localized it.
    present(AlertViewModel{"done_button_title", std::nullopt,
                           AlertButtonViewModel::defaultButton("reload_button_title"), std::nullopt});
    EXPECT_EQ(driver.topLayer().title, "done_button_title");
    EXPECT_EQ(driver.topLayer().message, "");
    EXPECT_EQ(buttons(), std::vector<std::string>{"reload_button_title"});
    // Closes the first alert so that the second present() starts from an empty binding.
    driver.answerAlert("reload_button_title");

    present(update(AlertButtonViewModel::defaultButton("OK"), std::nullopt, "Try again later."));
    EXPECT_EQ(driver.topLayer().message, "Try again later.");
}

}  // namespace
