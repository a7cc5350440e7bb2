// Pull to refresh: the trigger, the pinned badge and the header style.
#include <gmock/gmock.h>

#include "app/ui/RefreshableScrollView.h"
#include "platform/system/FeedbackGenerator.h"
#include "platform/views/Primitives.h"
#include "tests/app/ui/ComponentFixture.h"
#include "tests/app/ui/TreeSearch.h"

namespace {

using namespace kestrova;
using namespace kestrova::PullToRefresh::RefreshableKeyTypes;
using Style = BigTitleNavigationViewStyle;

// Feeds made-up marker positions to a RefreshableScrollView and reads back its rotation, frozen
// flag, header style and haptics. Most tests skip layout: pull() passes the two markers straight
// to update(), and the calls in a test form one gesture, so their order matters. The last test
// shows a whole screen and lets the driver do the pulling. The refreshing and style bindings are
// shared between test and view, so a test plays the owner by setting refreshing back to false.
class PullToRefreshTest : public uitest::ComponentTest {
protected:
    // The recorder is shared by the whole process, so events left by an earlier test would
    // otherwise be counted by haptics().
    PullToRefreshTest() { sysui::HapticRecorder::shared().clear(); }
    views::Binding<bool> refreshing = views::Binding<bool>::variable(false);
    views::Binding<Style> style = views::Binding<Style>::variable(Style::transluent);
    RefreshableScrollView view{refreshing, style, [] { return views::TextVerbatim("Feed"); }};

    // The content's marker at `y` below the fixed one.
    void pull(double y) const { view.update({PrefData{ViewType::movingView, {{0, y}, {390, 0}}}, PrefData{ViewType::fixedView, {}}}); }
    static size_t haptics() {
        size_t count = 0;
        for (auto& e : sysui::HapticRecorder::shared().events()) count += e.kind == "feedback" && e.style == "soft";
        return count;
    }
};

TEST_F(PullToRefreshTest, ArrowTurnsFromSixtyPercentOfTheThresholdToHalfATurn) {
    // With a threshold of 64 the turn starts at 0.6 * 64 = 38.4 and spreads 180 degrees over the
    // remaining 25.6. At 51.2 that is 12.8 / 25.6 = half way, so 90; past 64 it stays at 180.
    for (auto [offset, degrees] : std::vector<std::pair<double, double>>{{0, 0}, {38, 0}, {38.4, 0}, {51.2, 90}, {64, 180}, {200, 180}}) {
        EXPECT_DOUBLE_EQ(RefreshableScrollView::rotationFor(offset, 64), degrees) << offset;
    }
    pull(51.2);
    EXPECT_DOUBLE_EQ(view.rotation.get(), 90);
}

TEST_F(PullToRefreshTest, APullStoppingShortOfTheThresholdTriggersNothing) {
    pull(50);
    pull(0);
    EXPECT_FALSE(refreshing.get());
    EXPECT_EQ(haptics(), 0u);
}

TEST_F(PullToRefreshTest, CrossingTheThresholdTriggersOnceAndTheBadgePinsWhenReleased) {
    pull(30);
    pull(70);
    EXPECT_TRUE(refreshing.get());
    EXPECT_EQ(haptics(), 1u);
    EXPECT_FALSE(view.frozen.get()) << "still held past the threshold";
    for (double y : {90.0, 70.0, 100.0}) pull(y);
    EXPECT_EQ(haptics(), 1u) << "nothing more while refreshing";

    // The offset falls from 100 to 40, under 64, while refreshing is still true; that combination
    // is what sets frozen.
    pull(40);  // released: back above the threshold
    EXPECT_TRUE(view.frozen.get());
    refreshing.set(false);  // the owner's reload is over
    pull(0);
    EXPECT_FALSE(view.frozen.get());
}

TEST_F(PullToRefreshTest, ARefreshEndingBeforeTheUserLetsGoNeverPins) {
    pull(70);
    refreshing.set(false);
    // Moving from 70 to 80 starts beyond the threshold, so it is no new crossing and refreshing
    // stays false. The drop to 20 then finds no refresh running and nothing to pin.
    pull(80);
    pull(20);
    EXPECT_FALSE(view.frozen.get());
    EXPECT_FALSE(refreshing.get());
}

TEST_F(PullToRefreshTest, HeaderTurnsOpaqueOnceTheContentIsScrolledUnderIt) {
    pull(-20);
    EXPECT_EQ(style.get(), Style::opaque);
    // The switch lies between -16 and -10: at -16 the header is still opaque, at -10 it is
    // translucent again.
    pull(-16);
    EXPECT_EQ(style.get(), Style::opaque);
    pull(-10);
    EXPECT_EQ(style.get(), Style::transluent);
    view.update({});  // markers not laid out yet: both count as the zero rectangle
    EXPECT_EQ(view.scrollOffset.get(), 0);
    EXPECT_EQ(style.get(), Style::transluent);
}

struct FeedScreen {
    views::Binding<bool> refreshing;
    views::Binding<Style> style;
    views::Node body() const {
        return views::Node(RefreshableScrollView(refreshing, style, [] {
            return views::Button(views::Verbatim{"Job"}, [] {}).accessibilityIdentifier("job");
        }));
    }
};

TEST_F(PullToRefreshTest, PullingTheScreenShowsThePinnedSpinnerUntilTheOwnerIsDone) {
    auto hosting = show(views::Node(FeedScreen{refreshing, style}));
    // Reads the tree anew on each call. Unless exactly one offset View is found it gives nullopt,
    // which fails the comparison instead of reading a wrong node.
    auto badgeOffset = [&]() -> std::optional<double> {
        auto badges = uitest::nodesWhere(hosting->host()->tree(), [](const views::Node& n) {
            return n.kind() == "View" && n.modifier("offset");
        });
        if (badges.size() != 1) return std::nullopt;
        return badges[0].modifier("offset")->number("y");
    };
    EXPECT_EQ(badgeOffset(), -64.0) << "hidden above the content";
    EXPECT_EQ(uitest::nodesWhere(hosting->host()->tree(), [](const views::Node& n) { return n.text() == "system:arrow.down"; }).size(), 1u);

    driver.pullToRefresh();
    EXPECT_TRUE(refreshing.get());
    EXPECT_EQ(haptics(), 1u);
    EXPECT_EQ(uitest::nodesWhere(hosting->host()->tree(), [](const views::Node& n) { return n.text() == "system:arrow.down"; }).size(), 0u)
        << "the spinner replaces the arrow";
    auto guides = uitest::nodesWhere(hosting->host()->tree(), [](const views::Node& n) { return n.modifier("alignmentGuide"); });
    ASSERT_EQ(guides.size(), 1u);
    EXPECT_EQ(guides[0].modifier("alignmentGuide")->number("value"), -64) << "content pushed down under the pinned badge";
    EXPECT_EQ(badgeOffset(), 0.0) << "pinned at the top";
    EXPECT_TRUE(driver.exists("job"));

    refreshing.set(false);
    // Lets the screen take in the new value before its tree is read; the guides found earlier are
    // copies from the old tree and have to be collected again.
    driver.settle();
    guides = uitest::nodesWhere(hosting->host()->tree(), [](const views::Node& n) { return n.modifier("alignmentGuide"); });
    EXPECT_EQ(guides[0].modifier("alignmentGuide")->number("value"), 0);
    EXPECT_EQ(badgeOffset(), -64.0);
    EXPECT_EQ(style.get(), Style::transluent);
}

}  // namespace
