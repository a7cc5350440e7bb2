// Paged routes: a page token names where the next page starts, so what the student does between
// two pages (a dismissal, a save, an unsave, an application) neither skips nor repeats a row, and
// the pages of a list that nobody changes add up to the whole list, in its order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/tools/platform-server/ServerClient.h"

namespace platformserver::test {
namespace {

using nlohmann::json;
using testsupport::PlatformServerTest;

// Drives the paged routes through a signed-in demo session and compares ordered lists of row ids.
// The tests about changes read a reference list, ask for a short first page, change something,
// then send that page's token and expect the matching slice of the reference. The reference has to
// be read before the change, since it stands for the order the first page was cut from. The
// remaining tests walk unchanged lists to their end and send tokens a route has to refuse.
constexpr const char* kFeed = "/kestrova.mobile.v1/MobileService/GetAdFeed";
constexpr const char* kSaved = "/kestrova.mobile.v1/MobileService/ListSavedJobAds";
constexpr const char* kApplied = "/kestrova.mobile.v2/MobileService/ListAppliedPosts";
constexpr const char* kSearch = "/kestrova.mobile.v1/MobileService/SearchJobAd";
constexpr const char* kEvents = "/kestrova.mobile.v2/MobileService/ListEvents";
constexpr const char* kCourses = "/kestrova.mobile.v1/MobileService/GetCourses";
constexpr const char* kSave = "/kestrova.mobile.v1/MobileService/SaveJobAd";
constexpr const char* kDismiss = "/kestrova.mobile.v1/MobileService/DismissJobAd";
constexpr const char* kApply = "/kestrova.mobile.v2/MobileService/FastApply";

// Keeps the rows' order, so comparing two of these vectors catches a skipped, repeated or moved
// row at once. A row without a string id throws and fails the test.
std::vector<std::string> ids(const json& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row.at("id").get<std::string>());
    return out;
}

class PagingTest : public PlatformServerTest {
protected:
    ServerClient client{platform};
    std::string cookie;

