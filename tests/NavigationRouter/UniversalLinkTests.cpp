/*
 * Sends links through a universal link resolver and compares the navigation action it publishes,
 * the errors it logs and the tracking events it records. Links decided from their text alone go
 * straight to the resolver and are read back at once, while links that need a lookup go through
 * the router and are awaited in an ActionLog. Expected ids come from a JobSeed built in the test
 * or from the test server's event list, so the tests depend on those ids matching what the server
 * holds. The last tests cover redirects, foreign hosts and a newer link replacing one still
 * waiting.
 */
#include <gtest/gtest.h>

#include "tests/NavigationRouter/RouterTestSupport.h"
#include "NetworkKit/JSONParameterEncoder.h"
#include "tools/platform-server/routes/JobSeed.h"

namespace {

using namespace kestrova;
using routertest::ActionLog;
using routertest::url;
using routertest::uuid;

constexpr const char* kUniversalLinkId = "0b6f7e2a-5c1d-4e8f-9a3b-2d4c6e8f0a1b";

// The resolver is taken from the fixture's router, so direct calls on it and calls through
// router.handle exercise the same resolver set-up, with the same log probe and analytics recorder
// behind it.
class UniversalLinkTest : public routertest::RouterTest {
protected:
    std::shared_ptr<UniversalLinkResolver> resolver = router.universalLinkResolver();

    // Resolves a link that needs no server and returns what was published at once.
    std::vector<NavigationAction> resolveNow(const std::string& link) {
        // Each call subscribes a new log. From the second call on, subscribing replays the
        // previous action, so before is 1, the log then holds two actions and only the second is
        // returned. Without the slice a row would be compared with its predecessor's result.
        ActionLog log;
        log.subscribe(resolver->action);
        const std::size_t before = log.size();  // the latest action of an earlier row
        // The result of fromString is dereferenced unchecked, so the link must be one that
        // URLComponents can parse.
        resolver->resolve(*foundation::URLComponents::fromString(link));
        auto all = log.actions();
        return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
    }

