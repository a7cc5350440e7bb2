// The job details header: its locations, badges, facts, company line and layout.
#include <gtest/gtest.h>

#include "app/jobdetails/JobDetailsHeaderLocationView.h"
#include "app/jobdetails/JobDetailsHeaderView.h"
#include "app/jobdetails/JobDetailsHeaderViewModel.h"
#include "platform/views/AsyncImage.h"
#include "models/SharedModels/Shortlist.h"
#include "tests/app/jobdetails/JobDetailsTestSupport.h"
#include "tests/app/ui/ComponentFixture.h"
#include "tests/app/ui/TreeSearch.h"

namespace {

using namespace kestrova;
using namespace jobdetailstest;
using Location = JobDetailsHeaderLocationViewModel;
using Response = JobDetailsHeaderViewModel::Data::ShorlistResponse;

// Fixes the clock to referenceNow(), so that relative wordings such as "Published 2 days ago" come
// out the same on any day, and replaces the image loader with one that records each URL and then
// fails. Tests read loadedImages to learn which logos a header asked for, and look for placeholder
// images because no logo ever arrives.
class HeaderTest : public uitest::ComponentTest {
protected:
    HeaderTest() {
        env().date = [] { return referenceNow(); };
        // Logos never load: the placeholders stay, and nothing leaves the machine.
        views::setImageLoader([this](const std::string& url, std::function<void(views::ImageLoadResult)> completion) {
            // The URL is recorded before the failure is reported, and the completion runs
            // synchronously inside the call. A test can therefore compare loadedImages right after
            // show(), without waiting.
            loadedImages.push_back(url);
            completion({false, "", 0, "no images in tests"});
            return std::shared_ptr<void>();
        });
    }
    // The loader lambda captures this fixture, so it has to be taken out before the fixture goes.
    // Left in place, a later image request would write into a destroyed loadedImages.
    ~HeaderTest() override { views::setImageLoader(nullptr); }

    // Goes through Data::make with the default school, so badge texts in these tests name
    // "Lakeside Business School" and the school logo is the one from school().
    std::shared_ptr<JobDetailsHeaderViewModel> header(const JobAdModel& ad) {
        return std::make_shared<JobDetailsHeaderViewModel>(JobDetailsHeaderViewModel::Data::make(ad, school()));
    }
    // The count adds up over a test rather than per tap, which is why the company line test
    // compares it with the number of the visit.
    std::size_t tracked(const std::string& name) const {
        return analytics->named(name).size();
    }

