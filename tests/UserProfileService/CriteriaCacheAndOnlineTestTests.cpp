// The criteria cache by the age of its file and the language it was asked in, the online-test results as the profile allows them,
// and the online-test page request built from the keychain's token, over the local server.
#include <sys/time.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/logging/LoggingSystem.h"
#include "tests/UserProfileService/ProfileServiceFixture.h"
#include "tests/UserProfileService/ProfileTestSupport.h"
#include "tools/platform-server/routes/ProfileCatalogue.h"

using namespace kestrova;
using nlohmann::json;
using profiletest::ProfileServiceTest;
using profiletest::rpcPath;

namespace {

// These paths serve both to count the requests that arrived and to choose which call answerWith
// gives a canned answer, so a wrong one would make a count of zero look right.
const std::string kCriteria = rpcPath(1, "GetAvailableSearchCriteria");
const std::string kOrlenna = rpcPath(2, "GetOrlennaResult");
const std::string kTavin = rpcPath(2, "GetTavinResult");

// An absent file and an empty one both give an empty string: inserting a buffer with no characters
// only sets failbit on `out`. The temporary stream lives to the end of the statement, long enough
// for the copy.
std::string readFile(const std::filesystem::path& path) {
    std::ostringstream out;
    out << std::ifstream(path).rdbuf();
    return out.str();
}

// Sets the file's modification time to `days` whole days ago, plus two hours so that a one-hour
// daylight-saving shift cannot change the count.
void age(const std::filesystem::path& file, int days) {
    // With days = 7 the file is put back 7 * 86400 + 7200 = 612000 seconds, which is 7 whole days
    // and 2 hours; with 8 it is 698400 seconds.
    timeval now{};
    ::gettimeofday(&now, nullptr);
    // utimes takes the access time first and the modification time second, so only the second
    // entry is moved back.
    timeval times[2] = {now, now};
    times[1].tv_sec -= static_cast<time_t>(days) * 86400 + 7200;
    // A failed assertion here returns from this helper alone; the calling test is marked as failed
    // but runs on.
    ASSERT_EQ(::utimes(file.c_str(), times), 0);
}

}  // namespace

// Adds to the shared fixture the path of the cache file and a way to make services that differ in
// language but read and write that same file, so that one can find what another left there.
class CriteriaCacheTest : public ProfileServiceTest {
protected:
    std::filesystem::path cacheFile() const { return groupFolder() / UserProfileService::searchCriteriaCacheFilename; }

    // A service over a network of its own that asks in these languages, in the same session and
    // over the same files as `service`.
    UserProfileService speaking(std::vector<std::string> languages) {
        // Neither keychain mock holds a token, so the group's cookie store is what these services
        // have in common with the fixture's session. The file client gets the same folder that
        // cacheFile() looks in.
        NetworkSessionOptions options;
        options.cookieStore = http::CookieStore::sharedForGroup(Constant::appGroupIdentifier);
        options.keychain = KeychainClient::mock(false, std::nullopt);
        options.preferredLanguages = std::move(languages);
        return UserProfileService::live(Network::make(std::move(options)), probe.monitoring("UserProfileService"),
                                        FileClient::inDirectory(groupFolder()), KeychainClient::mock(false, std::nullopt));
    }
};

namespace {

// The name is translated while the key is not, so the name tells which language a catalogue is in.
// The fallback text equals neither expected name, so a catalogue without the entry fails the
// comparison.
std::string internshipName(const AvailableSearchCriteria& criteria) {
    for (const auto& contract : criteria.contractTypes)
        if (contract.key == "internship") return contract.name;
    return "(no internship)";
}

}  // namespace

