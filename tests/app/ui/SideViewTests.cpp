// The side view beside a swiped card, the load error view and the leading alignment.
#include "app/ui/SideView.h"

#include <gtest/gtest.h>

#include "app/ui/LoadErrorView.h"
#include "platform/views/Primitives.h"
#include "tests/app/ui/ComponentFixture.h"

namespace {

// Shows the side view and the load error view through the component fixture and looks for their
// texts and modifiers in the evaluated tree. Modifiers are compared as text, so these checks
// depend on how the tree describes them. The alignment helper is examined directly, without a
// screen.
class SideViewTest : public uitest::ComponentTest {};

TEST_F(SideViewTest, SideViewShowsItsTitleAsGivenBelowADecorativeIcon) {
    show(views::Node(kestrova::SideView{{"swipe_save", "Save for\nlater"}}));
    EXPECT_TRUE(driver.exists("Save for\nlater"));
    // The icon is hidden from accessibility, which leaves the title as the text that describes the
    // view.
    EXPECT_NE(modifierUnder("Image \"swipe_save\"", "accessibilityHidden").find("true"), std::string::npos);
    EXPECT_NE(modifierUnder("Text \"Save for", "multilineTextAlignment").find("center"), std::string::npos);
    EXPECT_NE(modifierUnder("VStack", "foregroundColor").find("white"), std::string::npos);
}

TEST_F(SideViewTest, ReloadRunsTheActionOncePerTapAndNeverShowsProgress) {
    int reloads = 0;
    show(views::Node(kestrova::LoadErrorView{{"The jobs could not be loaded.", lumaform::AlertBannerType::error},
                                             [&] { ++reloads; }}));
    EXPECT_TRUE(driver.exists("The jobs could not be loaded."));
    driver.tap(driver.get("Reload"));
    // The second tap shows that the button still works after the first; the loading flag is read
    // after both and is still false.
    driver.tap(driver.get("Reload"));
    EXPECT_EQ(reloads, 2);
    EXPECT_NE(modifierUnder("Button", "MainButton").find("isLoading: false"), std::string::npos);
    EXPECT_NE(driver.dump().find("rightImage, imageName: lumaform.112"), std::string::npos) << driver.dump();

    // The texts have to be replaced before the view is shown. Only the button label follows the
    // language; the message appears just as the caller passed it.
    env().localization = uitest::shippedTexts("fr");
    show(views::Node(kestrova::LoadErrorView{{"Erreur", lumaform::AlertBannerType::error}, [] {}}));
    EXPECT_TRUE(driver.exists("Recharger"));
}

TEST_F(SideViewTest, LeadingAlignmentPutsTheContentBeforeAFlexibleSpacer) {
    const auto row = kestrova::leadingAligned(views::TextVerbatim("Missions"));
    ASSERT_EQ(row.kind(), "HStack");
    ASSERT_EQ(row.children().size(), 2u);
    EXPECT_EQ(row.children()[0].text(), "Missions");
    EXPECT_EQ(row.children()[1].kind(), "Spacer");
    // This is the row's vertical alignment. The content sits at the leading edge because the
    // spacer after it takes up the remaining width.
    EXPECT_EQ(row.data().alignment, views::Alignment::center);
}

}  // namespace