    std::vector<std::string> loadedImages;
};

// The number of places picks the variant: no place gives Zero, one gives One, and more give Many
// with its count and its fold label. A place reads "city (country)" when it has a city and just
// the country otherwise, so Lyon in France and a bare Spain join into "Lyon (France), Spain".
TEST_F(HeaderTest, LocationsBecomeOneLineAListOrNothing) {
    struct Case {
        const char* name;
        std::vector<kestrova::Location> places;
        Location::Type type;
        std::string accessibilityLabel;
    };
    auto withRegions = place("France", "Paris");
    // Both region fields are filled in to prove that they reach neither the visible line nor the
    // accessibility label, which stay at "Paris (France)".
    withRegions.state = "Ile-de-France";
    withRegions.subState = "Paris 8e";
    const std::vector<Case> cases = {
        {"none", {}, Location::Zero{}, ""},
        {"country alone, no brackets", {place("Germany")}, Location::One{Location::icon, "Germany"},
         "Work location: Germany"},
        {"city and bracketed country on one line, regions never shown", {withRegions},
         Location::One{Location::icon, "Paris (France)"}, "Work location: Paris (France)"},
        {"several, in the ad's order",
         {place("France", "Lyon"), place("Spain")},
         Location::Many{Location::icon, "Lyon (France), Spain", "2 locations", "Hide locations"},
         "Work location: Lyon (France), Spain"},
    };
    for (const auto& c : cases) {
        // The location model is built straight from the places, without a header around it. It
        // must start folded whatever its variant.
        const Location model(c.places);
        EXPECT_EQ(model.type, c.type) << c.name;
        EXPECT_EQ(model.accessibilityLabel, c.accessibilityLabel) << c.name;
        EXPECT_FALSE(model.isExpanded.get()) << c.name;
    }
}

// Folded, the control reads "2 locations" and the joined list is absent from the screen. Unfolded,
// the list appears and the same control reads "Hide locations". The accessibility label names both
// places throughout, so folding hides nothing from someone who listens to the screen.
TEST_F(HeaderTest, SeveralLocationsUnfoldAndFoldWithTheSameAccessibilityLabel) {
    auto model = std::make_shared<Location>(std::vector{place("France", "Lyon"), place("France", "Nantes")});
    show(views::Node(JobDetailsHeaderLocationView{model}));
    EXPECT_FALSE(driver.exists("Lyon (France), Nantes (France)"));
    // The line's one control is the unfold button.
    ASSERT_EQ(driver.interactiveElements().size(), 1u);
    EXPECT_EQ(driver.interactiveElements()[0].text(), "2 locations");

    // The control is looked up again for each tap, since its text changes with the state of the
    // list.
    driver.tap(driver.interactiveElements()[0]);
    EXPECT_TRUE(model->isExpanded.get());
    EXPECT_TRUE(driver.exists("Lyon (France), Nantes (France)"));
    EXPECT_FALSE(driver.exists("2 locations"));

    ASSERT_EQ(driver.interactiveElements().size(), 1u);
    EXPECT_EQ(driver.interactiveElements()[0].text(), "Hide locations");
    driver.tap(driver.interactiveElements()[0]);
    EXPECT_FALSE(model->isExpanded.get());
    EXPECT_FALSE(driver.exists("Lyon (France), Nantes (France)"));
    EXPECT_TRUE(driver.exists("2 locations"));
    EXPECT_EQ(model->accessibilityLabel, "Work location: Lyon (France), Nantes (France)");
}

// With one place or none there is nothing to unfold, so toggle() has to leave isExpanded false
// instead of flipping it. The view then cannot end up in an unfolded state that has no list to
// show.
TEST_F(HeaderTest, ToggleOnlyChangesAListOfSeveral) {
    Location one({place("France")});
    one.toggle();
    EXPECT_FALSE(one.isExpanded.get());
    Location none({});
    none.toggle();
    EXPECT_FALSE(none.isExpanded.get());
}

// The limit is 25 characters as a reader counts them; a longer name keeps its first 25 and gets
// "...". The 25-character name passes whole, and one more letter cuts it back to 25 plus the dots.
// Twenty-four letters and the accented "é" are also 25, although they take 26 code points and 27
// bytes, so counting either of those would cut the name wrongly or split the accent from its
// letter.
TEST_F(HeaderTest, PartnerBadgeCutsLongSchoolNamesByCharacters) {
    struct Case {
        std::string name;
        std::string shown;
    };
    const std::string twentyFive = "Lakeside Business School!";  // 25 characters
    // "é" written as e + combining accent is one character of two code points.
    const std::string accented = "e\xcc\x81";
    const std::vector<Case> cases = {
        {twentyFive, twentyFive},
        {twentyFive + "X", twentyFive + "..."},
        {std::string(24, 'a') + accented, std::string(24, 'a') + accented},
        {std::string(24, 'a') + accented + "bc", std::string(24, 'a') + accented + "..."},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JobDetailsHeaderPartnerViewModel::make(c.name).value, "Partner of " + c.shown) << c.name;
    }
    // The exclusive badge has no such limit: a name of 40 letters comes through whole in both the
    // visible text and the accessibility label.
    const auto longName = std::string(40, 'z');
    const auto exclusive = JobDetailsHeaderExclusiveViewModel::make({longName, std::nullopt});
    EXPECT_EQ(exclusive.value, "Reserved for " + longName + " students");
    EXPECT_EQ(exclusive.accessibilityLabel, "This offer is reserved for students of " + longName);
    EXPECT_EQ(exclusive.placeholder, "school_placeholder");
}

