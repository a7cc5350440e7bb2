/*
 * Checks that a request for a store review is recorded, and that a notice appears on the screen at
 * the top of the navigation stack for a limited time. The fixture puts a navigation controller in
 * a window tied to a scene, since the request is made for a scene. Requests are kept in static
 * state that the fixture resets. Time comes from the virtual main queue, so no test really waits.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/foundation/Locale.h"
#include "platform/system/SKStoreReviewController.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "tests/support/VirtualMainQueue.h"

namespace {

using sysui::SKStoreReviewController;

// Searches the subviews depth first for the label carrying the notice identifier, testing each
// child before going into it. The starting view itself is not tested. Returns null when there is
// no notice, which the tests use to see that it has gone.
std::shared_ptr<ui::UILabel> findNotice(const std::shared_ptr<ui::UIView>& view) {
    for (auto& sub : view->subviews()) {
        auto label = std::dynamic_pointer_cast<ui::UILabel>(sub);
        if (label && label->accessibilityIdentifier == SKStoreReviewController::noticeIdentifier) return label;
        if (auto found = findNotice(sub)) return found;
    }
    return nullptr;
}

class StoreReviewTest : public ::testing::Test {
protected:
    StoreReviewTest() {
        // Made here and not in the member's initializer because the scene and root have to exist
        // first.
        window = ui::UIWindow::make(scene);
        window->setRootViewController(ui::UINavigationController::make(root));
        window->makeKeyAndVisible();
    }
    ~StoreReviewTest() override {
        SKStoreReviewController::reset();
        ui::UIApplication::shared().reset();
    }
    dispatch::VirtualMainQueue mainQueue;
    std::shared_ptr<ui::UIWindowScene> scene = std::make_shared<ui::UIWindowScene>();
    // The screen on top of the navigation stack is where the notice shows.
    std::shared_ptr<ui::UIViewController> root = std::make_shared<ui::UIViewController>();
    std::shared_ptr<ui::UIWindow> window;
};

TEST_F(StoreReviewTest, RequestIsRecordedAndShownForAFewSeconds) {
    SKStoreReviewController::requestReview(scene);
    auto requests = SKStoreReviewController::requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].shown);
    auto notice = findNotice(root->view());
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text, SKStoreReviewController::noticeText());

    // A second request while the notice is up is recorded but shows nothing more.
    SKStoreReviewController::requestReview(scene);
    // The first notice is still up, so the request counts but is marked as not shown.
    ASSERT_EQ(SKStoreReviewController::requests().size(), 2u);
    EXPECT_FALSE(SKStoreReviewController::requests()[1].shown);

    // Half a second before the limit the notice is still there; one more second takes the clock
    // half a second past it, and the notice is gone.
    mainQueue.advance(SKStoreReviewController::noticeSeconds - 0.5);
    EXPECT_TRUE(findNotice(root->view()));
    mainQueue.advance(1);
    EXPECT_FALSE(findNotice(root->view()));
}

TEST_F(StoreReviewTest, TheNoticeSpeaksThePersonsLanguage) {
    foundation::Locale::setPreferredLanguagesOverride(std::vector<std::string>{"fr-FR"});
    SKStoreReviewController::requestReview(scene);
    // The override is shared, so it is lifted before a failing check could leave the test early.
    // The text stays French because it was chosen when the request was made.
    foundation::Locale::setPreferredLanguagesOverride(std::nullopt);
    auto notice = findNotice(root->view());
    ASSERT_TRUE(notice);
    // MatchesRegex must match the whole text. The name in the middle is left open, and the
    // question mark is escaped to be taken literally.
    EXPECT_THAT(notice->text, ::testing::MatchesRegex("Vous aimez .+ \\? Notez-la dans la boutique\\."));
}

TEST_F(StoreReviewTest, NoSceneIsIgnoredAndAWindowlessSceneRecordsWithoutNotice) {
    // A null scene leaves no record at all, while a scene without a window is recorded as not
    // shown.
    SKStoreReviewController::requestReview(nullptr);
    EXPECT_TRUE(SKStoreReviewController::requests().empty());
    SKStoreReviewController::requestReview(std::make_shared<ui::UIWindowScene>());
    ASSERT_EQ(SKStoreReviewController::requests().size(), 1u);
    EXPECT_FALSE(SKStoreReviewController::requests()[0].shown);
}

}  // namespace
