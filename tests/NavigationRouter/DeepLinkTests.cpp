#include <algorithm>

#include <gtest/gtest.h>

#include "tests/NavigationRouter/RouterTestSupport.h"

namespace {

using namespace kestrova;
using routertest::ActionLog;
using routertest::url;
using routertest::uuid;

constexpr const char* kDeepLinkId = "0b6f7e2a-5c1d-4e8f-9a3b-2d4c6e8f0a1b";

class DeepLinkTest : public routertest::RouterTest {};

TEST_F(DeepLinkTest, LinksOfTheAppSchemeBecomeActionsOrOneErrorLog) {
    const auto id = uuid(kDeepLinkId);
    struct Row {
        std::string link;
        std::optional<NavigationAction> action;
        std::string error;  // empty: nothing logged
    };
    const std::string sid = kDeepLinkId;
    const std::vector<Row> rows = {
        {"kestrova://action?type=resume", NavigationAction::resume(), ""},
        {"kestrova://action?type=shortlist&id=" + sid,
         NavigationAction::shortlist(ShortlistRoutingData::id(id, std::nullopt), std::nullopt), ""},
        {"kestrova://action?type=shortlist", std::nullopt, "Unable to retreive id for shortlist"},
        {"kestrova://action?type=profile", NavigationAction::profile(), ""},
        {"kestrova://action?type=searchCriteria",
         NavigationAction::searchCriteria(SearchCriteriaCompletionSource::deeplink), ""},
        {"kestrova://action?type=feed", NavigationAction::feed(), ""},
        {"kestrova://action?type=saved", NavigationAction::saved(), ""},
        {"kestrova://action?type=search", NavigationAction::search(), ""},
        {"kestrova://action?id=" + sid + "&type=jobAd", NavigationAction::jobAd(id), ""},
        {"kestrova://action?type=jobAd&id=42", std::nullopt, "Unable to retreive id for jobAd"},
        {"kestrova://action?type=addExperience", NavigationAction::addExperience(), ""},
        {"kestrova://action?type=event&id=" + sid, NavigationAction::event(EventRoutingData::id(id)), ""},
        {"kestrova://action?type=event&id&id=" + sid, std::nullopt, "Unable to retreive id for event"},
        {"kestrova://action?type=innoTest&testName=orlenna",
         NavigationAction::innoTests(InnoTest::orlenna(InnoTest::Destination::test), true), ""},
        {"kestrova://action?type=innoTest&testName=other", std::nullopt, "Unable to retreive test name for inno"},
        {"kestrova://action?type=innoTestResult&testName=tavin",
         NavigationAction::innoTests(InnoTest::tavin(InnoTest::Destination::result), true), ""},
        {"kestrova://action?type=innoTestResult&testName=Tavin", std::nullopt,
         "Unable to retreive test result name for inno"},
        {"kestrova://action?type=Feed", std::nullopt, ""},
        {"kestrova://action?type=unknown", std::nullopt, ""},
        {"kestrova://action", std::nullopt, "Unable to retreive query items"},
        {"kestrova://action?type", std::nullopt, "Unable to retreive action type"},
        {"kestrova://action?kind=feed", std::nullopt, "Unable to retreive action type"},
        {"kestrova://connect_signin?code=abc&state=xyz",
         NavigationAction::oauth(url("kestrova://connect_signin?code=abc&state=xyz")), ""},
        {"kestrova://elsewhere?type=feed", std::nullopt, "Unable to retreive deeplink action"},
        {"kestrova:feed", std::nullopt, "Unable to retreive deeplink action"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.link);
        DeepLinkResolver resolver(probe.monitoring());
        ActionLog log;
        log.subscribe(resolver.action);
        probe.logs->clear();
        resolver.resolve(*foundation::URLComponents::fromString(row.link));
        if (row.action) {
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log.actions()[0], *row.action);
        } else {
            EXPECT_EQ(log.size(), 0u);
        }
        const auto errors = errorMessages();
        if (row.error.empty()) {
            EXPECT_TRUE(errors.empty());
        } else {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0], row.error);
            const auto entry = probe.logs->entries(logging::Level::error)[0];
            EXPECT_EQ(entry.label, "DeepLinkResolver");
            EXPECT_TRUE(entry.metadata.count("url"));
        }
    }
}

TEST_F(DeepLinkTest, TheLatestLinkWaitsForEachNewSubscriber) {
    router.handle(url("kestrova://action?type=saved"));
    router.handle(url("kestrova://action?type=feed"));
    ActionLog first, second;
    first.subscribe(router.action());
    EXPECT_EQ(first.actions(), std::vector{NavigationAction::feed()});
    second.subscribe(router.action());
    EXPECT_EQ(second.actions(), std::vector{NavigationAction::feed()});

    // A failed link leaves the good one in place for late subscribers.
    router.handle(url("kestrova://action?type=jobAd&id=42"));
    ActionLog third;
    third.subscribe(router.action());
    EXPECT_EQ(third.actions(), std::vector{NavigationAction::feed()});
}

