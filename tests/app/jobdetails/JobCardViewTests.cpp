// The job card content as a person reads it on screen.
#include "app/jobs/JobCardView.h"

#include <gtest/gtest.h>

#include "platform/views/AsyncImage.h"
#include "tests/app/ui/ComponentFixture.h"

using kestrova::JobView;
using kestrova::JobViewModel;
using Visibility = JobViewModel::OfferVisibility;

namespace {

// Shows cards with an image loader under the test's control: it records each address asked for and
// answers from loadSucceeds, so logo handling is checked without a network.
class JobCardViewTest : public uitest::ComponentTest {
protected:
    JobCardViewTest() {
        // The completion runs inside the call, before the loader returns, so a card's logo has its
        // outcome without waiting on a queue. The null pointer returned means there is no running
        // load to hold on to.
        views::setImageLoader([this](const std::string& url, std::function<void(views::ImageLoadResult)> completion) {
            loads.push_back(url);
            completion(loadSucceeds ? views::ImageLoadResult{true, "image/png", 512, ""}
                                    : views::ImageLoadResult{false, "", 0, "not found"});
            return std::shared_ptr<void>();
        });
    }
    // The installed loader captures this fixture, so it has to be taken out before the fixture is
    // gone.
    ~JobCardViewTest() override { views::setImageLoader(nullptr); }

    // The smallest card: logo, four texts and a public offer, with the optional parts absent.
    // Tests copy it and set just the fields they are about.
    static JobViewModel model() {
        return JobViewModel::make(foundation::URL::fromString("https://logos.test/norvel.png"), "Data analyst intern",
                                  "Norvel", "Lyon, France", "Internship", Visibility::publicOffer(), std::nullopt,
                                  std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    }
    // The texts of the card in reading order, less the four of the text group.
    std::vector<std::string> footer() const {
        // Collects text-bearing elements and drops the first four. The min keeps the range valid
        // for a card with fewer: three texts give begin + 3, which is the end, so the result is
        // empty. Ten texts leave the last six.
        std::vector<std::string> texts;
        for (const auto& e : driver.elements()) {
            if (e.kind() == "Text" || e.kind() == "Label" || e.kind() == "TagView") texts.push_back(e.text());
        }
        return std::vector<std::string>(texts.begin() + std::min<std::size_t>(4, texts.size()), texts.end());
    }
    // The line is recognised by its shape name in the dump. This works only while no other part of
    // the card draws a Rectangle, which the plain card in the first test confirms.
    bool separatorShown() const { return driver.dump().find("Rectangle") != std::string::npos; }

    std::vector<std::string> loads;
    bool loadSucceeds = false;
};

TEST_F(JobCardViewTest, ShowsTheFourTextsUnderTheirIdentifiers) {
    show(views::Node(JobView{model()}));
    EXPECT_EQ(driver.get("job_card_title").text(), "Data analyst intern");
    EXPECT_EQ(driver.get("job_card_company_name").text(), "Norvel");
    EXPECT_EQ(driver.get("job_card_locations").text(), "Lyon, France");
    EXPECT_EQ(driver.get("contract_type").text(), "Internship");
    EXPECT_NE(driver.get("job_card_title").node.modifier("lineLimit"), nullptr);
    // The title may wrap onto a second line, while the company name below is held to one.
    EXPECT_EQ(driver.get("job_card_title").node.modifier("lineLimit")->arg("lines"), "2");
    EXPECT_EQ(driver.get("job_card_company_name").node.modifier("lineLimit")->arg("lines"), "1");
    EXPECT_TRUE(footer().empty()) << "no empty line stands in for absent texts";
    EXPECT_FALSE(separatorShown());
}

TEST_F(JobCardViewTest, TheFooterShowsWhatIsPresentInItsFixedOrder) {
    auto full = model();
    // A private offer without a school logo: its text alone must be enough for the first footer
    // entry.
    full.offerVisibility = Visibility::privateOffer(std::nullopt, "Exclusive offer for your school");
    full.partnerTag = "School partner";
    full.matchingCriteria = "Matches 3 of your criteria";
    full.applyTag = "Quick apply";
    full.publicationDate = "2 days ago";
    full.applicationDate = "Applied on 05/03/2024";
    full.isSperatorVisible = true;
    show(views::Node(JobView{full}));
    // The fields were set in this same order, but the order on screen is the view's. The offer
    // text leads and the application date closes.
    EXPECT_EQ(footer(), (std::vector<std::string>{"Exclusive offer for your school", "School partner",
                                                  "Matches 3 of your criteria", "Quick apply", "2 days ago",
                                                  "Applied on 05/03/2024"}));
    // Positions in the dump stand for the order on screen. If the line were missing, find would
    // return npos, the largest value: the first comparison would pass but the second would fail,
    // so the pair also proves that the line is there.
    const auto dump = driver.dump();
    EXPECT_LT(dump.find("School partner"), dump.find("Rectangle")) << "the line comes below the partner chip";
    EXPECT_LT(dump.find("Rectangle"), dump.find("Matches 3")) << "and above the other tags";
    EXPECT_NE(dump.find("lumaform.27"), std::string::npos) << "the criteria icon";
    EXPECT_NE(dump.find("lumaform.64"), std::string::npos) << "the apply icon";

    // Same six texts with the flag off: the line follows the flag and not the presence of tags
    // around it.
    auto withoutLine = full;
    withoutLine.isSperatorVisible = false;
    show(views::Node(JobView{withoutLine}));
    EXPECT_FALSE(separatorShown());
    EXPECT_EQ(footer().size(), 6u);

    // A separator with nothing after it still shows.
    auto lineOnly = model();
    lineOnly.partnerTag = "School partner";
    lineOnly.isSperatorVisible = true;
    show(views::Node(JobView{lineOnly}));
    EXPECT_TRUE(separatorShown());
}

TEST_F(JobCardViewTest, LogosFallBackToTheirPlaceholders) {
    auto card = model();
    // Both logos now have an address, and loadSucceeds is still false, so both loads fail and both
    // placeholders are due.
    card.offerVisibility = Visibility::privateOffer(foundation::URL::fromString("https://logos.test/school.png"),
                                                    "Exclusive offer for your school");
    show(views::Node(JobView{card}));
    EXPECT_EQ(loads, (std::vector<std::string>{"https://logos.test/norvel.png", "https://logos.test/school.png"}));
    const auto dump = driver.dump();
    EXPECT_NE(dump.find("company_placeholder"), std::string::npos) << dump;
    EXPECT_NE(dump.find("school_placeholder"), std::string::npos);

    auto noLogo = model();
    noLogo.companyLogoUrl.reset();
    // Forgets the two loads of the previous card, so that an empty list speaks for this card
    // alone.
    loads.clear();
    show(views::Node(JobView{noLogo}));
    EXPECT_TRUE(loads.empty()) << "nothing to load without an address";
    EXPECT_NE(driver.dump().find("company_placeholder"), std::string::npos);
    // The logo keeps its frame without an image, so the texts beside it do not depend on a logo
    // being there.
    EXPECT_NE(driver.get("job_card_logo").node.modifier("frame"), nullptr);

    auto localFile = model();
    // The list needs no second clear, since the card without a logo added nothing to it. An
    // address with a file scheme has to end at the placeholder without reaching the loader.
    localFile.companyLogoUrl = foundation::URL::fromString("file:///etc/passwd");
    show(views::Node(JobView{localFile}));
    EXPECT_TRUE(loads.empty()) << "only a web address is loaded";
    EXPECT_NE(driver.dump().find("company_placeholder"), std::string::npos);
}

}  // namespace
