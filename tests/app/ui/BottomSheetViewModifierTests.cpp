// The bottom sheet as a person uses it: opened by its screen, closed by Done, the backdrop or a
// drag of the header beyond 90 points; shorter drags spring back.
#include "app/ui/BottomSheetViewModifier.h"

#include <gtest/gtest.h>

#include "platform/views/Primitives.h"
#include "tests/app/ui/ComponentFixture.h"

namespace {

using kestrova::BottomSheetViewModifier;

// A small screen that owns the open state and hands the sheet a binding to it, so closing the
// sheet from inside changes the screen's own text.
struct PickerScreen {
    // Held through a shared pointer because the screen is copied into a node: the copy's Reset
    // button and the test then count on the same integer.
    std::shared_ptr<int> resets = std::make_shared<int>(0);
    bool doneButtonIsHidden = false;
    bool withTrailingButton = true;
    views::State<bool> isOpen{false};

    views::Node body() const {
        auto open = isOpen.binding();
        std::optional<BottomSheetViewModifier::HeaderButton> trailing;
        if (withTrailingButton) trailing = BottomSheetViewModifier::HeaderButton{"Reset", [r = resets] { ++*r; }};
        // The second text mirrors the state, which gives the tests a way to read whether the sheet
        // is open without looking at the sheet itself.
        return views::VStack({views::Button(views::Verbatim{"Choose categories"}, [open] { open.set(true); }),
                              views::TextVerbatim(isOpen.get() ? "Sheet open" : "Sheet closed")})
            .apply(
                kestrova::bottomSheet(open, "Job categories",
                                      views::VStack({views::TextVerbatim("Healthcare"), views::TextVerbatim("Retail")}),
                                      doneButtonIsHidden, trailing));
    }
};

class BottomSheetTest : public uitest::ComponentTest {
protected:
    // Keeps the counter before the screen is shown, since the test has no other way to reach the
    // shown copy. Options such as doneButtonIsHidden must be set before this call.
    void open(PickerScreen screen = {}) {
        resets = screen.resets;
        show(views::Node(screen));
        reopen();
    }
    // Taps the button only when the sheet is closed, so it can be called at the start of each step
    // whatever the last one left behind.
    void reopen() {
        if (!isOpen()) driver.tap(driver.get("Choose categories"));
        ASSERT_TRUE(isOpen());
    }
    bool isOpen() const { return driver.exists("Sheet open"); }
    // The header carries the drag; the driver reaches it through its title.
    views::Element header() const { return driver.get("bottom_sheet_title"); }
    // Returns the offset modifier as dumped text, so callers search it for a piece such as "y:
    // 40)".
    std::string sheetOffset() const { return modifierUnder("GeometryReader", "offset"); }

