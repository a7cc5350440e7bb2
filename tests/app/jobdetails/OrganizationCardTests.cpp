/*
 * Builds organisation cards from their models, hosts them in the navigation stack and drives them
 * as a user would. The page address given to OrganizationViewModel::make decides whether a card
 * gets a link. showCards has to run before the driver reads or taps anything, as it fills the
 * stack and opens the window. Results are then read back from the screen, the stack, the tracked
 * events and the warnings, all of which the base fixture provides.
 */
#include <gtest/gtest.h>

#include "app/ui/OrganizationView.h"
#include "platform/lumaform/HostingScreenController.h"
#include "platform/views/Primitives.h"
#include "tests/app/jobdetails/JobDetailsEnvironmentTest.h"

using kestrova::ContentContext;
using kestrova::OrganizationView;
using kestrova::OrganizationViewModel;
using kestrova::TrackingEvent;
using Clicked = TrackingEvent::CompanyPageClickedContext;

namespace {

const auto kEventId = *foundation::UUID::fromString("6F1C7E2A-0000-4000-8000-0000000000E1");
// Given to the models and expected back unchanged in the tracked events.
const ContentContext kEventContext{ContentContext::Content::event(kEventId), ContentContext::Owner::none(), std::nullopt, true};

class OrganizationCardTest : public jobdetailstest::JobDetailsEnvironmentTest {
protected:
    // Replaces the whole stack with a single screen, without animation. The tests rely on this: a
    // stack of 1 means nothing was opened, 2 means a page was pushed.
    void showCards(std::vector<OrganizationViewModel> models) {
        std::vector<views::Node> cards;
        for (auto& model : models) cards.push_back(views::Node(OrganizationView{std::move(model)}));
        nav->setViewControllers({lumaform::HostingScreenController::make(views::VStack(std::move(cards)))}, false);
        showWindow();
    }
    std::size_t occurrences(const std::string& text, const std::string& part) const {
        std::size_t count = 0;
        // Moving on by one character also counts overlapping matches: "aa" is found twice in
        // "aaa".
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
        return count;
    }
};

}  // namespace

TEST_F(OrganizationCardTest, OnlyACardWithAPageLinksToItAndEachVisitIsTracked) {
    auto organiser = OrganizationViewModel::make("Veltrane", foundation::URL::fromString(platform.url("/fr/events")),
                                                 std::nullopt, Clicked::eventOrganiser, kEventContext);
    organiser.businessType = "Start Up";
    organiser.partnerTag = "Partner of your school";
    auto attending = OrganizationViewModel::make("Orlenna", std::nullopt, std::nullopt, Clicked::eventAttendingCompany,
                                                 kEventContext);
    showCards({organiser, attending});

    const auto tree = driver.dump();
    EXPECT_EQ(occurrences(tree, "job_details_company_button"), 1u) << tree;
    // The closing quote is part of the search, so a longer name such as lumaform.30 would not be
    // counted.
    EXPECT_EQ(occurrences(tree, "lumaform.3\""), 1u) << "one chevron, on the linked card";
    EXPECT_EQ(occurrences(tree, "Image \"company_placeholder\""), 2u) << "no logo: the placeholder";
    const auto text = driver.screenText();
    for (const char* expected : {"Veltrane", "Start Up", "Partner of your school", "Orlenna"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    }

    // The card without a page does nothing at all.
    EXPECT_THROW(driver.tap(driver.get("Orlenna")), views::DriverError);
    // The stack is checked as well as the error, to show that no page was opened.
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    // The push may be queued, so the main queue is emptied and the screen settled before the stack
    // is counted.
    driver.tap(driver.get("job_details_company_button"));
    mainQueue.runUntilIdle();
    driver.settle();
    ASSERT_EQ(nav->viewControllers().size(), 2u) << "the company page is pushed";
    driver.back();
    driver.settle();
    driver.tap(driver.get("job_details_company_button"));
    driver.settle();
    // Compares the complete list: going back and tapping again must add a second equal event, and
    // a stray one from the unlinked card would fail here.
    EXPECT_EQ(tracking->named("company_page_clicked"),
              (std::vector{TrackingEvent::companyPageClicked(Clicked::eventOrganiser, kEventContext),
                           TrackingEvent::companyPageClicked(Clicked::eventOrganiser, kEventContext)}));
}

TEST_F(OrganizationCardTest, APageThatIsNotAWebAddressGivesACardWithoutALink) {
    const auto model = OrganizationViewModel::make("Veltrane", foundation::URL::fromString("file:///etc/passwd"),
                                                   std::nullopt, Clicked::eventOrganiser, kEventContext);
    EXPECT_EQ(model.webViewModel, nullptr);
    // Exactly one warning is required before the first is read. It must name the scheme in quotes
    // but leave out the path.
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_NE(warnings()[0].find("\"file\""), std::string::npos) << "the scheme only";
    EXPECT_EQ(warnings()[0].find("/etc/passwd"), std::string::npos);
    // The model remains usable without its link: the card is still shown, just without the button.
    showCards({model});
    EXPECT_FALSE(driver.exists("job_details_company_button"));
}
