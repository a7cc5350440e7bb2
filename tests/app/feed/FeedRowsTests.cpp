// The display rows of the home feed: identity, equality and the feed's own small rows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/feed/HomeContentItem.h"
#include "app/feed/ReminderCardViewModel.h"
#include "app/feed/SubscribeToJobAlertCardViewModel.h"
#include "app/jobs/JobAdCardViewModel.h"
#include "app/jobs/JobAdSaveManager.h"
#include "app/jobs/JobListRows.h"
#include "platform/lumaform/Components.h"
#include "tests/app/feed/FeedCardsTestSupport.h"

using kestrova::HomeContentItem;
using Reminder = kestrova::ReminderCardViewModel::ReminderType;

namespace {

// The helpers build rows without showing a view, so the comparisons run on plain values. Showing
// and hiding are left to the tests that need a screen.
class FeedRowsTest : public feedtest::FeedScreenTest {
protected:
    // Makes a new banner object at each call, so two rows with the same message can be equal only
    // if the comparison reads the banner's content and not its address.
    static std::shared_ptr<const lumaform::AlertBannerViewModel> banner(const std::string& message, int type = 0) {
        return std::make_shared<lumaform::AlertBannerViewModel>(message, type);
    }
    // The title is set apart from the type, so a case can vary one and keep the other. The card's
    // action does nothing.
    static HomeContentItem reminder(Reminder type, const std::string& title) {
        auto card = std::make_shared<kestrova::ReminderCardViewModel>(type, [] {});
        card->title = title;
        return HomeContentItem::reminderCard(card);
    }
};

}  // namespace

TEST_F(FeedRowsTest, RowsCompareByWhatTheirCardShows) {
    // Shared by three cases on purpose: two rows around this one object are equal, while a row
    // around a freshly made card is not, although both cards were built alike.
    const auto jobAlert = std::make_shared<kestrova::SubscribeToJobAlertCardViewModel>();
    struct Case {
        const char* name;
        HomeContentItem a;
        HomeContentItem b;
        bool equal;
    };
    // Each entry names the pair it compares. The last one puts the same leading texts, "t" and
    // "m", into two kinds of row, which must differ whatever their texts say.
    const std::vector<Case> cases{
        {"two rows without banner", HomeContentItem::bannerError(nullptr), HomeContentItem::bannerError(nullptr), true},
        {"a banner and none", HomeContentItem::bannerError(banner("Failed")), HomeContentItem::bannerError(nullptr), false},
        {"same banner", HomeContentItem::bannerError(banner("Failed")), HomeContentItem::bannerError(banner("Failed")), true},
        {"banners of other types", HomeContentItem::bannerError(banner("Failed", 0)),
         HomeContentItem::bannerError(banner("Failed", 1)), false},
        {"reminders of one kind, other texts", reminder(Reminder::resume, "A"), reminder(Reminder::resume, "B"), true},
        {"reminders of two kinds", reminder(Reminder::enableNotification, "A"),
         reminder(Reminder::disabledNotification, "A"), false},
        {"the same job-alert card", HomeContentItem::subscribeToJobAlert(jobAlert),
         HomeContentItem::subscribeToJobAlert(jobAlert), true},
        {"two job-alert cards", HomeContentItem::subscribeToJobAlert(jobAlert),
         HomeContentItem::subscribeToJobAlert(std::make_shared<kestrova::SubscribeToJobAlertCardViewModel>()), false},
        {"footers with the same texts", HomeContentItem::uptodateList({"T", "M"}), HomeContentItem::uptodateList({"T", "M"}),
         true},
        {"footers with other texts", HomeContentItem::uptodateList({"T", "M"}), HomeContentItem::uptodateList({"T", "N"}), false},
        {"empty states", HomeContentItem::emptyJob({"i", "t", "b"}), HomeContentItem::emptyJob({"i", "t", "b"}), true},
        {"swipe reminders", HomeContentItem::swipeJobCard({"i", "t", "d"}), HomeContentItem::swipeJobCard({"i", "t", "e"}), false},
        {"rows of different cases", HomeContentItem::emptyJob({"t", "m", "x"}), HomeContentItem::uptodateList({"t", "m"}), false},
    };
    for (const auto& c : cases) {
        // Comparing the two bools leaves a failure message short, so the case's name is added to
        // tell which pair broke.
        EXPECT_EQ(c.a == c.b, c.equal) << c.name;
    }
}

