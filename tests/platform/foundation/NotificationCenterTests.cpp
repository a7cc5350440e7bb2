/*
 * Exercises two ways of passing notifications on. The in-process centre calls its observers inside
 * post(), on the posting thread, and a token holds each registration until it is removed or
 * destroyed. The shared centre carries bare names through a folder under the home directory and
 * calls back on a dispatch queue, so its tests wait on futures instead of checking straight after
 * a post. Its observation is a handle that the tests reset on that same queue, which settles
 * whether a callback can still run.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedNotificationCenter.h"
#include "platform/foundation/SharedNotificationProblems.h"
#include "tests/support/TempHome.h"

using namespace foundation;

TEST(NotificationCenterTests, DeliversByNameAndSenderWithTypedUserInfo) {
    NotificationCenter center;
    // A sender is recognised by its address: the observer registers with the raw pointer, and the
    // post carries the shared_ptr that owns it.
    auto sender = std::make_shared<int>(7);
    std::vector<std::string> seen;
    auto byName = center.addObserver("logout", [&](const Notification& n) { seen.push_back("name:" + n.name); });
    auto any = center.addObserver(std::nullopt, [&](const Notification& n) { seen.push_back("any:" + n.name); });
    auto bySender = center.addObserver(
        "didApply",
        [&](const Notification& n) {
            // value<T>() gives a pointer, null when the value is of another type: count holds an
            // int64, so asking for a string finds nothing. The ASSERT leaves only this callback,
            // and the missing "sender:" entry then shows in the comparison below.
            ASSERT_NE(n.value<UUID>("jobId"), nullptr);
            EXPECT_EQ(*n.value<std::int64_t>("count"), 3);
            EXPECT_EQ(n.value<std::string>("count"), nullptr);
            EXPECT_EQ(*std::static_pointer_cast<int>(n.object), 7);
            seen.push_back("sender:" + n.name);
        },
        sender.get());

    center.post("logout");
    center.post("didApply", nullptr);  // another sender: the sender observer is skipped
    center.post("didApply", sender, {{"jobId", UUID::random()}, {"count", std::int64_t{3}}});
    // Observers of one post run in the order they were added, so the one for any name comes before
    // the one for the sender. It also hears the post without a sender, which gives its second
    // didApply entry.
    EXPECT_EQ(seen, (std::vector<std::string>{"name:logout", "any:logout", "any:didApply", "any:didApply",
                                              "sender:didApply"}));

    seen.clear();
    byName.remove();
    { auto moved = std::move(any); }
    // Moving the token took the registration along, so it ended when the inner scope closed. The
    // sender observer is still active but listens for another name, which leaves nobody to hear
    // this post.
    center.post("logout");
    EXPECT_TRUE(seen.empty());
}

TEST(NotificationCenterTests, ObserversMayRemoveThemselvesAndOthersDuringDelivery) {
    NotificationCenter center;
    int first = 0, second = 0, third = 0;
    // Declared before the first observer so that its callback can capture it; it is filled in only
    // when the second observer is added, still ahead of any post.
    NotificationObserverToken secondToken;
    NotificationObserverToken firstToken = center.addObserver("x", [&](const Notification&) {
        ++first;
        firstToken.remove();   // itself
        secondToken.remove();  // one not yet called in this post
    });
    secondToken = center.addObserver("x", [&](const Notification&) { ++second; });
    auto thirdToken = center.addObserver("x", [&](const Notification&) {
        ++third;
        center.post("nested");  // posting from a callback does not deadlock
    });
    // In this post the first observer runs, removing itself and the second before the second has
    // its turn, and then the third runs. The next post finds the third alone, hence the counts 1,
    // 0 and 2.
    center.post("x");
    center.post("x");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(third, 2);
}

TEST(NotificationCenterTests, TokenOutlivingItsCentreIsHarmless) {
    NotificationObserverToken token;
    {
        NotificationCenter center;
        token = center.addObserver("x", [](const Notification&) {});
    }
    // The centre is already destroyed here, so removal must cope without it and still leave the
    // token inactive.
    token.remove();
    EXPECT_FALSE(token.isActive());
}

TEST(NotificationCenterTests, PostsFromManyThreadsReachEveryObserverOnce) {
    NotificationCenter center;
    std::atomic<int> count{0};
    auto token = center.addObserver("tick", [&](const Notification& n) {
        // Each post carries 1, so the sum is the number of deliveries: 8 threads with 500 posts
        // each make 4000. A lost or doubled delivery would change it.
        count += static_cast<int>(*n.value<std::int64_t>("n"));
    });
    std::atomic<bool> churn{true};
    // Observers come and go while the posts run.
    std::thread churner([&] {
        while (churn) {
            // The token dies at the end of each turn, so the list of observers for this name keeps
            // growing and shrinking while other threads post to it.
            auto t = center.addObserver("tick", [](const Notification&) {});
        }
    });
    std::vector<std::thread> posters;
    for (int t = 0; t < 8; ++t)
        posters.emplace_back([&] {
            for (int i = 0; i < 500; ++i) center.post("tick", nullptr, {{"n", std::int64_t{1}}});
        });
    // The posters are joined before the churn stops, so observers come and go for as long as
    // anyone posts.
    for (auto& p : posters) p.join();
    churn = false;
    churner.join();
    EXPECT_EQ(count.load(), 8 * 500);
}

TEST(NotificationCenterTests, RemovalWaitsForACallbackRunningOnAnotherThread) {
    NotificationCenter center;
    // Two signals in opposite directions: entered tells the test that the callback is running, and
    // release lets the callback finish.
    std::promise<void> entered, release;
    auto releaseFuture = release.get_future().share();
    std::atomic<bool> finished{false};
    auto token = center.addObserver("slow", [&](const Notification&) {
        entered.set_value();
        releaseFuture.wait();
        finished = true;
    });
    std::thread poster([&] { center.post("slow"); });
    // Removal is started only after the callback is known to have begun; otherwise it could take
    // the observer away before the post reached it.
    ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    auto removal = std::async(std::launch::async, [&] {
        // remove() has to return after the callback is done, so the flag read next must be true.
        // Code that frees what a callback captured relies on this order.
        token.remove();
        return finished.load();
    });
    release.set_value();
    ASSERT_EQ(removal.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(removal.get());
    poster.join();
}

// The centre the programs of one KESTROVA_HOME share: a post reaches the observers of its name on
// their queue, and an observation that ended hears nothing more, even of a post it had read.
TEST(SharedNotificationCenterTests, APostReachesTheObserversOfItsNameOnTheirQueueUntilTheyEnd) {
    // A home of its own keeps the posts of other programs and tests out of this one.
    testsupport::TempHome home;
    const dispatch::DispatchQueue queue("kestrova.test.shared-notifications");
    std::atomic<int> heard{0};
    std::promise<bool> onQueue;
    auto observation = SharedNotificationCenter::observe("com.kestrova.test.changed", queue, [&] {
        // Only the first call fulfils the promise: the same name is posted again below, and
        // setting a promise twice throws.
        if (heard.fetch_add(1) == 0) onQueue.set_value(queue.isCurrent());
    });
    ASSERT_TRUE(observation);
    auto told = onQueue.get_future();
    SharedNotificationCenter::post("com.kestrova.test.other");
    SharedNotificationCenter::post("com.kestrova.test.changed");
    ASSERT_EQ(told.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the post was not heard";
    EXPECT_TRUE(told.get());

    // Ended on its queue: what it had read but not yet told is dropped.
    SharedNotificationCenter::post("com.kestrova.test.changed");
    // Callbacks run on this queue, so ending the observation and reading the count in one block
    // fixes the number at the moment of the end. Whether the post just above was already heard may
    // go either way; the test asks only that nothing is added afterwards.
    const int before = queue.sync([&] {
        observation.reset();
        return heard.load();
    });
    SharedNotificationCenter::post("com.kestrova.test.changed");
    // An empty block that waits its turn, so that work queued before it has run when the count is
    // compared.
    queue.sync([] {});
    EXPECT_EQ(heard.load(), before);

    // None of these can serve as a plain file name inside a folder, and each is refused with a
    // null observation.
    for (const char* bad : {"", ".", "..", "a/b"}) EXPECT_FALSE(SharedNotificationCenter::observe(bad, queue, [] {})) << bad;
}

// Heard once per post, on the test's side: a future the next callback fulfils.
class Heard {
public:
    // The callback keeps a pointer to this object, which must therefore outlive the observation.
    // The tests declare it first and end the observation on its queue before leaving.
    std::function<void()> callback() {
        return [this] {
            std::lock_guard lock(mutex_);
            // The slot is emptied before the promise is fulfilled, so another callback finds
            // nothing waiting instead of setting the same promise twice.
            if (waiting_) std::exchange(waiting_, std::nullopt)->set_value();
        };
    }
    // Call this before the post: a callback that arrives while no promise waits is dropped and not
    // remembered. A new call replaces a promise that is still waiting.
    std::future<void> next() {
        std::lock_guard lock(mutex_);
        waiting_.emplace();
        return waiting_->get_future();
    }

private:
    std::mutex mutex_;
    std::optional<std::promise<void>> waiting_;
};

// The folder goes while the app runs (removed, moved away, made again and removed again): the
// observation watches the folder made again and hears the next post, whichever of the two made it.
TEST(SharedNotificationCenterTests, AnObservationOutlivesItsFolderGoing) {
    const dispatch::DispatchQueue queue("kestrova.test.shared-notifications-folder");
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path& folder)> go;
    };
    const Case cases[] = {
        {"removed", [](const std::filesystem::path& folder) { std::filesystem::remove_all(folder); }},
        {"moved away", [](const std::filesystem::path& folder) { std::filesystem::rename(folder, folder.parent_path() / "old"); }},
        {"removed twice", [](const std::filesystem::path& folder) {
             // The folder vanishes twice in quick succession, so a watch set on the one made in
             // between is lost as well.
             std::filesystem::remove_all(folder);
             std::filesystem::create_directory(folder);
             std::filesystem::remove_all(folder);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempHome home;
        const auto folder = home.path() / "notifications";
        Heard heard;
        auto observation = SharedNotificationCenter::observe("com.kestrova.test.changed", queue, heard.callback());
        ASSERT_TRUE(observation);
        // observe() has made the folder by the time it returns, so each case has something to take
        // away.
        ASSERT_TRUE(std::filesystem::is_directory(folder));
        c.go(folder);
        auto told = heard.next();
        SharedNotificationCenter::post("com.kestrova.test.changed");
        ASSERT_EQ(told.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the post after the folder went was not heard";
        // Ended on the queue, so no callback is halfway through when the Heard of this turn is
        // destroyed.
        queue.sync([&] { observation.reset(); });
    }
}

// A file where the folder belongs: the program's report hears why, nothing is written to standard
// error (the terminal's screen), and once the file is gone the folder is made and posts are heard
// again.
TEST(SharedNotificationCenterTests, AFileInTheFoldersPlaceIsReportedAndTheWatchComesBackWhenItGoes) {
    testsupport::TempHome home;
    const dispatch::DispatchQueue queue("kestrova.test.shared-notifications-file");
    const auto folder = home.path() / "notifications";
    // An ordinary file takes the name before anyone observes, so the folder cannot be made. The
    // temporary stream closes at the end of the statement.
    std::ofstream(folder) << "not a folder\n";
    std::mutex mutex;
    std::vector<std::string> problems;
    std::promise<void> reported;
    // Its destructor clears the report on every way out, including a failed ASSERT. It is declared
    // after the mutex, the list and the promise that the report refers to, so it goes before they
    // do.
    struct ReportBack {
        ~ReportBack() { setSharedNotificationProblemReport({}); }
    } reportBack;
    setSharedNotificationProblemReport([&](const std::string& problem) {
        std::lock_guard lock(mutex);
        problems.push_back(problem);
        // The problem may be reported more than once, and only the first report may fulfil the
        // promise.
        if (problems.size() == 1) reported.set_value();
    });
    Heard heard;
    testing::internal::CaptureStderr();
    auto observation = SharedNotificationCenter::observe("com.kestrova.test.changed", queue, heard.callback());
    // The outcomes are kept in variables and asserted later, so the capture of standard error is
    // closed before an ASSERT can leave the test.
    const bool observing = observation != nullptr;
    const bool told = reported.get_future().wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(observing) << "an observation waits for its folder";
    ASSERT_TRUE(told) << "the problem was not reported";
    {
        std::lock_guard lock(mutex);
        EXPECT_NE(problems[0].find("Not a directory"), std::string::npos) << problems[0];
        EXPECT_EQ(problems[0].find(home.path().string()), std::string::npos) << "the report names no path: " << problems[0];
    }

    // Only the file is removed here. The test does not make the folder, so that is left to the
    // post and the observation.
    std::filesystem::remove(folder);
    auto again = heard.next();
    SharedNotificationCenter::post("com.kestrova.test.changed");
    ASSERT_EQ(again.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the post was not heard once the folder came back";
    queue.sync([&] { observation.reset(); });
}
