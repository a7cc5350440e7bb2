// The foldable job description's model.
#include <gmock/gmock.h>

#include "app/ui/FoldableHTMLRenderViewModel.h"
#include "platform/reactive/Cancellable.h"
#include "tests/app/ui/ComponentFixture.h"

namespace {

using namespace kestrova;
using State = TrackingEvent::JobDescriptionFoldButtonState;

// Calls toggleFold() on the model without rendering a view and checks the flag, the title, the
// change notices and the tracked events that follow. Texts and analytics come from the fixture's
// environment, which is in place before a test builds its model. The context given to the model is
// also the one inside the expected events.
class FoldableDescriptionTest : public uitest::ComponentTest {
protected:
    ContentContext context{ContentContext::Content::jobOffer(*foundation::UUID::fromString("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d")),
                           ContentContext::Owner::company(std::nullopt), std::nullopt, true};
};

TEST_F(FoldableDescriptionTest, EachToggleTracksTheActionItAsksForThenFlipsTheTitle) {
    FoldableHTMLRenderViewModel model("<p>Long description</p>", context);
    EXPECT_FALSE(model.isFold);
    EXPECT_EQ(model.buttonTitle.get(), "See more");
    // The fragment goes into the app's page template.
    const std::string page = model.htmlRenderViewModel->html;
    const std::string tail = "<body>\n<p>Long description</p>\n</body>\n</html>";
    ASSERT_GE(page.size(), tail.size());
    EXPECT_EQ(page.substr(page.size() - tail.size()), tail);

    int redraws = 0;
    auto subscription = model.objectWillChange.sink([&](auto) { ++redraws; });
    model.toggleFold();
    EXPECT_TRUE(model.isFold);
    EXPECT_EQ(model.buttonTitle.get(), "See less");
    model.toggleFold();
    EXPECT_FALSE(model.isFold);
    EXPECT_EQ(model.buttonTitle.get(), "See more");
    // One notice for each toggle, although a toggle changes both the flag and the title.
    EXPECT_EQ(redraws, 2);
    // Each event carries the title shown before the toggle: the first one, made while the button
    // read "See more", is tracked as seeMore.
    EXPECT_EQ(analytics->events(), (std::vector{TrackingEvent::didClickOnJobDescriptionFoldButton(State::seeMore, context),
                                              TrackingEvent::didClickOnJobDescriptionFoldButton(State::seeLess, context)}));
}

TEST_F(FoldableDescriptionTest, TitleFollowsTheLanguageInUseAtEachToggle) {
    FoldableHTMLRenderViewModel model("<p>x</p>", context);
    // The model already took its first title in English, so a French title after the toggle shows
    // that the text is looked up again.
    env().localization = uitest::shippedTexts("fr");
    model.toggleFold();
    EXPECT_EQ(model.buttonTitle.get(), "Voir moins");
}

}  // namespace
