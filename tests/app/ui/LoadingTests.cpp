// Loading states, their content view and the shimmer.
#include <gmock/gmock.h>

#include "app/ui/AsyncContentView.h"
#include "tests/app/ui/ComponentFixture.h"
#include "tests/app/ui/TreeSearch.h"

namespace {

using namespace kestrova;
using lumaform::AlertBannerType;
using lumaform::AlertBannerViewModel;
using LoadingListState = LoadingState<std::vector<std::string>>;

// The case counts as well as the payload: loading and content holding the same list differ, and so
// do two errors with the same text but another banner type.
TEST(LoadingStateTest, EqualOnlyInTheSameCaseWithEqualPayloads) {
    const std::vector<std::string> items{"a", "b"};
    EXPECT_EQ(LoadingListState::loading(items), LoadingListState::loading(items));
    EXPECT_EQ(LoadingListState::content(items), LoadingListState::content(items));
    EXPECT_NE(LoadingListState::loading(items), LoadingListState::content(items));
    EXPECT_NE(LoadingListState::content(items), LoadingListState::content({"a"}));
    EXPECT_EQ(LoadingListState::error({"Down", AlertBannerType::error}), LoadingListState::error({"Down", AlertBannerType::error}));
    EXPECT_NE(LoadingListState::error({"Down", AlertBannerType::error}), LoadingListState::error({"Down", AlertBannerType::warning}));
    EXPECT_NE(LoadingListState::error({"Down", AlertBannerType::error}), LoadingListState::loading({}));
}

// The state binding belongs to the fixture and the view reads it, so a test changes the screen by
// setting it. Each run of the content builder is recorded in built, and each run of the retry
// handler in retries.
class AsyncContentTest : public uitest::ComponentTest {
protected:
    views::Binding<LoadingListState> state = views::Binding<LoadingListState>::variable(LoadingListState::loading({"placeholder 1", "placeholder 2"}));
    int retries = 0;
    std::vector<std::vector<std::string>> built;

    views::Node screen() {
        return views::Node(AsyncContentView<std::vector<std::string>>{
            state, [this] { ++retries; },
            [this](const std::vector<std::string>& rows) {
                built.push_back(rows);
                std::vector<views::Node> cells;
                // A row's text doubles as its identifier, which is how the tests look up a cell.
                for (auto& row : rows) cells.push_back(views::Button(views::Verbatim{row}, [] {}).accessibilityIdentifier(row));
                return views::VStack(cells);
            }});
    }
};

TEST_F(AsyncContentTest, PlaceholderContentIsBuiltFromThePlaceholderRedactedAndIgnoresTaps) {
    show(screen());
    ASSERT_FALSE(built.empty());
    // The last build is compared because the test does not fix how often the builder runs before
    // the screen settles.
    EXPECT_EQ(built.back(), (std::vector<std::string>{"placeholder 1", "placeholder 2"}));
    auto cell = driver.get("placeholder 1");
    EXPECT_TRUE(cell.isRedacted());
    EXPECT_FALSE(cell.isEnabled());
    // A disabled cell makes the driver throw, so the placeholder cannot be tapped by a test
    // unnoticed.
    EXPECT_THROW(driver.tap(cell), views::DriverError);

    state.set(LoadingListState::content({"Job A"}));
    driver.settle();
    EXPECT_FALSE(driver.get("Job A").isRedacted());
    EXPECT_TRUE(driver.get("Job A").isEnabled());
    EXPECT_FALSE(driver.exists("placeholder 1"));
}

TEST_F(AsyncContentTest, ErrorShowsTheBannerAndEachRetryTapRunsTheHandlerOnce) {
    // The error is set before the screen is shown. Otherwise the fixture's initial loading state
    // would build the placeholder rows and built would not be empty.
    state.set(LoadingListState::error({"The jobs could not be loaded", AlertBannerType::error}));
    show(screen());
    EXPECT_TRUE(built.empty()) << "an error never builds the content";
    EXPECT_TRUE(driver.findText("The jobs could not be loaded"));
    auto reload = driver.get("Reload");
    driver.tap(reload);
    // The handler just counts and leaves the state at error, so the Reload button is still there
    // for a second tap and the count reaches 2.
    driver.tap(driver.get("Reload"));
    EXPECT_EQ(retries, 2);
    EXPECT_TRUE(state.get().errorValue()) << "the view leaves the state to its owner";
}

// The body reads the binding itself, so setting loading later reaches the shimmer. The button's
// action copies the pointer and not the screen, and the counter it points to must outlive the
// hosting controller.
struct ShimmerScreen {
    views::Binding<bool> loading;
    int* taps;
    views::Node body() const {
        int* counter = taps;
        return views::Button(views::Verbatim{"Card"}, [counter] { ++*counter; })
            .accessibilityIdentifier("card")
            .apply(shimmer(loading.get()));
    }
};

TEST_F(AsyncContentTest, ShimmerPulsesWhileLoadingAndLeavesTheContentAloneOtherwise) {
    int taps = 0;
    auto loading = views::Binding<bool>::variable(false);
    auto hosting = show(views::Node(ShimmerScreen{loading, &taps}));
    auto card = driver.get("card");
    EXPECT_FALSE(card.isRedacted());
    // Without loading there is no opacity modifier in the tree at all, not one set to 1.
    EXPECT_TRUE(uitest::nodesWhere(hosting->host()->tree(), [](const views::Node& n) { return n.modifier("opacity"); }).empty());
    driver.tap(card);
    EXPECT_EQ(taps, 1);

    loading.set(true);
    driver.settle();
    // The card is looked up again so that the checks read the tree built after loading changed.
    card = driver.get("card");
    EXPECT_TRUE(card.isRedacted());
    EXPECT_THROW(driver.tap(card), views::DriverError);
    ASSERT_TRUE(views::lastAnimation());
    EXPECT_EQ(views::lastAnimation()->duration, 0.9);
    EXPECT_EQ(views::lastAnimation()->repeats, -1);
    EXPECT_TRUE(views::lastAnimation()->autoreverses);
    auto faded = uitest::nodesWhere(hosting->host()->tree(), [](const views::Node& n) { return n.modifier("opacity"); });
    // Exactly one opacity in the tree means the card fades as a whole, in contrast to the none
    // found before loading.
    ASSERT_EQ(faded.size(), 1u);
    EXPECT_EQ(faded[0].modifier("opacity")->number("value"), 1.0) << "animated from 0.4 to full opacity once on screen";
}

}  // namespace
