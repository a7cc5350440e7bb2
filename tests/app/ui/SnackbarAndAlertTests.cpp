// The snackbar, its timing on the main queue's clock, and alert values.
#include <gmock/gmock.h>

#include "app/ui/AlertViewModel.h"
#include "app/ui/BindingSnackbarViewModifier.h"
#include "app/ui/SnackbarView.h"
#include "platform/views/Primitives.h"
#include "tests/app/ui/ComponentFixture.h"
#include "tests/app/ui/TreeSearch.h"

namespace {

using namespace kestrova;
using Type = SnackbarViewModel::SnackbarType;
using uitest::records;

// Checks the snackbar from both sides: as a modifier that shows and clears an optional value, and
// as a bare SnackbarView whose icon, colour and text layout are read from the tree. The test and
// the screen share one binding, so setting it shows the band and the end of the delay empties it
// again. Time passes only through the driver's clock, with no real waiting. Alert values are plain
// data and are tested without a screen.
class SnackbarTest : public uitest::ComponentTest {
protected:
    views::Binding<std::optional<SnackbarViewModel>> snackbar = views::Binding<std::optional<SnackbarViewModel>>::variable(std::nullopt);

    // Places a working button under the snackbar and gives the modifier a delay of 4 seconds, the
    // figure the timing test counts towards.
    struct Screen {
        views::Binding<std::optional<SnackbarViewModel>> snackbar;
        views::Node body() const {
            return bindingSnackbar(
                views::VStack({views::Button(views::Verbatim{"Resend"}, [] {}).accessibilityIdentifier("resend")}),
                snackbar, 4);
        }
    };
};

TEST_F(SnackbarTest, ShowsForItsDelayOnTheVirtualClockThenGoes) {
    show(views::Node(Screen{snackbar}));
    EXPECT_FALSE(driver.exists("snack_bar"));
    snackbar.set(SnackbarViewModel{Type::positiveInformation, "E-mail sent"});
    driver.settle();
    auto band = driver.get("snack_bar");
    EXPECT_EQ(band.text(), "E-mail sent");
    driver.tap(driver.get("resend"));  // the screen under it still works

    // 3.9 seconds is just short of the delay of 4, and the 0.1 that follows reaches it exactly, so
    // the two steps enclose the moment the band goes.
    driver.advance(3.9);
    EXPECT_TRUE(driver.exists("snack_bar")) << "still shown just before its delay";
    driver.advance(0.1);
    EXPECT_FALSE(driver.exists("snack_bar"));
    // The modifier empties the owner's binding as well as removing the band, so the owner can see
    // that the message is over.
    EXPECT_FALSE(snackbar.get());
    ASSERT_TRUE(views::lastAnimation());
    EXPECT_EQ(views::lastAnimation()->curve, "default");
}

TEST_F(SnackbarTest, BandHasTheKindsIconAndColourAndIsOneAccessibleElement) {
    struct Case {
        Type type;
        bool icon;
        std::string colour;
    };
    // Only plain information has the icon. It shares its colour with negative information, so the
    // icon is what sets those two apart.
    for (auto c : {Case{Type::information, true, "design 7"}, Case{Type::positiveInformation, false, "design 2"},
                   Case{Type::negativeInformation, false, "design 7"}}) {
        auto hosting = show(views::Node(SnackbarView{{c.type, ""}}));
        auto tree = hosting->host()->tree();
        EXPECT_EQ(uitest::nodesWhere(tree, [](const views::Node& n) { return n.kind() == "Image" && n.text() == "lumaform.26"; }).size(),
                  c.icon ? 1u : 0u);
        auto backgrounds = uitest::nodesOfKind(tree, "Color");
        // Exactly one Color node may exist; this makes sure that the one read below is the band's
        // background.
        ASSERT_EQ(backgrounds.size(), 1u);
        EXPECT_EQ(backgrounds[0].text(), c.colour);
        // Only the background runs into the bottom safe area; the padding checked below is
        // recorded on the band itself.
        EXPECT_THAT(records(backgrounds[0], "ignoresSafeArea"), ::testing::ElementsAre("ignoresSafeArea(edges: bottom)"));
        auto band = driver.get("snack_bar");
        EXPECT_THAT(records(band.node, "accessibilityElement"), ::testing::ElementsAre("accessibilityElement(children: ignore)"));
        EXPECT_THAT(records(band.node, "padding"), ::testing::ElementsAre("padding(top: 12, leading: 16, bottom: 12, trailing: 16)"));
    }
    EXPECT_EQ((SnackbarViewModel{Type::information, "Saved"}), (SnackbarViewModel{Type::information, "Saved"}));
    // The messages are equal and only the type differs, so the type has to take part in the
    // comparison.
    EXPECT_NE((SnackbarViewModel{Type::information, "Saved"}), (SnackbarViewModel{Type::negativeInformation, "Saved"}));
}

TEST_F(SnackbarTest, LongMessageWrapsLeadingAligned) {
    auto hosting = show(views::Node(SnackbarView{{Type::negativeInformation, std::string(300, 'x')}}));
    auto texts = uitest::nodesOfKind(hosting->host()->tree(), "Text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_THAT(records(texts[0], "multilineTextAlignment"), ::testing::ElementsAre("multilineTextAlignment(alignment: leading)"));
    // The text accepts the width it is offered and takes whatever height it needs. Together with
    // the missing line limit, this lets the 300 characters wrap instead of being cut off.
    EXPECT_THAT(records(texts[0], "fixedSize"), ::testing::ElementsAre("fixedSize(horizontal: false, vertical: true)"));
    EXPECT_TRUE(records(texts[0], "lineLimit").empty());
}

TEST(AlertViewModelTest, IdentityIsTitleThenMessageWhateverTheButtons) {
    AlertViewModel a{"A", std::nullopt, std::nullopt, std::nullopt};
    AlertViewModel ab{"A", "B", AlertButtonViewModel::cancel("OK"), std::nullopt};
    AlertViewModel ab2{"A", "B", AlertButtonViewModel::destructive("Delete"), AlertButtonViewModel::defaultButton("Keep")};
    EXPECT_EQ(a.id(), "A");
    EXPECT_EQ(ab.id(), "AB");
    // A missing message adds nothing, so the first id is just "A", while "A" and "B" join to "AB".
    // Alerts that differ only in their buttons therefore count as the same alert.
    EXPECT_EQ(ab.id(), ab2.id());
}

TEST(AlertViewModelTest, ButtonsKeepTheirRolesAndAlwaysHaveACallableAction) {
    int ran = 0;
    // No action is passed here, yet action() must still return something callable, so code
    // handling a tap can run it without a check.
    auto confirm = AlertButtonViewModel::cancel("Confirm");
    EXPECT_EQ(confirm.kind(), AlertButtonViewModel::Kind::cancel) << "a cancel button whose title reads like a confirmation";
    ASSERT_TRUE(confirm.action());
    confirm.action()();  // does nothing, and does not throw
    auto remove = AlertButtonViewModel::destructive("Delete", [&] { ++ran; });
    remove.action()();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(AlertButtonViewModel::defaultButton("Later").kind(), AlertButtonViewModel::Kind::defaultButton);
    // Fixes the number behind the enumerator, so adding or reordering kinds ahead of it makes this
    // test fail.
    EXPECT_EQ(static_cast<int>(AlertButtonViewModel::Kind::destructive), 2);
}

}  // namespace
