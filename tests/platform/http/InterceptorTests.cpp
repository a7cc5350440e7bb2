/*
 * Drives a Session with interceptors against the local platform server and checks when each hook
 * runs and what its answer does. adapt sees a request before it is sent and can change it, finish
 * later or refuse; retry sees a failure and decides whether the request is sent again. Each test
 * compares the delivered result with the server's request log and, in most, with counters kept by
 * the interceptor. Those are atomic because the hooks run on the session queue while the test
 * reads them from its own thread.
 */
#include <atomic>

#include "tests/platform/http/HttpTestSupport.h"

namespace http::test {
namespace {

// Opens the web session on a 401 through the session it intercepts, then asks for a retry:
// the shape of the token refresh the network client builds on top.
class SessionOpeningInterceptor : public RequestInterceptor {
public:
    SessionOpeningInterceptor(testsupport::LocalPlatform& platform, bool allowRetry)
        : platform_(platform), allowRetry_(allowRetry) {}

    void adapt(const Request& request, Session& session, std::function<void(AdaptResult)> completion) override {
        // Once false this stays false, so a single call off the session queue in any attempt still
        // shows at the end of the test.
        onSessionQueue = onSessionQueue && session.queue().isCurrent();
        Request adapted = request;
        // The count belongs to the interceptor, not to a request: the session-opening request sent
        // from retry takes a number as well.
        adapted.headers.set("X-Attempt", std::to_string(++adapts));
        completion(adapted);
    }

    void retry(const RetryContext& context, Session& session, std::function<void(RetryDecision)> completion) override {
        onSessionQueue = onSessionQueue && session.queue().isCurrent();
        ++retries;
        lastRetryCount = context.retryCount;
        // The kind is tested first, so a transport error, which carries no HTTP status, is ruled
        // out before its status code is asked for.
        const bool unauthorised = context.error.kind() == Error::Kind::unacceptableStatusCode &&
                                  context.error.statusCode() == 401;
        // The retryCount check limits a request to one resend: if the server still answers 401
        // after the session was opened, that failure is delivered instead of another round.
        if (!allowRetry_ || !unauthorised || context.retryCount > 0) return completion(RetryDecision::doNotRetry);
        const auto tokens = platform_.server().issueTokens(testsupport::kDemoEmail);
        auto open = post(platform_.url("/api/mobile/v3/token_to_session"), R"({"token":")" + tokens.accessToken + "\"}",
                         {{"Accept", kJsonpb}});
        // The decision comes later, from another queue, once the session is open.
        refreshTask_ = session.dataTask(open, Validation::standard(), refreshQueue_,
                                        [completion](DataResponse r) {
                                            // completion is captured by value because retry has
                                            // returned long before this runs. An error here, a
                                            // rejected status included, gives up the original
                                            // request as well.
                                            completion(r.error ? RetryDecision::doNotRetry : RetryDecision::retry);
                                        });
        refreshTask_->resume();
    }

