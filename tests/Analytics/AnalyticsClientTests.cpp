// The analytics client over a virtual-time scheduler and a temporary app-group folder, with
// uploads answered by hand.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/QueueScheduler.h"
#include "platform/foundation/ISO8601DateFormatter.h"
#include "tests/Analytics/AnalyticsHarness.h"

// Follows tracked events from track() into the files of the app-group folder and on to an upload,
// and checks what each answer leaves on disk. Most tests run on the Harness: calls on the client
// queue their work, h.drain() runs it, and an upload stays in flight until h.manual->answer()
// settles it. A client has one upload in flight at a time; its batch leaves the disk when answered
// sent or corrupted and stays on retry. Two tests run in real time instead, with a killed process
// and with dispatch queues. POSIX leaves the declaration of environ to the program.
extern char** environ;

namespace analyticstest {
namespace {

// A set, so batches compare whatever their order; keys that repeat fall together, so a size of 18
// also proves 18 different events.
std::set<std::string> keysOf(const std::vector<AnalyticsEventPayload>& batch) {
    std::set<std::string> keys;
    for (const auto& p : batch) keys.insert(p.idempotencyKey.uuidString());
    return keys;
}

TEST(AnalyticsClient, FirstLaunchWritesVisitorSessionAndCookie) {
    Harness h;
    auto client = h.make();
    auto disk = h.onDisk();
    EXPECT_EQ(disk.traits[AnalyticsTraits::visitorId], "6f9619ff-8b86-d011-b42d-00c04fc964ff");
    const auto session = disk.traits[AnalyticsTraits::sessionId];
    ASSERT_TRUE(foundation::UUID::fromString(session));
    EXPECT_EQ(session, foundation::UUID::fromString(session)->uuidString());  // upper case
    EXPECT_EQ(disk.traits[AnalyticsTraits::lastActivityDate], "2025-12-06T05:46:40Z");
    EXPECT_FALSE(std::filesystem::exists(h.group / kAnalyticsQueueFile));

    auto sent = h.cookies->cookies(*foundation::URL::fromString("https://api.kestrova.test/x"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].name, "visitor_id");
    EXPECT_EQ(sent[0].value, "6f9619ff-8b86-d011-b42d-00c04fc964ff");
    EXPECT_TRUE(sent[0].secure);
    ASSERT_TRUE(sent[0].expires);
    // 2,592,000 s is 30 days of 86,400 s. The expiry is compared with the real cookie clock, read
    // again here, hence the 60 s of tolerance.
    EXPECT_NEAR(std::chrono::duration<double>(*sent[0].expires - http::CookieClock::now()).count(), 2'592'000, 60);

    client->track(sample());
    h.drain();
    EXPECT_EQ(h.onDisk().events.size(), 1u);
}

TEST(AnalyticsClient, SessionRuleAtTheThirtyMinuteBoundary) {
    struct Case {
        double gap;
        bool newSession;
    };
    // The gaps are 1799 s, which keeps the session, 1800 s, which starts a new one, and a clock
    // set back two minutes, which counts as no pause.
    for (const Case c : {Case{29 * 60 + 59, false}, Case{30 * 60, true}, Case{-120, false}}) {
        Harness h;
        auto client = h.make();
        client->track(sample());
        h.drain();
        h.clock = wholeSecond(h.clock.timeIntervalSince1970() + c.gap);
        client->track(sample());
        h.drain();
        client->flush();
        h.drain();
        ASSERT_EQ(h.manual->calls.size(), 1u);
        std::set<std::string> sessions;
        for (const auto& p : h.manual->calls[0].events) sessions.insert(p.sessionId);
        EXPECT_EQ(sessions.size(), c.newSession ? 2u : 1u) << "gap " << c.gap;
        // Last activity follows the clock in both directions: from a launch at 05:46:40 the gaps
        // give 06:16:39, 06:16:40 and 05:44:40.
        EXPECT_EQ(h.onDisk().traits[AnalyticsTraits::lastActivityDate],
                  foundation::ISO8601DateFormatter().string(h.clock));
    }
}

TEST(AnalyticsClient, UnparsableLastActivityKeepsTheSession) {
    Harness h;
    std::filesystem::create_directories(h.group);
    // The traits file is one flat array of keys and values in turn. It has to be there before
    // make(), which loads it, and a stream creates no folder, so the folder comes first.
    std::ofstream(h.group / kAnalyticsTraitsFile)
        << R"(["sessionId","AAAAAAAA-0000-0000-0000-000000000001","lastActivityDate","yesterday","visitorId","v-1"])";
    auto client = h.make();
    auto traits = h.onDisk().traits;
    EXPECT_EQ(traits[AnalyticsTraits::sessionId], "AAAAAAAA-0000-0000-0000-000000000001");
    EXPECT_EQ(traits[AnalyticsTraits::visitorId], "v-1");
    EXPECT_EQ(traits[AnalyticsTraits::lastActivityDate], "2025-12-06T05:46:40Z");
}

TEST(AnalyticsClient, TwentiethEventStartsAnUploadOfAll) {
    Harness h;
    auto client = h.make();
    for (int i = 0; i < 19; ++i) client->track(sample());
    h.drain();
    EXPECT_TRUE(h.manual->calls.empty());
    client->track(sample());
    h.drain();
    ASSERT_EQ(h.manual->calls.size(), 1u);
    EXPECT_EQ(h.manual->calls[0].events.size(), 20u);
}

TEST(AnalyticsClient, BatchesHoldAtMostOneHundredAndTheRestWaits) {
    Harness h;
    auto client = h.make();
    client->sceneWillResignActive();
    // An upload in flight holds back the flush-by-length checks while 250 accumulate.
    for (int i = 0; i < 20; ++i) client->track(sample());
    h.drain();
    ASSERT_EQ(h.manual->calls.size(), 1u);
    // 20 in flight and 230 more make 250. The sent answer takes off its own 20, the flush takes
    // 100 of the 230, and 130 remain after the second answer.
    for (int i = 0; i < 230; ++i) client->track(sample());
    h.drain();
    EXPECT_EQ(h.manual->calls.size(), 1u);
    h.manual->answer(TrackingSendResult::sent);
    h.drain();
    EXPECT_EQ(h.onDisk().events.size(), 230u);
    client->flush();
    h.drain();
    ASSERT_EQ(h.manual->calls.size(), 2u);
    EXPECT_EQ(h.manual->calls[1].events.size(), 100u);
    h.manual->answer(TrackingSendResult::sent);
    h.drain();
    EXPECT_EQ(h.onDisk().events.size(), 130u);
    EXPECT_EQ(h.manual->calls.size(), 2u);  // the completion starts no flush itself
}

TEST(AnalyticsClient, QueueIsCappedAtThreeHundredInMemoryAndOnDisk) {
    Harness h;
    auto client = h.make();
    for (int i = 0; i < 20; ++i) client->track(sample());
    h.drain();  // one upload now in flight and never answered
    // 20 + 281 = 301, one above the cap, so one event is dropped.
    for (int i = 0; i < 281; ++i) client->track(sample());
    h.drain();
    EXPECT_EQ(h.onDisk().events.size(), 300u);
    // Retry removes nothing but ends the upload in flight, without which the flush below would
    // start none.
    h.manual->answer(TrackingSendResult::retry);
    h.drain();
    client->flush();
    h.drain();
    EXPECT_EQ(h.manual->calls.back().events.size(), 100u);
}

TEST(AnalyticsClient, FailedUploadLosesNothingAndGoesOutAgain) {
    Harness h;
    auto client = h.make();
    for (int i = 0; i < 5; ++i) client->track(sample());
    h.drain();
    client->flush();
    h.drain();
    ASSERT_EQ(h.manual->calls.size(), 1u);
    client->track(sample());  // tracked while in flight
    h.drain();
    h.manual->answer(TrackingSendResult::retry);
    h.drain();
    EXPECT_EQ(h.onDisk().events.size(), 6u);
    client->flush();
    h.drain();
    ASSERT_EQ(h.manual->calls.size(), 2u);
    EXPECT_EQ(h.manual->calls[1].events.size(), 6u);
    // Corrupted removes the batch just as sent does; only retry keeps the events for another
    // attempt.
    h.manual->answer(TrackingSendResult::corrupted);
    h.drain();
    EXPECT_TRUE(h.onDisk().events.empty());
    const auto messages = h.logs->messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "events sending fail should retry"), messages.end());
    EXPECT_NE(std::find(messages.begin(), messages.end(), "cannot send event data is corrupted"), messages.end());
}

