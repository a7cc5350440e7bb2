/*
 * Turns an HTML fragment into a complete page and decides what becomes of each navigation inside
 * it. The constructor joins the fragment with a shared style block, whose root font size follows
 * the text-size setting, and with a web-font link. Later the web view's delegate asks
 * `navigationPolicy` about each navigation: the load of the page string passes, while a tapped
 * link is tracked, handed to the application if its scheme is accepted, and cancelled in the web
 * view either way.
 */
#include "platform/foundation/TextCase.h"
#include "app/ui/HTMLRenderViewModel.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <map>

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "app/core/AppEnvironment.h"
#include "clients/ApplicationClient/UIApplicationClient.h"
#include "clients/Configuration/DeploymentSettings.h"
#include "platform/ui/UIApplication.h"

namespace kestrova {

// The `extern` declaration in the header gives this constant external linkage; a namespace-scope
// const is otherwise local to its own source file.
const std::string descriptionPlaceholder =
    "Lorem ipsum dolor sit amet, consectetur adipiscing elit. Etiam dapibus augue risus, non lacinia velit aliquam "
    "a. Duis ac diam nisi. Fusce nec commodo felis. Vestibulum vestibulum placerat tellus, sed accumsan ligula "
    "varius id. Phasellus et orci et velit convallis ullamcorper. Aliquam gravida ex nunc, nec pharetra eros mattis "
    "at. Sed interdum erat eget dui pharetra, quis eleifend dolor pretium. Class aptent taciti sociosqu ad litora "
    "torquent per conubia nostra, per inceptos himenaeos. Maecenas gravida sit amet eros eget tempus.\n\n"
    "Nulla congue ante neque, non egestas orci venenatis ut. Cras ut justo ac orci hendrerit condimentum. Nunc a "
    "libero est. Nunc quis sem et arcu maximus faucibus. Donec ornare elit nulla, finibus finibus metus porta ut. "
    "Curabitur feugiat lacinia fringilla. Lorem ipsum dolor sit amet, consectetur adipiscing elit.";

namespace {

// The body-text sizes of the text-size settings, the default ("L") being 17 points: the
// platform's font metrics scale a size by the same ratio.
double bodyTextScale(const std::string& category) {
    // Dividing by the default size turns these into ratios: XS gives 14/17, about 0.82, and the
    // largest accessibility size 53/17, about 3.12.
    static const std::map<std::string, double> sizes = {
        {"UICTContentSizeCategoryXS", 14},
        {"UICTContentSizeCategoryS", 15},
        {"UICTContentSizeCategoryM", 16},
        {"UICTContentSizeCategoryL", 17},
        {"UICTContentSizeCategoryXL", 19},
        {"UICTContentSizeCategoryXXL", 21},
        {"UICTContentSizeCategoryXXXL", 23},
        {"UICTContentSizeCategoryAccessibilityM", 28},
        {"UICTContentSizeCategoryAccessibilityL", 33},
        {"UICTContentSizeCategoryAccessibilityXL", 40},
        {"UICTContentSizeCategoryAccessibilityXXL", 47},
        {"UICTContentSizeCategoryAccessibilityXXXL", 53},
    };
    auto it = sizes.find(category);
    // An unknown category counts as the default, a ratio of exactly 1.
    return (it == sizes.end() ? 17.0 : it->second) / 17.0;
}

std::string styleBlock() {
    // Shared by the light and dark blocks below, so the two schemes differ only in text and
    // background colour. A layout rule added here reaches both.
    const std::string bodyRules =
        "            font-family: 'Muli';\n"
        "            line-height: 24px;\n"
        "            letter-spacing: -0.25px;\n"
        "            overflow: auto;\n"
        "            word-break: break-word;\n"
        "            margin-left: 0px;\n"
        "            margin-right: 0px;\n"
        "            margin-top: 0px;\n";
    // The root font size is the only part that varies. Sizes given in rem follow it: a heading of
    // 1.5rem is 24 pixels at the default root of 16 and grows with the setting.
    return "<style>\n"
           "\n"
           "    :root {\n"
           "        font-size:" +
           HTMLRenderViewModel::rootFontSize(ui::UIApplication::shared().preferredContentSizeCategory) +
           "px;\n"
           "    }\n"
           "\n"
           "    @media (prefers-color-scheme: light) {\n"
           "        body {\n" +
           bodyRules +
           "            color: #222222;\n"
           "            background: #FFFFFF;\n"
           "        }\n"
           "    }\n"
           "\n"
           "    @media (prefers-color-scheme: dark) {\n"
           "        body {\n" +
           bodyRules +
           "            color: #FFFFFF;\n"
           "            background: #222222;\n"
           "        }\n"
           "    }\n"
           "\n"
           "    a {\n"
           "        font-weight: 600;\n"
           "        text-decoration: underline;\n"
           "    }\n"
           "\n"
           "    a:link {\n"
           "        color: inherit;\n"
           "    }\n"
           "\n"
           "    b, strong {\n"
           "        font-weight: 700;\n"
           "    }\n"
           "\n"
           "    h1, h2 {\n"
           "        font-size: 1.5rem;\n"
           "        font-weight: 600;\n"
           "    }\n"
           "\n"
           "    ul, li {\n"
           "        list-style-type: disc\n"
           "    }\n"
           "\n"
           "    hr {\n"
           "        border: none;\n"
           "        border-top: 1px solid #e5e5e5;\n"
           "    }\n"
           "\n"
           "    img {\n"
           "        max-width: 100%;\n"
           "        height: auto;\n"
           "    }\n"
           "</style>";
}

// Built once per process: a text-size change shows from the next launch on.
const std::string& sharedStyleBlock() {
    // The first page built fixes the text size for the later ones. The language initializes a
    // local static once, even when two threads arrive together.
    static const std::string block = styleBlock();
    return block;
}

std::string page(const std::string& fragment) {
    // The web-font service's host is a deployment setting, like every host the app names.
    const std::string fontHost = DeploymentSettings::shared().text("webFonts.host");
    // The viewport holds the scale at 1.0 in both directions, so a page pixel corresponds to a
    // layout point and the measured scroll height can serve directly as the frame height. With
    // `display=swap`, text shows in a fallback font until the web font arrives.
    return "<html>\n"
           "<meta name='viewport' content='width=device-width, initial-scale=1.0, maximum-scale=1.0, "
           "minimum-scale=1.0'>\n"
           "<head>\n" +
           sharedStyleBlock() + "\n<link href=\"https://" + fontHost +
           "/css2?family=Muli:wght@300;400;500;600;700;800&display=swap\" rel=\"stylesheet\">\n"
           "</head>\n"
           "<body>\n" +
           fragment +
           "\n</body>\n"
           "</html>";
}


}  // namespace

// The page is constant from here on; another fragment needs another model.
HTMLRenderViewModel::HTMLRenderViewModel(std::string fragment, ContentContext trackingContext)
    : html(page(fragment)), trackingContext(std::move(trackingContext)) {}

std::string HTMLRenderViewModel::rootFontSize(const std::string& contentSizeCategory) {
    // The default setting gives 16 * 17/17 = 16, written "16.0"; XL gives 16 * 19/17, about 17.88,
    // and keeps its full decimals.
    const double size = 16.0 * bodyTextScale(contentSizeCategory);
    std::array<char, 64> buffer{};
    // `to_chars` ignores the locale, so the separator is a point, as CSS requires, in every
    // region. The shortest form of a double takes at most 24 characters, well within the buffer.
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), size);
    std::string text(buffer.data(), ec == std::errc() ? end : buffer.data());
    // A number in exponent form has no point but must not get ".0" appended, hence the test for
    // "e".
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

