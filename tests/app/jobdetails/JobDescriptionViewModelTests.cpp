// The description block's model against the local platform: what it asks the server and when,
// and its loading, description, empty and error states.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "JobService/FeedRecords.h"
#include "JobService/JobService.h"
#include "app/jobdetails/JobDescriptionViewModel.h"
#include "app/ui/FoldableHTMLRenderViewModel.h"
#include "services/Services/Services.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/AppEnvironmentFixture.h"
#include "tests/support/HeldAnswer.h"

namespace {

using kestrova::JobDescriptionViewModel;
using JobType = JobDescriptionViewModel::JobType;
using Kind = JobDescriptionViewModel::State::Kind;
using testsupport::HeldAnswer;

using shelltest::kGetJobAd;
constexpr const char* kGetShortlist = "/kestrova.mobile.v1/MobileService/GetShortlist";

// Runs the model against the local server with one job ad and one shortlist of the demo feed as
// reference. Tests compare what the model shows with these records and count the requests the
// server logged for a path.
class JobDescriptionTest : public testsupport::AppEnvironmentTest {
protected:
    JobDescriptionTest() {
        const auto feed = shelltest::awaitOnMainQueue(env().services->jobs.getFeed(std::nullopt), mainQueue);
        // A throw here fails the test before its body runs, so no test works on missing records.
        if (!feed || feed->jobAds.empty() || feed->shortlists.empty()) throw std::runtime_error("the demo feed did not load");
        ad = feed->jobAds[0];
        shortlist = feed->shortlists[0];
        // Drops the requests of the sign-in and the feed, so that counts start at zero for the
        // model under test.
        platform.server().clearRequestLog();
    }

    // A model built without a description starts its request on construction: the tests find it
    // loading before any call to load. Whatever the server should answer must therefore be set up
    // before this is called.
    std::shared_ptr<JobDescriptionViewModel> model(JobType type) {
        return std::make_shared<JobDescriptionViewModel>(type, kestrova::ContentContext{});
    }
    std::size_t requests(const char* path) { return platform.server().requests(path).size(); }
    // Runs the main queue until the model leaves the loading state.
    void settle(const JobDescriptionViewModel& m) {
        // A failed ASSERT leaves only this helper, and the calling test goes on to its own checks.
        ASSERT_TRUE(mainQueue.runUntil([&] { return m.state->kind != Kind::loading; }, 60));
        mainQueue.runUntilIdle();
    }
    // Whether the shown page (the description inside the app's page template) carries the text.
    static bool shows(const JobDescriptionViewModel& m, const std::string& html) {
        return m.state->description && m.state->description->htmlRenderViewModel->html.find(html) != std::string::npos;
    }
    // The next answer to GetJobAd: this ad without any description.
    void answerWithoutDescription() {
        // The record is complete except for the description key, so the answer decodes as a job ad
        // and only the text is missing.
        const nlohmann::json body{{"job_ad",
                                   {{"id", ad.id.uuidString()},
                                    {"title", ad.title},
                                    {"company_name", ad.companyName},
                                    {"contract_type", ad.contractType},
                                    {"first_activated_at", {{"seconds", 1709632800}, {"nanos", 0}}},
                                    {"location_info", "Paris"},
                                    {"work_experience", "None"},
                                    {"apply_type", 1}}}};
        // The fault mechanism is used here for a successful answer: status 200 with a body of the
        // test's choosing in place of the server's own.
        platform.server().injectFault({.path = kGetJobAd, .status = 200, .body = body.dump(),
                                       .contentType = "application/json"});
    }