TEST(AnalyticsClient, PayloadTrackedDuringAnUploadStaysAfterSuccess) {
    Harness h;
    auto client = h.make();
    client->track(sample());
    client->flush();
    h.drain();
    client->track(sample("late"));
    h.drain();
    // The answer takes off the keys of its own batch and not the whole queue, so an event tracked
    // in between is kept.
    h.manual->answer(TrackingSendResult::sent);
    h.drain();
    auto left = h.onDisk().events;
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.begin()->second.event, "late");
}

TEST(AnalyticsClient, QueueSurvivesARestart) {
    Harness h;
    std::set<std::string> before;
    {
        auto client = h.make();
        for (int i = 0; i < 7; ++i) client->track(sample());
        h.drain();
        for (const auto& [key, p] : h.onDisk().events) before.insert(key.uuidString());
    }
    // The first client is gone by now, so these events can come only from the files. Equal
    // idempotency keys show that they were read back as they were and not given new keys on the
    // way.
    auto again = h.make();
    again->flush();
    h.drain();
    ASSERT_EQ(h.manual->calls.size(), 1u);
    EXPECT_EQ(keysOf(h.manual->calls[0].events), before);
}

TEST(AnalyticsClient, UndecodableFileIsDiscardedAloneTheOtherKept) {
    Harness h;
    {
        auto client = h.make();
        client->track(sample());
        h.drain();
    }
    const auto session = h.onDisk().traits[AnalyticsTraits::sessionId];
    // Keys and values come in pairs, so a lone entry cannot be decoded and the traits start
    // afresh. The events are read separately, and theirs stays.
    std::ofstream(h.group / kAnalyticsTraitsFile) << R"(["sessionId"])";  // odd count
    auto client = h.make();
    auto disk = h.onDisk();
    EXPECT_EQ(disk.events.size(), 1u);
    EXPECT_NE(disk.traits[AnalyticsTraits::sessionId], session);
    EXPECT_EQ(disk.traits[AnalyticsTraits::visitorId], "6f9619ff-8b86-d011-b42d-00c04fc964ff");

    // Here the key has the wrong type. The traits are intact this time, so the session of the
    // second launch goes on.
    std::ofstream(h.group / kAnalyticsQueueFile) << R"([{"idempotency_key": 3}])";
    auto third = h.make();
    EXPECT_TRUE(h.onDisk().events.empty());
    EXPECT_EQ(h.onDisk().traits[AnalyticsTraits::sessionId], disk.traits[AnalyticsTraits::sessionId]);
}

