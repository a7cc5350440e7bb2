#pragma once
// The card of one company on the events screens (an event's organiser, the companies attending):
// logo, name, optional business type and partner tag and, when the company has a page, a chevron
// and a link to the page in the in-app web view that reports the visit to analytics.
#include <memory>
#include <optional>
#include <string>

#include "Analytics/ContentContext.h"
#include "Analytics/TrackingEvent.h"
#include "platform/foundation/URL.h"
#include "platform/views/Node.h"

namespace kestrova {

class WebViewModel;

// The card's model, made by the events screens; identified by `id`, the company's name.
struct OrganizationViewModel {
    std::string id;
    std::shared_ptr<WebViewModel> webViewModel;  // the company page; none without one
    std::string name;
    std::optional<foundation::URL> logoURL;
    std::string placeholderImageName = "company_placeholder";
    std::optional<std::string> businessType;
    std::optional<std::string> partnerTag;
    TrackingEvent::CompanyPageClickedContext trackingContext = TrackingEvent::CompanyPageClickedContext::eventOrganiser;
    ContentContext contentContext;

    // The model of a company with the page at `pageUrl`, if any. A page address that is not a web
    // address (http or https with a host) gives no page, with a warning in the log.
    static OrganizationViewModel make(std::string name, std::optional<foundation::URL> pageUrl,
                                      std::optional<foundation::URL> logoURL,
                                      TrackingEvent::CompanyPageClickedContext trackingContext,
                                      ContentContext contentContext);
};

struct OrganizationView {
    OrganizationViewModel viewModel;
    views::Node body() const;
};

}  // namespace kestrova
