/*
 * Sends requests through a Session to the local platform server and checks headers, content
 * codings, redirects, timeouts, cancellation, connection reuse, delivery queues and object
 * lifetimes. The usual path is to inject a fault that shapes the server's answer, send a request,
 * then compare the delivered DataResponse with the server's log. A fault has to be in place before
 * its request goes out. Tests that must act while a request is in flight use start, wait for it to
 * arrive, act, and collect the outcome with wait.
 */
#include <algorithm>
#include <string>
#include <tuple>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/http/DefaultHeaders.h"
#include "tests/platform/http/HttpTestSupport.h"
#include "tests/support/HeldAnswer.h"

namespace http::test {
namespace {

using namespace std::chrono_literals;

// Header names match without regard to case, so the request's "user-agent" replaces the session's
// "User-Agent" instead of travelling beside it.
TEST_F(HttpTest, DefaultHeadersGoWithEveryRequestAndTheRequestsOwnWin) {
    Session session({.defaultHeaders = {{"Accept-Language", acceptLanguage({"fr-FR", "en"})},
                                        {"User-Agent", "com.kestrova.app/4.2.0-iOS/16.1.0"},
                                        {"X-Default", "kept"}}});
    run(session, configRequest(platform, {{"user-agent", "override/1.0"}}));

    auto log = platform.server().requests(kConfigPath);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].header("User-Agent"), "override/1.0");
    // The weights follow the order of the list: 1.0 for the first language and 0.1 less for the
    // second.
    EXPECT_EQ(log[0].header("Accept-Language"), "fr-FR;q=1.0, en;q=0.9");
    EXPECT_EQ(log[0].header("X-Default"), "kept");
    // header() gives one value for a name, so the raw list is counted to catch a default sent
    // along with its override. namesEqual adds 1 for each match.
    int userAgents = 0;
    for (const auto& [name, value] : log[0].headers) userAgents += HTTPHeaders::namesEqual(name, "User-Agent");
    EXPECT_EQ(userAgents, 1);
    EXPECT_FALSE(log[0].header("Expect")) << "no 100-continue round trip";
}

TEST_F(HttpTest, DecodesTheEncodingsItAdvertises) {
    EXPECT_EQ(defaultAcceptEncoding(), "br;q=1.0, gzip;q=0.9, deflate;q=0.8");
    Session session({.defaultHeaders = {{"Accept-Encoding", defaultAcceptEncoding()}}});
    auto result = run(session, configRequest(platform));

    ASSERT_FALSE(result.error) << result.error->what();
    const auto sent = platform.server().requests(kConfigPath).at(0);
    EXPECT_EQ(sent.header("Accept-Encoding"), defaultAcceptEncoding());
    // Exactly one header may go out, although both the session's defaults and the transport's own
    // decoding have a say in Accept-Encoding.
    EXPECT_EQ(std::count_if(sent.headers.begin(), sent.headers.end(),
                            [](const auto& h) { return HTTPHeaders::namesEqual(h.first, "Accept-Encoding"); }),
              1);
    // Content-Encoding stays in the delivered headers although the body has already been decoded.
    EXPECT_TRUE(result.response->headers.value("Content-Encoding").has_value()) << "the peer compressed the answer";
    auto body = nlohmann::json::parse(text(result), nullptr, false);
    // The field is found only if text(result) is plain JSON, so this fails when the body is still
    // compressed.
    EXPECT_EQ(body["version_status"], "VERSION_STATUS_UP_TO_DATE") << text(result);
}