TEST(AnalyticsClient, TwoProgramsTrackIntoTheSameFilesWithoutLosingEvents) {
    Harness h;
    auto app = h.make();
    auto extension = h.make();
    // 9 + 9 = 18 stays under the threshold of 20, so no upload starts until the app's flush.
    for (int i = 0; i < 9; ++i) {
        app->track(sample("app"));
        extension->track(sample("extension"));
        h.drain();
    }
    // A flush takes in what the other program has tracked: the app's upload carries all 18.
    // The extension's next writes must neither bring the sent ones back nor drop its own
    // unsent one, and its own upload leaves out what the app has sent.
    app->flush();
    h.drain();
    ASSERT_EQ(h.manual->calls.size(), 1u);
    const auto sentKeys = keysOf(h.manual->calls[0].events);
    EXPECT_EQ(sentKeys.size(), 18u);
    h.manual->answer(TrackingSendResult::sent);
    h.drain();
    extension->track(sample("extension"));
    h.drain();
    auto disk = h.onDisk();
    ASSERT_EQ(disk.events.size(), 1u);
    EXPECT_EQ(disk.events.begin()->second.event, "extension");
    EXPECT_EQ(sentKeys.count(disk.events.begin()->first.uuidString()), 0u);
    extension->flush();
    h.drain();
    ASSERT_EQ(h.manual->calls.size(), 2u);
    EXPECT_EQ(keysOf(h.manual->calls[1].events), std::set<std::string>{disk.events.begin()->first.uuidString()});
    EXPECT_EQ(h.onDisk().events.size(), 1u);
}