// The optional parts stay empty rather than turning into blank lines, while a missing start date
// is worded "As soon as possible". The publication line comes from firstActivatedAt, which jobAd()
// sets two days before the fixed clock. The same model is checked first by its fields and then as
// drawn.
TEST_F(HeaderTest, AJobAdWithoutOptionalFactsShowsOnlyTheRequiredOnes) {
    const auto model = header(jobAd());
    EXPECT_EQ(model->title, "Data analyst intern");
    EXPECT_FALSE(model->partner);
    EXPECT_FALSE(model->shortlistResponse);
    EXPECT_FALSE(model->location);
    EXPECT_FALSE(model->remotePossible);
    EXPECT_FALSE(model->exclusive);
    EXPECT_EQ(model->contractType, (JobDetailsHeaderItem{JobDetailsHeaderViewModel::contractIcon, "Internship"}));
    EXPECT_EQ(model->contractTypeAccessibilityLabel, "Contract type: Internship");
    EXPECT_EQ(model->workExperienceAccessibilityLabel, "Experience required: No experience");
    EXPECT_EQ(model->startDate.title, "As soon as possible");
    EXPECT_EQ(model->startDateAccessibilityLabel, "Expected start date: As soon as possible");
    EXPECT_EQ(model->publicationDate, "Published 2 days ago") << "a job ad always has its publication line";
    EXPECT_EQ(model->publicationDateAccessibilityLabel, "This offer was published 2 days ago");

    show(views::Node(JobDetailsHeaderView{model}));
    const auto text = driver.screenText();
    for (const char* shown : {"Data analyst intern", "Internship", "No experience", "As soon as possible", "Northwind",
                              "Published 2 days ago"}) {
        EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
    }
    // The badges are searched for by their fixed leading words, so a badge with an empty or
    // different school name would be caught as well.
    EXPECT_EQ(text.find("Partner of"), std::string::npos);
    EXPECT_EQ(text.find("Reserved for"), std::string::npos);
    EXPECT_EQ(driver.get("job_details_header").identifier(), "job_details_header");
    EXPECT_EQ(driver.get("job_details_title").text(), "Data analyst intern");
}

TEST_F(HeaderTest, AJobAdWithEveryFactFillsEveryLine) {
    auto ad = jobAd();
    ad.isPartner = true;
    ad.privateOffer = true;
    // An empty string still counts as a present value. The header has to tell it from an absent
    // one, which leaves remotePossible unset as in the test before.
    ad.remoteType = "";
    ad.locationObjects = {place("France", "Paris")};
    ad.startDate = ProtobufTimestamp(foundation::Date::fromTimeIntervalSince1970(1717200000));  // June 2024
    const auto model = header(ad);
    EXPECT_EQ(model->partner->value, "Partner of Lakeside Business School");
    EXPECT_EQ(model->exclusive->value, "Reserved for Lakeside Business School students");
    EXPECT_EQ(model->exclusive->iconUrl, school().logoUrl);
    ASSERT_TRUE(model->remotePossible) << "an empty remote wording is still shown as sent";
    EXPECT_EQ(model->remotePossible->title, "");
    ASSERT_TRUE(model->location);
    // Only the month name and the year are looked for, so the test does not depend on their order
    // or on what else the date format contains.
    EXPECT_NE(model->startDate.title.find("2024"), std::string::npos) << model->startDate.title;
    EXPECT_NE(model->startDate.title.find("June"), std::string::npos) << model->startDate.title;

    const auto hosting = show(views::Node(JobDetailsHeaderView{model}));
    for (const char* shown : {"Partner of Lakeside Business School", "Reserved for Lakeside Business School students",
                              "Paris (France)"}) {
        EXPECT_TRUE(driver.exists(shown)) << shown << "\n" << driver.screenText();
    }
    // The school logo failed to load (the company has none): both show their placeholder.
    EXPECT_EQ(loadedImages, std::vector<std::string>{school().logoUrl->absoluteString()});
    // Exactly one image node must carry each placeholder name. Two would mean that one logo fell
    // back to the wrong picture or was drawn twice; none would mean that a failed or missing logo
    // left a gap.
    for (const char* placeholder : {"school_placeholder", "company_placeholder"}) {
        EXPECT_EQ(uitest::nodesWhere(hosting->host()->tree(),
                                     [&](const views::Node& n) { return n.kind() == "Image" && n.text() == placeholder; })
                      .size(),
                  1u)
            << placeholder;
    }
}

