// The job service over the real pipeline against the local platform server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sys/time.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "JobService/JobRoutes.h"
#include "JobService/JobService.h"
#include "NetworkKit/AuthenticationRecords.h"
#include "platform/logging/RecordingLogHandler.h"
#include "tests/support/NetworkServerFixture.h"
#include "tests/support/HeldAnswer.h"
#include "tools/platform-server/routes/JobSeed.h"

namespace kestrova {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The service's methods are split over two versions of the API. The path built here serves for the
// request log, the answer counts and the injected faults, so a method looked up under the wrong
// version finds no request.
std::string v1(const std::string& method) { return "/kestrova.mobile.v1/MobileService/" + method; }
std::string v2(const std::string& method) { return "/kestrova.mobile.v2/MobileService/" + method; }

foundation::UUID uuid(const std::string& text) { return *foundation::UUID::fromString(text); }

// Each test gets a signed-in network, a service built on it, a monitoring probe and a cache
// directory of its own. The seed is built here as well, so tests can pick ads by their properties
// instead of by fixed ids.
class JobServiceTest : public testsupport::NetworkServerTest {
protected:
    void SetUp() override {
        // The session comes first because the calls below need a signed-in student. The log is
        // cleared last, so the sign-in request does not show in what a test counts.
        const auto tokens = server().issueTokens(testsupport::kDemoEmail);
        ASSERT_FALSE(run(network.requestRoute(Route::tokenToSession(TokenToSessionForm{tokens.accessToken}))).failed());
        fs::create_directories(cacheDirectory);
        service = JobService::live(network, monitoring, FileClient::inDirectory(cacheDirectory));
        server().clearRequestLog();
    }

    // Counts errors reported to monitoring. Log entries are separate and are read through logs: a
    // failure may be reported without being logged.
    std::size_t notifiedCount() { return probe.errorCount(); }
    // Two live two-click ads the demo student has not applied to.
    std::vector<foundation::UUID> twoFreshTwoClickAds() {
        std::vector<foundation::UUID> fresh;
        const auto& ads = seed.ads();
        for (std::size_t i = 0; i < ads.size() && fresh.size() < 2; ++i) {
            // Type 1 is the two-click application. The ads at index 5, 46, 87 and so on are
            // skipped as the ones already applied to. Fewer than two may be found, so callers
            // check the size before indexing.
            if (ads[i].applyType == 1 && !ads[i].archived && i % 41 != 5) fresh.push_back(uuid(ads[i].id));
        }
        return fresh;
    }
    // Needs at least one logged request on the path, as back() on an empty list is undefined.
    json lastBody(const std::string& path) { return json::parse(server().requests(path).back().body); }
    // Open ads taking a quick application of `format` (1 a message, 2 a cover letter) the demo
    // student has not applied to.
    std::vector<foundation::UUID> freshFastApplyAds(int format, std::size_t count) {
        std::vector<foundation::UUID> fresh;
        for (const auto& ad : seed.ads()) {
            if (fresh.size() == count) break;
            if (ad.archived || ad.applyType != 2 || ad.applyFormat != format) continue;
            // The status is asked of the service, so each candidate costs a GetJobAd request.
            // Tests that count those requests clear the log after calling this.
            if (value(service.jobDetails(uuid(ad.id))).status != Status::applied) fresh.push_back(uuid(ad.id));
        }
        return fresh;
    }
    // The application bodies the server holds for the demo student to the ad.
    std::vector<json> applicationsHeld(const foundation::UUID& ad) {
        // Asks the server's admin route directly, so the result is what the server holds and not
        // what the service believes. Ids are compared as UUIDs, which makes their letter case
        // irrelevant.
        httplib::Client admin("127.0.0.1", server().port());
        const auto answer = admin.Get("/_admin/accounts/applications?email=" + std::string(testsupport::kDemoEmail));
        EXPECT_TRUE(answer && answer->status == 200);
        std::vector<json> held;
        // The expectation above does not stop the function, so a lost answer has to leave here
        // before it is dereferenced.
        if (!answer) return held;
        const json kept = json::parse(answer->body);
        for (const auto& body : kept["applications"])
            if (uuid(body.value("job_ad_id", "")) == ad) held.push_back(body);
        return held;
    }
    // Replaces the server's own answer for the next count calls to the path, one unless told
    // otherwise; later calls reach the real handler again. Several faults on one path are used up
    // in the order they were added.
    void answer(const std::string& path, int status, const std::string& body, int count = 1) {
        platformserver::Fault fault;
        fault.path = path;
        fault.count = count;
        fault.status = status;
        fault.body = body;
        fault.contentType = "application/json";
        server().injectFault(fault);
    }
    template <class T>
    T value(const JobService::Publisher<T>& publisher) {
        // For calls that must give one value and no failure. With no value, at(0) throws and ends
        // the test there instead of reading past the end.
        auto outcome = run(publisher);
        EXPECT_FALSE(outcome.failed());
        EXPECT_EQ(outcome.values.size(), 1u);
        return outcome.values.at(0);
    }
    void ageCache(int days) {
        const auto file = cacheDirectory / JobService::searchFilterCacheFilename;
        timeval times[2];
        gettimeofday(&times[0], nullptr);
        // Sets the file's times back by whole days plus ten minutes, so the age is clearly past
        // the day mark: 1 gives 87,000 seconds and 2 gives 173,400. The file must exist already.
        times[0].tv_sec -= days * 86400 + 600;
        times[1] = times[0];
        ASSERT_EQ(::utimes(file.c_str(), times), 0);
    }

    // The seeded ads, as the server makes them.
    platformserver::JobSeed seed{std::chrono::system_clock::now()};
    // The reference points into the fixture's seed and lives as long as the test. Finding nothing
    // throws, since a test without its ad has nothing to check.
    const platformserver::SeedAd& firstAd(const std::function<bool(const platformserver::SeedAd&)>& predicate) {
        for (const auto& ad : seed.ads())
            if (predicate(ad)) return ad;
        throw std::runtime_error("no such seeded ad");
    }

    // Whether the search shows the ad saved: the saved ids as they stand, which a search never changes.
    bool savedInSearch(const JobAdModel& ad) {
        // Searches by title and then matches by id, since a title need not be unique. The details
        // call would not do here: reading an ad updates the saved ids, which would change the
        // thing being observed.
        const auto criterias = SearchCriterias::make(ad.title, {}, {}, {}, {}, {}, {}, {}, {}, ad.id, {}, false, false, {},
                                                     SearchSort::default_);
        // Follows the page tokens until the ad turns up or no page is left. The token lives in the
        // loop header with no condition, so the return and the break are the ways out.
        for (std::optional<std::string> token;;) {
            const auto page = value(service.searchJobAds(criterias, token));
            for (const auto& found : page.jobAds)
                if (found.id == ad.id) return found.isSaved;
            if (!page.nextPageToken) break;
            token = page.nextPageToken;
        }
        // Records a failure before giving false, so a test expecting the ad to be unsaved cannot
        // pass because the ad was not found.
        ADD_FAILURE() << "the search does not find " << ad.title;
        return false;
    }