TEST_F(HttpTest, RedirectsAreFollowedOrReturnedAsTheAnswer) {
    const std::string from = "/moved";
    // Two uses: one for the request that follows the redirect, one for the request that does not.
    platform.server().injectFault(
        {.path = from, .count = 2, .status = 307, .headers = {{"Location", kConfigPath}}});
    Session session({});

    auto followed = run(session, post(platform.url(from), R"({"os":2,"app_version":"4.2.0"})"));
    ASSERT_FALSE(followed.error) << followed.error->what();
    EXPECT_EQ(followed.response->statusCode, 200);
    // The response carries the address that finally answered, not the one first asked for.
    EXPECT_EQ(followed.response->url.absoluteString(), platform.url(kConfigPath));
    EXPECT_EQ(platform.server().requests(kConfigPath).at(0).method, "POST") << "307 keeps the method";

    Request stay = post(platform.url(from), "{}");
    // With following off the 307 itself is the answer. Standard validation does not accept that
    // status, so it arrives as an error together with the response and its Location header.
    stay.followRedirects = false;
    auto notFollowed = run(session, stay);
    ASSERT_TRUE(notFollowed.error);
    EXPECT_EQ(notFollowed.error->kind(), Error::Kind::unacceptableStatusCode);
    ASSERT_TRUE(notFollowed.response);
    EXPECT_EQ(notFollowed.response->statusCode, 307);
    EXPECT_EQ(notFollowed.response->headers.value("location"), kConfigPath);
    // Still the one call from the followed request, so the second 307 led nowhere.
    EXPECT_EQ(platform.server().requests(kConfigPath).size(), 1u);
}

// A body whose size meets the buffer's growth exactly (powers of two) still has room after it
// for the JSON parser's padding, so decoding it needs no copy.
TEST_F(HttpTest, AnAnswersBodyLeavesRoomForAParserAfterIt) {
    Session session({});
    for (const std::size_t size : {std::size_t{1}, std::size_t{4096}, std::size_t{65536}, std::size_t{1u << 20}}) {
        const std::string path = "/sized-" + std::to_string(size);
        platform.server().injectFault({.path = path, .status = 200, .body = std::string(size, 'x')});
        auto result = run(session, post(platform.url(path), "{}"));
        ASSERT_FALSE(result.error) << result.error->what();
        const auto& bytes = result.response->body.bytes();
        EXPECT_EQ(bytes.size(), size);
        // A buffer that grows by doubling would hold 4096 bytes with a capacity of exactly 4096
        // and leave nothing spare; here the capacity must be at least 4160.
        EXPECT_GE(bytes.capacity() - bytes.size(), 64u) << size;
    }
}

TEST_F(HttpTest, SeeOtherTurnsAPostIntoAGetAndLoopsEnd) {
    platform.server().injectFault({.path = "/see-other", .status = 303, .headers = {{"Location", "/landing"}}});
    Session session({});
    // Nothing serves /landing, so the 404 is itself the sign that the redirect was followed.
    // Validation is off to keep that status from becoming an error.
    auto result = run(session, post(platform.url("/see-other"), "{}"), Validation::none());
    ASSERT_TRUE(result.response);
    EXPECT_EQ(result.response->statusCode, 404);
    auto landing = platform.server().requests("/landing");
    ASSERT_EQ(landing.size(), 1u);
    EXPECT_EQ(landing[0].method, "GET");
    EXPECT_TRUE(landing[0].body.empty());

    // /loop redirects to itself 50 times, so the session's own limit has to end the chain before
    // those answers run out.
    platform.server().injectFault({.path = "/loop", .count = 50, .status = 302, .headers = {{"Location", "/loop"}}});
    auto loop = run(session, Request(*foundation::URL::fromString(platform.url("/loop"))));
    ASSERT_TRUE(loop.error);
    EXPECT_EQ(loop.error->kind(), Error::Kind::tooManyRedirects);
}

TEST_F(HttpTest, CancellationAbortsASlowAnswer) {
    platform.server().injectFault({.path = kConfigPath, .delay = 30s});
    Session session({});
    auto task = start(session, configRequest(platform));
    // Waiting for the arrival makes sure the cancel hits a request in flight and not one that has
    // yet to leave.
    ASSERT_TRUE(platform.server().waitForArrivals(kConfigPath, 1, 10s));
    task->cancel();
    auto result = wait();  // long before the 30 s delay ends
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind(), Error::Kind::cancelled);
    // No headers had come back by then, so there is an error and no response.
    EXPECT_FALSE(result.response);
}

