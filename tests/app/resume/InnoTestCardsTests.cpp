// The online tests of the profile: which cards the results give, what a result card shows, and
// what a tap and a display record.
#include <gtest/gtest.h>

#include "NavigationRouter/NavigationRouter.h"
#include "app/resume/InnoTestCards.h"
#include "tests/app/profile/ProfileTestSupport.h"

namespace {

using kestrova::InnoTest;
using kestrova::InnoTestsResult;
using kestrova::InnoTestsSectionViewModel;
using kestrova::OrlennaState;
using kestrova::TavinState;

// 1 January 2026.
kestrova::ProtobufTimestamp stamp() { return kestrova::ProtobufTimestamp(foundation::Date::fromTimeIntervalSince1970(1'767'225'600)); }
// Dereferencing the parse result needs an address that parses, which this literal does.
foundation::URL page() { return *foundation::URL::fromString("https://tests.kestrova.test/result"); }

// Two values in a chosen order, 72 then 41: the result card test expects them back in this order
// as "72%" and "41%", so a card that sorted by name or dropped a row would fail there.
kestrova::OrlennaResult orlennaRecord() {
    return kestrova::OrlennaResult{{{"Autonomy", 72}, {"Recognition", 41}},
                                   stamp(),
                                   *foundation::URL::fromString("https://tests.kestrova.test/orlenna")};
}

// Records what the router is asked to open. The cards are not expected to open a test themselves:
// a tap is judged by the navigation action it sends.
class InnoTestCardsTest : public profiletest::ProfileTest {
protected:
    InnoTestCardsTest() {
        // Subscribed in the constructor, before a test shows a view, so that no tap's action is
        // missed and the vector keeps them in the order sent.
        env().router->action().sink([this](const kestrova::NavigationAction& action) { actions.push_back(action); }).store(subscriptions);
    }
    // "invitation orlenna", "result tavin", ... in the section's order.
    static std::vector<std::string> describe(const InnoTestsSectionViewModel& section) {
        std::vector<std::string> shown;
        for (const auto& card : section.cards.get()) {
            // A card is a variant: index 0 is an invitation, index 1 a result. The second branch
            // takes index 1 without asking, so a third kind of card would make std::get throw
            // here.
            if (const auto* invitation = std::get_if<0>(&card)) {
                shown.push_back("invitation " + (*invitation)->name);
            } else {
                shown.push_back("result " + std::get<1>(card)->name);
            }
        }
        return shown;
    }

    // Declared before the bag: members are destroyed in reverse order, so the bag goes while the
    // vector its sink writes to still exists.
    std::vector<kestrova::NavigationAction> actions;
    reactive::SubscriptionBag subscriptions;
};

TEST_F(InnoTestCardsTest, TheResultsGiveOneCardPerOfferedTestOrlennaFirst) {
    const kestrova::TavinResult tavin{"Coordinator", "You bring people together.", stamp(),
                                      *foundation::URL::fromString("https://tests.kestrova.test/tavin")};
    struct Case {
        const char* name;
        InnoTestsResult result;
        std::vector<std::string> cards;
    };
    // An empty state gives an invitation, a stored result gives a result card, and a disabled test
    // gives nothing, so two disabled tests leave the section empty.
    const std::vector<Case> cases{
        {"both offered, none taken", {OrlennaState::empty(), TavinState::empty()}, {"invitation Orlenna", "invitation Tavin"}},
        {"one taken, the other disabled", {OrlennaState::result(orlennaRecord()), TavinState::disabled()}, {"result Orlenna"}},
        {"both disabled", {OrlennaState::disabled(), TavinState::disabled()}, {}},
        {"one disabled, one taken", {OrlennaState::disabled(), TavinState::result(tavin)}, {"result Tavin"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(InnoTestsSectionViewModel(c.result)), c.cards);
    }
}

TEST_F(InnoTestCardsTest, AResultCardShowsItsValuesInOrderAndItsDate) {
    const auto card = kestrova::InnoTestProfileResultCardViewModel::orlenna(orlennaRecord());
    const auto* rows = std::get_if<0>(&card->result);
    // Fatal, because the next line dereferences the pointer, which is null if the card holds
    // another alternative than rows.
    ASSERT_TRUE(rows);
    EXPECT_EQ(*rows, (std::vector<std::pair<std::string, std::string>>{{"Autonomy", "72%"}, {"Recognition", "41%"}}));
    EXPECT_NE(card->completionDate.find("/26"), std::string::npos) << card->completionDate;
    // Both kinds of result card share one button title. The other card's own texts play no part
    // here, hence "a" and "b".
    EXPECT_EQ(card->seeResultButtonTitle, kestrova::InnoTestProfileResultCardViewModel::tavin(
                                              kestrova::TavinResult{"a", "b", stamp(), page()})
                                              ->seeResultButtonTitle);
    EXPECT_EQ(card->innoTest, InnoTest::orlenna(InnoTest::Destination::result));
}

TEST_F(InnoTestCardsTest, TapsOpenTheTestFromTheProfileAndDisplaysAreTrackedOncePerCard) {
    signInAs(testsupport::kDemoEmail);
    // One test not taken and one with a result, so a single section holds both kinds of card: the
    // invitation at index 0 and the result at index 1.
    auto section = std::make_shared<InnoTestsSectionViewModel>(InnoTestsResult{OrlennaState::empty(), TavinState::result(
        kestrova::TavinResult{"Coordinator", "You bring people together.", stamp(), page()})});
    show(views::UIHostingController::make(views::Node(kestrova::InnoTestsSectionView{section})));
    EXPECT_EQ(tracking->named("profile_test_card_display").size(), 2u);
    const auto invitation = std::get<0>(section->cards.get()[0]);
    EXPECT_EQ(invitation->duration, "10 minutes");
    driver.tap(driver.get("What drives you at work?"));
    driver.tap(driver.get("See my results"));
    // The actions are awaited on the main queue, and both must be in before they are read by index
    // below.
    ASSERT_TRUE(mainQueue.runUntil([&] { return actions.size() == 2; }, 30));
    // The last argument is true for a test opened from the profile; the feed's card, in the next
    // test, sends false.
    EXPECT_EQ(actions[0], kestrova::NavigationAction::innoTests(InnoTest::orlenna(InnoTest::Destination::test), true));
    EXPECT_EQ(actions[1], kestrova::NavigationAction::innoTests(InnoTest::tavin(InnoTest::Destination::result), true));
    EXPECT_EQ(tracking->named("inno_test_clicked").size(), 2u);
    // Shown again, the same cards do not count again.
    show(views::UIHostingController::make(views::Node(kestrova::InnoTestsSectionView{section})));
    EXPECT_EQ(tracking->named("profile_test_card_display").size(), 2u);
}

TEST_F(InnoTestCardsTest, TheFeedCardOpensTheTestOverTheTabsAndCountsItsDisplayOnce) {
    auto card = std::make_shared<kestrova::OrlennaCardViewModel>();
    // Two view models made apart compare equal, so equality goes by value and not by identity.
    EXPECT_EQ(*card, kestrova::OrlennaCardViewModel());
    // The same view model is put in two views in turn: the display counts once for the card, not
    // once for each view.
    show(views::UIHostingController::make(views::Node(kestrova::OrlennaCardView{card})));
    show(views::UIHostingController::make(views::Node(kestrova::OrlennaCardView{card})));
    EXPECT_EQ(tracking->named("feed_card_display").size(), 1u);
    driver.tap(driver.get("Take the test"));
    ASSERT_TRUE(mainQueue.runUntil([&] { return actions.size() == 1; }, 30));
    EXPECT_EQ(actions[0], kestrova::NavigationAction::innoTests(InnoTest::orlenna(InnoTest::Destination::test), false));
    EXPECT_EQ(tracking->named("inno_test_clicked").size(), 1u);
}

}  // namespace