    Network network = makeNetwork();
    // Members are initialised in the order they are declared: monitoring and logs are both taken
    // from the probe, so it has to stay above them. The service is filled in by SetUp, once the
    // session exists.
    testsupport::MonitoringProbe probe;
    Monitoring monitoring = probe.monitoring("monitoring");
    std::shared_ptr<logging::RecordingLogHandler> logs = probe.logs;
    fs::path cacheDirectory = platform.home() / "group";
    JobService service;
};

TEST_F(JobServiceTest, EachCallSendsItsPathHeadersAndExactBody) {
    // The same id in both cases of letters: calls are given the lower-case one and bodies are
    // expected to carry the upper-case one.
    const std::string id = "0b7c8d9e-1f2a-4b3c-8d4e-5f6a7b8c9d01";
    const std::string upper = "0B7C8D9E-1F2A-4B3C-8D4E-5F6A7B8C9D01";
    // The outcome of a call is ignored, as the id need not exist on the server; what was sent is
    // the subject. An absent accept does not mean any header will do: it means the header must not
    // mention jsonpb.
    struct Case {
        std::function<void()> call;
        std::string path;
        json body;
        std::optional<std::string> contentType = "application/json";
        std::optional<std::string> accept = std::nullopt;
    };
    const std::vector<Case> cases{
        {[&] { run(service.saveJob(uuid(id))); }, v1("SaveJobAd"), {{"job_ad_id", upper}}},
        {[&] { run(service.dismissJob(uuid(id))); }, v1("DismissJobAd"), {{"job_ad_id", upper}}},
        {[&] { run(service.jobDetails(uuid(id))); }, v1("GetJobAd"), {{"job_ad_id", upper}}},
        {[&] { run(service.listSavedJobs(std::nullopt)); }, v1("ListSavedJobAds"), {{"page_size", 10}}},
        {[&] { run(service.getFeed(std::string())); }, v1("GetAdFeed"), {{"page_size", 10}, {"page_token", ""}}},
        {[&] { run(service.listAppliedJobs("o10")); }, v2("ListAppliedPosts"), {{"page_size", 10}, {"page_token", "o10"}}},
        {[&] { run(service.shortlistDetails(uuid(id))); }, v1("GetShortlist"), {{"shortlist_id", upper}}},
        {[&] { run(service.acceptShortlist(uuid(id))); }, v1("AcceptShortlist"), {{"shortlist_id", upper}}},
        {[&] { run(service.rejectShortlist(uuid(id))); }, v1("RejectShortlist"), {{"shortlist_id", upper}}},
        {[&] { run(service.twoClicksApply(uuid(id))); }, v2("FastApply"), {{"job_ad_id", upper}}},
        {[&] { run(service.fastApply(uuid(id), FastApplyFormat::text("Hello"))); }, v2("FastApply"),
         {{"job_ad_id", upper}, {"cover_letter_text", "Hello"}}},
        {[&] { run(service.getCompany(uuid(id))); }, v2("GetCompany"), {{"id", upper}}},
        {[&] { run(service.syncSavedJobads().setFailureType<JobServiceError>()); }, v1("ListSavedActiveJobAdsIds"), json::object()},
        {[&] { run(service.getJobSearchFilters()); }, v2("GetJobSearchFilters"), json::object(), "application/json",
         "application/vnd.kestrova.v1+jsonpb"},
        {[&] {
             // The single true is the flag for ads that can be applied to on the platform, as the
             // expected body shows. The default sort and the absent token must not appear in that
             // body.
             run(service.searchJobAds(SearchCriterias::make("data", {}, {}, {}, {}, {}, {}, {}, {}, uuid(id), {}, true,
                                                            false, {}, SearchSort::default_),
                                      std::nullopt));
         },
         v1("SearchJobAd"),
         json::parse(R"({"query":"data","contract_types":[],"position_categories":[],"locations":[],"company_sectors":[],
            "company_business_types":[],"contract_durations":[],"start_dates":[],"work_experience_codes":[],"locales":[],
            "school_ids":[],"curriculum_ids":[],"student_school_id":")" + upper + R"(","appliable_on_the_platform":true,
            "is_private":false,"partner_school_ids":[],"study_levels":[]})"),
         "application/vnd.kestrova.v1+jsonpb"},
    };
    // The log is emptied before each call so that exactly one request can be required, which also
    // shows that no call is sent twice.
    for (const auto& c : cases) {
        server().clearRequestLog();
        c.call();
        const auto requests = server().requests(c.path);
        ASSERT_EQ(requests.size(), 1u) << c.path;
        EXPECT_EQ(requests[0].method, "POST");
        EXPECT_EQ(json::parse(requests[0].body), c.body) << c.path;
        EXPECT_EQ(requests[0].header("Content-Type"), c.contentType) << c.path;
        const auto accept = requests[0].header("Accept");
        if (c.accept) EXPECT_EQ(accept, c.accept) << c.path;
        else EXPECT_TRUE(!accept || accept->find("jsonpb") == std::string::npos) << c.path;
    }
}