// A shortlist is the second source a header can be built from, and its extra line depends on the
// response passed beside the offer. No response gives no line, an undecided one words its deadline
// relative to now, and a refusal has a fixed text. Whatever the response, the partner flag is
// false and the content context has no owner.
TEST_F(HeaderTest, ShortlistHeadersShowTheAnswerAndNoPartnerBadge) {
    const Shortlist offer{"Contoso", "Internship", std::nullopt, "", *foundation::URL::fromString("http://127.0.0.1:1/s/1"),
                          "Sales trainee", uuid("51000000-0000-4000-8000-000000000001"), "No experience", false,
                          std::nullopt, std::nullopt, "", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                          std::nullopt, 3, std::nullopt, {}, Status::unspecified, std::nullopt, std::nullopt,
                          std::nullopt};
    struct Case {
        const char* name;
        std::optional<Response> response;
        std::optional<JobDetailsHeaderItem> line;
    };
    const auto now = referenceNow();
    // The deadlines are counted from the same instant that the fixture's clock returns. Two days
    // and one minute ahead reads "Answer in 2 days", and three hours and one minute ago reads
    // "Answer 3 hours ago". The extra minute keeps each value clear of the boundary where the
    // wording would drop to the next smaller number.
    const std::vector<Case> cases = {
        {"no answer", std::nullopt, std::nullopt},
        {"deadline ahead", Response::undefined(now.addingTimeInterval(2 * 86400 + 60)),
         JobDetailsHeaderItem{JobDetailsHeaderViewModel::deadlineIcon, "Answer in 2 days"}},
        {"deadline passed", Response::undefined(now.addingTimeInterval(-3 * 3600 - 60)),
         JobDetailsHeaderItem{JobDetailsHeaderViewModel::deadlineIcon, "Answer 3 hours ago"}},
        {"refused", Response::refused(),
         JobDetailsHeaderItem{JobDetailsHeaderViewModel::refusedIcon, "You declined this offer"}},
    };
    for (const auto& c : cases) {
        const auto data = JobDetailsHeaderViewModel::Data::make(offer, c.response, school());
        EXPECT_FALSE(data.isPartner);
        EXPECT_EQ(data.contentContext.content, ContentContext::Content::shortlist(offer.id));
        EXPECT_EQ(data.contentContext.owner, ContentContext::Owner::none());
        const JobDetailsHeaderViewModel model(data);
        EXPECT_EQ(model.shortlistResponse, c.line) << c.name;
        EXPECT_FALSE(model.partner) << c.name;
        EXPECT_FALSE(model.publicationDate) << "a shortlist without first activation has no publication line";
        EXPECT_EQ(model.publicationDateAccessibilityLabel, "");
    }
    // The accepted answer is tested apart from the table because its text contains a formatted
    // date, which cannot be compared as one fixed string.
    const JobDetailsHeaderViewModel accepted(JobDetailsHeaderViewModel::Data::make(
        offer, Response::accepted(foundation::Date::fromTimeIntervalSince1970(1709251200)), school()));  // 1 March 2024
    ASSERT_TRUE(accepted.shortlistResponse);
    EXPECT_EQ(accepted.shortlistResponse->imageName, JobDetailsHeaderViewModel::acceptedIcon);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // check. The lines after it look for day, month and year separately and leave their order
    // open.
    EXPECT_EQ(accepted.shortlistResponse->title.rfind("You accepted this offer on ", 0), 0u);
    EXPECT_NE(accepted.shortlistResponse->title.find("01"), std::string::npos) << accepted.shortlistResponse->title;
    EXPECT_NE(accepted.shortlistResponse->title.find("03"), std::string::npos) << accepted.shortlistResponse->title;
    EXPECT_NE(accepted.shortlistResponse->title.find("2024"), std::string::npos) << accepted.shortlistResponse->title;
}