// The sign-in's own redirect comes back on the app's scheme while the sign-in screen listens. It is
// that screen's answer, not a destination: a link she opened before it still waits for the flow
// that subscribes once she is in, and a later flow is never handed a spent sign-in code.
TEST_F(DeepLinkTest, TheSignInRedirectReachesItsListenerAndNeverReplacesTheWaitingLink) {
    const std::string callback = "kestrova://connect_signin?code=abc&state=xyz";
    const auto oauth = NavigationAction::oauth(url(callback));
    struct Row {
        const char* name;
        std::vector<std::string> links;
        bool clearAfter;
        std::vector<NavigationAction> replayed;
    };
    const std::vector<Row> rows = {
        {"link then redirect", {"kestrova://action?type=saved", callback}, false, {NavigationAction::saved()}},
        {"redirect alone", {callback}, false, {}},
        {"two redirects around a link", {callback, "kestrova://action?type=feed", callback}, false, {NavigationAction::feed()}},
        {"link, redirect, newer link", {"kestrova://action?type=saved", callback, "kestrova://action?type=search"}, false,
         {NavigationAction::search()}},
        {"link then redirect, then logout", {"kestrova://action?type=saved", callback}, true, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        NavigationRouter fresh(probe.monitoring(), analytics, makeNetwork());
        // The sign-in screen, listening while its page is up: it hears each redirect.
        ActionLog signIn;
        signIn.subscribe(fresh.action());
        for (const auto& link : row.links) fresh.handle(url(link));
        const auto heard = signIn.actions();
        EXPECT_EQ(std::count(heard.begin(), heard.end(), oauth), std::count(row.links.begin(), row.links.end(), callback));
        if (row.clearAfter) fresh.clearLatestActions();

        // The main flow, subscribing once she is signed in.
        ActionLog mainFlow;
        mainFlow.subscribe(fresh.action());
        EXPECT_EQ(mainFlow.actions(), row.replayed);
    }
}

TEST_F(DeepLinkTest, InAppRequestsReachOnlyPresentSubscribers) {
    router.navigate(NavigationAction::saved());
    ActionLog a, b;
    a.subscribe(router.action());
    b.subscribe(router.action());
    EXPECT_EQ(a.size(), 0u);
    router.navigate(NavigationAction::saved());
    EXPECT_EQ(a.actions(), std::vector{NavigationAction::saved()});
    EXPECT_EQ(b.actions(), std::vector{NavigationAction::saved()});
    const auto infos = probe.logs->messages();
    EXPECT_NE(std::find(infos.begin(), infos.end(), "Navigate to saved"), infos.end());
}

TEST_F(DeepLinkTest, AddressesAnInAppRequestCarriesAreLoggedWithoutTheirQuery) {
    const auto secret = url("https://www.kestrova.com/fr/page?token=SECRET-CODE&code=SECRET-CODE#SECRET-CODE");
    for (const auto& action : {NavigationAction::oauth(url("kestrova://oauth-callback?code=SECRET-CODE")),
                               NavigationAction::openWebBrowser(secret), NavigationAction::internalWebBorwser(secret)}) {
        SCOPED_TRACE(action.description());
        probe.logs->clear();
        router.navigate(action);
        const auto infos = probe.logs->messages();
        ASSERT_EQ(infos.size(), 1u);
        EXPECT_EQ(infos[0].find("SECRET"), std::string::npos) << infos[0];
        EXPECT_EQ(infos[0].rfind("Navigate to ", 0), 0u) << infos[0];
    }
    probe.logs->clear();
    router.navigate(NavigationAction::internalWebBorwser(url("https://www.kestrova.com/fr/page")));
    EXPECT_EQ(probe.logs->messages(), std::vector<std::string>{"Navigate to internalWebBorwser(https://www.kestrova.com/fr/page)"})
        << "an address with nothing to hide is named whole";
}

TEST_F(DeepLinkTest, OtherSchemesLeadNowhere) {
    ActionLog log;
    log.subscribe(router.action());
    router.handle(url("http://www.kestrova.com/fr/dashboard"));
    router.handle(url("KESTROVA://action?type=feed"));
    EXPECT_EQ(log.size(), 0u);
    EXPECT_EQ(errorMessages(), (std::vector<std::string>{"Unable to retreive action", "Unable to retreive action"}));
    const auto entry = probe.logs->entries(logging::Level::error)[0];
    EXPECT_EQ(entry.label, "NavigationRouter");
    EXPECT_EQ(entry.metadata.at("url").string(), "http://www.kestrova.com/fr/dashboard");
}

TEST_F(DeepLinkTest, LinksAreLoggedWithoutTheirQueryOrFragment) {
    for (const char* link : {"kestrova://oauth-callback?code=SECRET-CODE&state=1#SECRET-CODE",
                             "https://www.kestrova.com/fr/unknown/page?token=SECRET-CODE",
                             "ftp://user:SECRET-CODE@files.example.com/cv.pdf?SECRET-CODE"}) {
        SCOPED_TRACE(link);
        probe.logs->clear();
        router.handle(url(link));
        const auto entries = probe.logs->entries();
        ASSERT_FALSE(entries.empty());
        for (const auto& entry : entries) {
            EXPECT_EQ(entry.message.find("SECRET"), std::string::npos) << entry.message;
            for (const auto& [key, value] : entry.metadata) {
                EXPECT_EQ(value.description().find("SECRET"), std::string::npos) << key << ": " << value.description();
            }
        }
    }
    const auto infos = probe.logs->messages();
    EXPECT_NE(std::find(infos.begin(), infos.end(), "Handle URL: ftp://files.example.com/cv.pdf"), infos.end());
}

TEST_F(DeepLinkTest, EachResolverReplaysItsOwnLatestActionAndLogoutForgetsBoth) {
    router.handle(url("kestrova://action?type=saved"));
    router.handle(url("https://www.kestrova.com/fr/dashboard"));
    ActionLog log;
    log.subscribe(router.action());
    EXPECT_EQ(log.actions(), (std::vector{NavigationAction::saved(), NavigationAction::feed()}));

    router.clearLatestActions();
    ActionLog afterLogout;
    afterLogout.subscribe(router.action());
    EXPECT_EQ(afterLogout.size(), 0u);
    // Clearing is not an action: the present subscriber saw nothing more.
    EXPECT_EQ(log.size(), 2u);
    router.handle(url("kestrova://action?type=search"));
    EXPECT_EQ(afterLogout.actions(), std::vector{NavigationAction::search()});
}

}  // namespace