TEST_F(JobServiceTest, FeedPagesCarryTheirRecommendationAndAreNeverSaved) {
    // The saved ids are loaded first. Without them an unsaved flag would prove nothing; with them
    // it shows that the feed does not consult them. The sync cannot fail, so its failure type is
    // set to the one run() is used with here.
    ASSERT_TRUE(value(service.syncSavedJobads().setFailureType<JobServiceError>()) == reactive::Unit{});
    const auto first = value(service.getFeed(std::nullopt));
    ASSERT_EQ(first.jobAds.size(), 10u);
    EXPECT_FALSE(first.shortlists.empty());
    // The token names the page's last ad, where the next page starts.
    std::string last = first.jobAds.back().id.uuidString();
    // Printed ids are upper case and the token holds them in lower case. The unsigned char
    // parameter matters, as tolower is undefined for negative values.
    std::transform(last.begin(), last.end(), last.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    ASSERT_EQ(first.nextPageToken, "feed." + last);
    for (const auto& ad : first.jobAds) {
        EXPECT_FALSE(ad.isSaved);
        EXPECT_EQ(ad.feedboxReco, FeedboxRecoInformation::Mock::build(false, "feed_reco_b", "feedbox-2.4"));
    }
    const auto second = value(service.getFeed(first.nextPageToken));
    ASSERT_EQ(second.jobAds.size(), 10u);
    // The second page begins at another ad than the first did, and it brings no shortlists, which
    // came with the first page.
    EXPECT_NE(second.jobAds[0].id, first.jobAds[0].id);
    EXPECT_TRUE(second.shortlists.empty());
}

TEST_F(JobServiceTest, TheFeedDropsABrokenAdWhereTheSavedListFailsAndReports) {
    auto ad = [](const std::string& id) {
        return json{{"company_name", "Arden"}, {"contract_type", "Internship"}, {"first_activated_at", {{"seconds", 1}}},
                    {"location_info", "Lyon"}, {"title", "Data"}, {"id", id}, {"work_experience", "None"}, {"apply_type", 1}};
    };
    json broken = ad("0b7c8d9e-1f2a-4b3c-8d4e-5f6a7b8c9d02");
    // The value 9 is no known way of applying, so this ad cannot be decoded although all its keys
    // are there. The same three ads then go to three routes, and how each route treats the bad one
    // is what differs.
    broken["apply_type"] = 9;
    const json ads = {ad("0b7c8d9e-1f2a-4b3c-8d4e-5f6a7b8c9d01"), broken, ad("0b7c8d9e-1f2a-4b3c-8d4e-5f6a7b8c9d03")};
    answer(v1("GetAdFeed"), 200, json{{"job_ads", ads}, {"reco_info", json::object()}}.dump());
    const auto feed = value(service.getFeed(std::nullopt));
    ASSERT_EQ(feed.jobAds.size(), 2u);
    EXPECT_EQ(feed.jobAds[1].id.uuidString(), "0B7C8D9E-1F2A-4B3C-8D4E-5F6A7B8C9D03");
    // The feed drops the ad silently: nothing reaches monitoring. The saved and applied lists fail
    // on it and report one error each, which takes the count to 1 and then 2.
    EXPECT_EQ(notifiedCount(), 0u);

    answer(v1("ListSavedJobAds"), 200, json{{"job_ads", ads}}.dump());
    const auto saved = run(service.listSavedJobs(std::nullopt));
    ASSERT_TRUE(saved.failed());
    EXPECT_EQ(notifiedCount(), 1u);
    EXPECT_TRUE(logs->entries().empty());  // reported, not logged

    answer(v2("ListAppliedPosts"), 200, json{{"job_ads", ads}}.dump());
    EXPECT_TRUE(run(service.listAppliedJobs(std::nullopt)).failed());
    EXPECT_EQ(notifiedCount(), 2u);
}

TEST_F(JobServiceTest, SavedFlagFollowsSaveDismissAndSync) {
    const auto& target = firstAd([](const auto& ad) { return !ad.archived; });
    const auto id = uuid(target.id);
    // Starts from a known state, whatever the seed had saved for this student.
    value(service.dismissJob(id));
    EXPECT_FALSE(value(service.jobDetails(id)).isSaved);

    value(service.saveJob(id));
    EXPECT_TRUE(value(service.jobDetails(id)).isSaved);
    auto criterias = SearchCriterias::make(target.title, {}, {}, {}, {}, {}, {}, {}, {}, id, {}, false, false, {},
                                           SearchSort::default_);
    bool found = false;
    for (std::optional<std::string> token;;) {
        const auto page = value(service.searchJobAds(criterias, token));
        for (const auto& ad : page.jobAds) {
            // On the pages walked through, the flag must be true for the target and false for the
            // others. The service has not synced yet, so the change made here is the one it knows
            // of.
            EXPECT_EQ(ad.isSaved, ad.id == id);
            found |= ad.id == id;
        }
        if (found || !page.nextPageToken) break;
        token = page.nextPageToken;
    }
    EXPECT_TRUE(found);

    // A refused dismiss changes nothing and reports nothing.
    answer(v1("DismissJobAd"), 500, R"({"code":13,"message":"internal"})");
    EXPECT_TRUE(run(service.dismissJob(id)).failed());
    // The flag survives the refused dismiss. The same call then goes through on the next line,
    // because the injected answer was good for one request.
    EXPECT_TRUE(value(service.jobDetails(id)).isSaved);
    value(service.dismissJob(id));
    EXPECT_FALSE(value(service.jobDetails(id)).isSaved);

    // Sync: the server's set replaces ours; a failing sync keeps it and ends without a value.
    const auto savedPage = value(service.listSavedJobs(std::nullopt));
    ASSERT_FALSE(savedPage.jobAds.empty());
    for (const auto& ad : savedPage.jobAds) EXPECT_TRUE(ad.isSaved);
    // An active ad the demo account saved before this process started.
    const auto active = std::find_if(savedPage.jobAds.begin(), savedPage.jobAds.end(), [](const auto& ad) { return !ad.isArchived; });
    ASSERT_NE(active, savedPage.jobAds.end());
    // The ad is on the server's saved list, yet the search shows it unsaved: listing marks the ads
    // of its own page and does not add them to the ids that a search reads. It takes a sync to do
    // that.
    EXPECT_FALSE(savedInSearch(*active));
    answer(v1("ListSavedActiveJobAdsIds"), 503, "{}");
    const auto failedSync = run(service.syncSavedJobads().setFailureType<JobServiceError>());
    // A failing sync completes with neither a value nor a failure, so a caller waiting for a value
    // gets none and has no error to handle.
    EXPECT_TRUE(failedSync.values.empty());
    EXPECT_FALSE(failedSync.failed());
    EXPECT_FALSE(savedInSearch(*active));
    value(service.syncSavedJobads().setFailureType<JobServiceError>());
    EXPECT_TRUE(savedInSearch(*active));
    answer(v1("ListSavedActiveJobAdsIds"), 200, R"({"job_ads_id":[]})");
    value(service.syncSavedJobads().setFailureType<JobServiceError>());
    // An empty set from the server is a real answer and clears the flag, unlike the 503 above,
    // which left the ids as they were.
    EXPECT_FALSE(savedInSearch(*active));
    EXPECT_EQ(notifiedCount(), 0u);
}

TEST_F(JobServiceTest, FilterCacheServesAloneUnderTwoDaysThenRefreshes) {
    const std::string path = v2("GetJobSearchFilters");
    const auto cacheFile = cacheDirectory / JobService::searchFilterCacheFilename;
    // With no file yet there is one value, from the server, and the answer is written to the file
    // for the next call.
    auto fresh = run(service.getJobSearchFilters());
    ASSERT_EQ(fresh.values.size(), 1u);
    EXPECT_FALSE(fresh.failed());
    EXPECT_EQ(count(path), 1u);
    ASSERT_TRUE(fs::exists(cacheFile));
    const auto written = json::parse(std::ifstream(cacheFile));
    EXPECT_TRUE(written.contains("position_categories"));
    EXPECT_EQ(fresh.values[0].positionCategories.size(), 4u);
    EXPECT_EQ(fresh.values[0].positionCategories[0].subCategories.at(0).subCategories.size(), 3u);

    // At one day and ten minutes the file is still served alone: one value, and the request count
    // stays at 1.
    ageCache(1);
    auto cached = run(service.getJobSearchFilters());
    EXPECT_EQ(cached.values.size(), 1u);
    EXPECT_EQ(count(path), 1u);

    // Past two days the file is still shown first, then the server's answer follows: two values
    // from one call, and a second request. That answer rewrites the file, so the call after it is
    // served from the file again.
    ageCache(2);
    auto stale = run(service.getJobSearchFilters());
    EXPECT_EQ(stale.values.size(), 2u);
    EXPECT_FALSE(stale.failed());
    EXPECT_EQ(count(path), 2u);
    EXPECT_LT(fs::last_write_time(cacheFile), fs::file_time_type::clock::now() + std::chrono::seconds(1));
    EXPECT_EQ(run(service.getJobSearchFilters()).values.size(), 1u);  // renewed by the answer
    EXPECT_EQ(count(path), 2u);

    ageCache(3);
    answer(path, 500, "{}");
    // A stale file and a refusing server give the old value and then the failure, so a screen has
    // something to show even though the call fails.
    auto failing = run(service.getJobSearchFilters());
    EXPECT_EQ(failing.values.size(), 1u);
    EXPECT_TRUE(failing.failed());
    EXPECT_EQ(count(path), 3u);

    // The file has just been written, so its age would let it be served alone, but it cannot be
    // decoded. It counts as no file: one value from the server, a fourth request, and a file
    // replaced by a readable one.
    std::ofstream(cacheFile) << R"({"unexpected": true})";
    auto replaced = run(service.getJobSearchFilters());
    EXPECT_EQ(replaced.values.size(), 1u);
    EXPECT_EQ(count(path), 4u);
    EXPECT_TRUE(json::parse(std::ifstream(cacheFile)).contains("contract_types"));
}

TEST_F(JobServiceTest, AFilterCacheAskedInAnotherLanguageIsNeverShown) {
    const std::string path = v2("GetJobSearchFilters");
    // A second service that asks in English and shares the cache directory with the fixture's
    // French one, so each finds the file the other wrote.
    const JobService english = JobService::live(makeNetwork(KeychainClient::mock(false, std::nullopt), {"en"}), monitoring,
                                                FileClient::inDirectory(cacheDirectory));
    const auto internship = [](const JobSearchFilters& filters) {
        for (const auto& contract : filters.contractTypes)
            if (contract.key == "INTERNSHIP") return contract.name;
        return std::string("(no internship)");
    };
    // Each fetch is the only value: a file in the other language is not shown first, however young.
    struct Step {
        const char* name;
        const JobService& service;
        // Requests made so far, not by this step: 1 for the first fetch, 2 when French replaces
        // the English file, still 2 when French reads its own file, and 3 when English replaces it
        // again. The steps depend on that order.
        std::size_t fetches;
        const char* internship;
    };
    const Step steps[] = {
        {"English, no file", english, 1, "Internship"},
        {"French over the English file", service, 2, "Stage"},
        {"French again: its own file", service, 2, "Stage"},
        {"English over the French file", english, 3, "Internship"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const auto answered = run(step.service.getJobSearchFilters());
        EXPECT_FALSE(answered.failed());
        ASSERT_EQ(answered.values.size(), 1u);
        EXPECT_EQ(internship(answered.values[0]), step.internship);
        EXPECT_EQ(count(path), step.fetches);
    }

    // A young file as the previous version wrote it, the catalogue alone, is of no known language.
    const auto cacheFile = cacheDirectory / JobService::searchFilterCacheFilename;
    // Writes the catalogue with no mark of the language it was asked in. Its age would allow it,
    // but it is passed over, and the French name comes from a fourth request.
    std::ofstream(cacheFile, std::ios::trunc) << seed.catalogue(platformserver::NameLanguage::english).dump();
    const auto answered = run(service.getJobSearchFilters());
    ASSERT_EQ(answered.values.size(), 1u);
    EXPECT_EQ(internship(answered.values[0]), "Stage");
    EXPECT_EQ(count(path), 4u);
    EXPECT_EQ(notifiedCount(), 0u);
}

TEST_F(JobServiceTest, TheLastSearchFacetsCountTheNextCatalogue) {
    auto criterias = SearchCriterias::make("", {}, {}, {}, {}, {}, {}, {}, {}, uuid("c0ffee00-aaaa-4bbb-8ccc-123456789abc"),
                                           {}, false, false, {}, SearchSort::mostRecent);
    // The counts come from the last search and none has run yet, so the catalogue arrives with
    // every contract type at 0.
    const auto before = value(service.getJobSearchFilters());
    for (const auto& c : before.contractTypes) EXPECT_EQ(c.matchCount, 0);

    const auto internship = std::find_if(before.contractTypes.begin(), before.contractTypes.end(),
                                         [](const auto& c) { return c.key == "INTERNSHIP"; });
    ASSERT_NE(internship, before.contractTypes.end());
    criterias.contractTypes = {*internship};
    // The total counts all matches while a page holds at most ten ads, so a total above 10 with
    // exactly 10 ads shows that the two are separate numbers.
    const auto page = value(service.searchJobAds(criterias, std::nullopt));
    EXPECT_GT(page.totalSize, 10);
    EXPECT_EQ(page.jobAds.size(), 10u);
    for (std::size_t i = 1; i < page.jobAds.size(); ++i)
        EXPECT_GE(page.jobAds[i - 1].firstActivatedAt.date(), page.jobAds[i].firstActivatedAt.date());
    EXPECT_EQ(lastBody(v1("SearchJobAd"))["sort"], (json{{"first_activated_at", 1}}));

    const auto after = value(service.getJobSearchFilters());
    std::int64_t languages = 0;
    // The search was limited to internships, so that contract type carries the whole total and the
    // others carry 0. The languages add up to the same total.
    for (const auto& c : after.contractTypes) EXPECT_EQ(c.matchCount, c.key == "INTERNSHIP" ? page.totalSize : 0) << c.key;
    for (const auto& l : after.availableLanguages) languages += l.matchCount;
    EXPECT_EQ(languages, page.totalSize);
    std::int64_t months = 0;
    for (const auto& s : after.startDates) months += s.matchedCount;
    EXPECT_GT(months, 0);
    EXPECT_FALSE(after.locationFacets.empty());

    // A broken answer keeps the facets; an answer without facets empties them.
    answer(v1("SearchJobAd"), 200, R"({"job_ads":{}})");
    // Facets are replaced by an answer that decodes, so this one, with an object where the ads
    // list belongs, is logged and leaves them as they were.
    EXPECT_TRUE(run(service.searchJobAds(criterias, std::nullopt)).failed());
    EXPECT_EQ(logs->messages(), std::vector<std::string>{"Decoding failed on search jobs"});
    const auto kept = value(service.getJobSearchFilters());
    // Contract types are equal by key whatever their count, so this line alone would pass with the
    // counts gone. The next check compares the number itself.
    EXPECT_EQ(kept.contractTypes, after.contractTypes);
    EXPECT_EQ(std::find_if(kept.contractTypes.begin(), kept.contractTypes.end(), [](const auto& c) { return c.key == "INTERNSHIP"; })->matchCount,
              page.totalSize);
    answer(v1("SearchJobAd"), 200, R"({"total_size": 0})");
    // The answer decodes but has no facets, and that counts as news: the earlier counts are
    // dropped and not kept from the previous search.
    value(service.searchJobAds(criterias, std::nullopt));
    const auto cleared = value(service.getJobSearchFilters());
    for (const auto& c : cleared.contractTypes) EXPECT_EQ(c.matchCount, 0);
    EXPECT_TRUE(cleared.locationFacets.empty());
}

TEST_F(JobServiceTest, ExternalApplyLinkResolvesOnlyARedirect) {
    // Type 3 sends the student to the company's own page, so its details carry an offer link.
    const auto& external = firstAd([](const auto& ad) { return ad.applyType == 3 && !ad.archived; });
    const auto details = value(service.jobDetails(uuid(external.id)));
    ASSERT_TRUE(details.offerUrl);
    const auto target = value(service.resolveApplyExternalURL(*details.offerUrl));
    // The target is read from the redirect and not visited: the expected address is on a reserved
    // example domain, where there is nothing to load.
    EXPECT_EQ(target.absoluteString(), "https://careers." + seed.companies()[external.company].slug + ".example/jobs/" + external.id);
    const auto offerPath = "/offers/" + external.id + "/apply";
    const auto request = server().requests(offerPath).back();
    // Unlike the service's other calls, which are POST requests with a JSON body, this is a plain
    // GET on the offer's link.
    EXPECT_EQ(request.method, "GET");
    EXPECT_TRUE(request.body.empty());

    answer(offerPath, 200, "<html></html>");
    auto ok = run(service.resolveApplyExternalURL(*details.offerUrl));
    // A page instead of a redirect, and a redirect without a target, both complete with neither a
    // value nor a failure. A 404 or a cut connection is a failure. None of these is reported to
    // monitoring.
    EXPECT_TRUE(ok.values.empty());
    EXPECT_FALSE(ok.failed());
    answer(offerPath, 302, "");
    auto noLocation = run(service.resolveApplyExternalURL(*details.offerUrl));
    EXPECT_TRUE(noLocation.values.empty());
    EXPECT_FALSE(noLocation.failed());
    answer(offerPath, 404, "{}");
    EXPECT_TRUE(run(service.resolveApplyExternalURL(*details.offerUrl)).failed());
    // The answer() helper always produces a complete response, so a lost connection needs a fault
    // built by hand.
    platformserver::Fault cut;
    cut.path = offerPath;
    cut.cutConnection = true;
    server().injectFault(cut);
    EXPECT_TRUE(run(service.resolveApplyExternalURL(*details.offerUrl)).failed());
    EXPECT_EQ(notifiedCount(), 0u);
}

TEST_F(JobServiceTest, DetailDecodingFailuresAreLoggedOnceAndReported) {
    const std::string id = "0b7c8d9e-1f2a-4b3c-8d4e-5f6a7b8c9d01";
    // A refusal by the server is an ordinary failure: it is neither reported nor logged. A body
    // that cannot be decoded is both.
    answer(v1("GetJobAd"), 500, "{}");
    EXPECT_TRUE(run(service.jobDetails(uuid(id))).failed());
    EXPECT_EQ(notifiedCount(), 0u);
    EXPECT_TRUE(logs->entries().empty());

    answer(v1("GetJobAd"), 200, R"({"job_ad":{"id":"x"}})");
    EXPECT_TRUE(run(service.jobDetails(uuid(id))).failed());
    EXPECT_EQ(notifiedCount(), 1u);
    const auto entries = logs->entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, logging::Level::error);
    EXPECT_EQ(entries[0].label, "[JobService]");
    EXPECT_EQ(entries[0].message, "Decoding failed on job details");
    // The entry names the ad that was asked for, in its printed upper-case form. The id "x" in the
    // bad body plays no part.
    EXPECT_EQ(entries[0].metadata.at("job_id"), logging::MetadataValue("0B7C8D9E-1F2A-4B3C-8D4E-5F6A7B8C9D01"));

    answer(v1("GetShortlist"), 200, R"({"shortlist":null})");
    EXPECT_TRUE(run(service.shortlistDetails(uuid(id))).failed());
    EXPECT_EQ(logs->messages().back(), "Decoding failed on shortist details");
    // The count is cumulative: one for the ad's details and one for the shortlist, each reported
    // once.
    EXPECT_EQ(notifiedCount(), 2u);
}

// A change whose connection is cut before its answer may have been made. A two-click application
// is read back, and stands when the server holds it, as the read shows all it sent. A save or a
// dismiss is never settled by a read here, even one showing the state it asked for: that state may
// be an earlier try's while this one is still to land, so its outcome stays unknown for its sender,
// which keeps the try as one that may land late. The server here cuts before acting, so a change it
// holds is one an earlier call made; a refusal is the server's answer and reads nothing back.
TEST_F(JobServiceTest, AChangeWhoseAnswerWasLostSucceedsOnlyWhenTheServerHoldsIt) {
    // One for the saves, one for the applications.
    const auto fresh = twoFreshTwoClickAds();
    ASSERT_EQ(fresh.size(), 2u);
    const auto id = fresh[0];
    const auto other = fresh[1];
    struct Case {
        const char* name;
        std::function<JobService::Publisher<reactive::Unit>()> change;
        std::string path;
        bool madeBefore;  // an earlier call already made the change
        std::optional<int> refusal;  // answered with this status instead of a cut
        // Makes the read-back itself fail. The application is held by the server, but with no way
        // to see it the outcome has to stay unknown.
        bool readBackFails = false;
        bool succeeds;
        bool outcomeUnknown;  // failed, and the server may still carry it out
        // Applies to a cut connection; a refusal expects no read whatever this says. It is 0 for
        // saves, dismisses and applications with a message, and 1 for a two-click application.
        std::size_t readsBack = 1;  // when the answer was lost
    };
    // Picked before the log is cleared, since choosing the ad reads ad details, the very requests
    // counted below.
    const auto messageAd = freshFastApplyAds(1, 1).at(0);
    server().clearRequestLog();
    const std::vector<Case> cases{
        {"save not held", [&] { return service.saveJob(id); }, v1("SaveJobAd"), false, {}, false, false, true, 0},
        {"save held", [&] { return service.saveJob(id); }, v1("SaveJobAd"), true, {}, false, false, true, 0},
        {"save refused", [&] { return service.saveJob(id); }, v1("SaveJobAd"), true, 500, false, false, false},
        {"dismiss held", [&] { return service.dismissJob(id); }, v1("DismissJobAd"), true, {}, false, false, true, 0},
        {"application not held", [&] { return service.twoClicksApply(other); }, v2("FastApply"), false, {}, false, false, true},
        {"application held", [&] { return service.twoClicksApply(other); }, v2("FastApply"), true, {}, false, true, false},
        {"application held, read-back fails", [&] { return service.twoClicksApply(other); }, v2("FastApply"), true, {}, true, false,
         true},
        // No read shows the message: the ad applied to says nothing of which one the server holds.
        {"application with a message held", [&] { return service.fastApply(messageAd, FastApplyFormat::text("Bonjour")); },
         v2("FastApply"), true, {}, false, false, true, 0},
    };
    // The cases share their ads and run in order. An application is not undone between them, so
    // the one that expects none on the server has to come before the one that expects it held.
    // Saves can be undone and are.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.madeBefore) {
            ASSERT_FALSE(run(c.change()).failed());
        } else {
            // Neither saved nor applied to yet.
            ASSERT_FALSE(run(service.dismissJob(id)).failed());
            ASSERT_FALSE(run(service.dismissJob(other)).failed());
        }
        // Emptied after the preparation, so the counts below cover the one change under test.
        server().clearRequestLog();
        if (c.refusal) {
            answer(c.path, *c.refusal, R"({"code":13,"message":"internal"})");
        } else {
            server().injectFault({.path = c.path, .cutConnection = true});
        }
        if (c.readBackFails) answer(v1("GetJobAd"), 500, "{}");
        const auto outcome = run(c.change());
        EXPECT_EQ(outcome.failed(), !c.succeeds);
        if (outcome.failed()) {
            EXPECT_EQ(outcome.error().isOutcomeUnknown(), c.outcomeUnknown);
        }
        // One request, even after a cut: the service does not send a change again by itself. What
        // may follow is a read of the ad.
        EXPECT_EQ(server().requests(c.path).size(), 1u) << "sent once";
        EXPECT_EQ(server().requests(v1("GetJobAd")).size(), c.refusal ? 0u : c.readsBack);
        // A fault that was not used up, such as the failing read when no read took place, would
        // otherwise hit the next case.
        server().clearFaults();
    }
}