// A task cancelled before it starts must still report, because its caller waits for a completion.
// It ends as cancelled and the server sees no request.
TEST_F(HttpTest, CancellingBeforeResumeStillCompletesOnce) {
    Session session({});
    std::promise<DataResponse> done;
    auto task = session.dataTask(configRequest(platform), Validation::standard(), deliverQueue,
                                 [&](DataResponse r) { done.set_value(std::move(r)); });
    task->cancel();
    task->resume();
    auto future = done.get_future();
    ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(future.get().error->kind(), Error::Kind::cancelled);
    EXPECT_TRUE(platform.server().requests().empty());
}

TEST_F(HttpTest, DestroyingTheSessionEndsItsTasks) {
    platform.server().injectFault({.path = kConfigPath, .delay = 30s});
    // Held by pointer so that the test picks the moment of destruction, while the server still
    // holds back its answer.
    auto session = std::make_unique<Session>(SessionConfiguration{});
    auto task = start(*session, configRequest(platform));
    ASSERT_TRUE(platform.server().waitForArrivals(kConfigPath, 1, 10s));
    // Destroying the session must not drop the pending completion: wait still receives a result,
    // marked as cancelled. The task handle outlives its session.
    session.reset();
    auto result = wait();
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind(), Error::Kind::cancelled);
    task->cancel();  // harmless once finished
}

TEST_F(HttpTest, SlowAnswerTimesOut) {
    platform.server().injectFault({.path = kConfigPath, .delay = 30s});
    Session session({});
    Request request = configRequest(platform);
    // The interval is in seconds, so 300 ms against an answer that is 30 s away.
    request.timeoutInterval = 0.3;
    auto result = run(session, request);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind(), Error::Kind::timedOut) << result.error->what();
}

// The timeout is for inactivity: an answer that keeps arriving is not cut, however long it
// takes; one that stops arriving is, even after it began.
TEST_F(HttpTest, TimeoutCountsOnlyTimeWithoutData) {
    struct Case {
        const char* name;
        std::chrono::milliseconds gap;  // between the answer's body bytes
        bool timesOut;
    };
    for (const Case c : {Case{"trickled well past the limit, never idle that long", 200ms, false},
                         Case{"stalls after its first byte", 30s, true}}) {
        SCOPED_TRACE(c.name);
        // These are 11 bytes, so ten gaps of 200 ms add up to 2 s while no single gap comes near
        // the 1 s limit. With a 30 s gap the limit passes right after the first byte.
        const std::string body = R"({"ok":true})";
        platform.server().injectFault({.path = kConfigPath, .status = 200, .body = body, .trickle = c.gap});
        Session session({});
        Request request = configRequest(platform);
        request.timeoutInterval = 1.0;  // the trickle takes twice as long in all
        auto result = run(session, request);
        if (c.timesOut) {
            ASSERT_TRUE(result.error);
            EXPECT_EQ(result.error->kind(), Error::Kind::timedOut) << result.error->what();
        } else {
            ASSERT_FALSE(result.error) << result.error->what();
            EXPECT_EQ(text(result), body);
        }
    }
}