    // Only the first eight characters of the id go into the link, and the title before them is
    // arbitrary. The server has to find the full id from that prefix. The seed is rebuilt with the
    // current time on each call, so this works only while ids do not depend on that time.
    std::string jobOfferLink(std::size_t index) {
        const platformserver::JobSeed seed(std::chrono::system_clock::now());
        const auto& ad = seed.ads().at(index);
        return "https://www.kestrova.com/fr/job-offers/some-title-" + ad.id.substr(0, 8);
    }
    // Gives the full id that a link from jobOfferLink with the same index must lead to. An index
    // beyond the seeded ads throws from at().
    foundation::UUID jobId(std::size_t index) {
        const platformserver::JobSeed seed(std::chrono::system_clock::now());
        return uuid(seed.ads().at(index).id);
    }
    // The first seeded event's id, from the open events list.
    std::string firstEventId() {
        // Asks for a single event. The key is written in camel case because the snake-case encoder
        // passed with the form turns it into page_size.
        struct Form {
            void encode(coding::Encoder& encoder) const { encoder.container().encode("pageSize", std::int64_t{1}); }
        };
        // The request goes through a network made here and not through the router, so it publishes
        // no action and adds nothing to the ParseEventUrl requests counted later.
        const Route route(Route::Base::apiGateway(), "/kestrova.mobile.v2/MobileService/ListEvents", HTTPMethod::post,
                          std::nullopt, HttpTask::requestEncodable(Form{}, JSONParameterEncoder::defaultSnakeCaseEncoder()),
                          RedirectHandler::follow);
        const auto outcome = run(makeNetwork().requestRoute(route));
        EXPECT_EQ(outcome.values.size(), 1u);
        // The expectation above records a failure but does not stop the method, so this return
        // keeps values[0] from being read out of an empty vector.
        if (outcome.values.empty()) return "";
        return nlohmann::json::parse(outcome.values[0].data.toString()).at("events").at(0).at("id");
    }
};

TEST_F(UniversalLinkTest, LinksDecidedWithoutTheServer) {
    // The same identifier in two forms: the text is pasted into links and the parsed UUID goes
    // into the expected actions.
    const auto id = uuid(kUniversalLinkId);
    const std::string sid = kUniversalLinkId;
    struct Row {
        std::string link;
        NavigationAction action;
        std::string error;  // empty: nothing logged
    };
    // The rows pin down the parsing rules. A single slash after the scheme leaves no host. Host
    // names match in any letter case, and a host naming both tools goes to tavin. Empty path parts
    // are dropped, so /fr//dashboard/ equals /fr/dashboard. The part before job-offers is
    // required: without /fr the link goes to the browser. For shortlists the order of token and
    // status does not matter, but a missing token and an unknown status each log their own error.
    const std::vector<Row> rows = {
        {"https:/fr/dashboard", NavigationAction::openWebBrowser(url("https:/fr/dashboard")),
         "universal link without host"},
        {"https://TAVIN.kestrova-tests.com/fr/account",
         NavigationAction::innoTests(InnoTest::tavin(InnoTest::Destination::test), true), ""},
        {"https://orlenna.example/en/results",
         NavigationAction::innoTests(InnoTest::orlenna(InnoTest::Destination::result), true), ""},
        {"https://orlenna-tavin.example/en/results",
         NavigationAction::innoTests(InnoTest::tavin(InnoTest::Destination::result), true), ""},
        {"https://orlenna.example/en/welcome", NavigationAction::openWebBrowser(url("https://orlenna.example/en/welcome")),
         "Unable to handle inno tools universal link"},
        {"https://www.kestrova.com/fr/profiles/camille?action=upload_resume", NavigationAction::resume(), ""},
        {"https://www.kestrova.com/fr/profiles/camille?action=add_experience", NavigationAction::addExperience(), ""},
        {"https://www.kestrova.com/fr/profiles/camille", NavigationAction::profile(), ""},
        {"https://www.kestrova.com/fr/profiles", NavigationAction::openWebBrowser(url("https://www.kestrova.com/fr/profiles")),
         "Unable to handle universal link"},
        {"https://www.kestrova.com/fr/dashboard", NavigationAction::feed(), ""},
        {"https://www.kestrova.com/fr//dashboard/", NavigationAction::feed(), ""},
        {"https://www.kestrova.com/fr/dashboard/edit",
         NavigationAction::searchCriteria(SearchCriteriaCompletionSource::deeplink), ""},
        {"https://www.kestrova.com/fr/dashboard/my_job_offers", NavigationAction::saved(), ""},
        {"https://www.kestrova.com/fr/dashboard/other",
         NavigationAction::openWebBrowser(url("https://www.kestrova.com/fr/dashboard/other")),
         "Unable to handle universal link"},
        {"https://www.kestrova.com/fr/job-offers/" + sid, NavigationAction::jobAd(id), ""},
        {"https://www.kestrova.com/job-offers/" + sid,
         NavigationAction::openWebBrowser(url("https://www.kestrova.com/job-offers/" + sid)),
         "Unable to handle universal link"},
        {"https://www.kestrova.com/fr/job-offers", NavigationAction::search(), ""},
        {"https://www.kestrova.com/fr/events", NavigationAction::events(), ""},
        {"https://www.kestrova.com/fr/shortlists/candidate_statuses/update",
         NavigationAction::openWebBrowser(url("https://www.kestrova.com/fr/shortlists/candidate_statuses/update")),
         "Unable to handle universal link"},
        {"https://www.kestrova.com/fr/shortlists/candidate_statuses/update?status=OFFER_ACCEPTED",
         NavigationAction::openWebBrowser(
             url("https://www.kestrova.com/fr/shortlists/candidate_statuses/update?status=OFFER_ACCEPTED")),
         "Unable to find shortlist it"},
        {"https://www.kestrova.com/fr/shortlists/candidate_statuses/update?token=" + sid + "&status=OFFER_ACCEPTED",
         NavigationAction::shortlist(
             ShortlistRoutingData::id(id, url("https://www.kestrova.com/fr/shortlists/candidate_statuses/update?token=" +
                                              sid + "&status=OFFER_ACCEPTED")),
             ShortlistAction::accept),
         ""},
        {"https://www.kestrova.com/fr/shortlists/candidate_statuses/update?status=OFFER_REJECTED&token=" + sid,
         NavigationAction::shortlist(
             ShortlistRoutingData::id(id, url("https://www.kestrova.com/fr/shortlists/candidate_statuses/update?"
                                              "status=OFFER_REJECTED&token=" + sid)),
             ShortlistAction::refuse),
         ""},
        {"https://www.kestrova.com/fr/shortlists/candidate_statuses/update?token=" + sid + "&status=MAYBE",
         NavigationAction::openWebBrowser(
             url("https://www.kestrova.com/fr/shortlists/candidate_statuses/update?token=" + sid + "&status=MAYBE")),
         "doesn't contains shortlist status"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.link);
        // Log entries pile up across rows, so without clearing, a row that expects no error would
        // see the one logged by an earlier row.
        probe.logs->clear();
        const auto published = resolveNow(row.link);
        // A fallback to the browser must also publish exactly one action. The assertion ends the
        // whole test when it fails, since published[0] is read next.
        ASSERT_EQ(published.size(), 1u);
        EXPECT_EQ(published[0], row.action);
        const auto errors = errorMessages();
        if (row.error.empty()) {
            EXPECT_TRUE(errors.empty());
        } else {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0], row.error);
            EXPECT_EQ(probe.logs->entries(logging::Level::error)[0].label, "UniversalLinkResolver");
        }
    }
    // Checked after the loop, so one request from any row fails the test.
    EXPECT_TRUE(server().requests().empty()) << "no row needs the server";
}