// An application the server was still handling when its connection was lost: the read-back cannot
// see it yet, and the next application to the ad carries the first one's key, so the server answers
// it with the first send's answer. A definite answer, a refusal included, ends the key.
TEST_F(JobServiceTest, AnApplicationSentAgainAfterAnUnknownOutcomeCarriesTheFirstKey) {
    const auto fresh = twoFreshTwoClickAds();
    ASSERT_EQ(fresh.size(), 2u);
    // A request without the header shows as an empty string. The first check on the keys parses
    // one as a UUID and so rejects that; otherwise two absent keys would count as equal.
    const auto keys = [&] {
        std::vector<std::string> sent;
        for (const auto& request : server().requests(v2("FastApply"))) sent.push_back(request.header("Idempotency-Key").value_or(""));
        return sent;
    };

    server().injectFault({.path = v2("FastApply"), .holdUntil = platformserver::Fault::Hold{v2("FastApply"), 1}, .actsAfterCut = true});
    // The read-back finds the ad not applied to yet, so the call fails even though the server will
    // carry the application out.
    EXPECT_TRUE(run(service.twoClicksApply(fresh[0])).failed()) << "nothing to read back yet";
    EXPECT_FALSE(run(service.twoClicksApply(fresh[0])).failed());
    // Waits until the server is done with both sends before listing. Listing earlier could show
    // one application because the second had not landed yet.
    ASSERT_TRUE(server().waitForAnswers(v2("FastApply"), 2, std::chrono::seconds(10)));
    auto sent = keys();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(foundation::UUID::fromString(sent[0]));
    EXPECT_EQ(sent[1], sent[0]) << "the retry is the same application";
    const auto applied = value(service.listAppliedJobs(std::nullopt));
    EXPECT_EQ(std::count_if(applied.jobs.begin(), applied.jobs.end(), [&](const auto& job) { return job.id() == fresh[0]; }), 1);

    // Refused, then sent again: another application.
    server().clearRequestLog();
    answer(v2("FastApply"), 500, R"({"code":13,"message":"internal"})");
    // A refusal settles the first send. The next call is a new application and needs a new key;
    // with the old one the server could answer it with the earlier result.
    EXPECT_TRUE(run(service.twoClicksApply(fresh[1])).failed());
    EXPECT_FALSE(run(service.twoClicksApply(fresh[1])).failed());
    sent = keys();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[1], sent[0]);
}