// Compares the headers the server received with those the request asked for, so that nothing the
// transport adds by itself goes unnoticed. The four requests cover no headers at all, a plain
// post, extra headers, and a caller who picks the coding.
TEST_F(HttpTest, OnlyTheRequestsOwnHeadersGoOutBesidesTheCodingsItDecodes) {
    const std::string codings = decodedContentCodings();
    // rfind with position 0 tests for a prefix: the list must begin with these two codings, and
    // whatever follows them is left open.
    EXPECT_EQ(codings.rfind("gzip, deflate", 0), 0u) << codings;
    Request get(*foundation::URL::fromString(platform.url("/none")));
    Request plain = post(platform.url("/plain"), "{}");
    Request accepting = post(platform.url("/accepting"), "{}", {{"Accept", kJsonpb}, {"X-Own", "1"}});
    Request identity = post(platform.url("/identity"), "{}", {{"Accept-Encoding", "identity"}});
    Session session({});
    for (const Request& request : {get, plain, accepting, identity}) {
        const std::string path = request.url.path();
        SCOPED_TRACE(path);
        run(session, request, Validation::none());
        auto log = platform.server().requests(path);
        ASSERT_EQ(log.size(), 1u);
        HTTPHeaders sent;
        int encodings = 0;
        for (const auto& [name, value] : log[0].headers) {
            // Counted before the skip below, so the total covers the header whether the caller or
            // the session supplied it.
            if (HTTPHeaders::namesEqual(name, "Accept-Encoding")) ++encodings;
            // The session's own Accept-Encoding is left out of the comparison; one set by the
            // caller is kept and must arrive unchanged.
            if (HTTPHeaders::namesEqual(name, "Accept-Encoding") && !request.headers.contains("Accept-Encoding")) continue;
            // HTTP itself needs Host and Content-Length, so they do not count as additions.
            if (!HTTPHeaders::namesEqual(name, "Host") && !HTTPHeaders::namesEqual(name, "Content-Length"))
                sent.add(name, value);
        }
        // Equal sizes rule out extra headers, and the loop after it rules out missing or altered
        // ones.
        EXPECT_EQ(sent.size(), request.headers.size());
        for (const auto& [name, value] : request.headers) EXPECT_EQ(sent.value(name), value) << name;
        EXPECT_FALSE(sent.value("Accept") && !request.headers.contains("Accept")) << "no Accept of the library's own";
        EXPECT_EQ(encodings, 1);
        // For /identity this expects "identity"; the other three requests set no coding and expect
        // the session's full list.
        EXPECT_EQ(log[0].header("Accept-Encoding"), request.headers.value("Accept-Encoding").value_or(codings))
            << "the caller's choice, else what the session decodes";
    }

    // A session without default headers still gets its answers compressed, and reads them.
    auto result = run(session, configRequest(platform));
    ASSERT_FALSE(result.error) << result.error->what();
    EXPECT_TRUE(result.response->headers.value("Content-Encoding").has_value()) << "the peer compressed the answer";
    auto body = nlohmann::json::parse(text(result), nullptr, false);
    EXPECT_EQ(body["version_status"], "VERSION_STATUS_UP_TO_DATE") << text(result);
}

TEST_F(HttpTest, ADroppedHandleStillCompletes) {
    for (bool intercepted : {false, true}) {
        SCOPED_TRACE(intercepted ? "with an interceptor" : "without");
        // Held until the handle is gone, so the answer surely comes after it.
        testsupport::HeldAnswer answer(platform.server(), {.path = kConfigPath});
        SessionConfiguration configuration;
        // The base class is used as it stands: its default hooks send the request through the
        // interceptor path without changing it.
        if (intercepted) configuration.interceptor = std::make_shared<RequestInterceptor>();
        Session session(configuration);
        // The returned handle is dropped at once, so from here the session alone must keep the
        // request alive until its completion has run.
        start(session, configRequest(platform)).reset();
        ASSERT_TRUE(answer.release());
        auto result = wait();
        ASSERT_FALSE(result.error) << result.error->what();
        EXPECT_EQ(result.response->statusCode, 200);
    }
}

TEST_F(HttpTest, CutConnectionIsReportedAsLost) {
    Session session({});
    // Without this first call the fault would hit a fresh connection, and the case of a reused one
    // breaking would go untested.
    ASSERT_FALSE(run(session, configRequest(platform)).error);  // a warm, reused connection
    // The fault serves one request, which is why the third call below succeeds on the same
    // session.
    platform.server().injectFault({.path = kConfigPath, .cutConnection = true});
    auto result = run(session, configRequest(platform));
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind(), Error::Kind::connectionLost) << result.error->what();
    EXPECT_FALSE(run(session, configRequest(platform)).error) << "the session recovers";
}

TEST_F(HttpTest, PlainHttpIsRefusedBeyondLoopback) {
    Session session({});
    // The last host begins with "127." but is a name, not an address, so comparing the start of
    // the text is not enough to call a host loopback.
    for (const char* url : {"http://192.0.2.10/kestrova.mobile.v1/MobileService/Config", "http://example.test/x",
                            "http://127.example.test/x"}) {
        auto result = run(session, post(url, "{}"));
        ASSERT_TRUE(result.error) << url;
        EXPECT_EQ(result.error->kind(), Error::Kind::insecureTransport) << url;
        // The result holds a request only once one has been sent, so the refusal comes before any
        // connection is made.
        EXPECT_FALSE(result.request) << "nothing was sent";
    }
    EXPECT_TRUE(isLoopbackHost("localhost"));
    EXPECT_TRUE(isLoopbackHost("127.8.9.10"));
    EXPECT_TRUE(isLoopbackHost("[::1]"));
    EXPECT_FALSE(isLoopbackHost("128.0.0.1"));
}

