// The swipe tutorial row and the swipe reminder card.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/feed/SwipeJobCardView.h"
#include "app/feed/TutoSwipeView.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"
#include "tests/app/feed/FeedCardsTestSupport.h"

using kestrova::TutoSwipeView;

namespace {

// Reads the animation from the text dump of the last render, so the checks see what was drawn and
// not just the values the view holds.
class SwipeTutorialTest : public feedtest::FeedScreenTest {
protected:
    // The horizontal offset of the card, as the last render drew it.
    std::string cardOffset() {
        const auto dump = driver.dump();
        const auto card = dump.find("Text \"Card\"");
        const auto at = dump.rfind(".offset(", card);
        return at == std::string::npos ? "<none>" : dump.substr(at, dump.find(')', at) - at + 1);
    }
    bool rowColourIs(const views::Color& colour) {
        return driver.dump().find("Color \"" + colour.name + "\"") != std::string::npos;
    }
};

}  // namespace

TEST_F(SwipeTutorialTest, TheCardGoesRightBackLeftBackThenTellsTheHostOnce) {
    int finished = 0;
    show(views::Node(TutoSwipeView(views::TextVerbatim("Card"), 320, [&] { ++finished; })));
    EXPECT_EQ(cardTypes("feed_card_display"), std::vector<std::string>{"swipe"});

    struct Step {
        const char* offset;
        bool saveColour;
        bool deleteColour;
    };
    // One row per second. The card moves by half of the width, 320 / 2 = 160, and each side brings
    // the colour of its decision, which goes away when the card returns to the middle.
    const std::vector<Step> steps{{".offset(x: 160, y: 0)", true, false},
                                  {".offset(x: 0, y: 0)", false, false},
                                  {".offset(x: -160, y: 0)", false, true},
                                  {".offset(x: 0, y: 0)", false, false}};
    for (const auto& step : steps) {
        driver.advance(1.0);
        EXPECT_EQ(cardOffset(), step.offset);
        EXPECT_EQ(rowColourIs(lumaform::designColor(4)), step.saveColour) << step.offset;
        EXPECT_EQ(rowColourIs(views::Color::black()), step.deleteColour) << step.offset;
        EXPECT_EQ(finished, 0);
    }
    // The four moves take four seconds, and the host hears of the end one second after the last of
    // them.
    driver.advance(1.0);
    EXPECT_EQ(finished, 1) << "the host is told at the fifth second";
    driver.advance(5.0);
    EXPECT_EQ(finished, 1) << "later ticks never tell it again";

    hide();
    // This is a new view without a shared model, so unlike the reminder cards it reports its
    // display again.
    show(views::Node(TutoSwipeView(views::TextVerbatim("Card"), 320, [&] { ++finished; })));
    EXPECT_EQ(cardTypes("feed_card_display").size(), 2u) << "every appearance is reported";
}

TEST_F(SwipeTutorialTest, TicksBeforeTheStartDoNothing) {
    int finished = 0;
    const TutoSwipeView view(views::TextVerbatim("Card"), 320, [&] { ++finished; });
    // Seven ticks are more than the five that finish a running tutorial, so a view that counted
    // before being shown would have moved the card and called the host by now.
    for (int i = 0; i < 7; ++i) view.tick();
    EXPECT_EQ(view.animationCount.get(), 0);
    EXPECT_EQ(view.translationX.get(), 0);
    EXPECT_EQ(finished, 0);
}

TEST_F(SwipeTutorialTest, TheSwipeReminderCardTakesTheSchemeColour) {
    for (const auto scheme : {views::ColorScheme::light, views::ColorScheme::dark}) {
        show(views::Node(kestrova::SwipeJobCardView{kestrova::SwipeJobCardViewModel()})
                 .environment([scheme](views::EnvironmentValues& values) { values.colorScheme = scheme; }));
        ASSERT_TRUE(driver.exists("swipe_job_card_view"));
        EXPECT_TRUE(driver.findText("Swipe to sort").has_value());
        const auto colour = lumaform::designColor(scheme == views::ColorScheme::light ? 7 : 9).name;
        EXPECT_NE(driver.dump().find(".background(color: " + colour + ")"), std::string::npos) << colour;
    }
}