// An application's answer is lost, and the body sent next is the one she means now. A body she
// corrected is a new application with a key of its own, the one it replaced never sent again: the
// server, holding one application per ad, decides. It holds the corrected one when the first never
// landed; when the first had, it refuses the corrected one and she is told it kept the first. The
// very same body sent again keeps its key, and is one application answered as done.
TEST_F(JobServiceTest, ABodyChangedAfterALostAnswerIsANewApplicationTheServerDecides) {
    struct Case {
        const char* name;
        // Selects both the kind of ad and the kind of body: an ad takes one format, so messages
        // and letters need ads of their own.
        int format;  // 1 a message, 2 a cover letter
        bool actsAfterCut;  // else cut before the server acts
        bool corrected;
        bool succeeds;
        bool keptAsFirstSent;
        std::size_t heldIndex;  // which body the server holds: 0 the first, 1 the second
    };
    const std::vector<Case> cases{
        {"message cut before acting, corrected", 1, false, true, true, false, 1},
        {"message acted on after the cut, corrected", 1, true, true, false, true, 0},
        {"message cut before acting, sent again", 1, false, false, true, false, 0},
        {"message acted on after the cut, sent again", 1, true, false, true, false, 0},
        {"cover letter acted on after the cut, another letter", 2, true, true, false, true, 0},
    };
    // Four ads for the four message cases and one for the letter. Each case uses up its ad,
    // because an application left there by an earlier case would decide the next one.
    const auto messageAds = freshFastApplyAds(1, 4);
    const auto letterAds = freshFastApplyAds(2, 1);
    ASSERT_EQ(messageAds.size(), 4u);
    ASSERT_EQ(letterAds.size(), 1u);
    std::size_t nextMessageAd = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto ad = c.format == 1 ? messageAds.at(nextMessageAd++) : letterAds.at(0);
        const std::vector<FastApplyFormat> bodies =
            c.format == 1 ? std::vector{FastApplyFormat::text("Helo, I would love to join."),
                                        FastApplyFormat::text("Hello, I would love to join.")}
                          : std::vector{FastApplyFormat::coverLetter("letter.pdf", "JVBERi0x"),
                                        FastApplyFormat::coverLetter("letter-v2.pdf", "JVBERi0y")};
        const auto& second = c.corrected ? bodies[1] : bodies[0];
        server().clearRequestLog();

        // The server's count of answers runs on through the cases, so the wait below is for one
        // more than the number seen here.
        const auto handled = server().answers(v2("FastApply"));
        // Exactly one of the two flags is set: either the connection is cut and the server does
        // nothing, or the client loses its answer and the server acts all the same.
        server().injectFault({.path = v2("FastApply"), .cutConnection = !c.actsAfterCut, .actsAfterCut = c.actsAfterCut});
        const auto lost = run(service.fastApply(ad, bodies[0]));
        ASSERT_TRUE(lost.failed());
        EXPECT_TRUE(lost.error().isOutcomeUnknown()) << "a lost answer is no refusal";
        if (c.actsAfterCut) {
            // The first application has to land before the second is sent. Without this wait
            // either could arrive first, and the expected winner would be a matter of chance.
            ASSERT_TRUE(server().waitForAnswers(v2("FastApply"), handled + 1, std::chrono::seconds(10)));
        }

        const auto outcome = run(service.fastApply(ad, second));
        EXPECT_EQ(outcome.failed(), !c.succeeds);
        if (outcome.failed()) {
            // Being told that the server kept the first body is a definite answer, so the outcome
            // may no longer be called unknown.
            EXPECT_EQ(outcome.error().isKeptAsFirstSent(), c.keptAsFirstSent);
            EXPECT_FALSE(outcome.error().isOutcomeUnknown());
        }

        const auto sent = server().requests(v2("FastApply"));
        ASSERT_EQ(sent.size(), 2u) << "the first body is never sent again";
        // Built from the second body alone, so a first message or file name that slipped into the
        // second request would show as a difference.
        json expected = {{"job_ad_id", ad.uuidString()}};
        if (const auto* text = std::get_if<FastApplyFormat::Text>(&second.value)) {
            expected["cover_letter_text"] = text->text;
        } else {
            const auto& letter = std::get<FastApplyFormat::CoverLetter>(second.value);
            expected["file_name"] = letter.fileName;
            expected["file_content"] = letter.fileContent;
        }
        EXPECT_EQ(json::parse(sent[1].body), expected) << "the body she means now";
        // The key follows the body: another text or letter gets another key, and the same one sent
        // again keeps it. The server can then tell a repeat from a correction.
        if (c.corrected) {
            EXPECT_NE(sent[1].header("Idempotency-Key"), sent[0].header("Idempotency-Key")) << "a new application";
        } else {
            EXPECT_EQ(sent[1].header("Idempotency-Key"), sent[0].header("Idempotency-Key")) << "the same application";
        }
        const auto held = applicationsHeld(ad);
        ASSERT_EQ(held.size(), 1u) << "one application";
        // In the corrected case where the first send landed, the second is refused and index 0 is
        // held. Where the first was cut before the server acted, the corrected body at index 1 is
        // held.
        EXPECT_EQ(held[0], json::parse(sent[c.heldIndex].body)) << "what the server holds";
    }
}