// Walks one cache file through its life: absent, seven days old, eight days old, just rewritten,
// then stale with the server failing. The request log is not cleared on the way, so the expected
// counts are running totals.
TEST_F(CriteriaCacheTest, ServesTheFileUnderEightDaysAndFetchesFromThen) {
    const auto fetched = run(service.getSearchCriteria());
    ASSERT_FALSE(fetched.failed());
    EXPECT_EQ(count(kCriteria), 1u) << "no file yet";
    // The file is parsed as plain JSON, not through the service, to pin the snake_case keys it is
    // stored under.
    const json written = json::parse(readFile(cacheFile()));
    EXPECT_EQ(written["company_business_types"], platformserver::profile::availableCriteria(platformserver::NameLanguage::english)["company_business_types"]);
    EXPECT_TRUE(written.contains("contract_types"));

    age(cacheFile(), 7);
    const auto cached = run(service.getSearchCriteria());
    ASSERT_FALSE(cached.failed());
    EXPECT_EQ(count(kCriteria), 1u) << "seven days: served from the file";
    // An unchanged count shows that nothing was asked; these two comparisons show that what was
    // read back from the file equals what was fetched.
    EXPECT_EQ(cached.value().companyCategories, fetched.value().companyCategories);
    EXPECT_EQ(cached.value().contractTypes, fetched.value().contractTypes);

    age(cacheFile(), 8);
    ASSERT_FALSE(run(service.getSearchCriteria()).failed());
    EXPECT_EQ(count(kCriteria), 2u) << "eight days: fetched";
    // The fetch just above gave the file a new modification time, so this call finds an age of
    // zero days and the total stays at 2.
    ASSERT_FALSE(run(service.getSearchCriteria()).failed());
    EXPECT_EQ(count(kCriteria), 2u) << "the fetch rewrote the file, which is fresh again";

    // A stale file and a failing server: the operation fails and the file is left as it was.
    age(cacheFile(), 9);
    // Taken after the file is aged and before the failing call, so that the comparison below
    // covers the whole text of the file.
    const std::string before = readFile(cacheFile());
    answerWith(kCriteria, 503, R"({"code":14})");
    const auto failed = run(service.getSearchCriteria());
    ASSERT_TRUE(failed.failed());
    EXPECT_EQ(failed.error(), UserProfileServiceError::unknown());
    EXPECT_EQ(readFile(cacheFile()), before);
    // The 503 reaches the caller as an error but is not reported to monitoring.
    EXPECT_EQ(notifiedCount(), 0u);
}

// A recent date is not enough for the file to be served: it must also decode. Each kind of damage
// has to lead to exactly one fetch, a usable answer and a file that is whole again.
TEST_F(CriteriaCacheTest, AFreshFileThatDoesNotDecodeIsFetchedAgainAndRewritten) {
    const char* damaged[] = {
        "{\"position_categories\": [",                                                     // cut short
        R"({"position_categories":[],"company_categories":[],"contract_types":[]})",       // a list missing
        "",                                                                                 // empty file
    };
    for (const char* content : damaged) {
        SCOPED_TRACE(content);
        // Cleared in each round, so that the expected count is 1 every time and not a running
        // total.
        server().clearRequestLog();
        // The temporary stream is closed at the end of the statement, so the content is on disk
        // before the service reads it. Writing also makes the file new, which leaves the damage as
        // the only reason to fetch.
        std::ofstream(cacheFile(), std::ios::trunc) << content;
        const auto answered = run(service.getSearchCriteria());
        ASSERT_FALSE(answered.failed());
        // The second damaged text has an empty position list, so a filled one can only have come
        // from the server.
        EXPECT_FALSE(answered.value().positionCategories.empty());
        EXPECT_EQ(count(kCriteria), 1u);
        // With exceptions turned off, a parse failure gives a discarded value, which the next line
        // turns into an ordinary test failure.
        const json rewritten = json::parse(readFile(cacheFile()), nullptr, false);
        ASSERT_FALSE(rewritten.is_discarded());
        EXPECT_TRUE(rewritten.contains("company_business_types"));
    }
    EXPECT_EQ(notifiedCount(), 0u) << "a damaged cache is not a server decoding failure";
}