// Three links give two events: the unknown path ends in the browser and is not tracked, so the
// tavin link, third in order, is events[1]. The campaign parameters must survive in the recorded
// components.
TEST_F(UniversalLinkTest, OpenedLinksWithAScreenAreTrackedWithTheirComponents) {
    resolveNow("https://www.kestrova.com/fr/dashboard?utm_source=mail&utm_campaign=spring");
    resolveNow("https://www.kestrova.com/fr/nowhere");
    resolveNow("https://tavin.example/fr/account");
    const auto events = analytics->events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], TrackingEvent::universalLinkOpened(
                             TrackingEvent::ScreenTarget::plain(TrackingEvent::ScreenTarget::Case::feed),
                             *foundation::URLComponents::fromString(
                                 "https://www.kestrova.com/fr/dashboard?utm_source=mail&utm_campaign=spring")));
    EXPECT_EQ(events[1], TrackingEvent::universalLinkOpened(
                             TrackingEvent::ScreenTarget::plain(TrackingEvent::ScreenTarget::Case::tavinTest),
                             *foundation::URLComponents::fromString("https://tavin.example/fr/account")));
}

// For both kinds of page the server receives the complete link as its url field and answers with
// the full id, which becomes the published action.
TEST_F(UniversalLinkTest, JobOfferAndEventPagesAreLookedUpOnTheServer) {
    ActionLog log;
    log.subscribeOnMain(router.action());
    const std::string job = jobOfferLink(3);
    router.handle(url(job));
    // The answer arrives asynchronously, so the test waits for the number of actions so far and
    // stops if they do not come; the index read below would otherwise be out of range.
    ASSERT_TRUE(waitFor(log, 1));
    EXPECT_EQ(log.actions()[0], NavigationAction::jobAd(jobId(3)));
    EXPECT_EQ(onlyBody("/kestrova.mobile.v2/MobileService/ParseUrl"), (nlohmann::json{{"url", job}}));

    const std::string eventId = firstEventId();
    // As with jobs, eight characters of the id follow a free title. If firstEventId returned an
    // empty string, the link would carry no id and the wait below would not lead to the expected
    // event.
    const std::string event = "https://www.kestrova.com/en/events/job-dating-" + eventId.substr(0, 8);
    router.handle(url(event));
    ASSERT_TRUE(waitFor(log, 2));
    EXPECT_EQ(log.actions()[1], NavigationAction::event(EventRoutingData::id(uuid(eventId))));
    EXPECT_EQ(onlyBody("/kestrova.mobile.v2/MobileService/ParseEventUrl"), (nlohmann::json{{"url", event}}));
    // One event for the job and one for the event page: a looked-up link is tracked once.
    EXPECT_EQ(analytics->events().size(), 2u);
}

