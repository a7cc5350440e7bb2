// The selectable rows: their look in each state, read back from the screen's view tree.
#include "app/ui/CheckmarkCell.h"

#include <gtest/gtest.h>

#include "platform/views/Primitives.h"
#include "tests/app/ui/ComponentFixture.h"

namespace {

using kestrova::CheckmarkCell;

// Puts rows with each style on a screen and searches the printed view tree for the check image,
// border, badge and layout values that should be there. ChoiceScreen owns the one flag that a tap
// flips, so the first test can compare the same row before and after. Each lookup takes a new
// dump, which is why a check placed after a tap sees the redrawn row.
struct ChoiceScreen {
    views::State<bool> selected{false};
    views::Node body() const {
        // The button's closure outlives this call of body(), so it holds its own copy of the state
        // handle. Its set() has to reach the value that selected.get() reads at the next redraw.
        auto flag = selected;
        return views::VStack({views::Button(views::Verbatim{"Internship"}, [flag] {
                                  flag.set(!flag.get());
                              }).apply(kestrova::buttonStyle(CheckmarkCell{selected.get()}))});
    }
};

class CheckmarkCellTest : public uitest::ComponentTest {
protected:
    bool shows(const std::string& text) const { return driver.dump().find(text) != std::string::npos; }
};

TEST_F(CheckmarkCellTest, SelectingSwapsTheCheckAndThickensTheBorderWithTheSpring) {
    show(views::Node(ChoiceScreen{}));
    EXPECT_TRUE(shows("Image \"lumaform.25\""));
    EXPECT_NE(modifierUnder("Image \"lumaform.25\"", "foregroundColor").find("design 8"), std::string::npos);
    EXPECT_TRUE(shows(".stroke(color: design 10, lineWidth: 1)"));
    EXPECT_NE(
        modifierUnder("Text \"Internship\"", "frame").find("maxWidth: infinity, minHeight: 56, alignment: leading"),
        std::string::npos);

    driver.tap(driver.get("Internship"));
    EXPECT_TRUE(shows("Image \"lumaform.24\""));
    EXPECT_FALSE(shows("Image \"lumaform.25\""));
    EXPECT_NE(modifierUnder("Image \"lumaform.24\"", "foregroundColor").find("design 0"), std::string::npos);
    EXPECT_TRUE(shows(".stroke(color: design 0, lineWidth: 2)"));
    EXPECT_NE(modifierUnder("Text \"Internship\"", "foregroundColor").find("design 7"), std::string::npos);
    // The search starts at the stroke, so it finds the first animation recorded after the border
    // and skips those recorded earlier in the row.
    EXPECT_NE(
        modifierUnder(".stroke(color: design 0", "animation").find("interactiveSpring 0.15s damping 0.86 blend 0.25s"),
        std::string::npos);
    EXPECT_TRUE(shows(".background(color: design 13)"));
}

TEST_F(CheckmarkCellTest, GhostCounterShowsItsBadgeFromOneUp) {
    // 0 and 1 lie on either side of the badge's threshold, and -3 checks that a negative count is
    // hidden like zero.
    for (std::int64_t count : {0, 1, 12, -3}) {
        SCOPED_TRACE(count);
        show(views::VStack({views::Button(views::Verbatim{"Healthcare"}, [] {
                            }).apply(kestrova::buttonStyle(kestrova::GhostCounterCell{count}))}));
        const bool badge = count >= 1;
        const auto text = driver.screenText();
        // The closing parenthesis matters: with 12 the row reads "(Healthcare 12)", which a search
        // for "(Healthcare)" does not match.
        const std::string row = badge ? "(Healthcare " + std::to_string(count) + ")" : "(Healthcare)";
        EXPECT_NE(text.find(row), std::string::npos) << text;
        EXPECT_EQ(driver.dump().find("CounterSquare") != std::string::npos, badge);
        EXPECT_TRUE(shows("Image \"lumaform.1\""));
        EXPECT_TRUE(shows(".stroke(color: design 10, lineWidth: 1)")) << "never drawn selected";
    }
}

TEST_F(CheckmarkCellTest, RowWithoutBorderTakesTheCallersHeightAndPadding) {
    show(views::VStack({views::Button(views::Verbatim{"Nursing"}, [] {
                        }).apply(kestrova::buttonStyle(kestrova::CheckmarkCellWithoutBorder{true, 48, 12}))}));
    EXPECT_NE(modifierUnder("Text \"Nursing\"", "padding").find("edges: vertical, length: 12"), std::string::npos);
    EXPECT_NE(modifierUnder("Text \"Nursing\"", "frame").find("minHeight: 48"), std::string::npos);
    EXPECT_TRUE(shows("Image \"lumaform.24\""));
    // The row is built selected, so the missing border and background come from the style and not
    // from its state.
    EXPECT_FALSE(shows(".stroke("));
    EXPECT_FALSE(shows(".background("));
    driver.tap(driver.get("Nursing"));  // still the caller's button
}

}  // namespace
