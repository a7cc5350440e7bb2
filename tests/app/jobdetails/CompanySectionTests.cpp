/*
 * Checks the company block of a job's detail page, from the texts and rows its models derive to
 * the drawn view and the pages it links to. Most tests build a company from a few named fields,
 * hand it to a header or content model and compare the result, with no request made. The later
 * ones run the block's own model, which starts in a loading state with sample data and ends as
 * content or empty. Taps and direct calls are followed to the tracked event and the browser
 * request. A service answer must be put in place before that model is created, since loading does
 * not wait for the view.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <optional>
#include <string>
#include <vector>

#include "JobService/Company.h"
#include "JobService/JobService.h"
#include "app/jobdetails/JobDetailCompanyInnerViewModel.h"
#include "app/jobdetails/JobDetailCompanyView.h"
#include "app/jobdetails/JobDetailCompanyViewModel.h"
#include "app/jobdetails/JobDetailsCompanyContentViewModel.h"
#include "app/jobdetails/JobDetailsCompanyHeaderViewModel.h"
#include "platform/lumaform/HostingScreenController.h"
#include "platform/reactive/Fail.h"
#include "platform/reactive/Just.h"
#include "services/Services/Services.h"
#include "tests/app/jobdetails/JobDetailsEnvironmentTest.h"
#include "tests/app/ui/ComponentFixture.h"

using kestrova::Company;
using kestrova::ContentContext;
using kestrova::JobDetailCompanyInnerViewModel;
using kestrova::JobDetailCompanyViewModel;
using kestrova::JobDetailsCompanyContentViewModel;
using kestrova::JobDetailsCompanyHeaderViewModel;
using kestrova::TrackingEvent;
using ContentType = TrackingEvent::CompanyContentType;
using Clicked = TrackingEvent::CompanyPageClickedContext;
using CompanyKind = JobDetailCompanyViewModel::State::Kind;

namespace {

const auto kJobs = foundation::URL::fromString("https://www.example.com/acme/jobs");
const auto kNews = foundation::URL::fromString("https://www.example.com/acme/news");
const auto kPage = foundation::URL::fromString("https://www.example.com/acme");
// Also passed as a company id in the loading tests. The last test counts on the local server
// knowing no company under it.
const auto kJobId = *foundation::UUID::fromString("6F1C7E2A-0000-4000-8000-000000000001");
// The expected events carry this same context, so a model that altered it or left it out on the
// way to tracking would fail the comparisons.
const ContentContext kContext{ContentContext::Content::jobOffer(kJobId), ContentContext::Owner::company(std::nullopt),
                              std::nullopt, true};

// The defaults stand for a company with nothing to show, so each case names only the fields it is
// about. Designated initialisers must follow the order of declaration, so moving a field here
// breaks the cases that use it.
struct CompanyFields {
    std::optional<std::string> businessType{};
    std::int64_t employees = 0;
    std::optional<std::string> sector{};
    std::int64_t countries = 0;
    std::optional<foundation::URL> jobsUri{};
    std::optional<foundation::URL> newsUri{};
    std::int64_t jobAds = 0, events = 0, news = 0;
    std::optional<foundation::URL> uri{};
};

// Puts the named fields into the long positional call. Several neighbours are plain numbers, so
// swapping two of them, such as employees and countries, would still compile and show up only as
// wrong rows.
Company company(const CompanyFields& f) {
    return Company::Mock::build("Acme", std::string("Rockets and more"), Company::CompanyPageLevel::full, f.sector,
                                f.employees, f.countries, std::string("acme"), false, false, f.news, f.newsUri, f.events,
                                f.jobAds, f.jobsUri, foundation::URL::fromString("https://www.example.com/acme.png"),
                                f.businessType, f.uri);
}

class CompanyBlockTest : public jobdetailstest::JobDetailsEnvironmentTest {
protected:
    // A company service answering with `answer`, or failing when it is empty.
    void serveCompany(std::optional<Company> answer) {
        // The answer is captured by value because the service is called after this function has
        // returned. The id is ignored, so any company asked for gets the same reply, and both
        // branches return the same publisher type.
        env().services->jobs.getCompany = [answer](const foundation::UUID&) -> kestrova::JobService::Publisher<Company> {
            if (answer) return reactive::Just<Company>(*answer).setFailureType<kestrova::JobServiceError>();
            return reactive::Fail<Company, kestrova::JobServiceError>(kestrova::JobServiceError::unknown());
        };
    }
};

}  // namespace

// A row needs both an address and a count above zero. Events have no address of their own and
// borrow the one for news, so without a news address 4 events and 6 news items give no row, while
// 2 job ads with theirs give one.
TEST_F(CompanyBlockTest, ContentSectionsNeedTheirAddressAndAPositiveCount) {
    struct Case {
        const char* name;
        CompanyFields fields;
        std::vector<std::pair<ContentType, std::optional<foundation::URL>>> rows;
    };
    const Case cases[] = {
        {"counts of 0 or less hide their rows", {.jobsUri = kJobs, .newsUri = kNews, .jobAds = 0, .events = -1, .news = 0}, {}},
        {"no address hides a row whatever its count", {.jobAds = 5, .events = 5, .news = 5}, {}},
        {"events and news both need the news address",
         {.jobsUri = kJobs, .jobAds = 2, .events = 4, .news = 6},
         {{ContentType::activeJobAds, kJobs}}},
        {"the events row opens the news address",
         {.jobsUri = kJobs, .newsUri = kNews, .jobAds = 0, .events = 3, .news = 0},
         {{ContentType::upcomingEvents, kNews}}},
        {"all three, in order",
         {.jobsUri = kJobs, .newsUri = kNews, .jobAds = 12, .events = 3, .news = 1},
         {{ContentType::activeJobAds, kJobs}, {ContentType::upcomingEvents, kNews}, {ContentType::articles, kNews}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const JobDetailsCompanyContentViewModel model(company(c.fields), kContext);
        // The rows are reduced to their type and address, so one comparison covers which rows
        // exist, their order and where each leads.
        std::vector<std::pair<ContentType, std::optional<foundation::URL>>> rows;
        for (const auto& section : model.content) {
            rows.emplace_back(section.trackingContentType, section.url);
            EXPECT_EQ(section.trackingContext, kContext);
        }
        EXPECT_EQ(rows, c.rows);
        // The block keeps a content model only when there is a row to show.
        const JobDetailCompanyInnerViewModel inner(company(c.fields), kContext);
        // The view can take a null content model as the sign that there are no rows; an empty but
        // present one would break that rule.
        EXPECT_EQ(inner.contentViewModel != nullptr, !c.rows.empty());
    }
}

TEST_F(CompanyBlockTest, ContentSectionTextsCountInPlainDigitsAndTheNewsRowCarriesNoCount) {
    const JobDetailsCompanyContentViewModel model(
        company({.jobsUri = kJobs, .newsUri = kNews, .jobAds = 1, .events = 1234, .news = 7}), kContext);
    // The three references below index into the list, so the test must stop here if a row is
    // missing.
    ASSERT_EQ(model.content.size(), 3u);
    const auto& jobs = model.content[0];
    const auto& events = model.content[1];
    const auto& news = model.content[2];
    EXPECT_EQ(jobs.title, "Open positions");
    EXPECT_EQ(jobs.subTitle, "All the company's job offers");
    EXPECT_EQ(jobs.countString, "1");
    EXPECT_EQ(jobs.accessibilityText, "1 open position, opens the company's job offers");
    EXPECT_EQ(events.countString, "1234") << "no grouping separator";
    EXPECT_EQ(events.accessibilityText, "1234 upcoming events, opens the company's news");
    // The news row does hold its count as a string, but its accessibility label leaves the number
    // out, unlike the labels of the other two.
    EXPECT_EQ(news.countString, "7");
    EXPECT_EQ(news.accessibilityText, "Company news, opens the company's articles");
    // Identity is the title; equality and hashing take every field.
    EXPECT_EQ(news.id(), "News");
    // Changes one field on a copy and keeps the title, so the identity stays "News" while equality
    // has to notice the difference.
    auto other = news;
    other.trackingContentType = ContentType::upcomingEvents;
    EXPECT_NE(other, news);
    EXPECT_EQ(std::hash<JobDetailsCompanyContentViewModel::ContentSectionViewModel>{}(news),
              std::hash<JobDetailsCompanyContentViewModel::ContentSectionViewModel>{}(model.content[2]));
}

TEST_F(CompanyBlockTest, HeaderDetailRowsJoinTypeAndSizeAndDropWhatIsMissing) {
    using Detail = JobDetailsCompanyHeaderViewModel::Detail;
    struct Case {
        const char* name;
        CompanyFields fields;
        std::vector<Detail> details;
    };
    // Type and size share one row, in its title as well as in its label. With "Start Up" and 250
    // employees the title is joined by a comma and the label by a space. A type on its own keeps
    // that joining space at the end of its label, so the expected text ends in one.
    const Case cases[] = {
        {"a type and no employees: the type alone, its label followed by one space",
         {.businessType = "Start Up", .employees = 0},
         {{83, "Start Up", "Company type: Start Up. "}}},
        {"employees and no type: the employees alone",
         {.employees = 250},
         {{83, "250 employees", "Size: 250 employees."}}},
        {"both: joined by a comma and a space",
         {.businessType = "Start Up", .employees = 250},
         {{83, "Start Up, 250 employees", "Company type: Start Up. Size: 250 employees."}}},
        {"negative counts behave like 0", {.employees = -3, .countries = -1}, {}},
        {"sector and countries, in that order",
         {.sector = "Charity", .countries = 1},
         {{13, "Charity", "Sector: Charity."}, {85, "Present in 1 country", "International presence: Present in 1 country."}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JobDetailsCompanyHeaderViewModel(company(c.fields), kContext).details, c.details);
    }
}

// The company block writes its counts in plain digits in every language, whatever the language's
// own grouping: the header's employees and countries, and the content rows' chips and labels.
TEST_F(CompanyBlockTest, CompanyCountsArePlainDigitsInEveryLanguage) {
    struct Case {
        const char* language;
        std::int64_t employees;
        std::int64_t countries;
        const char* employeesTitle;
        const char* countriesTitle;
    };
    // The numbers are chosen to reveal grouping: German would normally write 16670 as 16.670. The
    // smaller ones exercise the plural forms, with 22 countries in Polish and the singular for 1
    // in English.
    const Case cases[] = {
        {"pl", 16670, 1200, "16670 pracowników", "Obecna w 1200 krajach"},
        {"pl", 1670, 22, "1670 pracowników", "Obecna w 22 krajach"},
        {"de", 16670, 1200, "16670 Mitarbeiter", "In 1200 Ländern vertreten"},
        {"en", 16670, 1, "16670 employees", "Present in 1 country"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.employees));
        // The language has to be set before the models are built, because the titles are read from
        // them as finished texts.
        env().localization = uitest::shippedTexts(c.language);
        const auto details =
            JobDetailsCompanyHeaderViewModel(company({.employees = c.employees, .countries = c.countries}), kContext).details;
        ASSERT_EQ(details.size(), 2u);
        EXPECT_EQ(details[0].title, c.employeesTitle);
        EXPECT_EQ(details[1].title, c.countriesTitle);

        // The same two numbers are used again as job ads and events. News is left at 0, so exactly
        // two rows are expected.
        const JobDetailsCompanyContentViewModel content(
            company({.jobsUri = kJobs, .newsUri = kNews, .jobAds = c.employees, .events = c.countries}), kContext);
        ASSERT_EQ(content.content.size(), 2u);
        EXPECT_EQ(content.content[0].countString, std::to_string(c.employees));
        EXPECT_EQ(content.content[1].countString, std::to_string(c.countries));
        EXPECT_NE(content.content[0].accessibilityText.find(std::to_string(c.employees)), std::string::npos)
            << content.content[0].accessibilityText;
    }
}

TEST_F(CompanyBlockTest, TheDescriptionShowsTheTextOfItsHTMLWithoutMarkup) {
    struct Case {
        std::optional<std::string> description;
        std::optional<std::string> shown;
    };
    // Blocks, list items and line breaks become new lines, runs of spaces shrink to one, entities
    // are decoded and a script's content is dropped. Text without markup keeps its own line
    // breaks. Whatever leaves only blanks counts as no description, so the view need not handle an
    // empty text.
    const Case cases[] = {
        {"<p>Acme builds rockets.</p><p>R&amp;D &lt;3 &eacute;t&eacute;</p>", "Acme builds rockets.\nR&D <3 \u00e9t\u00e9"},
        {"<h2>Teams</h2><ul><li>Flight</li><li>Ground</li></ul>", "Teams\nFlight\nGround"},
        {"<p>See <a href=\"https://www.example.com\">our   site</a>\n today<br>or call</p>", "See our site today\nor call"},
        {"<p><a href=\"https://www.example.com\">Careers</a></p>", "Careers"},
        {"<div><script>alert(1)</script>Safe</div>", "Safe"},
        {"Plain text,\nits own lines kept", "Plain text,\nits own lines kept"},
        {"<p> </p><br>", std::nullopt},
        {"  ", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description.value_or("<none>"));
        auto acme = company({});
        acme.description = c.description;
        EXPECT_EQ(JobDetailsCompanyHeaderViewModel(acme, kContext).description, c.shown);
    }
}

TEST_F(CompanyBlockTest, WithoutAPageTheLogoIsMuteAndOpeningDoesNothing) {
    const JobDetailsCompanyHeaderViewModel header(company({}), kContext);
    EXPECT_EQ(header.title, "About the company");
    EXPECT_FALSE(header.logoViewModel.hasPage);
    EXPECT_EQ(header.logoViewModel.accessibilityLabel, "");
    EXPECT_EQ(header.pageButtonTitle, std::nullopt);
    // Called even though no button is offered, since the method itself must cope with a missing
    // page: no request to the browser and no click tracked.
    header.openCompanyPage(Clicked::jobAdCompanyPageCta);
    EXPECT_TRUE(routed.empty());
    EXPECT_TRUE(tracking->named("company_page_clicked").empty());
}

TEST_F(CompanyBlockTest, OpeningTheCompanyPageTracksTheClickThenAsksForTheInAppBrowser) {
    const JobDetailsCompanyHeaderViewModel header(company({.uri = kPage}), kContext);
    EXPECT_TRUE(header.logoViewModel.hasPage);
    EXPECT_EQ(header.pageButtonTitle, "See the company page");
    header.openCompanyPage(Clicked::jobAdCompanyLogo);
    // Compares the whole event, so the place of the click, here the logo, and the context must
    // both arrive unchanged.
    EXPECT_EQ(tracking->named("company_page_clicked"),
              std::vector{TrackingEvent::companyPageClicked(Clicked::jobAdCompanyLogo, kContext)});
    EXPECT_EQ(browserRequests(), std::vector<std::string>{kPage->absoluteString()});
}

TEST_F(CompanyBlockTest, AddressesThatAreNotWebPagesAreNeverOpenedNorOffered) {
    struct Case {
        const char* address;
        const char* scheme;
    };
    // Four addresses have a scheme that is not for web pages. The fifth has the right scheme but a
    // single slash and so no host, which shows that checking the scheme alone is not enough.
    for (const auto& c : {Case{"file:///etc/passwd", "file"}, Case{"kestrova://action?screen=profile", "kestrova"},
                          Case{"javascript:alert(1)", "javascript"}, Case{"ftp://www.example.com/acme", "ftp"},
                          Case{"https:/no-host", "https"}}) {
        SCOPED_TRACE(c.address);
        const auto url = foundation::URL::fromString(c.address);
        ASSERT_TRUE(url);
        // The header offers no page: neither the button nor a logo that would do nothing.
        const JobDetailsCompanyHeaderViewModel header(company({.uri = url}), kContext);
        EXPECT_FALSE(header.logoViewModel.hasPage);
        EXPECT_EQ(header.logoViewModel.accessibilityLabel, "");
        EXPECT_EQ(header.pageButtonTitle, std::nullopt);
        header.openCompanyPage(Clicked::jobAdCompanyPageCta);
        const JobDetailsCompanyContentViewModel content(company({.jobsUri = url, .jobAds = 2}), kContext);
        // The row itself is still listed, because it has an address and a count of 2. The refusal
        // happens when the row is opened, before anything is tracked.
        ASSERT_EQ(content.content.size(), 1u);
        JobDetailsCompanyContentViewModel::open(content.content[0]);

        EXPECT_TRUE(routed.empty());
        EXPECT_TRUE(tracking->named("company_page_clicked").empty());
        EXPECT_TRUE(tracking->named("job_detail_company_content_click").empty());
        // The warning names the scheme, never the address (it may carry a token or a person's data).
        const auto logged = warnings();
        // Both the header and the row were asked to open the address, and a single warning is
        // expected for the pass.
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find(std::string("\"") + c.scheme + "\""), std::string::npos) << logged[0];
        EXPECT_EQ(logged[0].find(c.address), std::string::npos) << logged[0];
        // The next address also expects exactly one warning, so this one must not be left behind.
        probe.logs->clear();
    }
}

TEST_F(CompanyBlockTest, TheBlockShowsTheShimmeringSampleThenTheLoadedCompanyWithItsRows) {
    serveCompany(company({.sector = "Aerospace", .jobsUri = kJobs, .newsUri = kNews, .jobAds = 5, .events = 3, .news = 2,
                          .uri = kPage}));
    auto model = std::make_shared<JobDetailCompanyViewModel>(kJobId, kContext);
    // The queue has not run yet, so the answer cannot have replaced the sample, even though the
    // service replies at once.
    ASSERT_EQ(model->state->kind(), CompanyKind::loading);
    const auto* sample = model->state->inner();
    ASSERT_TRUE(sample && sample->contentViewModel);
    EXPECT_EQ(sample->contentViewModel->content.size(), 3u) << "the sample shows all three rows";
    // The sample carries an empty context and not the job's, so it cannot be mistaken for the
    // loaded company.
    EXPECT_EQ(sample->headerViewModel.contentContext, ContentContext{});

    nav->setViewControllers({lumaform::HostingScreenController::make(views::Node(kestrova::JobDetailCompanyView{model}))},
                            false);
    showWindow();
    // Running the queue delivers the company to the model, and the settle that follows brings the
    // screen up to date before its text is read.
    mainQueue.runUntilIdle();
    driver.settle();
    ASSERT_EQ(model->state->kind(), CompanyKind::content);
    const auto text = driver.screenText();
    // The rows read as their accessibility labels, which carry the counts.
    for (const char* expected : {"About the company", "Acme", "Rockets and more", "Aerospace", "5 open positions",
                                 "3 upcoming events", "Company news", "See the company page"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
    }

    // A thin line above every row but the first.
    const auto tree = driver.dump();
    // Counts how often a thin line appears in the dump. Three rows have two gaps between them, so
    // 2 is expected; a line above the first row would make it 3.
    std::size_t lines = 0;
    for (auto at = tree.find("Rectangle  @"); at != std::string::npos; at = tree.find("Rectangle  @", at + 1)) ++lines;
    EXPECT_EQ(lines, 2u);

    // The row is found by its accessibility label, which the view uses in place of the separate
    // title and count.
    driver.tap(driver.get("3 upcoming events, opens the company's news"));
    EXPECT_EQ(tracking->named("job_detail_company_content_click"),
              std::vector{TrackingEvent::didClickOnCompanyContent(ContentType::upcomingEvents, kContext)});
    EXPECT_EQ(browserRequests(), std::vector<std::string>{kNews->absoluteString()});

    driver.tap(driver.get("See the company page"));
    EXPECT_EQ(tracking->named("company_page_clicked"),
              std::vector{TrackingEvent::companyPageClicked(Clicked::jobAdCompanyPageCta, kContext)});
}

TEST_F(CompanyBlockTest, AFailedRequestLeavesNoTraceOfTheBlock) {
    // An empty answer makes the service fail. The block must then go from its sample to nothing at
    // all, heading included, instead of showing an error.
    serveCompany(std::nullopt);
    auto model = std::make_shared<JobDetailCompanyViewModel>(kJobId, kContext);
    nav->setViewControllers({lumaform::HostingScreenController::make(views::Node(kestrova::JobDetailCompanyView{model}))},
                            false);
    showWindow();
    mainQueue.runUntilIdle();
    driver.settle();
    EXPECT_EQ(model->state->kind(), CompanyKind::empty);
    EXPECT_EQ(driver.screenText().find("About the company"), std::string::npos) << driver.screenText();
}

// The same model against the local server instead of a replaced service. It takes the company of
// the first ad in the feed, then requests each address the block would show or open.
TEST_F(CompanyBlockTest, TheServerCompanyAndEveryPageItLinksToAreServedLocally) {
    shelltest::signInDemoStudent(env(), platform, mainQueue);
    const auto feed = shelltest::awaitOnMainQueue(env().services->jobs.getFeed(std::nullopt), mainQueue);
    ASSERT_TRUE(feed && !feed->jobAds.empty());
    const auto& ad = feed->jobAds.front();
    ASSERT_TRUE(ad.companyId);

    auto model = std::make_shared<JobDetailCompanyViewModel>(*ad.companyId, kContext);
    // No view is created here, which shows that the model loads by itself. Waiting for any state
    // but loading lets a failure show up as a wrong kind instead of a timeout.
    ASSERT_TRUE(mainQueue.runUntil([&] { return model->state->kind() != CompanyKind::loading; }, 60));
    ASSERT_EQ(model->state->kind(), CompanyKind::content);
    const auto& inner = *model->state->inner();
    EXPECT_EQ(inner.headerViewModel.name, ad.companyName);
    ASSERT_TRUE(inner.headerViewModel.description);
    EXPECT_EQ(inner.headerViewModel.description->find('<'), std::string::npos)
        << "the server's HTML description reads as text: " << *inner.headerViewModel.description;
    ASSERT_TRUE(inner.contentViewModel) << "an active ad's company has open positions";

    // Gathers the page, the logo and the address of each row. Events and news share one address,
    // so it can be requested twice.
    std::vector<std::string> addresses{inner.headerViewModel.pageUrl->absoluteString(),
                                       inner.headerViewModel.logoViewModel.logoUrl->absoluteString()};
    for (const auto& section : inner.contentViewModel->content) addresses.push_back(section.url.absoluteString());
    httplib::Client client(platform.baseURL());
    for (const auto& address : addresses) {
        SCOPED_TRACE(address);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. It has to pass before the next line cuts the base off and keeps the rest as
        // the path to request.
        ASSERT_EQ(address.rfind(platform.baseURL(), 0), 0u) << "served by the local platform";
        const auto answer = client.Get(address.substr(platform.baseURL().size()));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
    }

    // An id the server does not know ends in the same empty state as a failed request, so the
    // block disappears in both cases.
    auto unknown = std::make_shared<JobDetailCompanyViewModel>(kJobId, kContext);
    ASSERT_TRUE(mainQueue.runUntil([&] { return unknown->state->kind() != CompanyKind::loading; }, 60));
    EXPECT_EQ(unknown->state->kind(), CompanyKind::empty);
}
