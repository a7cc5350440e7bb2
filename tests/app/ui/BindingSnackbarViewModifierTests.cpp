// The snackbar shown from a binding: it comes in above the content, and each snackbar leaves
// its own full delay after it came on screen, whatever came and went before it.
#include "app/ui/BindingSnackbarViewModifier.h"

#include <gtest/gtest.h>

#include "platform/views/Primitives.h"
#include "tests/app/ui/ComponentFixture.h"

namespace {

using kestrova::SnackbarViewModel;
using Type = SnackbarViewModel::SnackbarType;

class SnackbarBindingTest : public uitest::ComponentTest {
protected:
    views::Binding<std::optional<SnackbarViewModel>> snackbar =
        views::Binding<std::optional<SnackbarViewModel>>::variable(std::nullopt);

    // The modifier gets the animated form of the binding, so its own removal of the snackbar is
    // animated. The plain binding stays with the fixture for setting and reading.
    void showScreen(double delay) {
        show(kestrova::bindingSnackbar(views::VStack({views::TextVerbatim("Check your inbox")}), snackbar.animation(),
                                       delay));
    }
    // Settling lets the screen take up the new value, so that shown() can be asked straight
    // afterwards.
    void set(std::optional<SnackbarViewModel> value) {
        snackbar.set(std::move(value));
        driver.settle();
    }
    bool shown() const { return driver.exists("snack_bar"); }
};

// With a delay of 4, the snackbar is still there at 3.9 seconds and gone at 4.1. The margins on
// both sides keep the test off the exact moment.
TEST_F(SnackbarBindingTest, SnackbarLeavesDelaySecondsAfterItCameOnScreen) {
    showScreen(4);
    set(SnackbarViewModel{Type::positiveInformation, "E-mail sent"});
    ASSERT_TRUE(shown());
    EXPECT_EQ(driver.get("snack_bar").text(), "E-mail sent");
    driver.advance(3.9);
    EXPECT_TRUE(shown());
    driver.advance(0.2);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(snackbar.get().has_value());
    // The last animation recorded is the one of the removal, which shows that the value was
    // cleared through the animated binding.
    ASSERT_TRUE(views::lastAnimation());
    EXPECT_EQ(views::lastAnimation()->curve, "default");
    EXPECT_TRUE(driver.exists("Check your inbox"));
}

// The second snackbar comes on at 2 seconds and is due to leave at 6. It is checked at 4.05, after
// the first one's time, then at 5.95, and is gone at 6.05.
TEST_F(SnackbarBindingTest, AReplacingSnackbarGetsItsOwnFullTime) {
    showScreen(4);
    set(SnackbarViewModel{Type::information, "Sending"});
    driver.advance(2);
    set(SnackbarViewModel{Type::negativeInformation, "Not sent"});
    EXPECT_EQ(driver.get("snack_bar").text(), "Not sent");
    driver.advance(2.05);  // the first one's time is up: not the second's
    ASSERT_TRUE(shown());
    EXPECT_EQ(driver.get("snack_bar").text(), "Not sent");
    driver.advance(1.9);
    EXPECT_TRUE(shown());
    driver.advance(0.1);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(snackbar.get().has_value());
}

TEST_F(SnackbarBindingTest, AnEarlierSnackbarsRemovalLeavesALaterOneAlone) {
    // In each pass the first snackbar is taken away by hand at 1 second and the later one set at
    // 2. It must survive 4.05 and be gone by 6.05. With "First" again the two values have the same
    // text, so a removal that only compared texts would take the wrong one.
    for (const char* later : {"Second", "First"}) {  // the same text again is a new snackbar all the same
        SCOPED_TRACE(later);
        showScreen(4);
        set(SnackbarViewModel{Type::information, "First"});
        driver.advance(1);
        set(std::nullopt);
        EXPECT_FALSE(shown());
        driver.advance(1);
        set(SnackbarViewModel{Type::information, later});
        ASSERT_TRUE(shown());
        driver.advance(2.05);  // 4 seconds after the first came on screen
        EXPECT_TRUE(shown());
        driver.advance(2);
        EXPECT_FALSE(shown());
        EXPECT_FALSE(snackbar.get().has_value());
    }
}

// The content has zIndex 1 and the snackbar 2, so the snackbar stays in front while it slides and
// fades at the bottom edge.
TEST_F(SnackbarBindingTest, SnackbarLiesAboveTheContentAndMovesThroughTheBottomEdge) {
    showScreen(10);
    set(SnackbarViewModel{Type::information, "Saved"});
    EXPECT_NE(driver.dump().find("ZStack"), std::string::npos);
    EXPECT_NE(modifierUnder("kestrova::SnackbarView", "transition").find("move(bottom)+opacity"), std::string::npos)
        << modifierUnder("kestrova::SnackbarView", "transition");
    EXPECT_NE(modifierUnder("kestrova::SnackbarView", "zIndex").find("2"), std::string::npos);
    EXPECT_NE(modifierUnder("VStack", "zIndex").find("1"), std::string::npos);
}

}  // namespace