// Two services with different languages take turns on one cache file. A file is served only to a
// service asking in the language it was fetched in; for the other it counts as stale however new
// it is, and the fetch then replaces it.
TEST_F(CriteriaCacheTest, AFileAskedInAnotherLanguageIsFetchedAgainInTheLanguageAskedNow) {
    const UserProfileService english = speaking({"en-GB"});
    const UserProfileService french = speaking({"fr-FR", "en"});
    // `fetches` is the total since the start of the test, so a step served from the file repeats
    // the number before it. `service` is a reference, so both services must outlive the steps.
    struct Step {
        const char* name;
        const UserProfileService& service;
        std::size_t fetches;
        const char* internship;
    };
    // The order matters, because each step finds the file the one before it left: the totals run
    // 1, 2, 2, 3, 3, rising only where the language changes.
    const Step steps[] = {
        {"English, no file", english, 1, "Internship"},
        {"French over the English file", french, 2, "Stage"},
        {"French again: its own file", french, 2, "Stage"},
        {"English over the French file", english, 3, "Internship"},
        {"English again: its own file", english, 3, "Internship"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const auto answered = run(step.service.getSearchCriteria());
        ASSERT_FALSE(answered.failed());
        EXPECT_EQ(count(kCriteria), step.fetches);
        EXPECT_EQ(internshipName(answered.value()), step.internship);
    }

    // A fresh file as the previous version wrote it, the catalogue alone: its language is unknown,
    // so it is asked for again whatever the language, then rewritten and served.
    const auto previous = run(english.getSearchCriteria()).value();
    const FileClient files = FileClient::inDirectory(groupFolder());
    // Only the service and the expected name of these two steps are used; their fetch totals
    // belong to the sequence above.
    for (const auto& step : {steps[0], steps[1]}) {
        SCOPED_TRACE(step.internship);
        // Saved again in each round, since the round before ended with a rewritten file that has
        // its language.
        ASSERT_FALSE(run(files.saveTo(previous, UserProfileService::searchCriteriaCacheFilename)).failed());
        server().clearRequestLog();
        const auto answered = run(step.service.getSearchCriteria());
        ASSERT_FALSE(answered.failed());
        EXPECT_EQ(count(kCriteria), 1u);
        EXPECT_EQ(internshipName(answered.value()), step.internship);
        // The count stays at 1, which shows that the rewritten file now carries the language and
        // is accepted.
        ASSERT_FALSE(run(step.service.getSearchCriteria()).failed());
        EXPECT_EQ(count(kCriteria), 1u);
    }
    EXPECT_EQ(notifiedCount(), 0u);
}

namespace {

// A profile answer whose school carries the given online-test configuration (none when null).
json profileWithSchoolConf(const json& schoolConf) {
    json profile = profiletest::profileJson();
    if (!schoolConf.is_null()) profile["school"]["school_conf"] = {{"inno_school_conf", schoolConf}};
    return profile;
}

// The third flag is on in every configuration, so the cases with one test off also show that this
// flag does not turn it on.
json conf(bool tavin, bool orlenna) {
    return {{"is_tavin_accepted", tavin}, {"is_orlenna_accepted", orlenna}, {"is_quelm_accepted", true}};
}

enum class Expect { disabled, empty, result };

// Reduces either state type to a value that can be compared with the table. Whatever is neither
// disabled nor empty counts as a result.
template <class State>
Expect kindOf(const State& state) {
    return state.isDisabled() ? Expect::disabled : state.isEmpty() ? Expect::empty : Expect::result;
}

}  // namespace

// The sync decides from the profile the service last fetched: a test the school does not offer is
// disabled without a request, and an offered one is asked for once. Subscribers get a new value
// after a sync even when nothing was asked.
TEST_F(ProfileServiceTest, SyncingOnlineTestsAsksOnlyForWhatTheSchoolOffers) {
    // Before any profile: nothing is asked and both tests are off, yet a value is published.
    auto published = std::make_shared<std::vector<std::optional<InnoTestsResult>>>();
    // Guards the list against a value being published while the test reads it. Both are shared
    // pointers copied into the callback, which keeps them alive as long as the subscription may
    // use them.
    auto mutex = std::make_shared<std::mutex>();
    auto subscription = service.innoTestsResult.sink([](reactive::Completion<reactive::Never>) {},
                                                     [published, mutex](std::optional<InnoTestsResult> value) {
                                                         std::lock_guard lock(*mutex);
                                                         published->push_back(std::move(value));
                                                     });
    ASSERT_EQ(published->size(), 1u);
    EXPECT_FALSE(published->front()) << "a new subscriber first gets the absent value";
    ASSERT_FALSE(run(service.syncInnoTests()).failed());
    {
        // The lock is held only in this block. The callback takes the same mutex, so holding it
        // across a later sync could block the publication that the sync waits for.
        std::lock_guard lock(*mutex);
        // One value came with the subscription and one from the sync.
        ASSERT_EQ(published->size(), 2u);
        ASSERT_TRUE(published->back());
        EXPECT_TRUE(published->back()->orlennaState.isDisabled());
        EXPECT_TRUE(published->back()->tavinState.isDisabled());
    }
    EXPECT_EQ(server().requests().size(), 0u);

    struct Case {
        const char* name;
        json schoolConf;
        Expect orlenna;
        Expect tavin;
    };
    const Case cases[] = {
        {"no configuration", nullptr, Expect::disabled, Expect::disabled},
        {"Tavin only", conf(true, false), Expect::disabled, Expect::result},
        {"Orlenna only", conf(false, true), Expect::result, Expect::disabled},
        {"both", conf(true, true), Expect::result, Expect::result},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answerWith(rpcPath(1, "GetProfile"), 200, profileWithSchoolConf(c.schoolConf).dump());
        // Has to come before the sync, which reads the school's configuration from the profile
        // fetched here.
        ASSERT_FALSE(run(service.getProfile()).failed());
        // Drops the profile request, so the log holds only what the sync sends.
        server().clearRequestLog();
        ASSERT_FALSE(run(service.syncInnoTests()).failed());
        EXPECT_EQ(count(kOrlenna), c.orlenna == Expect::result ? 1u : 0u);
        EXPECT_EQ(count(kTavin), c.tavin == Expect::result ? 1u : 0u);
        std::lock_guard lock(*mutex);
        ASSERT_TRUE(published->back());
        EXPECT_EQ(kindOf(published->back()->orlennaState), c.orlenna);
        EXPECT_EQ(kindOf(published->back()->tavinState), c.tavin);
    }

    // The results are the server's, field for field.
    std::lock_guard lock(*mutex);
    // The last case offered both tests, so both pointers must be set. They point into the last
    // element of the list, and the lock keeps the callback from adding to it while they are in
    // use.
    const OrlennaResult* orlenna = published->back()->orlennaState.resultValue();
    const TavinResult* tavin = published->back()->tavinState.resultValue();
    ASSERT_TRUE(orlenna && tavin);
    const json sentOrlenna = platformserver::profile::demoOrlennaResult();
    // A fatal check, since the loop below indexes both lists by the same position.
    ASSERT_EQ(orlenna->professionalValuesResults.size(), sentOrlenna["professional_values_results"].size());
    for (std::size_t i = 0; i < orlenna->professionalValuesResults.size(); ++i) {
        EXPECT_EQ(orlenna->professionalValuesResults[i].name, sentOrlenna["professional_values_results"][i]["name"]);
        EXPECT_EQ(orlenna->professionalValuesResults[i].value, sentOrlenna["professional_values_results"][i]["value"]);
    }
    EXPECT_EQ(orlenna->resultUri.absoluteString(), sentOrlenna["result_uri"]);
    const json sentTavin = platformserver::profile::demoTavinResult();
    EXPECT_EQ(tavin->name, sentTavin["name"]);
    EXPECT_EQ(tavin->description, sentTavin["description"]);
    EXPECT_EQ(tavin->createTime.date().timeIntervalSince1970(), sentTavin["create_time"]["seconds"].get<double>());
}

// Two ways of having no result, a 404 and a 200 whose body does not decode, both end as the empty
// state. Neither fails the sync, but only the second is reported and logged.
TEST_F(ProfileServiceTest, AnOnlineTestResultThatCannotBeHadIsEmptyAndTheSyncStillSucceeds) {
    ASSERT_FALSE(run(service.getProfile()).failed());  // the demo school offers both tests
    answerWith(kOrlenna, 404, R"({"code":5,"message":"no result"})");
    // The answer has no description, which a Tavin result requires, so it fails in decoding
    // although its status is 200.
    answerWith(kTavin, 200, R"({"result":{"name":"L'explorateur","create_time":{"seconds":1731000000}}})");
    const auto synced = run(service.syncInnoTests());
    ASSERT_FALSE(synced.failed());
    EXPECT_EQ(synced.values.size(), 1u);

    auto latest = std::make_shared<std::optional<InnoTestsResult>>();
    // The subscription is made after the sync and receives the current value at once, so `latest`
    // is filled by the time sink returns.
    auto subscription = service.innoTestsResult.sink([](reactive::Completion<reactive::Never>) {},
                                                     [latest](std::optional<InnoTestsResult> value) { *latest = value; });
    ASSERT_TRUE(*latest);
    EXPECT_TRUE((*latest)->orlennaState.isEmpty());
    EXPECT_TRUE((*latest)->tavinState.isEmpty());
    EXPECT_EQ(notifiedCount(), 1u) << "only the undecodable Tavin answer is reported";
    ASSERT_EQ(logs->entries(logging::Level::error).size(), 1u);
    EXPECT_EQ(logs->entries(logging::Level::error)[0].message, "decoding failed");
}

namespace {

// `path` is where the page lives on the platform, and `redirect` is the value expected in the
// query for the page to show.
struct PageCase {
    const char* name;
    InnoTest test;
    const char* path;
    const char* redirect;
};

const PageCase kPages[] = {
    {"Orlenna test", InnoTest::orlenna(InnoTest::Destination::test), "/api/auth/orlenna/qz-cookie", "/account"},
    {"Tavin results", InnoTest::tavin(InnoTest::Destination::result), "/api/auth/tavin/qz-cookie", "/last-results"},
};

}  // namespace

// Building the request and opening it are checked apart: the first must send nothing, the second
// must reach the page with the token intact. Then every entry recorded on the way is searched for
// the token.
TEST_F(ProfileServiceTest, TheOnlineTestPageOpensWithTheStoredTokenAndNothingLogsIt) {
    // Every logger made while the requests are built writes here, as does the service's own.
    auto everything = std::make_shared<logging::RecordingLogHandler>();
    // Installs the handler for the whole process and removes it in the destructor, so that an
    // assertion leaving the test early does not leave later tests writing to it.
    struct Recording {
        explicit Recording(std::shared_ptr<logging::RecordingLogHandler> handler) {
            logging::LoggingSystem::bootstrap([handler](const std::string&) { return handler; });
        }
        ~Recording() { logging::LoggingSystem::reset(); }
    };
    // Held in an optional so that it can be ended before the end of the test, once the requests
    // are done.
    std::optional<Recording> recording(std::in_place, everything);

    for (const auto& page : kPages) {
        SCOPED_TRACE(page.name);
        server().clearRequestLog();
        const auto built = run(service.getInnoTestsRequest(page.test));
        ASSERT_FALSE(built.failed());
        const http::Request& request = built.value();
        EXPECT_EQ(request.method, "GET");
        EXPECT_TRUE(request.body.empty());
        // Compares the whole address, so the order of the three parameters counts as well as their
        // values.
        EXPECT_EQ(request.url.absoluteString(),
                  platform.url(page.path) + "?redirect=" + page.redirect + "&token=" + tokens.accessToken + "&webview=1");
        EXPECT_EQ(server().requests().size(), 0u) << "building the request sends nothing";

        // Opened as the in-app browser would: the page accepts the token and shows the asked page.
        const Route open(Route::Base::full(request.url), "", HTTPMethod::get, std::nullopt, HttpTask::requestPlain(),
                         RedirectHandler::follow);
        const auto shown = run(network.requestRoute(open));
        ASSERT_FALSE(shown.failed());
        EXPECT_NE(shown.value().data.toString().find(std::string("data-page=\"") + page.redirect + "\" data-webview=\"1\""),
                  std::string::npos);
        const auto arrived = server().requests(page.path);
        ASSERT_EQ(arrived.size(), 1u);
        EXPECT_EQ(arrived[0].query.size(), 3u);
        EXPECT_EQ(arrived[0].query.find("token")->second, tokens.accessToken);
    }
    // The recording stops before its entries are read; `everything` still owns the handler.
    recording.reset();

    // Covers messages and metadata values alike, in the process-wide handler and in the service's
    // own.
    for (const auto* handler : {everything.get(), logs.get()})
        for (const auto& entry : handler->entries()) {
            EXPECT_EQ(entry.message.find(tokens.accessToken), std::string::npos) << entry.message;
            for (const auto& [key, value] : entry.metadata)
                EXPECT_EQ(value.description().find(tokens.accessToken), std::string::npos) << key;
        }
}

// The service does not judge the token: it builds a request from whatever the keychain holds, and
// the server refuses it with 401. Only when there is no token does building fail, and then nothing
// is sent.
TEST_F(ProfileServiceTest, TheOnlineTestPageChecksTheTokenAndNoTokenMeansNoRequest) {
    // A token the server never issued, with characters the query must escape to keep intact.
    const std::string forged = "ab+c/d=e f";
    auto forging = makeService(KeychainClient::mock(false, TokenData{forged, "refresh", "Bearer", 3600}));
    const auto built = run(forging.getInnoTestsRequest(kPages[1].test));
    ASSERT_FALSE(built.failed());
    // In the token, + becomes %2B, = becomes %3D and the space becomes %20, while / may stand in a
    // query as it is. A bare + could be read back as a space.
    EXPECT_EQ(built.value().url.query(), "redirect=/last-results&token=ab%2Bc/d%3De%20f&webview=1");
    const Route open(Route::Base::full(built.value().url), "", HTTPMethod::get, std::nullopt, HttpTask::requestPlain(),
                     RedirectHandler::follow);
    const auto refused = run(network.requestRoute(open));
    ASSERT_TRUE(refused.failed());
    EXPECT_EQ(refused.error().statusCode(), 401);
    const auto arrived = server().requests(kPages[1].path);
    ASSERT_EQ(arrived.size(), 1u);
    EXPECT_EQ(arrived[0].query.find("token")->second, forged) << "the server reads back exactly the stored token";

    // Removes the refused page request, so that the zero below speaks for the signed-out service
    // alone.
    server().clearRequestLog();
    auto signedOut = makeService(KeychainClient::mock(false, std::nullopt));
    const auto failed = run(signedOut.getInnoTestsRequest(kPages[0].test));
    ASSERT_TRUE(failed.failed());
    EXPECT_EQ(failed.error(), UserProfileServiceError::unknown());
    EXPECT_EQ(server().requests().size(), 0u);
    EXPECT_EQ(notifiedCount(), 0u);
    // Covers both halves of the test: neither the refused page nor the absent token leaves a log
    // entry.
    EXPECT_EQ(logs->count(), 0u);
}