    std::shared_ptr<int> resets;
};

TEST_F(BottomSheetTest, OpenSheetShowsItsIdentifiedElementsAndDoneClosesItInTheSheetSpring) {
    open();
    EXPECT_NE(driver.dump().find("Text \"Job categories\" #bottom_sheet_title"), std::string::npos);
    EXPECT_EQ(driver.get("bottom_sheet_done_button").text(), "Done");
    EXPECT_EQ(driver.get("trainling_header_button").text(), "Reset");
    EXPECT_TRUE(driver.exists("Healthcare"));

    driver.tap(driver.get("bottom_sheet_done_button"));
    EXPECT_FALSE(isOpen());
    // isOpen() reads only the state, so the title is looked up as well to show that the sheet has
    // left the screen.
    EXPECT_FALSE(driver.exists("bottom_sheet_title"));
    ASSERT_TRUE(views::lastAnimation());
    EXPECT_EQ(*views::lastAnimation(), kestrova::bottomSheetAnimation());
    // Pins the spring's numbers; the line above only proves that closing uses the shared
    // animation, whatever its values are.
    EXPECT_EQ(kestrova::bottomSheetAnimation(), views::Animation::interactiveSpring(0.15, 0.86, 0.25));
}

// The limit itself does not close: 90 springs back and 91 closes. Only downward distance counts,
// so -200 leaves the sheet open although it is the longer way.
TEST_F(BottomSheetTest, ReleasingTheHeaderBeyondNinetyPointsClosesAndShorterDragsSpringBack) {
    open();
    struct Case {
        double dy;
        bool closes;
    };
    for (const Case& c : {Case{90, false}, Case{91, true}, Case{-200, false}, Case{5, false}, Case{250, true}}) {
        SCOPED_TRACE(c.dy);
        // Needed because the cases share one screen: after 91 has closed the sheet, the -200 case
        // would find no header to drag.
        reopen();
        driver.drag(header(), 0, c.dy);
        EXPECT_EQ(isOpen(), !c.closes);
        if (!c.closes) {
            EXPECT_NE(sheetOffset().find("y: 0)"), std::string::npos) << sheetOffset();
        }
    }
}

TEST_F(BottomSheetTest, SheetFollowsTheFingerDownwardsOnlyWhileDragging) {
    open();
    // A finger held on the header: the driver's drag runs from touch to release in one go.
    const auto changed = header().node.data().dragChanged;
    // Both handlers are taken from the header's node and called by hand, which allows a look at
    // the offset between touch and release.
    const auto ended = header().node.data().dragEnded;
    const views::CGPoint start{195, 500};
    // Moves the finger from y 500 to 540, a translation of 40 that the sheet follows one to one.
    changed({{0, 40}, start, {195, 540}, {0, 40}});
    driver.settle();
    EXPECT_NE(sheetOffset().find("y: 40)"), std::string::npos) << sheetOffset();
    // The finger is now 30 points above its start. The offset stops at 0 instead of going to -30.
    changed({{0, -30}, start, {195, 470}, {0, -30}});
    driver.settle();
    EXPECT_NE(sheetOffset().find("y: 0)"), std::string::npos) << "never moves up: " << sheetOffset();
    ended({{0, -30}, start, {195, 470}, {0, -30}});
    driver.settle();
    EXPECT_TRUE(isOpen());
}

TEST_F(BottomSheetTest, OnlyTheHeaderDragsAndTheTrailingButtonDoesNotClose) {
    open();
    // The content has no drag to perform, so the driver throws; a sheet that could be dragged
    // anywhere would let this call through.
    EXPECT_THROW(driver.drag(driver.get("Healthcare"), 0, 200), views::DriverError);
    EXPECT_TRUE(isOpen());
    driver.tap(driver.get("trainling_header_button"));
    // Exactly one run of the trailing button's action, and the sheet stays open because closing is
    // not part of that button.
    EXPECT_EQ(*resets, 1);
    EXPECT_TRUE(isOpen());
}

TEST_F(BottomSheetTest, TappingTheBackdropClosesTheSheet) {
    open();
    std::optional<views::Element> backdrop;
    // The sheet's own buttons close it too, so the backdrop has no number on screen; it still
    // takes a tap.
    for (const auto& e : driver.elements()) {
        // Picks the backdrop by being a plain colour that takes taps; colours that only paint are
        // not interactive and are passed over.
        if (e.source == views::Element::Source::node && e.node.kind() == "Color" && e.isInteractive()) backdrop = e;
    }
    ASSERT_TRUE(backdrop);
    EXPECT_NE(driver.dump().find("Color \"design 7 opacity 0.2\""), std::string::npos);
    driver.tap(*backdrop);
    EXPECT_FALSE(isOpen());
}

// Both buttons are optional parts of the sheet. Leaving them out must remove their elements
// altogether, while the content below the title stays.
TEST_F(BottomSheetTest, WithoutDoneOrTrailingButtonTheSheetEndsWithItsContentAndTheTitleStandsAlone) {
    PickerScreen screen;
    screen.doneButtonIsHidden = true;
    screen.withTrailingButton = false;
    open(screen);
    EXPECT_FALSE(driver.exists("bottom_sheet_done_button"));
    EXPECT_FALSE(driver.exists("trainling_header_button"));
    EXPECT_EQ(driver.dump().find("[hidden]"), std::string::npos) << "no invisible copy without a trailing button";
    EXPECT_TRUE(driver.exists("Retail"));
}

TEST_F(BottomSheetTest, SheetColourReachesTheBottomEdgeBelowTheSafeArea) {
    open();
    // The filler is as tall as the bottom safe-area inset, and the panel frame covers it.
    EXPECT_NE(modifierUnder("Color \"design 13\"", "frame").find("height: 34"), std::string::npos);
    // The frame is aligned to the bottom, so the sheet sits against the lower edge of its 878
    // points, and ignoring the bottom safe area lets it reach that edge.
    EXPECT_NE(modifierUnder("GeometryReader", "frame").find("height: 878, alignment: bottom"), std::string::npos)
        << modifierUnder("GeometryReader", "frame");
    EXPECT_NE(modifierUnder("GeometryReader", "ignoresSafeArea").find("edges: bottom"), std::string::npos);
}

TEST_F(BottomSheetTest, DoneTitleFollowsTheLanguage) {
    // The texts are swapped before the screen is shown, so the sheet is built in French from the
    // start. The button is still found by its identifier, which does not change with the language.
    env().localization = uitest::shippedTexts("fr");
    open();
    EXPECT_EQ(driver.get("bottom_sheet_done_button").text(), "Terminé");
}

}  // namespace
