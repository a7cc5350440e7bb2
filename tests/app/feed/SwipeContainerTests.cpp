// The swipe container around a feed card, driven like a finger would.
#include "app/feed/SwipeContainer.h"

#include "app/jobs/JobAdCardView.h"
#include "app/jobs/JobAdCardViewModel.h"

#include <gtest/gtest.h>

#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "platform/system/FeedbackGenerator.h"
#include "platform/views/AsyncImage.h"
#include "platform/views/Primitives.h"
#include "tests/app/ui/ComponentFixture.h"

using kestrova::SwipeContainerView;
using kestrova::SwipeDirection;
using Key = kestrova::KeyValueStorage::Key;

namespace {

// Half of this width is the limit for a decision, so with 300 a drag must pass 150 points.
constexpr double kWidth = 300;

// Shows a swipe row around a plain text card and records both halves of a swipe: the direction
// when the decision is taken, and again when the row runs the report it was given. Keeping the two
// lists apart lets the tests see a delay between them.
class SwipeContainerTest : public uitest::ComponentTest {
protected:
    // Storage in memory starts without any explanation marked as seen, so the first swipe each way
    // is really the first. The haptic recorder is shared between tests and must be emptied here
    // for the counts to start at zero.
    SwipeContainerTest() {
        env().userDefaults = std::make_shared<kestrova::KeyValueStorage>(kestrova::KeyValueStorage::inMemory());
        sysui::HapticRecorder::shared().clear();
    }
    // The image loader is set for the whole process by the job ad test, so it is taken away again
    // before another test can meet it.
    ~SwipeContainerTest() override { views::setImageLoader(nullptr); }

    // Starts a fresh row with empty lists, but leaves the stored explanation flags and the haptic
    // events alone. A test can therefore show a second row and see it behave as one whose
    // explanation was already given.
    std::shared_ptr<views::UIHostingController> showRow(bool displayExplanation) {
        reported.clear();
        decided.clear();
        SwipeContainerView row(views::TextVerbatim("Data analyst intern").accessibilityIdentifier("card"), kWidth,
                               recordingDecision(), displayExplanation);
        return hosting = show(views::Node(row));
    }
    // Notes each decision when it is made, and its report when the row runs it.
    SwipeContainerView::Decision recordingDecision() {
        return [this](SwipeDirection direction) -> std::function<void()> {
            decided.push_back(direction);
            return [this, direction] { reported.push_back(direction); };
        };
    }
    views::Element card() const { return driver.get("card"); }
    // Gives -1 when the modifier or its argument is absent, so that a missing offset or opacity is
    // not mistaken for a real value of 0.
    double cardModifier(const char* name, const char* arg) const {
        const auto* record = card().node.modifier(name);
        return record ? record->number(arg).value_or(-1) : -1;
    }
    std::string rowBackground() const {
        const auto& row = hosting->host()->tree().children().at(0);
        const auto* background = row.modifier("background");
        return background ? background->arg("color") : "";
    }
    // Counts from the start of the test and not per row, because showing a row does not clear the
    // recorder.
    int rigidTaps() const {
        int count = 0;
        for (const auto& e : sysui::HapticRecorder::shared().events()) {
            if (e.generator == "impact" && e.kind == "feedback" && e.style == "rigid") ++count;
        }
        return count;
    }

