#pragma once
// The header of the company block of job details: title, logo, name, description, up to three
// detail rows and the company page button, built from the loaded company.
#include <optional>
#include <string>
#include <vector>

#include "Analytics/ContentContext.h"
#include "Analytics/TrackingEvent.h"
#include "platform/foundation/URL.h"

namespace kestrova {

struct Company;

struct JobDetailsCompanyHeaderViewModel {
    struct LogoViewModel {
        std::optional<foundation::URL> logoUrl;
        bool hasPage = false;  // the logo opens the company page
        std::string accessibilityLabel;
        bool operator==(const LogoViewModel&) const = default;
    };
    struct Detail {
        int imageName = 0;  // the icon's number in the UI library's image catalogue
        std::string title;
        std::string accessibilityLabel;
        bool operator==(const Detail&) const = default;
    };

    // The three fixed icons of the detail rows: type and size, sector, countries.
    static constexpr int typeAndSizeImage = 83;
    static constexpr int sectorImage = 13;
    static constexpr int countriesImage = 85;

    std::string title;
    LogoViewModel logoViewModel;
    std::string name;
    // The company's description as plain text: its HTML read without markup; absent when empty.
    std::optional<std::string> description;
    std::vector<Detail> details;
    // Absent when the company has no page, or none that is a web page (http or https with a host).
    std::optional<std::string> pageButtonTitle;
    std::optional<foundation::URL> pageUrl;
    ContentContext contentContext;

    // Pure: reads localized texts and nothing else.
    JobDetailsCompanyHeaderViewModel(const Company& company, const ContentContext& contentContext);

    // The logo (jobAdCompanyLogo) or the button (jobAdCompanyPageCta): tracks the page click and
    // asks the router for the in-app browser on the page. Nothing without a page.
    void openCompanyPage(TrackingEvent::CompanyPageClickedContext context) const;

    bool operator==(const JobDetailsCompanyHeaderViewModel&) const = default;
};

}  // namespace kestrova