    std::atomic<int> adapts{0};
    std::atomic<int> retries{0};
    // Starts at -1 so that "retry was never asked" differs from a first call, which reports 0.
    std::atomic<int> lastRetryCount{-1};
    std::atomic<bool> onSessionQueue{true};

private:
    testsupport::LocalPlatform& platform_;
    bool allowRetry_;
    dispatch::DispatchQueue refreshQueue_{"test.refresh"};
    std::shared_ptr<DataTask> refreshTask_;
};

TEST_F(HttpTest, RetryAfterOpeningTheSessionSucceeds) {
    auto interceptor = std::make_shared<SessionOpeningInterceptor>(platform, true);
    Session session({.cookieStore = std::make_shared<CookieStore>(platform.home() / "cookies"),
                     .interceptor = interceptor});

    auto result = run(session, post(platform.url(kProtectedPath), "{}"));
    // The streamed message is evaluated only when the assertion fails, so what() is not reached on
    // an empty error.
    ASSERT_FALSE(result.error) << result.error->what();
    EXPECT_EQ(result.response->statusCode, 200);
    ASSERT_TRUE(result.request);
    // 1 was the refused first send, 2 the session-opening request and 3 the resend, which shows
    // that adapt runs again before a retry.
    EXPECT_EQ(result.request->headers.value("X-Attempt"), "3") << "request as last sent, after adaptation";

    auto calls = platform.server().requests(kProtectedPath);
    // The log is filtered by path, so the opening request that took number 2 is not among these
    // two calls.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].status, 401);
    EXPECT_EQ(calls[0].header("X-Attempt"), "1");
    EXPECT_EQ(calls[1].status, 200);
    // The test sets no cookie itself; this one comes from the session opened between the two
    // calls.
    EXPECT_TRUE(calls[1].header("Cookie").has_value());
    EXPECT_EQ(interceptor->retries, 1);
    EXPECT_EQ(interceptor->lastRetryCount, 0);
    EXPECT_TRUE(interceptor->onSessionQueue);
}

// With allowRetry false the interceptor declines at once. The caller then gets both the error and
// the 401 response, and the server has seen a single call.
TEST_F(HttpTest, DoNotRetryDeliversTheOriginalFailure) {
    auto interceptor = std::make_shared<SessionOpeningInterceptor>(platform, false);
    Session session({.interceptor = interceptor});
    auto result = run(session, post(platform.url(kProtectedPath), "{}"));
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->statusCode(), 401);
    ASSERT_TRUE(result.response);
    EXPECT_EQ(result.response->statusCode, 401);
    EXPECT_EQ(platform.server().requests(kProtectedPath).size(), 1u);
    EXPECT_EQ(interceptor->retries, 1);
}

TEST_F(HttpTest, TransportErrorsAreOfferedToRetryToo) {
    auto interceptor = std::make_shared<SessionOpeningInterceptor>(platform, true);
    Session session({.interceptor = interceptor});
    // A cut connection yields an error without a status, so the interceptor declines even though
    // retries are allowed. The count of 1 proves it was asked.
    platform.server().injectFault({.path = kConfigPath, .cutConnection = true});
    auto result = run(session, configRequest(platform));
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->kind(), Error::Kind::connectionLost);
    EXPECT_EQ(interceptor->retries, 1);
}

TEST_F(HttpTest, AdaptationFinishedLaterOnAnotherQueueIsSent) {
    struct Deferring : RequestInterceptor {
        dispatch::DispatchQueue signer{"test.signer"};
        std::atomic<bool> onSessionQueue{true};
        void adapt(const Request& request, Session& session, std::function<void(AdaptResult)> completion) override {
            onSessionQueue = onSessionQueue && session.queue().isCurrent();
            // request and completion are copied into the block, since adapt returns before the
            // signer queue runs it and the request reference need not last that long.
            signer.async([request, completion] {
                Request signed_ = request;
                signed_.headers.set("X-Signed", "later");
                completion(signed_);
            });
        }
    };
    auto interceptor = std::make_shared<Deferring>();
    Session session({.interceptor = interceptor});
    auto result = run(session, configRequest(platform));
    ASSERT_FALSE(result.error) << result.error->what();
    EXPECT_EQ(result.response->statusCode, 200);
    auto calls = platform.server().requests(kConfigPath);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].header("X-Signed"), "later");
    EXPECT_TRUE(interceptor->onSessionQueue);
}

TEST_F(HttpTest, FailedAdaptationSendsNothing) {
    struct Refusing : RequestInterceptor {
        void adapt(const Request&, Session&, std::function<void(AdaptResult)> completion) override {
            // An AdaptResult holds either a request or an error. Completing with an error ends the
            // call with that same error, and the unfiltered server log stays empty.
            completion(Error(Error::Kind::other, "cannot sign"));
        }
    };
    Session session({.interceptor = std::make_shared<Refusing>()});
    auto result = run(session, configRequest(platform));
    ASSERT_TRUE(result.error);
    EXPECT_STREQ(result.error->what(), "cannot sign");
    EXPECT_TRUE(platform.server().requests().empty());
}

}  // namespace
}  // namespace http::test
