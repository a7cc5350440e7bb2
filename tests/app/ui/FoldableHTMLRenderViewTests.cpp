// The foldable description: folded to 460 points with a fade and no touches, unfolded by its
// button (tracked), folded again without animation.
#include "app/ui/FoldableHTMLRenderView.h"

#include <gtest/gtest.h>

#include "platform/views/Primitives.h"
#include "tests/app/ui/ComponentFixture.h"

namespace {

using kestrova::FoldableHTMLRenderView;
using kestrova::FoldableHTMLRenderViewModel;

// Short paragraphs read one line each: the page measures 24 points per paragraph.
std::string description(int paragraphs) {
    // The link counts as the first paragraph, so the loop starts at 1: description(3) gives the
    // link and duties 1 and 2, which is 72 points.
    std::string html = "<p><a href=\"https://127.0.0.1:9/company\">Company page</a></p>";
    for (int i = 1; i < paragraphs; ++i) html += "<p>Duty number " + std::to_string(i) + "</p>";
    return html;
}

// Keeps the model shared with the view on screen. The small readers below take a new dump at each
// call, so they can be used before and after a tap.
class FoldableHTMLRenderViewTest : public uitest::ComponentTest {
protected:
    void showDescription(int paragraphs) {
        model = std::make_shared<FoldableHTMLRenderViewModel>(description(paragraphs), kestrova::ContentContext{});
        show(views::ScrollView(
            views::VStack({views::TextVerbatim("Job description"), views::Node(FoldableHTMLRenderView(model))})));
        // The page loads through the main queue, so its text is awaited before anything is
        // measured. This needs at least two paragraphs, since a single one holds only the link.
        ASSERT_TRUE(waitForText("Duty number 1"));
        driver.settle();
    }
    // -1 means that the view or its height was not found, a value that no expected height equals.
    double frameHeight() const { return frameHeightUnder("kestrova::WebViewHTMLRenderView").value_or(-1); }
    std::string mask() const { return modifierUnder("kestrova::WebViewHTMLRenderView", "maskGradient"); }
    std::string transaction() const { return modifierUnder("kestrova::WebViewHTMLRenderView", "transaction"); }
    std::vector<std::string> foldStatuses() const {
        std::vector<std::string> out;
        for (const auto& e : analytics->named("job_ad_detail_description_click"))
            out.push_back(std::get<std::string>(e.data.at("status")));
        return out;
    }

    std::shared_ptr<FoldableHTMLRenderViewModel> model;
};

TEST_F(FoldableHTMLRenderViewTest, LongDescriptionFoldsUnfoldsAndFoldsAgain) {
    showDescription(30);  // 720 points
    // The frame is held at the collapsed height although the page itself measures 30 × 24 = 720
    // points.
    EXPECT_EQ(frameHeight(), FoldableHTMLRenderView::collapsedHeight);
    EXPECT_NE(mask().find("black, black, black, clear"), std::string::npos) << mask();
    EXPECT_NE(transaction().find("animation: none"), std::string::npos) << transaction();
    EXPECT_FALSE(driver.get("Company page").isEnabled()) << "the folded page takes no touches";
    // The driver refuses to tap a disabled element and throws, so the link's event and address
    // cannot be recorded while folded.
    EXPECT_THROW(driver.tap(driver.get("Company page")), views::DriverError);
    EXPECT_TRUE(driver.exists("See more"));

    driver.tap(driver.get("See more"));
    EXPECT_EQ(foldStatuses(), std::vector<std::string>{"see_more"});
    EXPECT_TRUE(driver.exists("See less"));
    EXPECT_EQ(frameHeight(), 720);
    EXPECT_NE(mask().find("black, black, black, black"), std::string::npos) << mask();
    // The same lookup found "animation: none" while folded, so its absence here shows that the
    // transaction depends on the direction of the toggle.
    EXPECT_EQ(transaction().find("animation: none"), std::string::npos) << "unfolding takes the ease-out";
    ASSERT_TRUE(views::lastAnimation());
    EXPECT_EQ(views::lastAnimation()->curve, "easeOut");

    // The same link that refused the tap above now takes it, which shows that unfolding gives
    // touches back to the page.
    driver.tap(driver.get("Company page"));
    EXPECT_EQ(analytics->named("link_content_description_clicked").size(), 1u);
    EXPECT_EQ(opened, std::vector<std::string>{"https://127.0.0.1:9/company"});

    driver.tap(driver.get("See less"));
    EXPECT_EQ(foldStatuses(), (std::vector<std::string>{"see_more", "see_less"}));
    EXPECT_TRUE(driver.exists("See more"));
    EXPECT_EQ(frameHeight(), FoldableHTMLRenderView::collapsedHeight);
    EXPECT_NE(transaction().find("animation: none"), std::string::npos) << "folding is not animated";
}

TEST_F(FoldableHTMLRenderViewTest, ButtonShowsOnlyAboveTheCollapsedHeight) {
    // 19 × 24 = 456 stays under the limit of 460 and 20 × 24 = 480 passes it. The shorter page
    // still gets the full collapsed height: the frame does not shrink to 456.
    showDescription(19);  // 456 points
    EXPECT_FALSE(driver.exists("See more"));
    EXPECT_EQ(frameHeight(), FoldableHTMLRenderView::collapsedHeight);

    showDescription(20);  // 480 points
    EXPECT_TRUE(driver.exists("See more"));
}

TEST_F(FoldableHTMLRenderViewTest, ButtonTitleFollowsTheLanguage) {
    // The language changes before showDescription builds the model, so the very first title is
    // already French.
    env().localization = uitest::shippedTexts("fr");
    showDescription(30);
    driver.tap(driver.get("Voir plus"));
    EXPECT_TRUE(driver.exists("Voir moins"));
}

TEST_F(FoldableHTMLRenderViewTest, PlaceholderScreenShowsOnlyThePlaceholderText) {
    // Thirty paragraphs are enough to bring up the button on a normal screen, so its absence below
    // is due to the redaction.
    model = std::make_shared<FoldableHTMLRenderViewModel>(description(30), kestrova::ContentContext{});
    show(views::VStack({views::Node(FoldableHTMLRenderView(model))}).redacted(true));
    EXPECT_TRUE(driver.exists(kestrova::descriptionPlaceholder));
    EXPECT_FALSE(showsRepresentable("WebViewHTMLRenderView"));
    EXPECT_FALSE(driver.exists("See more"));
}

}  // namespace