    // Runs before each test and leaves the cookie that call sends. A failed ASSERT here keeps the
    // test body from running, so no test goes on without a session.
    void SetUp() override {
        const auto tokens = platform.server().issueTokens(testsupport::kDemoEmail);
        const Answer session = client.post("/api/mobile/v3/token_to_session", json{{"token", tokens.accessToken}});
        ASSERT_EQ(session.status, 200) << session.body;
        const std::string set = session.header("Set-Cookie");
        cookie = set.substr(0, set.find(';'));
    }
    Answer call(const char* path, json body) { return client.post(path, body, {{"Cookie", cookie}}); }
    // Uses EXPECT because ASSERT needs a function that returns void; after a wrong status the body
    // is still parsed and returned.
    json page(const char* path, json body) {
        const Answer answer = call(path, std::move(body));
        EXPECT_EQ(answer.status, 200) << path << " " << answer.body;
        return answer.json();
    }
    // A failed ASSERT leaves this helper but not the test that called it, which goes on with its
    // next line.
    void act(const char* path, const std::string& id) {
        const Answer answer = call(path, json{{"job_ad_id", id}});
        ASSERT_EQ(answer.status, 200) << path << " " << answer.body;
    }
    // Every row of a list, page after page of `size`, each page asked with the token of the one before.
    std::vector<std::string> allPages(const char* path, json body, const char* rows = "job_ads") {
        std::vector<std::string> all;
        // The bound ends the walk when a server keeps handing out tokens; 200 pages without a last
        // one count as a failure.
        for (int pages = 0; pages < 200; ++pages) {
            const json answer = page(path, body);
            for (const auto& id : ids(answer.value(rows, json::array()))) all.push_back(id);
            // The last page is known by its missing token, not by an empty list, so a route that
            // sent a null token there would be asked again.
            if (!answer.contains("next_page_token")) return all;
            // The body is this function's own copy, so the page size and filters go with each
            // request while the token is replaced, and the caller's object stays as it was.
            body["page_token"] = answer["next_page_token"];
        }
        ADD_FAILURE() << path << " never reached its last page";
        return all;
    }
};

TEST_F(PagingTest, TheFeedsNextPageStartsAfterTheLastAdServedWhateverTheStudentSwipedMeanwhile) {
    // Thirty ads cover three pages of ten: the first page is checked against positions 0 to 9 and
    // the second against 10 to 19.
    const auto before = ids(page(kFeed, json{{"page_size", 30}})["job_ads"]);
    ASSERT_EQ(before.size(), 30u);
    const json first = page(kFeed, json{{"page_size", 10}});
    ASSERT_EQ(ids(first["job_ads"]), std::vector<std::string>(before.begin(), before.begin() + 10));
    ASSERT_TRUE(first.contains("next_page_token"));
    EXPECT_FALSE(first["shortlists"].empty()) << "the demo's pending offers lead the first page";

    // The changes touch rows already served, the last of them, before[9], right at the page
    // boundary. If the token were a plain offset of 10 and the two dismissed ads had left the
    // list, the next page would begin at before[12] and skip two ads.
    act(kDismiss, before[0]);
    act(kDismiss, before[4]);
    act(kSave, before[9]);
    const json next = page(kFeed, json{{"page_size", 10}, {"page_token", first["next_page_token"]}});
    EXPECT_EQ(ids(next["job_ads"]), std::vector<std::string>(before.begin() + 10, before.begin() + 20));
    EXPECT_TRUE(next["shortlists"].empty()) << "on the first page only";
}

TEST_F(PagingTest, TheSavedListsNextPageNeitherSkipsNorRepeatsAnOfferAfterAnUnsaveOrASave) {
    const auto before = allPages(kSaved, json{{"page_size", 100}});
    ASSERT_GT(before.size(), 10u) << "the demo has more than a page of saved offers";
    const json first = page(kSaved, json{{"page_size", 10}});
    ASSERT_TRUE(first.contains("next_page_token"));

    // Removing a row from the first page moves the later ones up by one, so a count of rows would
    // miss before[10].
    act(kDismiss, before[2]);  // the unsave of a listed offer
    const json next = page(kSaved, json{{"page_size", 10}, {"page_token", first["next_page_token"]}});
    // The slice runs to the end of the list, so this holds while the demo has 11 to 20 saved
    // offers; with more, a page of ten could not hold the rest.
    EXPECT_EQ(ids(next["job_ads"]), std::vector<std::string>(before.begin() + 10, before.end()));
    const std::string fresh = ids(page(kFeed, json::object())["job_ads"]).at(0);
    act(kSave, fresh);
    // Compares the whole answers, so the following token has to be the same too, not just the
    // rows.
    EXPECT_EQ(page(kSaved, json{{"page_size", 10}, {"page_token", first["next_page_token"]}}), next)
        << "a save between two pages goes to the front, before the pages already seen";

    // The latest save leads the list; a save again of a listed offer moves it to the front.
    auto now = allPages(kSaved, json{{"page_size", 4}});
    // One offer was taken out and one put in, so the size is back where it began. That needs fresh
    // to be an offer that was not saved before.
    ASSERT_EQ(now.size(), before.size());
    EXPECT_EQ(now.front(), fresh);
    // before[6] is still listed, as the offer removed was before[2]. It goes to the front, fresh
    // drops to second place, and the unchanged size shows that the old entry was moved and not
    // doubled.
    act(kSave, before[6]);
    now = allPages(kSaved, json{{"page_size", 4}});
    EXPECT_EQ(now.front(), before[6]);
    EXPECT_EQ(now.at(1), fresh);
    EXPECT_EQ(now.size(), before.size());
}

TEST_F(PagingTest, TheAppliedListsPagesHoldEveryApplicationOnceWithANewOneMadeBetweenThem) {
    const auto before = allPages(kApplied, json{{"page_size", 100}});
    // Four rows are the least that give a page of three a successor, which the token check below
    // relies on.
    ASSERT_GE(before.size(), 4u);
    EXPECT_EQ(allPages(kApplied, json{{"page_size", 3}}), before);

    const json first = page(kApplied, json{{"page_size", 3}});
    ASSERT_TRUE(first.contains("next_page_token"));
    EXPECT_FALSE(first["shortlists"].empty()) << "the accepted offer leads the first page";
    std::string twoClick;
    const json feed = page(kFeed, json{{"page_size", 30}});
    // Takes the first ad whose apply_type is 1; an ad without the field reads as 0 and is passed
    // over.
    for (const auto& ad : feed["job_ads"])
        if (ad.value("apply_type", 0) == 1 && twoClick.empty()) twoClick = ad["id"];
    ASSERT_FALSE(twoClick.empty()) << "the feed offers a two-click application";
    ASSERT_EQ(call(kApply, json{{"job_ad_id", twoClick}}).status, 200);
    EXPECT_EQ(allPages(kApplied, json{{"page_size", 100}}).front(), twoClick) << "the latest application first";
    // The token dates from before the application, which now stands at the front. The page must
    // still start at before[3], where an offset of 3 would serve before[2] again.
    const json next = page(kApplied, json{{"page_size", 3}, {"page_token", first["next_page_token"]}});
    // The end is capped at the list's size: with five applications the slice is before[3] and
    // before[4], and a fixed end of 6 would run past the vector.
    EXPECT_EQ(ids(next["job_ads"]), std::vector<std::string>(before.begin() + 3, before.begin() + std::min<std::size_t>(6, before.size())));
    EXPECT_TRUE(next["shortlists"].empty());
}

TEST_F(PagingTest, PagesOfListsNobodyChangesAddUpToTheWholeListInItsOrder) {
    struct Case {
        const char* path;
        json body;
        const char* rows;
    };
    const json schools = page("/kestrova.mobile.v1/MobileService/SearchSchools", json{{"name", "Université de Bordeaux"}});
    ASSERT_FALSE(schools["schools"].empty()) << schools;
    const std::vector<Case> cases = {
        {kSearch, json{{"query", ""}}, "job_ads"},
        {kSearch, json{{"query", ""}, {"sort", {{"first_activated_at", 1}}}}, "job_ads"},
        {kEvents, json{{"query", ""}}, "events"},
        {kCourses, json{{"school_id", schools["schools"][0]["uuid"]}}, "courses"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + (" " + c.body.dump()));
        json whole = c.body;
        json paged = c.body;
        // The courses route takes its page size as per_page, the other routes as page_size.
        if (std::string(c.path) == kCourses) {
            whole["per_page"] = 100;
            paged["per_page"] = 2;
        } else {
            whole["page_size"] = 1000;
            paged["page_size"] = 7;
        }
        const auto all = ids(page(c.path, whole)[c.rows]);
        // With at least four rows, the courses at two a page need a second page. The single large
        // page has to hold the full list, or the walk would come out longer than it.
        ASSERT_GT(all.size(), 3u);
        EXPECT_EQ(allPages(c.path, paged, c.rows), all);
    }
}

TEST_F(PagingTest, ATokenThatNamesNoRowOfTheRouteIsRefused) {
    // A token the feed really issued, so that the saved list is also tried with one that is well
    // formed but belongs elsewhere.
    const json served = page(kFeed, json{{"page_size", 10}});
    ASSERT_TRUE(served.contains("next_page_token"));
    struct Case {
        const char* path;
        json token;
    };
    const std::vector<Case> cases = {
        {kFeed, "o10"},  // an offset, as earlier servers gave
        {kFeed, "feed."},
        {kFeed, "feed.00000000-0000-4000-8000-000000000000"},
        {kFeed, 10},
        {kSaved, served["next_page_token"]},  // another route's token
        {kSaved, "saved.x"},
        {kApplied, "applied.12"},
        {kSearch, "search.nothing"},
        {kEvents, "evp1.10"},
        {kEvents, ""},
    };
    for (const auto& c : cases) {
        json body = json{{"page_token", c.token}};
        // The search cases send their query as well, so that a missing query is not what earns the
        // 400.
        if (std::string(c.path) == kSearch) body["query"] = "";
        EXPECT_EQ(call(c.path, body).status, 400) << c.path << " " << c.token;
    }
    // An empty or null token asks for the first page where the route reads it so.
    EXPECT_EQ(ids(page(kFeed, json{{"page_token", ""}})["job_ads"]), ids(served["job_ads"]));
    EXPECT_EQ(ids(page(kFeed, json{{"page_token", nullptr}})["job_ads"]), ids(served["job_ads"]));
}

}  // namespace
}  // namespace platformserver::test
