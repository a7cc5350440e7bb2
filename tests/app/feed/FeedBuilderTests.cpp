/*
 * Checks how the feed's rows are built from pages of ads and offers, the profile, the notification
 * status and the online tests, and how changes are published as differences. Pages enter through
 * appendPage, prompt cards through update, and rows leave through remove or posted notifications.
 * The fixture replays the published differences on its own copy, so a test that calls rows() also
 * checks the differences so far. A reset publishes no difference, so a test that resets and goes
 * on comparing rows must clear that copy itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/AppEnvironment.h"
#include "app/feed/FeedBuilder.h"
#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/app/feed/FeedTestSupport.h"

using kestrova::FeedBuilder;
using Item = FeedBuilder::Item;
using Kind = Item::Kind;
using Status = kestrova::NotificationSystem::AuthorizationStatus;
using Key = kestrova::KeyValueStorage::Key;
using Rows = std::vector<std::string>;

namespace {

// Rows as short names: "ad 3", "tuto 3", "offer 1", "loader:t2", or the row id of the others.
std::string name(const Item& item) {
    if (item.kind() == Kind::jobAd || item.kind() == Kind::tutoSwipe) {
        // Offset 24 is where the last group of a 36-character UUID starts. The test ids keep a
        // decimal number there, so "000000000003" becomes 3.
        const auto text = item.jobAdValue()->id.uuidString();
        return std::string(item.kind() == Kind::jobAd ? "ad " : "tuto ") + std::to_string(std::stoi(text.substr(24)));
    }
    if (item.kind() == Kind::shortlist) return "offer " + std::to_string(std::stoi(item.shortlistValue()->id.uuidString().substr(24)));
    if (item.kind() == Kind::nextPageLoader) return "loader:" + *item.pageToken();
    // The exclamation mark stands for a banner that reports a failed request.
    if (item.kind() == Kind::bannerError) return item.bannerErrorValue() ? "banner!" : "banner";
    if (item.kind() == Kind::shortlistState) {
        return *item.shortlistStateValue() == FeedBuilder::ShortlistState::shortlistable ? "shortlistable" : "notShortlistable";
    }
    return item.id();
}

Rows names(const std::vector<Item>& items) {
    Rows out;
    for (const auto& item : items) out.push_back(name(item));
    return out;
}

Rows adNames(int first, int last) {
    Rows out;
    for (int n = first; n <= last; ++n) out.push_back("ad " + std::to_string(n));
    return out;
}

Rows join(std::initializer_list<Rows> parts) {
    Rows out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Only the first result varies. The empty state brings the test card into the feed, and the
// disabled one, for a test already taken, keeps it out.
kestrova::InnoTestsResult orlenna(bool taken) {
    return {taken ? kestrova::OrlennaState::disabled() : kestrova::OrlennaState::empty(), kestrova::TavinState::empty()};
}

class FeedBuilderTest : public ::testing::Test {
protected:
    // The builder is a member with an initialiser, so it exists before this body replaces the
    // environment. Tests can still set defaults that it obeys, because it reads them when a page
    // arrives and not when it is built.
    FeedBuilderTest() {
        kestrova::AppEnvironment value;
        // Storage in memory keeps launch counts and swipe flags from carrying over between tests.
        value.userDefaults = std::make_shared<kestrova::KeyValueStorage>(kestrova::KeyValueStorage::inMemory());
        environment.emplace(std::move(value));
        watch(*builder);
    }

    kestrova::KeyValueStorage& defaults() { return *kestrova::AppEnvironment::current().userDefaults; }

    // Applies every difference to its own copy of the rows: a wrong offset shows as a mismatch
    // with the builder's list.
    void watch(FeedBuilder& feed) {
        subscriptions.push_back(feed.feedUpdate.sink([this](const FeedBuilder::Difference& difference) {
            differences.push_back(difference);
            mirror = difference.applied(mirror);
        }));
        subscriptions.push_back(feed.allJobAdsDeleted.sink([this](reactive::Unit) { ++allDeleted; }));
    }

    // Compares short names, so a changed field inside an ad does not count as a mismatch. The
    // check does not stop the test, and the builder's own rows are what is returned.
    Rows rows() {
        EXPECT_EQ(names(mirror), names(builder->currentFeed.elements())) << "the differences do not add up to the rows";
        return names(builder->currentFeed.elements());
    }

    // Declared first and so destroyed last: the subscriptions and then the builder go while the
    // override is still in place.
    std::optional<kestrova::AppEnvironment::TestOverride> environment;
    std::unique_ptr<FeedBuilder> builder = std::make_unique<FeedBuilder>();
    std::vector<reactive::AnyCancellable> subscriptions;
    std::vector<FeedBuilder::Difference> differences;
    std::vector<Item> mirror;
    int allDeleted = 0;
};

}  // namespace

TEST_F(FeedBuilderTest, AFirstPageMixesOffersAdsAndOnePromptCardPerFourAds) {
    builder->update(feedtest::profile(), Status::notDetermined, orlenna(false));
    EXPECT_TRUE(differences.empty()) << "no ad yet: the cards wait for the first page";
    EXPECT_EQ(names(builder->reminderCards), (Rows{"orlennaTest", "swipeJobsCard", "enableNotification"}));

    // Ten ads hold two full groups of four, so two of the three cards are placed, after ads 4 and
    // 8. The third waits for a twelfth ad.
    builder->appendPage(feedtest::jobAds(1, 10), {feedtest::shortlist(1), feedtest::shortlist(2)}, "t2", false);

    EXPECT_EQ(rows(), join({{"banner", "shortlistable", "offer 1", "offer 2"}, adNames(1, 4), {"orlennaTest"},
                            adNames(5, 8), {"swipeJobsCard"}, adNames(9, 10), {"loader:t2"}}));
    ASSERT_EQ(differences.size(), 1u);
    EXPECT_TRUE(differences[0].removals.empty());
}

TEST_F(FeedBuilderTest, PromptCardsFollowTheNumberOfAds) {
    builder->update(feedtest::profile(), Status::notDetermined, orlenna(false));  // three cards
    struct Case {
        int ads;
        Rows expected;
    };
    // One to three ads still get one card, after the last of them. From four on there is a card
    // per full group, up to the three available: 7 ads give one, 12 give three, and 17 give three
    // although they hold four groups. The loader shows only in the cases with at least eight ads.
    const std::vector<Case> cases = {
        {0, {"banner", "noJobs"}},
        {1, {"banner", "shortlistable", "ad 1", "orlennaTest"}},
        {3, join({{"banner", "shortlistable"}, adNames(1, 3), {"orlennaTest"}})},
        {4, join({{"banner", "shortlistable"}, adNames(1, 4), {"orlennaTest"}})},
        {7, join({{"banner", "shortlistable"}, adNames(1, 4), {"orlennaTest"}, adNames(5, 7)})},
        {12, join({{"banner", "shortlistable"}, adNames(1, 4), {"orlennaTest"}, adNames(5, 8), {"swipeJobsCard"},
                   adNames(9, 12), {"enableNotification"}, {"loader:t"}})},
        {17, join({{"banner", "shortlistable"}, adNames(1, 4), {"orlennaTest"}, adNames(5, 8), {"swipeJobsCard"},
                   adNames(9, 12), {"enableNotification"}, adNames(13, 17), {"loader:t"}})},
    };
    for (const auto& c : cases) {
        // The reset keeps the cards from the single update above, so each case starts with the
        // same three. The copy is cleared because the next difference starts from an empty feed.
        builder->reset();
        mirror.clear();
        builder->appendPage(c.ads ? feedtest::jobAds(1, c.ads) : std::vector<kestrova::JobAdModel>{}, {}, "t", false);
        EXPECT_EQ(rows(), c.expected) << c.ads << " ads";
    }
}

TEST_F(FeedBuilderTest, WithoutAdsTheOffersShowAboveTheEmptyState) {
    builder->update(feedtest::profile(), Status::unauthorized, orlenna(false));
    // The token alone brings no loader, because a page of zero ads is below the eight that one
    // needs.
    builder->appendPage({}, {feedtest::shortlist(1)}, "t2", false);
    EXPECT_EQ(rows(), (Rows{"banner", "offer 1", "noJobs"})) << "no shortlist state, no prompt card, no footer";
}

TEST_F(FeedBuilderTest, TheFooterDependsOnTheTokenThePageSizeAndThePage) {
    struct Case {
        int ads;
        std::optional<std::string> token;
        bool isNextPage;
        std::optional<std::string> footer;
    };
    // A loader needs a token that is not empty and at least eight ads on the page. Failing that, a
    // next page ends with "upToDate" and a first page has no footer. The size is that of the page,
    // not the feed: 10 ads and then 7 make 17, and still no loader.
    const std::vector<Case> cases = {
        {8, "t", false, "loader:t"},  {8, "t", true, "loader:t"},   {7, "t", false, std::nullopt},
        {7, "t", true, "upToDate"},   {8, "", false, std::nullopt}, {8, "", true, "upToDate"},
        {10, std::nullopt, true, "upToDate"}, {0, "t", false, std::nullopt},
    };
    for (const auto& c : cases) {
        builder->reset();
        mirror.clear();
        // Ads 100 to 109 share no id with the page under test, so none is dropped as a repeat.
        if (c.isNextPage) builder->appendPage(feedtest::jobAds(100, 109), {}, "first", false);
        builder->appendPage(c.ads ? feedtest::jobAds(1, c.ads) : std::vector<kestrova::JobAdModel>{}, {}, c.token,
                            c.isNextPage);
        const auto shown = rows();
        const auto last = shown.back();
        // rfind with position 0 can match only at the start, which makes it a prefix test.
        const bool isFooter = last == "upToDate" || last.rfind("loader:", 0) == 0;
        EXPECT_EQ(isFooter ? std::optional<std::string>(last) : std::nullopt, c.footer)
            << c.ads << " ads, token " << c.token.value_or("(none)") << (c.isNextPage ? ", next page" : ", first page");
    }
}

TEST_F(FeedBuilderTest, ANextPageAppendsAndDropsAdsAlreadyLoaded) {
    builder->appendPage(feedtest::jobAds(1, 8), {feedtest::shortlist(1)}, "t2", false);
    auto repeated = feedtest::jobAds(7, 14);
    repeated[0].title = "changed";  // ad 7 again: the first copy stays
    // The page brings eight ads, of which only six are new, and the loader still appears: the size
    // is taken before repeats are dropped. Offer 1 is sent again as well and shows once.
    builder->appendPage(repeated, {feedtest::shortlist(1), feedtest::shortlist(2)}, "t3", true);

    EXPECT_EQ(rows(), join({{"banner", "offer 1", "offer 2"}, adNames(1, 14), {"loader:t3"}}));
    EXPECT_EQ(builder->jobAds.find(feedtest::jobAd(7).id)->title, "Job 7");
    const auto& last = differences.back();
    EXPECT_EQ(names({last.removals.front().element}), (Rows{"loader:t2"})) << "only the old loader leaves";
    EXPECT_EQ(last.removals.size(), 1u);
}

TEST_F(FeedBuilderTest, ARefreshedPageWithChangedFieldsButTheSameIdsChangesNoRow) {
    builder->appendPage(feedtest::jobAds(1, 8), {}, "t2", false);
    auto refreshed = feedtest::jobAds(1, 8);
    refreshed[2].isSaved = true;
    // The difference is published even though it is empty, because rows compare by kind and id. A
    // view that must show the new saved flag cannot learn of it from the difference.
    builder->appendPage(refreshed, {}, "t2", false);
    ASSERT_EQ(differences.size(), 2u);
    EXPECT_TRUE(differences[1].isEmpty());
}

TEST_F(FeedBuilderTest, RemovingAnAdTakesOutOneRowWithoutMovingThePromptCards) {
    builder->update(feedtest::profile(), Status::notDetermined, orlenna(false));
    builder->appendPage(feedtest::jobAds(1, 8), {}, "t2", false);
    differences.clear();

    // The row is taken out in place. Building the feed anew from the seven ads left would put one
    // card after ad 5 and lose the second, so cards would jump under the reader.
    builder->remove(Item::jobAd(feedtest::jobAd(2)));
    ASSERT_EQ(differences.size(), 1u);
    EXPECT_EQ(differences[0].removals.size(), 1u);
    EXPECT_TRUE(differences[0].insertions.empty());
    EXPECT_EQ(rows(), join({{"banner", "shortlistable", "ad 1"}, adNames(3, 4), {"orlennaTest"}, adNames(5, 8),
                            {"swipeJobsCard", "loader:t2"}}));

    // An unknown ad still publishes a difference, an empty one, as long as the feed holds ads.
    builder->remove(Item::jobAd(feedtest::jobAd(42)));  // not in the feed
    ASSERT_EQ(differences.size(), 2u);
    EXPECT_TRUE(differences[1].isEmpty());
    EXPECT_EQ(allDeleted, 0);
}

TEST_F(FeedBuilderTest, RemovingTheLastAdAsksForAReloadInsteadOfADifference) {
    builder->appendPage(feedtest::jobAds(1, 1), {}, std::nullopt, false);
    differences.clear();
    builder->remove(Item::jobAd(feedtest::jobAd(1)));
    EXPECT_EQ(allDeleted, 1);
    EXPECT_TRUE(differences.empty());
    EXPECT_EQ(rows(), (Rows{"banner", "ad 1"})) << "the rows stay until the reload";
}

TEST_F(FeedBuilderTest, AnAdSavedElsewhereWhileTheFeedHoldsNoAdDoesNotReloadIt) {
    // The empty state, then the window between a reset and the first page.
    builder->appendPage({}, {}, std::nullopt, false);
    // Holding no ad is not the same as having just lost the last one. Without that distinction
    // each ad saved elsewhere would start another reload of an empty feed.
    builder->remove(Item::jobAd(feedtest::jobAd(5)));
    builder->reset();
    builder->remove(Item::jobAd(feedtest::jobAd(6)));
    EXPECT_EQ(allDeleted, 0);
    EXPECT_EQ(differences.size(), 1u) << "only the first page's";
}

TEST_F(FeedBuilderTest, PromptCardsFollowTheProfileTheNotificationsAndTheOnlineTest) {
    auto incomplete = feedtest::completeProfileJson();
    incomplete.erase("resume");
    incomplete["is_shortlist_optin"] = false;
    incomplete["is_subscribed_job_newsletter"] = false;
    auto noCriteria = incomplete;
    noCriteria["search_criteria"].erase("start_at");
    auto subscribed = feedtest::completeProfileJson();
    // This flag takes the swipe card out of all the cases below.
    defaults().setBool(true, Key::swipeLikeExplaned);
    struct Case {
        const char* label;
        nlohmann::json profile;
        Status status;
        std::optional<kestrova::InnoTestsResult> tests;
        Rows cards;
    };
    // The expected cards are also in order: online test, job alert, resume, notifications, offers.
    // An unauthorized status and an undecided one give different cards, and an authorized one
    // gives none. Unknown test results bring no test card, just like a test already taken.
    const std::vector<Case> cases = {
        {"incomplete", incomplete, Status::unauthorized, orlenna(false),
         {"orlennaTest", "subscribeToJobAlert", "missingResumeCard", "disabledNotification", "shortlistOptinCard"}},
        {"criteria missing: no job alert", noCriteria, Status::authorized, orlenna(true),
         {"missingResumeCard", "shortlistOptinCard"}},
        {"complete, subscribed, tests unknown", subscribed, Status::notDetermined, std::nullopt, {"enableNotification"}},
    };
    for (const auto& c : cases) {
        builder->update(feedtest::profile(c.profile), c.status, c.tests);
        EXPECT_EQ(names(builder->reminderCards), c.cards) << c.label;
    }
    EXPECT_EQ(*builder->profileCompletion, kestrova::ProfileCompletion::completed());
}

TEST_F(FeedBuilderTest, OnlyNotificationAndOnlineTestChangesRebuildTheFeed) {
    builder->appendPage(feedtest::jobAds(1, 8), {}, "t2", false);
    const auto profile = feedtest::profile();
    struct Step {
        Status status;
        std::optional<kestrova::InnoTestsResult> tests;
        bool publishes;
    };
    // What counts is whether a card comes or goes, not whether the input differs: going from a
    // taken test to an unknown one publishes nothing. The first step also brings the first
    // profile, and its rows wait for the rebuild in the second step.
    const std::vector<Step> steps = {
        {Status::authorized, orlenna(true), false},  // nothing shown before, nothing to take away
        {Status::authorized, orlenna(false), true},  // the test card arrives
        {Status::authorized, orlenna(true), true},   // and leaves
        {Status::authorized, std::nullopt, false},
        {Status::notDetermined, std::nullopt, true},
        {Status::authorized, std::nullopt, true},  // the notification card leaves
        {Status::authorized, std::nullopt, false},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto before = differences.size();
        builder->update(profile, steps[i].status, steps[i].tests);
        EXPECT_EQ(differences.size() - before, steps[i].publishes ? 1u : 0u) << "step " << i;
    }
    // Eight ads have room for two cards, but only the swipe card is left.
    EXPECT_EQ(rows(), join({{"banner", "shortlistable"}, adNames(1, 4), {"swipeJobsCard"}, adNames(5, 8), {"loader:t2"}}));
}

TEST_F(FeedBuilderTest, TheSwipeReminderLeavesOnlyWhenItIsAmongTheCards) {
    builder->update(feedtest::profile(), Status::authorized, std::nullopt);
    builder->appendPage(feedtest::jobAds(1, 4), {}, std::nullopt, false);
    EXPECT_EQ(rows().back(), "swipeJobsCard");
    builder->remove(Item::plain(Kind::swipeJobsCard));
    EXPECT_EQ(rows(), join({{"banner", "shortlistable"}, adNames(1, 4)}));
    const auto before = differences.size();
    // Removing a card that is not shown publishes nothing at all, unlike removing an unknown ad,
    // which publishes an empty difference.
    builder->remove(Item::plain(Kind::swipeJobsCard));
    builder->remove(Item::plain(Kind::orlenna));
    builder->remove(Item::noJobs());
    EXPECT_EQ(differences.size(), before);
}

TEST_F(FeedBuilderTest, AppliedJobsAndAnsweredOffersLeaveTheFeedFromAnywhere) {
    auto& center = foundation::NotificationCenter::defaultCenter();
    builder->appendPage(feedtest::jobAds(1, 8), {feedtest::shortlist(1), feedtest::shortlist(2)}, "t2", false);

    center.post("kestrova.notifications.did.apply.job", nullptr, {{"job_id", feedtest::jobAd(3).id}});
    center.post("kestrova.notifications.did.accept.shortlist", nullptr, {{"shortlist_id", feedtest::shortlist(1).id}});
    center.post("kestrova.notifications.did.reject.shortlist", nullptr, {{"shortlist_id", feedtest::shortlist(2).id}});
    const auto expected = join({{"banner"}, adNames(1, 2), adNames(4, 8), {"loader:t2"}});
    EXPECT_EQ(rows(), expected);

    const auto before = differences.size();
    center.post("kestrova.notifications.did.apply.job", nullptr, {{"job_id", feedtest::jobAd(99).id}});
    // Ad 4 is in the feed, but its id comes as a string where a UUID is expected, so it stays.
    center.post("kestrova.notifications.did.apply.job", nullptr, {{"job_id", feedtest::jobAd(4).id.uuidString()}});
    center.post("kestrova.notifications.did.apply.job", nullptr, {});
    center.post("kestrova.notifications.did.accept.shortlist", nullptr, {{"shortlist_id", feedtest::shortlist(7).id}});
    EXPECT_EQ(differences.size(), before) << "unknown content and ids of another type are ignored";
    EXPECT_EQ(rows(), expected);

    // Posting after the builder is gone checks that its observers went with it; the test passes by
    // not crashing.
    builder.reset();
    center.post("kestrova.notifications.did.apply.job", nullptr, {{"job_id", feedtest::jobAd(1).id}});
}

TEST_F(FeedBuilderTest, TheSwipeTutorialPicksOneAdByLaunchAndPage) {
    struct Case {
        const char* label;
        int launches;
        bool liked;
        bool deleted;
        std::optional<int> tutorialPage;  // the page whose first ad plays it
    };
    // The first launch plays the tutorial on page 3 and the second on page 1. Having already liked
    // or deleted by swipe turns it off in the launches tried here.
    const std::vector<Case> cases = {
        {"first launch", 1, false, false, 3}, {"second launch", 2, false, false, 1},
        {"third launch", 3, false, false, std::nullopt}, {"never launched", 0, false, false, std::nullopt},
        {"already liked", 2, true, false, std::nullopt}, {"already deleted", 1, false, true, std::nullopt},
    };
    for (const auto& c : cases) {
        // The cases share one storage, so each sets all three keys, or the flags of an earlier
        // case would remain.
        defaults().setInt(c.launches, Key::appLaunchCount);
        defaults().setBool(c.liked, Key::swipeLikeExplaned);
        defaults().setBool(c.deleted, Key::swipeDeleteExplaned);
        FeedBuilder feed;
        for (int page = 1; page <= 5; ++page) {
            // Page n starts with ad 10n, so the id shows which page was picked: page 3 gives ad
            // 30. Once picked, it stays the same on later pages.
            const int first = page * 10;
            feed.appendPage(feedtest::jobAds(first, first + 7), {}, "t", page > 1);
            const bool playsHere = c.tutorialPage && *c.tutorialPage <= page;
            const auto expected = playsHere ? std::optional(feedtest::jobAd(*c.tutorialPage * 10).id) : std::nullopt;
            EXPECT_EQ(feed.swipeHintManager.cardToAnimateId, expected) << c.label << ", page " << page;
        }
        EXPECT_EQ(feed.swipeHintManager.pageCount, 5) << c.label;
    }
}

TEST_F(FeedBuilderTest, TheTutorialRowTurnsBackIntoItsAdOnceItHasPlayed) {
    defaults().setInt(2, Key::appLaunchCount);
    builder->appendPage(feedtest::jobAds(1, 8), {}, "t2", false);
    EXPECT_EQ(rows(), join({{"banner", "tuto 1"}, adNames(2, 8), {"loader:t2"}}));

    // A tutorial row and an ad row differ in kind even for the same ad, so this removal finds no
    // row to take out.
    builder->remove(Item::jobAd(feedtest::jobAd(1)));  // saved from elsewhere while it plays
    EXPECT_TRUE(differences.back().isEmpty()) << "the tutorial row stays until the next rebuild";

    builder->appendPage(feedtest::jobAds(1, 8), {}, "t2", false);
    // Clearing the id by hand stands for the end of the animation; the rebuild then shows the ad
    // as an ordinary row.
    builder->swipeHintManager.cardToAnimateId.reset();
    builder->rebuildFeed();
    EXPECT_EQ(rows(), join({{"banner"}, adNames(1, 8), {"loader:t2"}}));
}

TEST_F(FeedBuilderTest, AnEmptyTargetPageMeansNoTutorialForThisFeed) {
    defaults().setInt(2, Key::appLaunchCount);
    builder->appendPage({}, {}, std::nullopt, false);
    // The second launch aims at page 1, which was empty. This page does not take its place,
    // although it too is loaded as a first page.
    builder->appendPage(feedtest::jobAds(1, 8), {}, "t2", false);
    EXPECT_EQ(builder->swipeHintManager.cardToAnimateId, std::nullopt);
    EXPECT_EQ(rows().at(1), "ad 1");
}

TEST_F(FeedBuilderTest, AFailedRequestShowsTheBannerUntilTheNextPage) {
    builder->appendPage(feedtest::jobAds(1, 8), {}, "t2", false);
    // These three steps do by hand what follows a failed request: set the flag, drop the loader
    // and rebuild. appendPage clears the flag again.
    builder->requestFailed = true;
    builder->footerItem.reset();
    builder->rebuildFeed();
    EXPECT_EQ(rows(), join({{"banner!"}, adNames(1, 8)}));
    builder->appendPage(feedtest::jobAds(9, 16), {}, "t3", true);
    EXPECT_EQ(rows(), join({{"banner"}, adNames(1, 16), {"loader:t3"}}));
}

TEST(FeedRowTest, RowsAreEqualByCaseAndIdentityOnly) {
    auto saved = feedtest::jobAd(1, true);
    EXPECT_EQ(Item::jobAd(feedtest::jobAd(1)), Item::jobAd(saved));
    EXPECT_NE(Item::jobAd(feedtest::jobAd(1)), Item::tutoSwipe(feedtest::jobAd(1)));
    EXPECT_NE(Item::jobAd(feedtest::jobAd(1)), Item::jobAd(feedtest::jobAd(2)));
    EXPECT_EQ(Item::nextPageLoader("a"), Item::nextPageLoader("a"));
    EXPECT_NE(Item::nextPageLoader("a"), Item::nextPageLoader("b"));
    // The flag is part of the row's identity, so a failure shows up in the difference as one
    // banner replaced by another.
    EXPECT_NE(Item::bannerError(true), Item::bannerError(false));
    EXPECT_EQ(Item::plain(Kind::orlenna).id(), "orlennaTest");
    auto lettered = feedtest::jobAd(1);
    // The id is written in capitals even when the UUID was read from small letters.
    lettered.id = *foundation::UUID::fromString("a1b2c3d4-0000-4000-8000-00000000abcd");
    EXPECT_EQ(Item::jobAd(lettered).id(), "jobad_A1B2C3D4-0000-4000-8000-00000000ABCD");
    EXPECT_EQ(Item::shortlist(feedtest::shortlist(2)).id(), "shortlist_00000000-0000-4000-9000-000000000002");
}