    // Signs in while the members are initialised, ahead of the constructor body that fetches the
    // feed.
    kestrova::UserProfile profile = shelltest::signInDemoStudent(env(), platform, mainQueue);
    // The mock only fills the member until the constructor body assigns the feed's first ad.
    kestrova::JobAdModel ad = kestrova::JobAdModel::Mock::build();
    std::optional<kestrova::Shortlist> shortlist;
};

TEST_F(JobDescriptionTest, AKnownDescriptionIsShownAtOnceWithoutAnyRequest) {
    // Both record types go through the same checks, since each has its own server call that must
    // stay unused.
    for (const auto& type : {JobType::jobAd(ad.id, "<p>From the list</p>"), JobType::shortlist(shortlist->id, "<p>From the list</p>")}) {
        const auto m = model(type);
        EXPECT_EQ(m->state->kind, Kind::description);
        EXPECT_TRUE(shows(*m, "<p>From the list</p>"));
        m->load();
        m->reload();
        EXPECT_EQ(m->state->kind, Kind::description) << "a shown description is final";
    }
    mainQueue.runUntilIdle();
    EXPECT_EQ(requests(kGetJobAd) + requests(kGetShortlist), 0u);
}

TEST_F(JobDescriptionTest, AMissingDescriptionIsFetchedOnce) {
    struct Case {
        const char* name;
        JobType type;
        const char* path;
        std::string expected;
    };
    // The expected texts are those the feed delivered for the same ids. An empty string counts as
    // a missing description and is fetched like std::nullopt.
    const std::vector<Case> cases = {
        {"job ad", JobType::jobAd(ad.id, std::nullopt), kGetJobAd, *ad.description},
        {"job ad with an empty text", JobType::jobAd(ad.id, ""), kGetJobAd, *ad.description},
        {"shortlist", JobType::shortlist(shortlist->id, std::nullopt), kGetShortlist, *shortlist->description},
    };
    for (const auto& c : cases) {
        // The first two cases use the same path; without this the second would count two requests
        // instead of one.
        platform.server().clearRequestLog();
        const auto m = model(c.type);
        EXPECT_EQ(m->state->kind, Kind::loading) << c.name;
        m->load();  // a second call while the first request runs
        settle(*m);
        EXPECT_EQ(m->state->kind, Kind::description) << c.name;
        EXPECT_TRUE(shows(*m, c.expected)) << c.name;
        EXPECT_EQ(requests(c.path), 1u) << c.name << ": one request at a time";
        m->load();
        mainQueue.runUntilIdle();
        EXPECT_EQ(requests(c.path), 1u) << c.name << ": nothing more once shown";
    }
}

TEST_F(JobDescriptionTest, ARecordWithoutDescriptionIsFetchedOnceAndShowsNothingToReload) {
    // Set up before the model exists, because building the model already sends the request.
    answerWithoutDescription();
    const auto m = model(JobType::jobAd(ad.id, std::nullopt));
    settle(*m);
    EXPECT_EQ(m->state->kind, Kind::empty) << "not an error: reloading would bring the same record";
    EXPECT_TRUE(m->state->buttonTitle.empty());
    m->load();
    m->reload();
    mainQueue.runUntilIdle();
    EXPECT_EQ(m->state->kind, Kind::empty);
    // The load and the reload above added nothing: the one request is the one sent on
    // construction.
    EXPECT_EQ(requests(kGetJobAd), 1u);
}

TEST_F(JobDescriptionTest, AFailedAnswerOffersTheReloadButton) {
    struct Case {
        const char* name;
        std::function<void()> arm;
    };
    // The two ways to fail: an answer with an error status, and a connection that ends without an
    // answer. Both must lead to the same state and button.
    const std::vector<Case> cases = {
        {"server error", [&] { platform.server().injectFault({.path = kGetJobAd, .status = 500}); }},
        {"cut connection", [&] { platform.server().injectFault({.path = kGetJobAd, .cutConnection = true}); }},
    };
    for (const auto& c : cases) {
        platform.server().clearRequestLog();
        c.arm();
        const auto m = model(JobType::jobAd(ad.id, std::nullopt));
        settle(*m);
        ASSERT_EQ(m->state->kind, Kind::error) << c.name;
        EXPECT_EQ(m->state->buttonTitle, "Reload") << c.name;

        // The fault was used up by the first answer, so the reload gets the real record. That
        // makes two requests per case, the failed one and this one.
        m->reload();
        EXPECT_EQ(m->state->kind, Kind::loading) << c.name << ": the placeholder shows before the answer";
        settle(*m);
        EXPECT_EQ(m->state->kind, Kind::description) << c.name;
        EXPECT_TRUE(shows(*m, *ad.description)) << c.name;
        EXPECT_EQ(requests(kGetJobAd), 2u) << c.name;
    }
}

TEST_F(JobDescriptionTest, LoadFromTheErrorStateFetchesAgain) {
    platform.server().injectFault({.path = kGetJobAd, .status = 404});
    const auto m = model(JobType::jobAd(ad.id, std::nullopt));
    settle(*m);
    ASSERT_EQ(m->state->kind, Kind::error);
    // In the error state load sends a new request, whereas in the description and empty states it
    // does nothing.
    m->load();
    EXPECT_EQ(m->state->kind, Kind::loading);
    settle(*m);
    EXPECT_EQ(m->state->kind, Kind::description);
}

TEST_F(JobDescriptionTest, AModelGoneBeforeTheAnswerIsLeftAlone) {
    // The hold is placed before the model is built, so its very first request is caught.
    HeldAnswer late(platform.server(), {.path = kGetJobAd});
    auto m = model(JobType::jobAd(ad.id, std::nullopt));
    ASSERT_TRUE(late.waitUntilHeld());
    // The request has reached the server by now and its answer is still held, so the model goes
    // away exactly between the two.
    m.reset();
    ASSERT_TRUE(late.release());
    ASSERT_TRUE(platform.server().waitForAnswers(kGetJobAd, 1, std::chrono::seconds(30)));
    // Delivers what the late answer queued. There is no state left to compare: the test passes if
    // handling that answer does not touch the destroyed model.
    mainQueue.runUntilIdle();
}

}  // namespace