TEST_F(HttpTest, SequentialCallsShareOneConnection) {
    Session session({});
    for (int i = 0; i < 100; ++i) {
        auto result = run(session, configRequest(platform));
        ASSERT_FALSE(result.error) << i << ": " << result.error->what();
    }
    // Each call ends before the next begins, so the kept-alive connection is free every time and
    // 100 requests need just one.
    EXPECT_EQ(platform.server().connectionsAccepted(), 1u);
}

// Also when the answer passes through the interceptor's retry (a 404 here), which runs on the
// session queue: the completion then runs as the chosen queue only, never as the session queue.
TEST_F(HttpTest, DeliversOnTheChosenQueue) {
    dispatch::DispatchQueue concurrent("test.http.concurrent", dispatch::DispatchQueue::Attributes::concurrent);
    for (const bool intercepted : {false, true}) {
        // A null interceptor gives the direct delivery path. With the base class in place, the 404
        // passes through its retry hook before it is delivered.
        Session session({.interceptor = intercepted ? std::make_shared<RequestInterceptor>() : nullptr});
        for (const auto& [request, status] : {std::pair{configRequest(platform), 200},
                                              std::pair{post(platform.url("/no/such/route"), "{}"), 404}}) {
            for (const auto& queue : {deliverQueue, concurrent}) {
                SCOPED_TRACE(queue.label() + (intercepted ? " intercepted " : " ") + std::to_string(status));
                std::promise<std::tuple<bool, bool, int>> seen;
                auto task = session.dataTask(request, Validation::standard(), queue, [&](DataResponse r) {
                    // isCurrent describes the calling thread, so both queues are asked inside the
                    // completion and the answers are handed to the test through the promise.
                    seen.set_value({queue.isCurrent(), session.queue().isCurrent(),
                                    r.response ? r.response->statusCode : 0});
                });
                task->resume();
                auto future = seen.get_future();
                ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
                const auto [onQueue, onSessionQueue, answered] = future.get();
                EXPECT_TRUE(onQueue);
                // Delivering straight from the session queue would let a slow or blocking
                // completion hold up the session's other work.
                EXPECT_FALSE(onSessionQueue);
                EXPECT_EQ(answered, status);
            }
        }
    }
}

// A completion may let go of the last handle of its session, whichever thread delivers it.
TEST_F(HttpTest, ACompletionMayEndItsSession) {
    dispatch::DispatchQueue concurrent("test.http.concurrent", dispatch::DispatchQueue::Attributes::concurrent);
    for (const auto& queue : {deliverQueue, concurrent}) {
        SCOPED_TRACE(queue.label());
        auto session = std::make_shared<Session>(SessionConfiguration{});
        std::promise<int> ended;
        auto task = session->dataTask(configRequest(platform), Validation::standard(), queue,
                                      [&ended, held = session](DataResponse r) mutable {
                                          // This can run the session's destructor inside the
                                          // session's own completion. A destructor that waited for
                                          // the completion to finish would never return, ended
                                          // would stay unset and the wait below would run out.
                                          held.reset();
                                          ended.set_value(r.response ? r.response->statusCode : 0);
                                      });
        session.reset();  // the completion holds the last handle
        task->resume();
        // With the task handle gone too, the test holds nothing that could keep the request or its
        // session alive.
        task.reset();
        auto future = ended.get_future();
        ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
        EXPECT_EQ(future.get(), 200);
    }
}

TEST_F(HttpTest, RefusedConnectionIsCannotConnect) {
    Session session({});
    // Stopped before the first call, so there is no open connection to reuse. A connection that
    // was never made is cannotConnect, whereas one that breaks after the request went out is
    // connectionLost.
    platform.server().stop();
    auto result = run(session, configRequest(platform));
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind(), Error::Kind::cannotConnect) << result.error->what();
}

}  // namespace
}  // namespace http::test