TEST_F(UniversalLinkTest, TheLocalPlatformsOwnOfferPagesAreLookedUpLikeTheWebSites) {
    // The public host the local platform's records carry, as a shared offer does.
    ActionLog log;
    log.subscribeOnMain(router.action());
    const platformserver::JobSeed seed(std::chrono::system_clock::now());
    // The title has an extra word compared with jobOfferLink, yet the id prefix at the end still
    // decides which offer is found.
    const std::string shared = "https://www.kestrova.test/fr/job-offers/acme-some-title-" + seed.ads().at(2).id.substr(0, 8);
    router.handle(url(shared));
    ASSERT_TRUE(waitFor(log, 1));
    EXPECT_EQ(log.actions()[0], NavigationAction::jobAd(jobId(2)));
    EXPECT_TRUE(UniversalLinkResolver::isPlatformHost("kestrova.test"));
    // The platform's name must end the host. Here it is followed by further labels, so it does not
    // count.
    EXPECT_FALSE(UniversalLinkResolver::isPlatformHost("www.kestrova.test.evil.example"));
}

// Two different failures lead to the same result: first the server knows no offer for the prefix,
// then it answers with status 200 but without the expected content. Either way the original link
// is opened and nothing is tracked.
TEST_F(UniversalLinkTest, AFailedLookupOpensTheBrowser) {
    ActionLog log;
    log.subscribeOnMain(router.action());
    const std::string unknown = "https://www.kestrova.com/fr/job-offers/nothing-here-ffffffff";
    router.handle(url(unknown));
    ASSERT_TRUE(waitFor(log, 1));
    EXPECT_EQ(log.actions()[0], NavigationAction::openWebBrowser(url(unknown)));

    // The body is valid JSON with an unrelated key, so the request itself succeeds and only
    // reading the answer can fail.
    server().injectFault(answer("/kestrova.mobile.v2/MobileService/ParseEventUrl", 200, R"({"other": 1})"));
    const std::string event = "https://www.kestrova.com/fr/events/anything-12345678";
    router.handle(url(event));
    ASSERT_TRUE(waitFor(log, 2));
    EXPECT_EQ(log.actions()[1], NavigationAction::openWebBrowser(url(event)));
    EXPECT_TRUE(analytics->events().empty());
}

TEST_F(UniversalLinkTest, AShortLinkIsFollowedAndTrackedAsReceived) {
    ActionLog log;
    log.subscribeOnMain(router.action());
    const platformserver::JobSeed seed(std::chrono::system_clock::now());
    // The letter j comes directly before the eight id characters, and the query is there to show
    // later that tracking keeps it.
    const std::string shortLink = "https://www.kestrova.com/uni/j" + seed.ads().at(5).id.substr(0, 8) + "?utm_source=sms";
    router.handle(url(shortLink));
    ASSERT_TRUE(waitFor(log, 1));
    EXPECT_EQ(log.actions()[0], NavigationAction::jobAd(jobId(5)));
    // Two calls in turn: the short link, then ParseUrl with the followed page.
    EXPECT_EQ(count("/uni/j" + seed.ads().at(5).id.substr(0, 8)), 1u);
    const auto parse = onlyBody("/kestrova.mobile.v2/MobileService/ParseUrl");
    // The title in the followed page is chosen by the server, so only the fixed part of its path
    // is checked.
    EXPECT_NE(parse.at("url").get<std::string>().find("/fr/job-offers/"), std::string::npos);
    const auto events = analytics->events();
    ASSERT_EQ(events.size(), 1u);
    // Navigation uses the followed page, but tracking uses the short link as received. Recording
    // the followed page instead would fail here, for example by losing utm_source=sms.
    EXPECT_EQ(events[0], TrackingEvent::universalLinkOpened(TrackingEvent::ScreenTarget::jobAd(jobId(5)),
                                                            *foundation::URLComponents::fromString(shortLink)));
}

