// The HTML description views against real fragments: the page template, the measured height,
// link taps (tracked, opened outside, never navigated), forms, data detectors, redaction.
#include "app/ui/HTMLRenderView.h"

#include <gtest/gtest.h>

#include "platform/views/Primitives.h"
#include "platform/webkit/HTMLDocument.h"
#include "tests/app/ui/ComponentFixture.h"

namespace {

using kestrova::HTMLRenderView;
using kestrova::HTMLRenderViewModel;
using webkit::WKNavigationActionPolicy;

// Checks the description from three sides: the page text the model builds, the policy it returns
// for a navigation, and the view with a real page loaded. A tapped link goes from the web view to
// the model's policy, which tracks it, hands permitted addresses to the application client and
// cancels the navigation. Tests that render this fragment must first wait for page text or a
// measured height, because loading runs through the main queue.
constexpr const char* kFragment =
    "<h2>Your role</h2>\n"
    "<p>Join the team in Lyon. Call 04 72 10 30 30 or write to 12 rue de la Paix, 75002 Paris.</p>\n"
    "<ul><li>Plan the weekly rounds</li><li>Report to the head nurse</li></ul>\n"
    "<p><a href=\"https://127.0.0.1:9/apply\">Apply on our site</a></p>\n"
    "<form action=\"http://127.0.0.1:9/subscribe\" method=\"post\">"
    "<input type=\"email\" name=\"email\" aria-label=\"Your e-mail\"><button type=\"submit\">Subscribe</button></form>";

// The identifier is fixed, so two calls give equal contexts. That lets a test compare a recorded
// event with one built from a second call.
kestrova::ContentContext jobContext() {
    kestrova::ContentContext context;
    context.content = kestrova::ContentContext::Content::jobOffer(
        *foundation::UUID::fromString("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    return context;
}

TEST(HTMLRenderViewModelTest, PageWrapsTheFragmentInTheTemplateExactly) {
    const HTMLRenderViewModel model("<p>Hello</p>\n<p>World</p>", {});
    const std::string& page = model.html;
    // With a start position of 0, rfind can match only at the beginning, so a result of 0 means
    // that the page opens with exactly this text.
    EXPECT_EQ(
        page.rfind("<html>\n<meta name='viewport' content='width=device-width, initial-scale=1.0, maximum-scale=1.0, "
                   "minimum-scale=1.0'>\n<head>\n<style>\n\n    :root {\n        font-size:16.0px;\n    }\n\n",
                   0),
        0u);
    const char* lightBody =
        "    @media (prefers-color-scheme: light) {\n        body {\n            font-family: 'Muli';\n"
        "            line-height: 24px;\n            letter-spacing: -0.25px;\n            overflow: auto;\n"
        "            word-break: break-word;\n            margin-left: 0px;\n            margin-right: 0px;\n"
        "            margin-top: 0px;\n            color: #222222;\n            background: #FFFFFF;\n        }\n    "
        "}\n";
    EXPECT_NE(page.find(lightBody), std::string::npos);
    EXPECT_NE(page.find("    @media (prefers-color-scheme: dark) {\n        body {\n"), std::string::npos);
    // The dark scheme swaps the two colours of the light one: #222222 is the text colour there and
    // the background here.
    EXPECT_NE(page.find("            color: #FFFFFF;\n            background: #222222;\n"), std::string::npos);
    EXPECT_NE(page.find("    a {\n        font-weight: 600;\n        text-decoration: underline;\n    }\n\n"
                        "    a:link {\n        color: inherit;\n    }\n"),
              std::string::npos);
    EXPECT_NE(page.find("    ul, li {\n        list-style-type: disc\n    }\n"), std::string::npos);
    // The pattern runs from the last style rule into the link tag, so it also fixes that the font
    // link comes after the style block.
    EXPECT_NE(
        page.find("    img {\n        max-width: 100%;\n        height: auto;\n    }\n</style>\n<link href=\"https://"),
        std::string::npos);
    EXPECT_NE(page.find("/css2?family=Muli:wght@300;400;500;600;700;800&display=swap\" rel=\"stylesheet\">\n</head>\n"),
              std::string::npos);
    const std::string tail = "<body>\n<p>Hello</p>\n<p>World</p>\n</body>\n</html>";
    EXPECT_EQ(page.substr(page.size() - tail.size()), tail) << "fragment as is, no line feed after the last line";

    // An empty fragment still takes up its line, which leaves two line feeds between the body
    // tags.
    const HTMLRenderViewModel empty("", {});
    const std::string emptyTail = "<body>\n\n</body>\n</html>";
    EXPECT_EQ(empty.html.substr(empty.html.size() - emptyTail.size()), emptyTail);
    // The fragment is inserted as it is: no escaping.
    EXPECT_NE(HTMLRenderViewModel("<b>5 < 6 & 7</b>", {}).html.find("<body>\n<b>5 < 6 & 7</b>\n</body>"),
              std::string::npos);
}

TEST(HTMLRenderViewModelTest, RootFontSizeFollowsTheTextSizeSetting) {
    // The result is 16 times the category's body text size divided by 17, the size at L. M has 16
    // points, so 16 × 16 / 17 = 15.058823529411764, and the largest category has 53, which gives
    // 49.88235294117647. The text keeps full precision, and a whole number keeps its ".0".
    const std::pair<const char*, const char*> cases[] = {
        {"UICTContentSizeCategoryL", "16.0"},
        {"UICTContentSizeCategoryM", "15.058823529411764"},
        {"UICTContentSizeCategoryXS", "13.176470588235293"},
        {"UICTContentSizeCategoryXL", "17.88235294117647"},
        {"UICTContentSizeCategoryAccessibilityXXXL", "49.88235294117647"},
    };
    for (const auto& [category, size] : cases) EXPECT_EQ(HTMLRenderViewModel::rootFontSize(category), size) << category;
}

TEST(HTMLRenderViewModelTest, PlaceholderIsTwoParagraphsOf844Characters) {
    EXPECT_EQ(kestrova::descriptionPlaceholder.size(), 844u);
    EXPECT_NE(kestrova::descriptionPlaceholder.find("eget tempus.\n\nNulla congue"), std::string::npos);
}

// Feeds hand-made actions straight to the model, without a web view, so navigation types that are
// hard to produce by tapping can be tried too.
class NavigationPolicyTest : public uitest::ComponentTest {
protected:
    HTMLRenderViewModel model{"<p>x</p>", jobContext()};
    // The type is the raw value of WKNavigationType: -1 is other and 0 is an activated link.
    // Without a URL, the action keeps the request it was created with.
    WKNavigationActionPolicy decide(int type, std::optional<std::string> url) {
        HTMLRenderViewModel::NavigationAction action;
        if (url) action.request = webkit::URLRequest(*foundation::URL::fromString(*url));
        action.navigationType = type;
        return model.navigationPolicy(action);
    }
};

TEST_F(NavigationPolicyTest, OnlyTheInitialLoadIsAllowedAndFormsHistoryAndReloadsAreCancelledSilently) {
    EXPECT_EQ(decide(-1, "about:blank"), WKNavigationActionPolicy::allow);
    EXPECT_EQ(decide(9, "https://careers.example.org"), WKNavigationActionPolicy::allow) << "a value not listed";
    // These are form submission, back or forward, reload and form resubmission. They are cancelled
    // even though the address is one that a link tap would open.
    for (int type : {1, 2, 3, 4})
        EXPECT_EQ(decide(type, "https://careers.example.org"), WKNavigationActionPolicy::cancel);
    // A link tap without an address is cancelled before anything is tracked, as the empty event
    // list below confirms.
    EXPECT_EQ(decide(0, std::nullopt), WKNavigationActionPolicy::cancel);
    EXPECT_TRUE(analytics->events().empty());
    EXPECT_TRUE(opened.empty());
}

TEST_F(NavigationPolicyTest, TappedLinksAreTrackedAndOnlyWebMailPhoneAndAppLinksLeave) {
    struct Case {
        const char* url;
        const char* scheme;
        bool opens;
    };
    // The upper-case row checks two things: the scheme is tracked as written, "HTTP", while the
    // decision to open it ignores case.
    const Case cases[] = {
        {"https://careers.example.org/apply", "https", true},
        {"HTTP://careers.example.org/", "HTTP", true},
        {"mailto:jobs@example.org", "mailto", true},
        {"tel:+33472103030", "tel", true},
        {"kestrova://action?type=job", "kestrova", true},
        {"javascript:alert(1)", "javascript", false},
        {"file:///etc/passwd", "file", false},
        {"ms-outlook://compose", "ms-outlook", false},
        {"data:text/html,hi", "data", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Both recorders are emptied for each case, otherwise the counts below would include the
        // earlier links.
        analytics->clear();
        opened.clear();
        // Links that open outside are cancelled as well, so the description is never replaced by
        // the page it links to.
        EXPECT_EQ(decide(0, c.url), WKNavigationActionPolicy::cancel);
        ASSERT_EQ(analytics->events().size(), 1u);
        const auto event = analytics->events()[0];
        EXPECT_EQ(event.name, "link_content_description_clicked");
        EXPECT_EQ(std::get<std::string>(event.data.at("url_scheme")), c.scheme);
        EXPECT_EQ(event, kestrova::TrackingEvent::didClickLinkInDescription(c.scheme, jobContext()));
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
    }
    // A web link the system cannot open is tracked and dropped.
    canOpen = [](const foundation::URL&) { return false; };
    analytics->clear();
    opened.clear();
    // The client asks the fixture's canOpen function at each call, so replacing it above affects
    // the model that already exists.
    EXPECT_EQ(decide(0, "https://careers.example.org/apply"), WKNavigationActionPolicy::cancel);
    EXPECT_EQ(analytics->events().size(), 1u);
    EXPECT_TRUE(opened.empty());
}

// The model is built after the base fixture, so the environment is already in place. GoogleTest
// makes a new fixture for each test, so no test sees a page or event from another.
class HTMLRenderViewTest : public uitest::ComponentTest {
protected:
    std::shared_ptr<HTMLRenderViewModel> model = std::make_shared<HTMLRenderViewModel>(kFragment, jobContext());
    std::optional<double> height() const { return frameHeightUnder("kestrova::WebViewHTMLRenderView"); }
};

TEST_F(HTMLRenderViewTest, DescriptionShowsAtItsMeasuredHeightAndALinkTapIsTrackedAndOpenedOutside) {
    show(views::ScrollView(views::VStack({views::TextVerbatim("Nurse, Lyon"), views::Node(HTMLRenderView(model))})));
    ASSERT_TRUE(waitForText("Plan the weekly rounds"));
    const auto text = driver.screenText();
    EXPECT_NE(text.find("Your role"), std::string::npos) << text;
    EXPECT_NE(text.find("Report to the head nurse"), std::string::npos) << text;
    // The text can be on screen before the height has been reported, so the height is awaited on
    // its own. value_or(0) covers the time when no height is set.
    ASSERT_TRUE(waitFor([&] { return height().value_or(0) > 0; }));
    // Four lines of 24 points make 96, a lower bound that leaves the exact heading size and
    // margins open.
    EXPECT_GT(*height(), 24 * 4) << "heading, paragraph, two list items and the link at least";

    driver.tap(driver.get("Apply on our site"));
    ASSERT_EQ(analytics->named("link_content_description_clicked").size(), 1u);
    EXPECT_EQ(std::get<std::string>(analytics->events()[0].data.at("url_scheme")), "https");
    EXPECT_EQ(opened, std::vector<std::string>{"https://127.0.0.1:9/apply"});
    // The description stays where it was.
    EXPECT_TRUE(driver.exists("Plan the weekly rounds"));
    EXPECT_TRUE(driver.exists("Apply on our site"));
}

TEST_F(HTMLRenderViewTest, PhoneNumbersAndAddressesAreTappableAndFormsDoNothing) {
    show(views::VStack({views::Node(HTMLRenderView(model))}));
    ASSERT_TRUE(waitForText("Subscribe"));
    // The number is plain text in the fragment, with no anchor around it, so this tap works only
    // if the web view has turned it into a link.
    driver.tap(driver.get("04 72 10 30 30"));
    ASSERT_EQ(analytics->events().size(), 1u);
    EXPECT_EQ(std::get<std::string>(analytics->events()[0].data.at("url_scheme")), "tel");
    ASSERT_EQ(opened.size(), 1u);
    // Only the prefix is compared, which leaves open how the digits are written in the address.
    EXPECT_EQ(opened[0].rfind("tel:", 0), 0u) << opened[0];
    EXPECT_TRUE(driver.exists("12 rue de la Paix, 75002 Paris")) << driver.screenText();

    analytics->clear();
    opened.clear();
    driver.type(driver.get("Your e-mail"), "student@example.org");
    driver.tap(driver.get("Subscribe"));
    // Gives a navigation started by the form time to reach the policy, so the empty lists below
    // are not just read too early.
    driver.settle();
    EXPECT_TRUE(analytics->events().empty());
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(driver.exists("Plan the weekly rounds"));
}

// A screen that shows its description redacted while loading.
struct LoadingScreen {
    std::shared_ptr<HTMLRenderViewModel> model;
    views::State<bool> loading{true};
    views::Node body() const {
        // The copy keeps the state reachable from the button after body() has returned, so the tap
        // can end the redaction.
        auto flag = loading;
        return views::VStack({views::Button(views::Verbatim{"Loaded"}, [flag] { flag.set(false); }),
                              views::Node(HTMLRenderView(model)).redacted(loading.get())});
    }
};

TEST_F(HTMLRenderViewTest, RedactedScreenShowsThePlaceholderWithoutAWebViewThenTheMeasuredDescription) {
    show(views::Node(LoadingScreen{model}));
    EXPECT_TRUE(driver.exists(kestrova::descriptionPlaceholder));
    EXPECT_FALSE(showsRepresentable("WebViewHTMLRenderView"));
    // The placeholder is drawn as text in the body font, not as a web page.
    EXPECT_NE(driver.dump().find("font(style: body, weight: 2"), std::string::npos);

    driver.tap(driver.get("Loaded"));
    EXPECT_FALSE(driver.exists(kestrova::descriptionPlaceholder));
    EXPECT_TRUE(showsRepresentable("WebViewHTMLRenderView"));
    // The web view appears only once the redaction is gone, so loading and measuring start at the
    // tap and have to be awaited here.
    ASSERT_TRUE(waitFor([&] { return height().value_or(0) > 0; }));
    EXPECT_TRUE(driver.exists("Plan the weekly rounds"));
}

}  // namespace