TEST_F(FeedRowsTest, JobRowsFollowTheirJobAdAndTheTutorialKeepsItsRowsPlace) {
    const auto card = kestrova::JobAdCardViewModel::placeholder();
    // A second card model, with its own save manager, around the ad of the first. Equality of the
    // two rows can then come only from the ad.
    const auto sameAd = kestrova::JobAdCardViewModel::make(card->jobAd, {}, std::make_shared<kestrova::JobAdSaveManager>(),
                                                           kestrova::JobAdCardViewModel::DisplayContext::feed(false));
    // Stands for a different ad: the inequality below relies on two calls of placeholder() giving
    // different ads.
    const auto otherAd = kestrova::JobAdCardViewModel::placeholder();
    EXPECT_TRUE(HomeContentItem::job(card) == HomeContentItem::job(sameAd)) << "two card models of one job ad";
    EXPECT_FALSE(HomeContentItem::job(card) == HomeContentItem::job(otherAd));
    // The identity is the hash of the ad's UUID, so a row rebuilt around a new card model for the
    // same ad keeps it.
    EXPECT_EQ(HomeContentItem::job(card).id(), std::hash<foundation::UUID>{}(card->jobAd.id));

    const auto tutorial = HomeContentItem::tutoSwipe(card);
    EXPECT_EQ(tutorial.id(), HomeContentItem::job(card).id()) << "one identity, so the row stays in place";
    EXPECT_FALSE(tutorial == HomeContentItem::job(card)) << "but a different row";
    EXPECT_TRUE(tutorial == HomeContentItem::tutoSwipe(sameAd));
}

TEST_F(FeedRowsTest, ALoaderRowIsNeverEqualSoAListHoldingOneAlwaysDiffers) {
    const auto loader = HomeContentItem::loadMoreJobs({[] {}});
    // The row is compared with itself, so a shortcut for identical objects would break this
    // expectation.
    EXPECT_FALSE(loader == loader);
    // The banner row equals another one like it, as the case table shows, so the loader alone
    // makes the two sides differ. Vectors compare element by element, and one unequal pair is
    // enough.
    const std::vector<HomeContentItem> rows{HomeContentItem::bannerError(nullptr), loader};
    EXPECT_FALSE(rows == rows);
}

TEST_F(FeedRowsTest, FixedIdentitiesAndIdentitiesThatFollowTheRowsContent) {
    EXPECT_EQ(HomeContentItem::bannerError(nullptr).id(), 0u);
    EXPECT_EQ(HomeContentItem::loadMoreJobs({}).id(), 100u);
    EXPECT_EQ(HomeContentItem::uptodateList({"a", "b"}).id(), 200u);
    // With a message the identity is the message's hash instead of the fixed 0 above, so a banner
    // with another text counts as another row.
    EXPECT_EQ(HomeContentItem::bannerError(banner("Failed")).id(), std::hash<std::string>{}("Failed"));
    EXPECT_NE(reminder(Reminder::resume, "Add your resume").id(), reminder(Reminder::shortlistOptin, "Opt in").id());
    // A rebuilt job-alert card is a new row.
    EXPECT_NE(HomeContentItem::subscribeToJobAlert(std::make_shared<kestrova::SubscribeToJobAlertCardViewModel>()).id(),
              HomeContentItem::subscribeToJobAlert(std::make_shared<kestrova::SubscribeToJobAlertCardViewModel>()).id());
}

TEST_F(FeedRowsTest, TheLoaderAsksOnEachAppearanceAndTheFooterTracksTheEndAndPops) {
    int asked = 0;
    const kestrova::LoadingMoreViewModel loader{[&] { ++asked; }};
    show(views::Node(kestrova::LoadingMoreView{loader}));
    // Taking the view off the screen makes the next show a new appearance. The expected 2 is one
    // call for each of the two showings of the same loader.
    hide();
    show(views::Node(kestrova::LoadingMoreView{loader}));
    EXPECT_EQ(asked, 2);

    show(views::Node(kestrova::JobListUpToDateView{{"You are up to date", "Come back later"}}));
    EXPECT_TRUE(driver.findText("You are up to date").has_value());
    const auto ends = tracking->named("infinite_scroll");
    // Stops the test before ends[0] is read from an empty list. The count of one also covers the
    // loader's two showings above, which send no event of this name themselves.
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(feedtest::field(ends[0], "status"), "finished");
    EXPECT_NE(driver.dump().find("scaleEffect(scale: 1)"), std::string::npos) << driver.dump();
}

TEST_F(FeedRowsTest, TheEmptyStateShowsItsIconAndTexts) {
    show(views::Node(kestrova::EmptyJobsListView{kestrova::EmptyJobsListViewModel()}));
    EXPECT_TRUE(driver.exists("img_jobs_empty"));
    // The title must match whole, while the body is searched for a part of its text, so the rest
    // of its wording can change freely.
    EXPECT_EQ(driver.get("shortlist_job_offers_empty_title").text(), "No offers for now");
    EXPECT_NE(driver.get("shortlist_job_offers_empty_body").text().find("New offers"), std::string::npos);
}