TEST_F(UniversalLinkTest, AShortLinkThatFailsOpensTheShortLinkAndADeadEndOpensTheFollowedPage) {
    ActionLog log;
    log.subscribeOnMain(router.action());
    // The letter z is not a hexadecimal digit, so no UUID can begin with zzzzzzzz and the server
    // cannot find an offer for this link.
    const std::string broken = "https://www.kestrova.com/uni/jzzzzzzzz";
    router.handle(url(broken));
    ASSERT_TRUE(waitFor(log, 1));
    EXPECT_EQ(log.actions()[0], NavigationAction::openWebBrowser(url(broken)));

    // This short link ends at the feed with no id involved, so a followed page can also be decided
    // from its path.
    router.handle(url("https://www.kestrova.com/uni/dashboard"));
    ASSERT_TRUE(waitFor(log, 2));
    EXPECT_EQ(log.actions()[1], NavigationAction::feed());
}

// A path that would need a lookup on the platform's host opens the browser straight away on a
// foreign one. That is why resolveNow, which does not wait, can be used for all three links.
TEST_F(UniversalLinkTest, LinksOfOtherHostsNeverMakeTheAppCallAServer) {
    const std::string shortLink = "https://links.example.net/uni/j12345678";
    const std::string offer = "https://evil.example/fr/job-offers/some-title-12345678";
    const std::string event = "https://evil.example/fr/events/party-12345678";
    for (const auto& link : {shortLink, offer, event}) {
        EXPECT_EQ(resolveNow(link), std::vector{NavigationAction::openWebBrowser(url(link))}) << link;
    }
    // Paths that need no server are still read from any host.
    EXPECT_EQ(resolveNow("https://evil.example/fr/dashboard"), std::vector{NavigationAction::feed()});
    EXPECT_TRUE(server().requests().empty());
    EXPECT_TRUE(UniversalLinkResolver::isPlatformHost("www.kestrova.com"));
    // Letter case is ignored and subdomains are accepted, as is the bare domain on the next line.
    EXPECT_TRUE(UniversalLinkResolver::isPlatformHost("Jobs.Kestrova.com"));
    EXPECT_TRUE(UniversalLinkResolver::isPlatformHost("kestrova.com"));
    EXPECT_FALSE(UniversalLinkResolver::isPlatformHost("kestrova.com.evil.example"));
    // Ending in the same letters is not enough: the name has to be the whole host or follow a dot.
    EXPECT_FALSE(UniversalLinkResolver::isPlatformHost("notkestrova.com"));
}

TEST_F(UniversalLinkTest, ANewSiteLinkCancelsTheOneStillWaiting) {
    ActionLog log;
    log.subscribeOnMain(router.action());
    // Only a path and a delay are set, so the server's own answer is still sent, just later.
    platformserver::Fault slow;
    slow.path = "/kestrova.mobile.v2/MobileService/ParseUrl";
    slow.delay = std::chrono::milliseconds(300);
    server().injectFault(slow);
    router.handle(url(jobOfferLink(1)));
    // Both links wait for the server at the same time.
    ASSERT_TRUE(server().waitForArrivals("/kestrova.mobile.v2/MobileService/ParseUrl", 1, std::chrono::seconds(60)));
    router.handle(url(jobOfferLink(2)));
    ASSERT_TRUE(waitFor(log, 1));
    // A third link answered later than the first call's delayed answer comes next, alone.
    slow.delay = std::chrono::milliseconds(900);
    server().injectFault(slow);
    router.handle(url(jobOfferLink(4)));
    ASSERT_TRUE(waitFor(log, 2));
    // The whole list is compared, so an action for job 1 at any position fails the test.
    EXPECT_EQ(log.actions(), (std::vector{NavigationAction::jobAd(jobId(2)), NavigationAction::jobAd(jobId(4))}));
}

}  // namespace