bool HTMLRenderViewModel::isOpenableLinkScheme(const std::string& scheme) {
    static const std::array<std::string, 5> allowed = {"http", "https", "mailto", "tel", "kestrova"};
    // Schemes are case-insensitive, so "HTTPS" is lowered to "https" first. The comparison is then
    // on the whole name, not a prefix.
    return std::find(allowed.begin(), allowed.end(), foundation::lowercased(scheme)) != allowed.end();
}

webkit::WKNavigationActionPolicy HTMLRenderViewModel::navigationPolicy(const NavigationAction& action) const {
    using webkit::WKNavigationActionPolicy;
    // Forms, history moves and reloads are refused without an event. Only a tapped link, 0, goes
    // on past the switch.
    switch (action.navigationType) {
        case 1:
        case 2:
        case 3:
        case 4: return WKNavigationActionPolicy::cancel;
        case 0: break;
        default:
            // The initial load of the page string, and anything the platform adds later.
            return WKNavigationActionPolicy::allow;
    }
    // Returns before the tracking, so a link without a URL leaves no event.
    if (!action.request.url) return WKNavigationActionPolicy::cancel;
    const auto& url = *action.request.url;
    const std::string scheme = url.scheme().value_or("");
    const auto& env = AppEnvironment::current();
    // Sent before the scheme is checked, so that refused links are counted too. The event carries
    // the scheme and the context, not the full URL.
    env.analytics->track(TrackingEvent::didClickLinkInDescription(scheme, trackingContext));
    // A description comes from outside: only web, mail, phone and the app's own links leave it,
    // whatever else the system could open (files, scripts, other apps' schemes).
    if (isOpenableLinkScheme(scheme) && env.application->canOpenURL(url)) {
        // The scheme test comes first in the condition, so the application is not even asked about
        // a scheme outside the list.
        env.application->openURL(url);
    }
    // Also reached after a successful open: the link appears elsewhere and the web view stays on
    // the description.
    return WKNavigationActionPolicy::cancel;
}

}  // namespace kestrova