// Tracking appends to the queue rather than rewriting it: 250 events take far less than the
// bound even under the sanitizers, and the queue file itself is not rewritten per event.
TEST(AnalyticsClient, TrackingCostDoesNotGrowWithTheQueue) {
    Harness h;
    auto d = h.dependencies();
    d.configuration.flushThreshold = 1000;  // no upload: only the files are under test
    auto client = std::make_unique<Analytics>(std::move(d));
    h.drain();
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < 250; ++i) {
        client->track(sample());
        // Draining each time makes the client handle 250 separate trackings, so a cost that grew
        // with the queue would add up here.
        h.drain();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
    EXPECT_FALSE(std::filesystem::exists(h.group / kAnalyticsQueueFile)) << "rewritten while tracking";
    EXPECT_EQ(h.onDisk().events.size(), 250u);

    // A flush folds the journal into the queue file, in the file's own format.
    client->flush();
    h.drain();
    EXPECT_FALSE(std::filesystem::exists(h.group / kAnalyticsJournalFile));
    // Read without the store, so this checks the file's format and not just the store's own view
    // of it. The upload started by the flush is unanswered, so all 250 are still listed.
    std::ifstream in(h.group / kAnalyticsQueueFile);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(AnalyticsEventPayload::decodeList(text).size(), 250u);
}

