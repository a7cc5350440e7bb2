// The big-title header, the step bar and the title view.
#include <gmock/gmock.h>

#include "app/ui/BigTitleNavigationView.h"
#include "app/ui/NavigationStepView.h"
#include "app/ui/TitleView.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"
#include "tests/app/ui/ComponentFixture.h"
#include "tests/app/ui/TreeSearch.h"

namespace {

using namespace kestrova;
using ::testing::Contains;
using ::testing::ElementsAre;
using uitest::records;

// Checks the header and title views by reading nodes and modifiers from the hosted view tree, and
// the step bar by reading its UIKit label, progress view and constraints directly. The hosted
// views need a show() and, after a change from outside, a settle() before the tree is read. The
// step bar needs no window: make() returns it with its caption and progress filled in. Its caption
// uses the language set at that moment.
class HeaderTest : public uitest::ComponentTest {
protected:
    // Returns an empty node when the bar is missing, because front() on an empty vector is
    // undefined.
    static views::Node barNode(views::UIHostingController& hosting) {
        auto bars = uitest::nodesWhere(hosting.host()->tree(), [](const views::Node& n) { return n.identifier() == "navigation_bar"; });
        return bars.empty() ? views::Node() : bars.front();
    }
};

struct HeaderScreen {
    // The test keeps its own end of this binding and changes the style through it while the screen
    // is showing.
    views::Binding<BigTitleNavigationViewStyle> style;
    views::Node body() const {
        return views::VStack({views::Node(BigTitleNavigationView(
                                  "A very long title for the jobs tab", style,
                                  [] { return views::Button(views::Verbatim{"Profile"}, [] {}).accessibilityIdentifier("profile_button"); })),
                              views::Spacer()});
    }
};

TEST_F(HeaderTest, BigTitleBarSwitchesItsBackgroundWithTheStyleAndKeepsItsParts) {
    auto style = views::Binding<BigTitleNavigationViewStyle>::variable(BigTitleNavigationViewStyle::transluent);
    auto hosting = show(views::Node(HeaderScreen{style}));
    // Reads the tree again at each call, so it can be used before and after the style changes. The
    // modifier is tested before its argument is read, because a colour without it gives nothing to
    // read from.
    auto backgrounds = [&] {
        return uitest::nodesWhere(hosting->host()->tree(), [](const views::Node& n) {
            return n.kind() == "Color" && n.modifier("ignoresSafeArea") && n.modifier("ignoresSafeArea")->arg("edges") == "top";
        });
    };
    ASSERT_EQ(backgrounds().size(), 1u);
    EXPECT_EQ(backgrounds()[0].text(), "design 19");
    EXPECT_FALSE(backgrounds()[0].modifier("dropShadow"));

    style.set(BigTitleNavigationViewStyle::opaque);
    // The style was set directly and not through a driver action, so the redraw has to be run
    // before the tree is read.
    driver.settle();
    // Still exactly one background: the opaque one takes the place of the translucent one and is
    // not laid over it.
    ASSERT_EQ(backgrounds().size(), 1u);
    auto raised = backgrounds()[0];
    EXPECT_EQ(raised.text(), "design 13");
    EXPECT_EQ(raised.modifier("dropShadow")->arg("type"), "iOS");
    EXPECT_THAT(raised.modifier("animation")->arg("animation"), ::testing::HasSubstr("easeInOut"));

    EXPECT_TRUE(driver.exists("navigation_bar"));
    auto bar = barNode(*hosting);
    EXPECT_THAT(records(bar, "accessibilityElement"), ElementsAre("accessibilityElement(children: contain)"));
    EXPECT_THAT(bar.data().traits, Contains("header"));
    // This half point is the hairline gap of the light scheme; in the dark scheme the same padding
    // has length 0.
    EXPECT_THAT(records(bar, "padding"), Contains("padding(edges: bottom, length: 0.5)"));
    auto title = driver.get("title");
    EXPECT_EQ(title.text(), "A very long title for the jobs tab");
    EXPECT_THAT(records(title.node, "lineLimit"), ElementsAre("lineLimit(lines: 1)"));
    EXPECT_THAT(records(title.node, "minimumScaleFactor"), ElementsAre("minimumScaleFactor(factor: 0.5)"));
    EXPECT_TRUE(driver.exists("profile_button")) << "the trailing content keeps its own identifier";
}

TEST_F(HeaderTest, BigTitleBarHasNoHairlineGapInTheDarkScheme) {
    auto style = views::Binding<BigTitleNavigationViewStyle>::variable(BigTitleNavigationViewStyle::transluent);
    // show() is not used here because the colour scheme must be on the host before the first
    // layout. The steps after it are those of show(), without placing the window in the
    // environment.
    auto hosting = views::UIHostingController::make(views::Node(HeaderScreen{style}));
    hosting->host()->environment().colorScheme = views::ColorScheme::dark;
    nav->setViewControllers({hosting}, false);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    driver.settle();
    EXPECT_THAT(records(barNode(*hosting), "padding"), Contains("padding(edges: bottom, length: 0)"));
}

TEST_F(HeaderTest, StepBarShowsTheCaptionAndHowFarTheFlowHasCome) {
    struct Case {
        int current, total;
        std::string caption;
        double progress;
    };
    // The last three cases are the limits. A total of 0 gives a progress of 0 instead of a
    // division by zero, and step 5 of 4 stops at 1.0, while the caption still prints the numbers
    // as given.
    for (auto c : {Case{2, 4, "Step 2 of 4", 0.5}, Case{4, 4, "Step 4 of 4", 1.0}, Case{1, 0, "Step 1 of 0", 0.0},
                   Case{0, 0, "Step 0 of 0", 0.0}, Case{5, 4, "Step 5 of 4", 1.0}}) {
        auto view = NavigationStepView::make({c.current, c.total});
        EXPECT_EQ(view->titleLabel->displayedText(), c.caption);
        // Exact comparison works because 0, 0.5 and 1 have exact binary values; a case such as 1
        // of 3 would need a tolerance.
        EXPECT_EQ(view->progressView->progress(), c.progress) << c.caption;
    }
    env().localization = uitest::shippedTexts("fr");
    EXPECT_EQ(NavigationStepView::make({3, 4})->titleLabel->displayedText(), "Étape 3 sur 4");
}

TEST_F(HeaderTest, StepBarCentresItsCaptionAndPinsItsBar) {
    auto view = NavigationStepView::make({1, 4});
    EXPECT_EQ(view->titleLabel->textAlignment, ui::UILabel::Alignment::center);
    // A single run means that its attributes cover the whole caption. The assertion also protects
    // the access to runs[0] below.
    ASSERT_EQ(view->titleLabel->attributedText->runs.size(), 1u);
    const auto& attributes = view->titleLabel->attributedText->runs[0].attributes;
    EXPECT_EQ(attributes.at(ui::NSParagraphStyleAttributeName), "mutable alignment=center");
    EXPECT_EQ(attributes.at(ui::NSForegroundColorAttributeName), "design 7");
    EXPECT_EQ(attributes.at(ui::NSFontAttributeName), lumaform::textAttributes(lumaform::Typography::caption1, lumaform::FontWeight(5)));
    EXPECT_EQ(view->progressView->progressViewStyle, ui::UIProgressView::Style::bar);
    EXPECT_EQ(view->progressView->trackTintColor, lumaform::uiColor(10));
    EXPECT_EQ(view->progressView->progressTintColor, lumaform::uiColor(0));
    // If this were left on, UIKit would add constraints from the label's frame, and they could
    // conflict with the explicit ones counted below.
    EXPECT_FALSE(view->titleLabel->translatesAutoresizingMaskIntoConstraints);

    std::vector<std::pair<ui::NSLayoutAttribute, double>> pinned;
    // A constraint is stored on the view it was added to, often a common ancestor, so the bar and
    // both of its children have to be searched to find all eight.
    auto gather = [&](const std::shared_ptr<ui::UIView>& v) {
        for (auto& c : v->constraints()) pinned.emplace_back(c->firstAttribute, c->constant);
    };
    gather(view);
    gather(view->titleLabel);
    gather(view->progressView);
    EXPECT_EQ(pinned.size(), 8u);
    EXPECT_THAT(pinned, Contains(std::pair{ui::NSLayoutAttribute::width, 120.0}));
    // The constant is negative because a bottom edge is tied to something below it: the caption
    // ends 8 points before the bar starts.
    EXPECT_THAT(pinned, Contains(std::pair{ui::NSLayoutAttribute::bottom, -8.0})) << "8 points between caption and bar";
    EXPECT_THAT(pinned, Contains(std::pair{ui::NSLayoutAttribute::bottom, -4.0})) << "4 points under the bar";
}

TEST_F(HeaderTest, TitleViewStacksTheTitleOverTheContentAndMakeTitleWrapsCentred) {
    auto hosting = show(views::Node(TitleView{views::TextVerbatim("Body").accessibilityIdentifier("body"), "Job categories",
                                              std::nullopt, std::nullopt}));
    // The title part is found by the modifier that carries its name, which keeps the body text out
    // of the result.
    auto titles = uitest::nodesWhere(hosting->host()->tree(), [](const views::Node& n) { return n.modifier("TitleComponentView"); });
    ASSERT_EQ(titles.size(), 1u);
    // ElementsAre also fixes the order and the number, so a third padding record would fail the
    // test.
    EXPECT_THAT(records(titles[0], "padding"), ElementsAre("padding(edges: top, length: 36)", "padding(edges: bottom, length: 20)"));
    EXPECT_TRUE(driver.findText("Job categories"));
    EXPECT_TRUE(driver.exists("body"));

    // The modifiers are recorded on the node itself, so makeTitle can be checked without showing
    // it.
    auto title = TitleView::makeTitle(views::TextVerbatim("A long title that wraps over several lines"));
    std::vector<std::string> names;
    for (auto& m : title.modifiers()) names.push_back(m.description());
    // The order counts because each modifier applies to the result of the ones before it.
    // fixedSize keeps the offered width but takes the full height, which lets a long title wrap
    // instead of being cut off.
    EXPECT_THAT(names, ElementsAre("font(style: headingMedium, weight: 5, size: 22)", "accessibilityIdentifier(identifier: title)",
                                   "padding(top: 36, leading: 16, bottom: 20, trailing: 16)",
                                   "multilineTextAlignment(alignment: center)", "fixedSize(horizontal: false, vertical: true)"));
}

}  // namespace