// Whatever subscribes to one application again (a retry after a lost answer), it sends its body
// with its key, until the body is replaced: a publisher of a replaced body sends nothing more.
TEST_F(JobServiceTest, EverySubscriptionOfAnApplicationSendsItsBodyWithItsKeyUntilReplaced) {
    const auto ads = freshFastApplyAds(1, 1);
    ASSERT_EQ(ads.size(), 1u);
    // The publisher is created once and run three times below. Its key belongs to the application
    // and not to the run, which is what the first two requests show.
    const auto first = service.fastApply(ads[0], FastApplyFormat::text("Helo"));
    server().injectFault({.path = v2("FastApply"), .count = 2, .cutConnection = true});
    EXPECT_TRUE(run(first).error().isOutcomeUnknown());
    EXPECT_TRUE(run(first).error().isOutcomeUnknown());
    const auto corrected = service.fastApply(ads[0], FastApplyFormat::text("Hello"));
    EXPECT_FALSE(run(corrected).failed());

    // By now the corrected body has replaced this one. Running the old publisher fails without a
    // request, so the count stays at three: two cut sends and the correction.
    const auto replayed = run(first);
    ASSERT_TRUE(replayed.failed());
    EXPECT_TRUE(replayed.error().isOutcomeUnknown()) << "nothing learnt of the replaced send";
    const auto sent = server().requests(v2("FastApply"));
    ASSERT_EQ(sent.size(), 3u) << "the replaced body is not sent again";
    EXPECT_EQ(sent[1].header("Idempotency-Key"), sent[0].header("Idempotency-Key"));
    EXPECT_NE(sent[2].header("Idempotency-Key"), sent[0].header("Idempotency-Key"));
    // The corrected text is the last body to leave, which rules out an old message overtaking the
    // new one.
    EXPECT_EQ(json::parse(sent[2].body).value("cover_letter_text", ""), "Hello");
}