// What a program had tracked is in the files when it is killed: a second program, killed with
// SIGKILL as soon as its analytics queue has run the tracking, loses none of it.
TEST(AnalyticsClient, EventsTrackedBeforeAKillSurviveIt) {
    testsupport::TempHome home;
    const auto group = home.path() / "group";
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The peer's standard output becomes the pipe; the line it prints there is the signal that its
    // tracking is over.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // posix_spawn takes non-const char pointers, so the arguments live in mutable strings.
    std::string program = KESTROVA_ANALYTICS_PEER, folder = group.string(), count = "40";
    char* argv[] = {program.data(), folder.data(), count.data(), nullptr};
    pid_t peer = -1;
    const int spawned = ::posix_spawn(&peer, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ASSERT_EQ(spawned, 0);
    std::string said;
    pollfd readable{out[0], POLLIN, 0};
    // The line may come in pieces, so reading goes on to the newline. The parent closed its write
    // end above, so a peer that dies early makes read() return 0 and ends the loop; a silent one
    // is given 120 s per wait.
    while (said.find('\n') == std::string::npos && ::poll(&readable, 1, 120'000) > 0) {
        char buffer[16];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        said.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    // Kill and reap come before the check of what was said, so a peer that failed is not left
    // running or as a zombie.
    ASSERT_EQ(::kill(peer, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(peer, &status, 0), peer);
    ASSERT_EQ(said, "ready\n") << "the peer did not finish tracking";
    // SIGKILL cannot be caught, so death by signal means that no destructor or exit handler had a
    // chance to write the events late.
    ASSERT_TRUE(WIFSIGNALED(status));

    const auto disk = AnalyticsStore(group).load();
    EXPECT_EQ(disk.events.size(), 40u);
    for (const auto& [key, payload] : disk.events) EXPECT_EQ(payload.event, "killed");
}

TEST(AnalyticsClient, TwoProgramsOnRealQueuesLoseNothing) {
    testsupport::TempHome home;
    const auto group = home.path() / "group";
    // Members are destroyed in reverse order, so the client goes before the queue it runs on.
    struct Program {
        dispatch::DispatchQueue queue;
        std::unique_ptr<Analytics> client;
    };
    auto makeProgram = [&](const char* label) {
        Program program{dispatch::DispatchQueue(label), nullptr};
        Analytics::Dependencies d;
        d.requester = std::make_shared<ManualRequester>();
        d.configuration.flushThreshold = 1000;  // no upload: only the files are under test
        // Each client gets an executor on its own queue, so the two can write to the one folder at
        // the same time, as an app and its extension would.
        d.executor = std::make_shared<SerialExecutor>(
            dispatch::AnyScheduler(std::make_shared<dispatch::QueueScheduler>(program.queue)));
        d.directory = group;
        d.device.identifierForVendor = [] { return foundation::UUID::random(); };
        d.bundle.infoDictionary = [] { return std::optional<foundation::PropertyListDictionary>(); };
        program.client = std::make_unique<Analytics>(std::move(d));
        return program;
    };
    auto a = makeProgram("test.analytics.a");
    auto b = makeProgram("test.analytics.b");
    for (int i = 0; i < 60; ++i) {
        a.client->track(sample("a"));
        b.client->track(sample("b"));
    }
    for (auto* program : {&a, &b}) {
        std::promise<void> done;
        auto finished = done.get_future();
        // Queued behind the 60 trackings, the block runs once they are done; reading the files
        // before that could miss some.
        program->queue.async([&done] { done.set_value(); });
        // Ends as soon as the queue has run its work; the bound only stops a hung queue.
        ASSERT_EQ(finished.wait_for(std::chrono::seconds(120)), std::future_status::ready);
    }
    auto disk = AnalyticsStore(group).load();
    // Counted by event name, so a loss shows whose it is. The 120 in all stay under the cap of
    // 300, so none may be missing.
    std::map<std::string, int> perProgram;
    for (const auto& [key, p] : disk.events) ++perProgram[p.event];
    EXPECT_EQ(perProgram["a"], 60);
    EXPECT_EQ(perProgram["b"], 60);
}

TEST(AnalyticsClient, BreadcrumbsFollowTheEventName) {
    Harness h;
    auto client = h.make();
    client->track(sample("content_ad_display"));
    client->track({"v1", "screen_viewed", "mobile", {{"screen_name", std::string("feed")}}, true, true});
    client->track(sample("event_click"));
    h.drain();
    // Three events leave two breadcrumbs: content_ad_display leaves none, screen_viewed becomes a
    // navigation crumb that keeps its data, and event_click an event crumb with empty metadata.
    ASSERT_EQ(h.crumbs.size(), 2u);
    EXPECT_EQ(h.crumbs[0].message, "screen");
    EXPECT_EQ(h.crumbs[0].type, Monitoring::BreadcrumbType::navigation);
    ASSERT_TRUE(h.crumbs[0].metadata);
    EXPECT_EQ(h.crumbs[0].metadata->count("screen_name"), 1u);
    EXPECT_EQ(h.crumbs[1].message, "event_click");
    EXPECT_EQ(h.crumbs[1].type, Monitoring::BreadcrumbType::event);
    ASSERT_TRUE(h.crumbs[1].metadata);
    EXPECT_TRUE(h.crumbs[1].metadata->empty());
    EXPECT_EQ(h.onDisk().events.size(), 3u);
}

TEST(AnalyticsClient, BadDataIsReportedAndDropped) {
    Harness h;
    auto client = h.make();
    // These two bytes are not valid UTF-8, so the payload cannot be written as JSON text; one
    // error is reported and a log line names the event.
    client->track({"v1", "broken", "mobile", {{"text", std::string("\xff\xfe")}}, false, false});
    h.drain();
    EXPECT_EQ(h.errorsReported, 1);
    EXPECT_FALSE(std::filesystem::exists(h.group / kAnalyticsQueueFile));
    const auto messages = h.logs->messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "cannot create payload for event named broken"),
              messages.end());
}

TEST(AnalyticsClient, ResetTraitsKeepsSessionAndVisitor) {
    Harness h;
    auto client = h.make();
    client->update(AnalyticsTraits::userId, "11111111-2222-3333-4444-555555555555");
    client->update(AnalyticsTraits::schoolId, "AAAAAAAA-2222-3333-4444-555555555555");
    // Traits are taken when an event is tracked and not when it is sent: both events leave in one
    // batch, yet only the first has the user and the school.
    client->track(sample());
    client->resetTraits();
    client->track(sample());
    client->flush();
    h.drain();
    ASSERT_EQ(h.manual->calls.size(), 1u);
    std::map<std::string, AnalyticsEventPayload> byUser;
    for (const auto& p : h.manual->calls[0].events) byUser.emplace(p.userId, p);
    ASSERT_EQ(byUser.size(), 2u);
    const auto& before = byUser.at("11111111-2222-3333-4444-555555555555");
    const auto& after = byUser.at(kZeroUUIDText);
    EXPECT_NE(before.data.find("trackee_school_id"), std::string::npos);
    EXPECT_EQ(after.data.find("trackee_school_id"), std::string::npos);
    EXPECT_EQ(before.sessionId, after.sessionId);
    EXPECT_EQ(before.visitorId, after.visitorId);
}

TEST(AnalyticsClient, InstallationIsTrackedOnce) {
    Harness h;
    for (int launch = 0; launch < 3; ++launch) {
        // A new client on the same folder each time, so the second and third launches have to
        // learn from the files that the installation has been tracked.
        auto client = h.make();
        client->trackInstallation();
        h.drain();
    }
    int installs = 0;
    for (const auto& [key, p] : h.onDisk().events) installs += p.event == "app_installed";
    EXPECT_EQ(installs, 1);
    EXPECT_EQ(h.onDisk().traits[AnalyticsTraits::latestVersion], "Unknown");
}

TEST(AnalyticsClient, FlushTimerTicksOnlyWhileActiveAndIsReplacedCleanly) {
    Harness h;
    auto client = h.make();
    client->track(sample());
    h.drain();
    client->sceneDidBecomeActive();
    client->sceneDidBecomeActive();  // the first timer must stop, or it would flush as well
    h.scheduler->advance(29.9);
    EXPECT_TRUE(h.manual->calls.empty());
    h.scheduler->advance(0.1);
    ASSERT_EQ(h.manual->calls.size(), 1u);
    // Retry leaves the event waiting, so a timer still running would upload it again within the
    // 300 s, ten periods long.
    h.manual->answer(TrackingSendResult::retry);
    client->sceneWillResignActive();
    h.scheduler->advance(300);
    EXPECT_EQ(h.manual->calls.size(), 1u);
}

TEST(AnalyticsClient, BackgroundEntryUploadsAndEndsTheTaskOnce) {
    Harness h;
    auto client = h.make();
    std::vector<BackgroundTaskHost::Identifier> ended;
    // Each expiration handler is kept so that the test can let the time run out by hand; the host
    // hands out the ids 1 and 2 in turn.
    std::vector<std::function<void()>> expirations;
    BackgroundTaskHost::Identifier next = 1;
    BackgroundTaskHost host{[&](const std::string& name, std::function<void()> expiration) {
                                EXPECT_EQ(name, "com.kestrova.analytics.background.upload");
                                expirations.push_back(std::move(expiration));
                                return next++;
                            },
                            [&](BackgroundTaskHost::Identifier id) { ended.push_back(id); }};
    client->sceneDidEnterBackground(host);
    h.drain();
    // No flush is called: entering the background tracks its own event and uploads it, and the
    // task stays open until the upload is answered.
    ASSERT_EQ(h.manual->calls.size(), 1u);
    EXPECT_EQ(h.manual->calls[0].events.at(0).event, "application_backgrounded");
    EXPECT_TRUE(ended.empty());
    h.manual->answer(TrackingSendResult::sent);
    h.drain();
    EXPECT_EQ(ended, std::vector<BackgroundTaskHost::Identifier>{1});

    // Time runs out with an upload in flight: it is cancelled, kept, and the task ends once.
    client->sceneWillEnterForeground();
    client->sceneDidEnterBackground(host);
    h.drain();
    ASSERT_EQ(h.manual->calls.size(), 2u);
    expirations.back()();
    h.drain();
    EXPECT_TRUE(h.manual->calls[1].task->cancelled);
    EXPECT_EQ(ended, (std::vector<BackgroundTaskHost::Identifier>{1, 2}));
    // The late answer of the cancelled upload must not end the task again. Two events remain, both
    // tracked since the first upload was answered.
    h.manual->answer(TrackingSendResult::retry);
    h.drain();
    EXPECT_EQ(ended.size(), 2u);
    EXPECT_EQ(h.onDisk().events.size(), 2u);
}

TEST(AnalyticsClient, SignInLaunchURLIsRecordedWithoutItsQuery) {
    auto opened = TrackingEvent::applicationOpened(
        false, ConnectionOptionsType{foundation::URL::fromString("kestrova://connect_signin?code=SECRET&state=x"),
                                     std::string("com.example.browser")});
    EXPECT_EQ(std::get<std::string>(opened.data.at("url")), "kestrova://connect_signin");
    EXPECT_EQ(std::get<std::string>(opened.data.at("referring_application")), "com.example.browser");
    // Only the sign-in link is cut at its question mark: an ordinary one keeps its query, here
    // utm_source.
    auto plain = TrackingEvent::applicationOpened(
        true, ConnectionOptionsType{foundation::URL::fromString("https://kestrova.test/jobs?utm_source=mail"), {}});
    EXPECT_EQ(std::get<std::string>(plain.data.at("url")), "https://kestrova.test/jobs?utm_source=mail");
    EXPECT_EQ(TrackingEvent::applicationOpened(true, ConnectionOptionsType{}).data.size(), 1u);
}

}  // namespace
}  // namespace analyticstest