// With an http address on the ad the company line becomes a link. Each tap pushes one screen and
// records one event, so a second visit must be counted again and not merged with the first.
TEST_F(HeaderTest, TheCompanyLineOpensItsPageAndReportsEachVisit) {
    auto ad = jobAd();
    ad.companyId = uuid("C0000000-0000-4000-8000-000000000001");
    ad.companyUrl = foundation::URL::fromString("http://127.0.0.1:1/companies/northwind");
    const auto model = header(ad);
    ASSERT_TRUE(model->companyInfo.pageWebViewModel);
    EXPECT_EQ(model->companyInfo.logoPlaceholder, "company_placeholder");
    show(views::Node(JobDetailsHeaderView{model}));

    // The stack goes from one screen to two on the tap and back to one. Without the step back, the
    // next round would look for the company line on the wrong screen.
    for (std::size_t visit = 1; visit <= 2; ++visit) {
        driver.tap(driver.get("Northwind"));
        EXPECT_EQ(nav->viewControllers().size(), 2u);
        ASSERT_EQ(tracked("company_page_clicked"), visit);
        driver.back();
        EXPECT_EQ(nav->viewControllers().size(), 1u);
    }
    const auto event = analytics->events().back();
    EXPECT_EQ(std::get<std::string>(event.data.at("context")), "job_ad_header");
}

// A page address is used only if it is a web link. When there is none, the header stays silent,
// since that is normal for a company; an address with another scheme is dropped with one log
// entry. In each case the company name is still drawn, but as plain text.
TEST_F(HeaderTest, ACompanyWithoutAWebPageOpensNothing) {
    struct Case {
        const char* name;
        std::optional<std::string> page;
        bool warned;
    };
    const std::vector<Case> cases = {
        {"no page", std::nullopt, false},
        {"script link", "javascript:alert(1)", true},
        {"app link", "kestrova://jobs", true},
        {"file", "file:///etc/passwd", true},
    };
    for (const auto& c : cases) {
        // Cleared before the model is built, so the count below covers the building of this one
        // header and not earlier rounds.
        probe.logs->clear();
        auto ad = jobAd();
        if (c.page) ad.companyUrl = foundation::URL::fromString(*c.page);
        const auto model = header(ad);
        EXPECT_FALSE(model->companyInfo.pageWebViewModel) << c.name;
        EXPECT_EQ(probe.logs->count(), c.warned ? 1u : 0u) << c.name;

        show(views::Node(JobDetailsHeaderView{model}));
        EXPECT_NE(driver.get("Northwind").kind(), "NavigationLink") << c.name;
        // The driver refuses to tap something that is not a control, so the exception shows that
        // the name takes no touches at all, which is stronger than seeing that nothing was pushed.
        EXPECT_THROW(driver.tap(driver.get("Northwind")), views::DriverError) << c.name;
        EXPECT_EQ(nav->viewControllers().size(), 1u) << c.name;
    }
    EXPECT_EQ(tracked("company_page_clicked"), 0u);
}

}  // namespace

namespace {

// The scheme decides before the loader is called: the file address never reaches it, while the
// school's http logo does. The company then shows its placeholder exactly as if it had no logo, so
// the single entry in loadedImages and the single company placeholder belong together.
TEST_F(HeaderTest, OnlyAWebLogoIsLoadedTheRestShowTheirPlaceholder) {
    auto ad = jobAd();
    ad.companyLogo = foundation::URL::fromString("file:///etc/passwd");
    ad.privateOffer = true;  // the school's logo too
    const auto web = header(ad);
    const auto hosting = show(views::Node(JobDetailsHeaderView{web}));
    EXPECT_EQ(loadedImages, std::vector<std::string>{school().logoUrl->absoluteString()}) << "the company's file is not read";
    EXPECT_EQ(uitest::nodesWhere(hosting->host()->tree(),
                                 [](const views::Node& n) { return n.kind() == "Image" && n.text() == "company_placeholder"; })
                  .size(),
              1u);
}

}  // namespace