// Once a send of an application lost its answer, a later send the server says nothing about (not
// reached, 503, 429) is no refusal: its outcome stays open, and the next send of the same body still
// carries the first key. The same answer to a first send is a failure, which ends the key.
TEST_F(JobServiceTest, AnApplicationTheServerSaysNothingAboutAfterALostAnswerStaysOpen) {
    const auto ads = freshFastApplyAds(1, 2);
    ASSERT_EQ(ads.size(), 2u);
    const auto keys = [&] {
        std::vector<std::string> sent;
        for (const auto& request : server().requests(v2("FastApply"))) sent.push_back(request.header("Idempotency-Key").value_or(""));
        return sent;
    };
    // Three runs of this publisher meet the three faults in order: the cut, the 503 and the 429.
    const auto application = service.fastApply(ads[0], FastApplyFormat::text("Bonjour"));
    server().injectFault({.path = v2("FastApply"), .cutConnection = true});
    answer(v2("FastApply"), 503, R"({"code":14,"message":"unavailable"})");
    answer(v2("FastApply"), 429, R"({"code":8,"message":"too many"})");
    EXPECT_TRUE(run(application).error().isOutcomeUnknown());
    for (const char* later : {"503", "429"}) {
        const auto outcome = run(application);
        ASSERT_TRUE(outcome.failed()) << later;
        EXPECT_TRUE(outcome.error().isOutcomeUnknown()) << later << " taken for a refusal";
    }
    // A new publisher with the same body, not the old one run again. It still carries the first
    // key, so the key is remembered by the service for the ad and its body.
    EXPECT_FALSE(run(service.fastApply(ads[0], FastApplyFormat::text("Bonjour"))).failed());
    auto sent = keys();
    // Four sends in all: one cut, two turned away and one accepted, under a single key and leaving
    // a single application.
    ASSERT_EQ(sent.size(), 4u);
    for (const auto& key : sent) EXPECT_EQ(key, sent[0]) << "one application";
    EXPECT_EQ(applicationsHeld(ads[0]).size(), 1u);

    server().clearRequestLog();
    answer(v2("FastApply"), 503, R"({"code":14,"message":"unavailable"})");
    const auto first = run(service.fastApply(ads[1], FastApplyFormat::text("Bonjour")));
    ASSERT_TRUE(first.failed());
    // The same 503 reads differently on a first send. No earlier send is in doubt, so this is an
    // unanswered failure and not an unknown outcome, and the next try starts with a new key.
    EXPECT_FALSE(first.error().isOutcomeUnknown()) << "nothing was sent that we know of";
    EXPECT_TRUE(first.error().isUnanswered());
    EXPECT_FALSE(run(service.fastApply(ads[1], FastApplyFormat::text("Bonjour"))).failed());
    sent = keys();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[1], sent[0]) << "a failed first send ends its key";
}

// The platform holds an application to the ad that none of the bodies sent from here made (sent
// from another device): the same body is done, another is refused as applied already.
TEST_F(JobServiceTest, AnApplicationTheServerHeldAlreadyIsDoneOnlyWithTheSameBody) {
    const auto ads = freshFastApplyAds(1, 2);
    ASSERT_EQ(ads.size(), 2u);
    // A second service on the same session stands in for another device. It keeps its own record
    // of what it sent, so the fixture's service knows nothing of these applications.
    auto elsewhere = JobService::live(network, monitoring, FileClient::inDirectory(cacheDirectory));
    for (const auto& ad : ads) ASSERT_FALSE(run(elsewhere.fastApply(ad, FastApplyFormat::text("Bonjour"))).failed());

    EXPECT_FALSE(run(service.fastApply(ads[0], FastApplyFormat::text("Bonjour"))).failed());
    const auto refused = run(service.fastApply(ads[1], FastApplyFormat::text("Bonsoir")));
    ASSERT_TRUE(refused.failed());
    // The refusal is told apart from the case where the server kept an earlier body from here:
    // this service sent none for the ad, so there is no first one to speak of.
    EXPECT_TRUE(refused.error().isAlreadyApplied());
    EXPECT_FALSE(refused.error().isKeptAsFirstSent());
    EXPECT_EQ(applicationsHeld(ads[1]).size(), 1u);
}

TEST_F(JobServiceTest, ApplyingRecordsTheFormAndListsAppliedAdsBeforeShortlists) {
    const auto& target = firstAd([](const auto& ad) { return ad.applyType == 2 && ad.applyFormat == 2 && !ad.archived; });
    value(service.fastApply(uuid(target.id), FastApplyFormat::coverLetter("letter.pdf", "JVBERi0xLjQ=")));
    EXPECT_EQ(lastBody(v2("FastApply")), (json{{"job_ad_id", foundation::UUID(uuid(target.id)).uuidString()},
                                               {"file_name", "letter.pdf"}, {"file_content", "JVBERi0xLjQ="}}));
    const auto& external = firstAd([](const auto& ad) { return ad.applyType == 3 && !ad.archived; });
    // An ad that is applied to on the company's own site does not take a two-click application,
    // and the call fails.
    EXPECT_TRUE(run(service.twoClicksApply(uuid(external.id))).failed());

    const auto applied = value(service.listAppliedJobs(std::nullopt));
    ASSERT_GE(applied.jobs.size(), 2u);
    EXPECT_EQ(applied.jobs[0].id(), uuid(target.id));  // the newest application first
    EXPECT_FALSE(applied.jobs[0].jobAd()->isSaved);
    EXPECT_EQ(applied.jobs[0].jobAd()->status, Status::applied);
    EXPECT_TRUE(applied.jobs.back().shortlist());
    // Once a shortlist has been seen, no ad may follow. This checks the order over the whole list,
    // however many of each the seed holds.
    bool seenShortlist = false;
    for (const auto& job : applied.jobs) {
        if (job.shortlist()) seenShortlist = true;
        else EXPECT_FALSE(seenShortlist) << "an ad after a shortlist";
    }
}

