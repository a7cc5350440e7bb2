#pragma once
// The page of a server-sent HTML description: the fragment wrapped in the app's page template
// (viewport, fonts, light and dark colours, link and list styles), and the policy that keeps
// every navigation inside the description from happening: a tapped link is tracked and handed
// to the system instead.
#include <string>

#include "Analytics/ContentContext.h"
#include "platform/webkit/URLRequest.h"
#include "platform/webkit/WKNavigation.h"

namespace kestrova {

// What description views show while their screen is redacted as a placeholder (844 characters).
extern const std::string descriptionPlaceholder;

class HTMLRenderViewModel {
public:
    struct NavigationAction {
        webkit::URLRequest request;
        // The platform's value: 0 link, 1 form submitted, 2 back or forward, 3 reload,
        // 4 form resubmitted, -1 other.
        int navigationType = -1;
    };

    // Builds the whole page once; the fragment is inserted as it is (it may be empty).
    HTMLRenderViewModel(std::string html, ContentContext trackingContext);

    const std::string html;
    const ContentContext trackingContext;

    // Cancels everything but the initial load; a link is tracked and, when the system may open
    // it, opened outside the view.
    webkit::WKNavigationActionPolicy navigationPolicy(const NavigationAction& action) const;

    // The root font size of the template: 16 points scaled for a text-size setting, written as
    // the shortest decimal that reads back the same, whole numbers with one decimal ("16.0").
    static std::string rootFontSize(const std::string& contentSizeCategory);
    // The schemes a description's link may open; any other link is tracked and dropped.
    static bool isOpenableLinkScheme(const std::string& scheme);
};

}  // namespace kestrova
