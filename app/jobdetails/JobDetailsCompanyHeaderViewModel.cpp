/*
 * Turns a loaded company into the texts, icons and page address that the company block draws, and
 * handles the taps that open the company's page. The content is worked out once, in the
 * constructor; openCompanyPage only reads what was stored then. Whether the company has a page is
 * decided once, by webPage, and the logo, the button title and the tap all follow that answer.
 */
#include "app/jobdetails/JobDetailsCompanyHeaderViewModel.h"

#include "Analytics/AnalyticsType.h"
#include "JobService/Company.h"
#include "NavigationRouter/NavigationRouter.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/jobdetails/HTMLPlainText.h"
#include "app/ui/WebLinkPolicy.h"
#include "clients/Localization/Localization.h"

namespace kestrova {

namespace {

using Detail = JobDetailsCompanyHeaderViewModel::Detail;

// The rows keep a fixed order, and a fact the company lacks leaves its row out instead of an empty
// one, so the result holds between zero and three rows.
std::vector<Detail> makeDetails(const Company& c) {
    std::vector<Detail> details;
    // Type and size: the business type and the employee count, either or both.
    if (c.businessType || c.employeeCount > 0) {
        std::string title, label;
        if (c.businessType) {
            title = *c.businessType;
            // The space at the end separates this part from the employees part appended below.
            label = localized("accessibility_job_detail_company_type", std::nullopt, {{"company_type", *c.businessType}}) + " ";
        }
        if (c.employeeCount > 0) {
            const std::string employees = localized("job_detail_company_number_of_employees", c.employeeCount,
                                                    {{"number_count", std::to_string(c.employeeCount)}});
            // With the type "Bank" and a count text of "250 employees" the title becomes "Bank,
            // 250 employees"; without a type the count text stands alone, with no comma before it.
            title += (title.empty() ? "" : ", ") + employees;
            label += localized("accessibility_job_detail_company_employees", std::nullopt, {{"employees", employees}});
        }
        details.push_back({JobDetailsCompanyHeaderViewModel::typeAndSizeImage, title, label});
    }
    if (c.mainCategory) {
        details.push_back({JobDetailsCompanyHeaderViewModel::sectorImage, *c.mainCategory,
                           localized("accessibility_job_detail_company_sector", std::nullopt,
                                     {{"type_sector", *c.mainCategory}})});
    }
    if (c.internationalPresenceCount > 0) {
        const std::string countries =
            localized("job_detail_company_number_of_countries", c.internationalPresenceCount,
                      {{"number_count", std::to_string(c.internationalPresenceCount)}});
        details.push_back({JobDetailsCompanyHeaderViewModel::countriesImage, countries,
                           localized("accessibility_job_detail_company_Locations", std::nullopt,
                                     {{"locations", countries}})});
    }
    return details;
}

// The company page, when it is one that can be opened: an address that is not a web page would
// give a button and a logo that do nothing, so the company counts as having no page.
std::optional<foundation::URL> webPage(const std::optional<foundation::URL>& uri) {
    if (uri && isWebPageAddress(*uri)) return uri;
    return std::nullopt;
}

}  // namespace

JobDetailsCompanyHeaderViewModel::JobDetailsCompanyHeaderViewModel(const Company& c, const ContentContext& context)
    : title(localized("job_detail_company_info")),
      name(c.name),
      description(c.description ? htmlPlainText(*c.description) : std::nullopt),
      details(makeDetails(c)),
      pageUrl(webPage(c.uri)),
      contentContext(context) {
    // Set in the body because logoViewModel is declared before pageUrl: in the initialiser list it
    // would read pageUrl before that member exists.
    logoViewModel = {c.logoUri, pageUrl.has_value(),
                     pageUrl ? localized("accessibility_job_detail_company_logo") : std::string()};
    if (pageUrl) pageButtonTitle = localized("job_detail_company_page_button_title");
}

void JobDetailsCompanyHeaderViewModel::openCompanyPage(TrackingEvent::CompanyPageClickedContext context) const {
    if (!pageUrl) return;
    // The address is checked again at the tap, and a refusal leaves before the tracking, so a
    // click is counted only when the router is asked for the page.
    const auto url = openableWebURL(*pageUrl, "company page", "JobDetailsCompanyHeaderViewModel");
    if (!url) return;
    const auto& env = AppEnvironment::current();
    env.analytics->track(TrackingEvent::companyPageClicked(context, contentContext));
    env.router->navigate(NavigationAction::internalWebBorwser(*url));
}

}  // namespace kestrova