    std::vector<SwipeDirection> decided;
    std::vector<SwipeDirection> reported;
    std::shared_ptr<views::UIHostingController> hosting;
};

// The limit is strict on both sides: with a width of 300, a drag of 150 springs back and one of
// 151 decides. The vertical part is ignored, so 40 across and 400 down is still a short drag.
TEST_F(SwipeContainerTest, OnlyADragBeyondHalfTheWidthDecides) {
    struct Case {
        double dx, dy;
        std::optional<SwipeDirection> decided;
    };
    const std::vector<Case> cases = {
        {kWidth / 2, 0, std::nullopt},  // exactly half springs back
        {kWidth / 2 + 1, 0, SwipeDirection::right},
        {-kWidth / 2 - 1, 0, SwipeDirection::left},
        {-kWidth / 2, 0, std::nullopt},
        {20, 0, std::nullopt},     // under 30 points the gesture never starts
        {40, 400, std::nullopt},   // mostly vertical: only the horizontal part counts
    };
    // A running total, raised only for decided cases, to match the haptic count that goes on
    // across rows.
    int taps = 0;
    for (const auto& c : cases) {
        showRow(false);
        driver.drag(card(), c.dx, c.dy);
        const auto label = std::to_string(c.dx) + "," + std::to_string(c.dy);
        if (c.decided) {
            ++taps;
            EXPECT_EQ(reported, std::vector{*c.decided}) << label;
            // The card ends one full width beyond where the finger left it: a drag of 151 gives
            // 151 + 300 = 451, and -151 gives -451.
            const double outside = c.dx + (*c.decided == SwipeDirection::right ? kWidth : -kWidth);
            EXPECT_EQ(cardModifier("offset", "x"), outside) << "the card leaves the row: " << label;
        } else {
            EXPECT_TRUE(reported.empty()) << label;
            EXPECT_EQ(cardModifier("offset", "x"), 0) << "the card is back in place: " << label;
        }
        EXPECT_EQ(cardModifier("opacity", "value"), 1) << "no explanation allowed, no fade: " << label;
        EXPECT_EQ(rigidTaps(), taps) << "one rigid haptic per decided swipe: " << label;
    }
    EXPECT_EQ(cardModifier("dragGesture", "minimumDistance"), 30);
}

TEST_F(SwipeContainerTest, TheRowTakesTheColourOfTheComingDecisionPast30Points) {
    const std::vector<std::pair<double, std::string>> cases = {
        {31, lumaform::designColor(4).name}, {-31, "black"}, {30, lumaform::designColor(19).name},
        {-30, lumaform::designColor(19).name}, {0, lumaform::designColor(19).name}};
    // The row is driven directly without being shown. It has no decision callback, and none is
    // needed: the only drag that ends here is 31 points, far below the 150 that would decide.
    SwipeContainerView row(views::Node(), kWidth, nullptr, true);
    for (const auto& [dx, colour] : cases) {
        // The colour changes strictly past 30 points, so 31 and -31 take a decision's colour while
        // 30 and -30 keep the neutral one. The vertical 5 has no influence.
        row.dragChanged({dx, 5});
        EXPECT_EQ(row.backgroundColor().name, colour) << dx;
    }
    row.dragEnded(31);
    EXPECT_EQ(row.backgroundColor().name, lumaform::designColor(19).name) << "a short drag springs back";
}

TEST_F(SwipeContainerTest, TheFirstSwipeEachWayExplainsForThreeSecondsThenReports) {
    showRow(true);
    driver.drag(card(), 200, 0);
    EXPECT_TRUE(env().userDefaults->getBool(Key::swipeLikeExplaned)) << "recorded before it is on screen";
    EXPECT_FALSE(env().userDefaults->getBool(Key::swipeDeleteExplaned));
    EXPECT_EQ(cardModifier("opacity", "value"), 0) << "the card fades out";
    const auto message = driver.get("job_card_swipe_explanation_message");
    EXPECT_EQ(message.text(), "Saved! Find this offer in My jobs.");
    EXPECT_EQ(rowBackground(), lumaform::designColor(19).name);
    EXPECT_NE(driver.dump().find("job_ad_save"), std::string::npos);

    // The decision is taken at the swipe, while the report it returned waits for the explanation
    // to end. That is why decided is filled here and reported is still empty.
    EXPECT_EQ(decided, std::vector{SwipeDirection::right}) << "the host takes the decision at the swipe";
    // The two steps close in on the limit: nothing after 2.9 seconds, the report once 2.9 + 0.1 =
    // 3 have passed.
    driver.advance(2.9);
    EXPECT_TRUE(reported.empty());
    driver.advance(0.1);
    EXPECT_EQ(reported, std::vector{SwipeDirection::right});
    EXPECT_EQ(decided.size(), 1u);

    // The second swipe that way reports at once, still fading the card.
    showRow(true);
    driver.drag(card(), 200, 0);
    // The clock is not advanced here, so the report came with the swipe itself. The flag stored by
    // the first row is what makes this one skip the message.
    EXPECT_EQ(reported, std::vector{SwipeDirection::right});
    EXPECT_EQ(cardModifier("opacity", "value"), 0);
    EXPECT_FALSE(driver.exists("job_card_swipe_explanation_message"));

    // The other direction has its own explanation.
    showRow(true);
    driver.drag(card(), -200, 0);
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(driver.get("job_card_swipe_explanation_message").text(),
              "Dismissed! We will show you fewer offers like this one.");
    EXPECT_TRUE(env().userDefaults->getBool(Key::swipeDeleteExplaned));
    driver.advance(3);
    EXPECT_EQ(reported, std::vector{SwipeDirection::left});
}

TEST_F(SwipeContainerTest, LeavingTheScreenDoesNotCancelTheDelayedReport) {
    showRow(true);
    driver.drag(card(), -200, 0);
    nav->setViewControllers({views::UIHostingController::make(views::TextVerbatim("Elsewhere"))}, false);
    // With the other screen in place, this drops the test's own hold on the row's screen. The
    // pending report must still run, or a swipe made just before leaving would be lost.
    hosting.reset();
    driver.settle();
    driver.advance(3);
    EXPECT_EQ(reported, std::vector{SwipeDirection::left});
}

TEST_F(SwipeContainerTest, ARowWithoutExplanationsNeverTouchesTheFlags) {
    // Works on a copy of the storage whose two accessors only count. The reader answers false,
    // meaning not yet explained, so a row that did look would also start an explanation and delay
    // its report.
    auto defaults = std::make_shared<kestrova::KeyValueStorage>(*env().userDefaults);
    int touches = 0;
    defaults->getBool = [&](Key) { return ++touches, false; };
    defaults->setBool = [&](bool, Key) { ++touches; };
    env().userDefaults = defaults;
    showRow(false);
    driver.drag(card(), 200, 0);
    driver.drag(card(), -200, 0);
    EXPECT_EQ(touches, 0);
    EXPECT_EQ(reported.size(), 2u);
}

TEST_F(SwipeContainerTest, AJobAdCardIsSwipedByItsCell) {
    // The loader fails at once with an offline result, so the card's image needs no network and
    // leaves nothing pending.
    views::setImageLoader([](const std::string&, std::function<void(views::ImageLoadResult)> completion) {
        completion({false, "", 0, "offline"});
        return std::shared_ptr<void>();
    });
    auto card = kestrova::JobAdCardViewModel::placeholder();
    show(views::Node(SwipeContainerView(views::Node(kestrova::JobAdCardView{card}), kWidth, recordingDecision(), false)));
    // The drag starts on the element that the job ad card names itself, not on one added by the
    // test, which shows that the card's own content lets the gesture through to the row.
    driver.drag(driver.get("jobad_card_view_cell"), -200, 0);
    EXPECT_EQ(reported, std::vector{SwipeDirection::left});
}

}  // namespace