TEST_F(JobServiceTest, ShortlistsAndCompanies) {
    const auto feed = value(service.getFeed(std::nullopt));
    ASSERT_FALSE(feed.shortlists.empty());
    // A copy, because the feed's record is compared with the details and then used again after the
    // shortlist has been accepted.
    const auto pending = feed.shortlists[0];
    EXPECT_EQ(value(service.shortlistDetails(pending.id)), pending);
    value(service.acceptShortlist(pending.id));
    const auto applied = value(service.listAppliedJobs(std::nullopt));
    // Accepting moves the shortlist into the applied list, where it is found by the id that ads
    // and shortlists share.
    EXPECT_TRUE(std::any_of(applied.jobs.begin(), applied.jobs.end(), [&](const auto& j) { return j.id() == pending.id; }));
    EXPECT_TRUE(run(service.rejectShortlist(uuid("0b7c8d9e-1f2a-4b3c-8d4e-5f6a7b8c9d09"))).failed());

    const auto& ad = seed.ads().front();
    const auto& seeded = seed.companies()[ad.company];
    const auto company = value(service.getCompany(uuid(seeded.id)));
    EXPECT_EQ(company.name, seeded.name);
    // The page level is compared by its raw text, as the seed stores the text and the record an
    // enumeration.
    EXPECT_EQ(Company::rawValue(company.companyPageLevel), seeded.pageLevel);
    EXPECT_EQ(company.employeeCount, seeded.employeeCount);
    EXPECT_TRUE(company.uri);
    EXPECT_TRUE(run(service.getCompany(uuid("0b7c8d9e-1f2a-4b3c-8d4e-5f6a7b8c9d09"))).failed());
    // The two refusals above, for a shortlist and a company that do not exist, are ordinary
    // failures and are not reported.
    EXPECT_EQ(notifiedCount(), 0u);
}

}  // namespace
}  // namespace kestrova

namespace kestrova {
namespace {

// Logout then another student's sign-in on the same service: nothing of the first remains,
// not even from a call of the first student's answered after the logout.
TEST_F(JobServiceTest, ClearingUserDataForgetsSavedFlagsAndFacetsOfThePreviousStudent) {
    // Gives the first student something to leave behind: saved ids from the sync and, further
    // down, facet counts from a search. Both are checked to be present, or their absence later
    // would prove nothing.
    value(service.syncSavedJobads().setFailureType<JobServiceError>());
    const auto savedPage = value(service.listSavedJobs(std::nullopt));
    const auto active = std::find_if(savedPage.jobAds.begin(), savedPage.jobAds.end(),
                                     [](const auto& ad) { return !ad.isArchived; });
    ASSERT_NE(active, savedPage.jobAds.end());
    const auto savedId = active->id;
    ASSERT_TRUE(value(service.jobDetails(savedId)).isSaved);
    auto criterias = SearchCriterias::make("", {}, {}, {}, {}, {}, {}, {}, {}, uuid("c0ffee00-aaaa-4bbb-8ccc-123456789abc"),
                                           {}, false, false, {}, SearchSort::mostRecent);
    ASSERT_GT(value(service.searchJobAds(criterias, std::nullopt)).totalSize, 0);
    // Adds up the counts of the languages, a single number that is above 0 once a search has
    // filled the facets.
    const auto counted = [](const JobSearchFilters& filters) {
        std::int64_t total = 0;
        for (const auto& l : filters.availableLanguages) total += l.matchCount;
        return total;
    };
    ASSERT_GT(counted(value(service.getJobSearchFilters())), 0);

    // The first student's sync is still on its way when the logout clears.
    const std::string syncPath = v1("ListSavedActiveJobAdsIds");
    testsupport::HeldAnswer slow(server(), {.path = syncPath});
    // Started without waiting, because the answer is held back. The order matters: the request has
    // to reach the server, then the data is cleared, and only then is the answer let go.
    auto late = start(service.syncSavedJobads().setFailureType<JobServiceError>());
    ASSERT_TRUE(slow.waitUntilHeld());
    service.clearUserData();
    ASSERT_TRUE(slow.release());
    // Runs the queue until the late sync has finished, so anything it would wrongly write is
    // written before the checks below.
    ASSERT_TRUE(mainQueue.runUntil([&] { return late->done(); }, 30));

    const auto second = server().issueTokens("second@kestrova.test");
    ASSERT_FALSE(run(network.requestRoute(Route::tokenToSession(TokenToSessionForm{second.accessToken}))).failed());
    // The details are read as the second student, who has not saved the ad. The search further
    // down looks at the remembered ids themselves.
    EXPECT_FALSE(value(service.jobDetails(savedId)).isSaved);
    EXPECT_EQ(counted(value(service.getJobSearchFilters())), 0);
    // Searched once the facets are checked: a search keeps its own.
    EXPECT_FALSE(savedInSearch(*active)) << "the first student's late sync was written";
    value(service.syncSavedJobads().setFailureType<JobServiceError>());
    // The second student's own sync must not bring the first student's ad back either.
    EXPECT_FALSE(value(service.jobDetails(savedId)).isSaved);
}

// What a read of an ad shows for the student is where every screen reading the saved ids finds it,
// whoever changed it (another of her devices here, or a change of hers whose answer was lost); a read
// that a change of hers crossed tells nothing.
TEST_F(JobServiceTest, AReadOfTheAdTellsTheSavedIdsWhereItStands) {
    const auto fresh = twoFreshTwoClickAds();
    ASSERT_EQ(fresh.size(), 2u);
    const auto id = fresh[0];
    value(service.dismissJob(id));
    const auto ad = value(service.jobDetails(id));
    // Saves and dismisses through this service reach the server without touching the ids the
    // fixture's service remembers, as a change made on another device would.
    auto elsewhere = JobService::live(network, monitoring, FileClient::inDirectory(cacheDirectory));

    value(elsewhere.saveJob(id));
    EXPECT_FALSE(savedInSearch(ad)) << "nothing read yet";
    // The details show the ad saved and also pass that on to the remembered ids, so the search on
    // the next line agrees although no sync took place.
    EXPECT_TRUE(value(service.jobDetails(id)).isSaved);
    EXPECT_TRUE(savedInSearch(ad));
    value(elsewhere.dismissJob(id));
    EXPECT_FALSE(value(service.jobDetails(id)).isSaved);
    EXPECT_FALSE(savedInSearch(ad));

    // An application hides whether it is saved: the saved ids keep what they knew.
    value(elsewhere.saveJob(id));
    value(service.jobDetails(id));
    value(elsewhere.twoClicksApply(id));
    value(elsewhere.dismissJob(id));
    EXPECT_EQ(value(service.jobDetails(id)).status, Status::applied);
    // The ad was dismissed elsewhere after the application, but its status reads as applied and
    // says nothing about being saved. The ids keep the last thing they learnt, which is that it
    // was saved.
    EXPECT_TRUE(savedInSearch(ad));

    // A read answered as the ad stood before her dismiss, landing after it.
    const auto other = fresh[1];
    value(service.saveJob(other));
    // Takes the raw answer while the ad is still saved. It is played back later as a read that was
    // prepared before the dismiss.
    const auto before = run(network.requestRoute(job_routes::getJobAd(other)));
    ASSERT_FALSE(before.failed());
    const auto otherAd = value(service.jobDetails(other));
    // Confirms that the recorded answer really says saved; otherwise the late read would have
    // nothing wrong to bring back.
    ASSERT_EQ(otherAd.status, Status::saved);
    platformserver::Fault stale;
    stale.path = v1("GetJobAd");
    stale.status = 200;
    stale.body = before.values.at(0).data.toString();
    stale.contentType = "application/json";
    testsupport::HeldAnswer held(server(), stale);
    auto crossed = start(service.jobDetails(other));
    // The read is on its way before the dismiss is sent and is answered after it. Without the wait
    // the dismiss could finish first, and the two would not cross.
    ASSERT_TRUE(held.waitUntilHeld());
    value(service.dismissJob(other));
    ASSERT_TRUE(held.release());
    ASSERT_TRUE(mainQueue.runUntil([&] { return crossed->done(); }, 30));
    // The late read still says saved, but a change was made while it was under way, so it is not
    // written and the dismiss stands.
    EXPECT_FALSE(savedInSearch(otherAd));
}

}  // namespace
}  // namespace kestrova
