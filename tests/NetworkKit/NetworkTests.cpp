/*
 * Drives the network client against a local server and checks what goes out, how answers are
 * decoded and which error each failure becomes. Most tests inject an answer for one path, send a
 * route to that path and read the outcome that run collects from the publisher. Injection comes
 * before the call that is to get the answer, and the server's request log shows what really
 * arrived. A few tests need no server: they cover default headers, the equality of errors and the
 * bridge that turns a publisher into a plain return value.
 */
#include <atomic>

#include "NetworkKit/AsyncBridge.h"
#include "NetworkKit/AuthenticationRecords.h"
#include "NetworkKit/ConfigRecords.h"
#include "NetworkKit/EmptyForm.h"
#include "NetworkKit/HTTPHeaderValues.h"
#include "NetworkKit/JSONParameterEncoder.h"
#include "platform/foundation/Date.h"
#include "platform/http/Error.h"
#include "platform/reactive/Empty.h"
#include "platform/reactive/Fail.h"
#include "platform/reactive/Just.h"
#include "tests/support/NetworkServerFixture.h"

using namespace kestrova;
using testsupport::NetworkServerTest;

namespace {

// Injected answers are matched by path, so the fault and the route of a test both use this
// constant.
constexpr const char* kProbe = "/kestrova.mobile.v1/MobileService/Probe";
constexpr const char* kSaved = "/kestrova.mobile.v1/MobileService/ListSavedActiveJobAdsIds";

// The key is required and must be an integer, so a missing key, a null and a string each fail in
// their own way.
struct Counted {
    int count = 0;
    static Counted decode(const coding::Decoder& d) { return {d.container().decode<int>("count")}; }
};
// Unlike Counted, this accepts an object without the key and leaves the value empty.
struct Loose {
    std::optional<int> count;
    static Loose decode(const coding::Decoder& d) { return {d.container().decodeIfPresent<int>("count")}; }
};
struct Stamped {
    foundation::Date at;
    static Stamped decode(const coding::Decoder& d) { return {d.container().decode<foundation::Date>("at")}; }
};
// The run of capitals in the key is deliberate: converting a snake case key cannot produce it.
struct Identified {
    std::string userID;
    static Identified decode(const coding::Decoder& d) { return {d.container().decode<std::string>("userID")}; }
};
// The key is written in camel case here; the route's encoder turns it into app_version.
struct ProbeVersionForm {
    std::string appVersion;
    void encode(coding::Encoder& e) const { e.container().encode("appVersion", appVersion); }
};
struct SavedIds {
    std::vector<std::string> jobAdsId;
    static SavedIds decode(const coding::Decoder& d) {
        return {d.container().decode<std::vector<std::string>>("jobAdsId")};
    }
};

// Builds a POST with an empty form, so that a test varies only the path, the extra headers or the
// redirect rule.
Route rpc(const std::string& path, std::optional<http::HTTPHeaders> headers = std::nullopt,
          RedirectHandler redirect = RedirectHandler::follow) {
    return Route(Route::Base::apiGateway(), path, HTTPMethod::post, std::move(headers),
                 HttpTask::requestEncodable(EmptyForm{}, JSONParameterEncoder::defaultSnakeCaseEncoder()), redirect);
}

// Leaving out the content type leaves the choice to the server, and the 404 test below expects
// application/json in that case.
platformserver::Fault answer(const std::string& path, int status, std::string body,
                             std::optional<std::string> contentType = std::nullopt) {
    platformserver::Fault fault;
    fault.path = path;
    fault.status = status;
    fault.body = std::move(body);
    fault.contentType = std::move(contentType);
    return fault;
}

}  // namespace

TEST_F(NetworkServerTest, SendsDefaultHeadersAndSnakeCaseBodyAndDecodesTheAnswer) {
    const auto network = makeNetwork();
    struct Status {
        std::string versionStatus;
        std::optional<std::string> geoipCountryCode;
        static Status decode(const coding::Decoder& d) {
            auto c = d.container();
            return {c.decode<std::string>("versionStatus"), c.decodeIfPresent<std::string>("geoipCountryCode")};
        }
    };
    const Route config(Route::Base::apiGateway(), "/kestrova.mobile.v1/MobileService/Config", HTTPMethod::post,
                       std::nullopt,
                       HttpTask::requestEncodable(ProbeVersionForm{"4.1.0"}, JSONParameterEncoder::defaultSnakeCaseEncoder()),
                       RedirectHandler::follow);
    const auto outcome = run(network.apiRequest<Status>(config));
    // Stops the test with the error's text; going on would make values.at(0) throw on an empty
    // list.
    ASSERT_FALSE(outcome.failed()) << outcome.error().what();
    EXPECT_EQ(outcome.values.at(0).versionStatus, "VERSION_STATUS_UPDATE_AVAILABLE");
    EXPECT_EQ(outcome.values.at(0).geoipCountryCode, "FR");

    const auto seen = server().requests("/kestrova.mobile.v1/MobileService/Config").at(0);
    EXPECT_EQ(seen.body, R"({"app_version":"4.1.0"})");
    EXPECT_EQ(seen.header("Content-Type"), "application/json");
    EXPECT_EQ(seen.header("Accept-Encoding"), "br;q=1.0, gzip;q=0.9, deflate;q=0.8");
    EXPECT_EQ(seen.header("Accept-Language"), "fr-FR;q=1.0, en;q=0.9");
    EXPECT_EQ(seen.header("User-Agent"), userAgent().second);
    EXPECT_EQ(seen.header("Authorization"), std::nullopt);
}

TEST(NetworkDefaults, AcceptLanguageKeepsSixLanguagesInOrder) {
    // Seven languages go in and six come out. The quality starts at 1.0 and falls by 0.1 for each
    // place, so nl gets 0.5 and pt is dropped.
    const auto headers = Network::defaultHeaders({"fr-FR", "en", "de", "es", "it", "nl", "pt"});
    EXPECT_EQ(headers.value("Accept-Language"), "fr-FR;q=1.0, en;q=0.9, de;q=0.8, es;q=0.7, it;q=0.6, nl;q=0.5");
    EXPECT_EQ(headers.fields().at(0).first, "Accept-Encoding");
    EXPECT_EQ(headers.fields().at(2).first, "User-Agent");
}

TEST_F(NetworkServerTest, DecodingFailuresNameTheirKindPathAndType) {
    const auto network = makeNetwork();
    // The optional fields are compared as they are, so an empty one means that the failure must
    // not carry that detail.
    struct Case {
        std::string body;
        int code;
        std::string localized;
        std::optional<std::vector<std::string>> codingKeys;
        std::optional<std::string> valueType;
        std::optional<std::string> missingKey;
    };
    const std::string path = kProbe;
    // The codes tell the kinds apart: 0 for a missing key, 1 for a null, 2 for data that is not
    // JSON and 3 for a wrong type. The string "7" is not converted to a number, so it ends as 3.
    // An empty body with status 200 still reaches the decoder and ends as 2.
    const std::vector<Case> cases = {
        {"{}", 0, std::string("CodingKey count not found for path ") + kProbe, std::nullopt, std::nullopt, "count"},
        {R"({"count":null})", 1, R"(Value Type Int not found for coding keys ["count"])",
         std::vector<std::string>{"count"}, "Int", std::nullopt},
        {"", 2, "Data corrupted", std::nullopt, std::nullopt, std::nullopt},
        {R"({"count":"7"})", 3, R"(Type Int missmatch for coding keys ["count"])", std::vector<std::string>{"count"},
         "Int", std::nullopt},
    };
    for (const auto& c : cases) {
        server().injectFault(answer(kProbe, 200, c.body));
        const auto outcome = run(network.apiRequest<Counted>(rpc(kProbe)));
        ASSERT_TRUE(outcome.failed()) << c.body;
        // The kind is asserted first because the next line dereferences the decoding failure.
        ASSERT_EQ(outcome.error().kind(), NetworkError::Kind::decodingFailed) << c.body;
        const DecodingFail& fail = *outcome.error().decodingFail();
        EXPECT_EQ(fail.domain(), "NetworkError");
        EXPECT_EQ(fail.code(), c.code) << c.body;
        EXPECT_EQ(fail.localizedDescription(), c.localized);
        EXPECT_EQ(fail.text(DecodingFail::apiPathKey), path);
        EXPECT_EQ(fail.texts(DecodingFail::codingKeysKey), c.codingKeys);
        EXPECT_EQ(fail.text(DecodingFail::valueTypeKey), c.valueType);
        EXPECT_EQ(fail.text(DecodingFail::missingKeyKey), c.missingKey);
        // Only the presence of this text is checked, not its wording.
        EXPECT_TRUE(fail.text(DecodingFail::debugDescriptionKey).has_value());
    }
}

TEST_F(NetworkServerTest, WhatDecodesAndWhatDoesNot) {
    const auto network = makeNetwork();
    server().injectFault(answer(kProbe, 200, "{}"));
    EXPECT_EQ(run(network.apiRequest<Loose>(rpc(kProbe))).values.at(0).count, std::nullopt);

    // Six hours, seven minutes and eight seconds are 22028 seconds; added to 1680652800, the start
    // of that day in UTC, they give the expected 1680674828.
    server().injectFault(answer(kProbe, 200, R"({"at":"2023-04-05T06:07:08Z"})"));
    EXPECT_EQ(run(network.apiRequest<Stamped>(rpc(kProbe))).values.at(0).at,
              foundation::Date::fromTimeIntervalSince1970(1680674828));
    // The same moment with milliseconds is refused, and it counts as corrupted data (code 2), not
    // as a wrong type.
    server().injectFault(answer(kProbe, 200, R"({"at":"2023-04-05T06:07:08.123Z"})"));
    auto fractional = run(network.apiRequest<Stamped>(rpc(kProbe)));
    ASSERT_TRUE(fractional.failed());
    EXPECT_EQ(fractional.error().decodingFail()->code(), 2);

    // user_id reads back as userId, never as userID.
    server().injectFault(answer(kProbe, 200, R"({"user_id":"u1"})"));
    auto runOfCapitals = run(network.apiRequest<Identified>(rpc(kProbe)));
    ASSERT_TRUE(runOfCapitals.failed());
    // The lookup for userID finds nothing, so this is reported as a missing key.
    EXPECT_EQ(runOfCapitals.error().decodingFail()->code(), 0);

    // An empty body passes the untyped entry points.
    server().injectFault(answer(kProbe, 200, ""));
    auto raw = run(network.requestRoute(rpc(kProbe)));
    ASSERT_FALSE(raw.failed());
    EXPECT_TRUE(raw.values.at(0).data.empty());
    EXPECT_EQ(raw.values.at(0).statusCode, 200);
    server().injectFault(answer(kProbe, 200, ""));
    EXPECT_FALSE(run(network.apiRequest(rpc(kProbe))).failed());
}

TEST_F(NetworkServerTest, RefusedCallKeepsStatusBodyAndHeaders) {
    const auto network = makeNetwork();
    server().injectFault(answer(kProbe, 404, R"({"error":"not found","details":[]})"));
    const auto outcome = run(network.apiRequest<Counted>(rpc(kProbe)));
    ASSERT_TRUE(outcome.failed());
    // The status is judged before the body is decoded: this body has no count, yet the error is
    // not a decoding failure.
    ASSERT_EQ(outcome.error().kind(), NetworkError::Kind::invalidStatusCode);
    const Response& response = *outcome.error().response();
    EXPECT_EQ(response.statusCode, 404);
    EXPECT_EQ(response.data.toString(), R"({"error":"not found","details":[]})");
    ASSERT_TRUE(response.response);
    EXPECT_EQ(response.response->headers.value("Content-Type"), "application/json");
    ASSERT_TRUE(response.request);
    EXPECT_EQ(response.request->url.path(), kProbe);
}

TEST_F(NetworkServerTest, RedirectsAreFollowedOrReturnedAsTheAnswer) {
    const auto network = makeNetwork();
    auto redirect = answer(kProbe, 302, "");
    const std::string target = "/kestrova.mobile.v1/MobileService/Moved";
    redirect.headers = {{"Location", target}};

    server().injectFault(redirect);
    const auto kept = run(network.requestRoute(rpc(kProbe, std::nullopt, RedirectHandler::doNotFollow)));
    ASSERT_TRUE(kept.failed());
    // A redirect that is not followed becomes the answer itself, and 302 then fails as a refused
    // status. The Location header stays readable through the error.
    ASSERT_EQ(kept.error().statusCode(), 302);
    EXPECT_EQ(kept.error().response()->response->headers.value("Location"), target);
    EXPECT_EQ(count(target), 0u);

    // Both answers have to be in place before the call, since the client goes on to the target
    // within that one call.
    server().injectFault(redirect);
    server().injectFault(answer(target, 200, R"({"count":9})"));
    const auto followed = run(network.apiRequest<Counted>(rpc(kProbe)));
    ASSERT_FALSE(followed.failed()) << followed.error().what();
    EXPECT_EQ(followed.values.at(0).count, 9);
    EXPECT_EQ(count(target), 1u);
}

TEST_F(NetworkServerTest, MediaTypeMustMatchTheAcceptHeaderWhenThereIsABody) {
    const auto network = makeNetwork();
    const http::HTTPHeaders jsonpb{acceptJsonpbHeader()};
    server().injectFault(answer(kProbe, 200, R"({"count":1})", "application/json"));
    // Status and body would both pass. The call fails only because the route accepts the jsonpb
    // media type and the answer is labelled application/json.
    const auto refused = run(network.apiRequest<Counted>(rpc(kProbe, jsonpb)));
    ASSERT_TRUE(refused.failed());
    ASSERT_EQ(refused.error().kind(), NetworkError::Kind::underlying);
    // The HTTP layer's error is wrapped, so its own type has to be asked for to see the exact
    // reason.
    EXPECT_EQ(refused.error().underlyingError()->as<http::Error>()->kind(), http::Error::Kind::unacceptableContentType);

    // The identical answer passes once the route no longer sends its own Accept header.
    server().injectFault(answer(kProbe, 200, R"({"count":1})", "application/json"));
    EXPECT_EQ(run(network.apiRequest<Counted>(rpc(kProbe))).values.at(0).count, 1);

    server().injectFault(answer(kProbe, 200, R"({"count":2})", kJsonpbMediaType));
    EXPECT_EQ(run(network.apiRequest<Counted>(rpc(kProbe, jsonpb))).values.at(0).count, 2);

    // With no body there is no media type to hold against the header, so 204 passes even with
    // jsonpb asked for.
    server().injectFault(answer(kProbe, 204, ""));
    EXPECT_FALSE(run(network.apiRequest(rpc(kProbe, jsonpb))).failed());
}

TEST_F(NetworkServerTest, TransportFailuresAreUnderlying) {
    const auto network = makeNetwork();
    platformserver::Fault cut;
    cut.path = kProbe;
    // The connection ends without an HTTP status, so there is no response to report and the
    // transport error is wrapped instead.
    cut.cutConnection = true;
    server().injectFault(cut);
    const auto outcome = run(network.requestRoute(rpc(kProbe)));
    ASSERT_TRUE(outcome.failed());
    EXPECT_EQ(outcome.error().kind(), NetworkError::Kind::underlying);

    // A body that cannot be encoded: nothing is sent.
    struct Ratio {
        double value;
        void encode(coding::Encoder& e) const { e.container().encode("value", value); }
    };
    // One divided by zero is infinity in IEEE arithmetic, and JSON has no number for it, so
    // encoding fails.
    const Route unencodable(Route::Base::apiGateway(), kProbe, HTTPMethod::post, std::nullopt,
                            HttpTask::requestEncodable(Ratio{1.0 / 0.0}, JSONParameterEncoder::defaultSnakeCaseEncoder()),
                            RedirectHandler::follow);
    // The cut call above went to the same path, so the count is compared with its earlier value
    // and not with zero.
    const auto before = count(kProbe);
    const auto notSent = run(network.requestRoute(unencodable));
    ASSERT_TRUE(notSent.failed());
    EXPECT_EQ(notSent.error().kind(), NetworkError::Kind::underlying);
    EXPECT_EQ(count(kProbe), before);
}

TEST_F(NetworkServerTest, WithoutAServerEveryEntryPointFailsWithUnderlying) {
    const auto network = makeNetwork();
    server().stop();
    // The raw, untyped and typed entry points must report a lost server alike, so a caller can
    // handle all three in one branch.
    EXPECT_EQ(run(network.requestRoute(rpc(kProbe))).error().kind(), NetworkError::Kind::underlying);
    EXPECT_EQ(run(network.apiRequest(rpc(kProbe))).error().kind(), NetworkError::Kind::underlying);
    EXPECT_EQ(run(network.apiRequest<Counted>(rpc(kProbe))).error().kind(), NetworkError::Kind::underlying);
}

TEST_F(NetworkServerTest, TheWebSessionCookieSetByTokenToSessionGoesWithLaterCalls) {
    const auto network = makeNetwork();
    // The refusal comes first to show that the later success is owed to the session and not to an
    // open endpoint.
    EXPECT_EQ(run(network.apiRequest<SavedIds>(rpc(kSaved))).error().statusCode(), 401);

    const auto tokens = server().issueTokens(testsupport::kDemoEmail);
    const auto opened = run(network.requestRoute(Route::tokenToSession(TokenToSessionForm{tokens.accessToken})));
    ASSERT_FALSE(opened.failed()) << opened.error().what();
    const auto saved = run(network.apiRequest<SavedIds>(rpc(kSaved)));
    ASSERT_FALSE(saved.failed()) << saved.error().what();
    // The refused call went to the same path, so the last logged request is the one that matters.
    const auto cookie = server().requests(kSaved).back().header("Cookie");
    ASSERT_TRUE(cookie);
    EXPECT_NE(cookie->find("_kestrova_session="), std::string::npos);
}

TEST_F(NetworkServerTest, SequentialCallsShareOneConnection) {
    // Through the whole pipeline: the interceptor, encoding, validation and decoding.
    const auto network = makeNetwork();
    // Only the difference counts, as the server may have accepted connections before. Each call
    // ends before the next begins, so one connection is enough; opening one per call would give
    // 100.
    const std::size_t before = server().connectionsAccepted();
    for (int i = 0; i < 100; ++i) {
        const auto outcome = run(network.apiRequest<ConfigResponse>(Route::config(ConfigForm("4.2.0"))));
        ASSERT_FALSE(outcome.failed()) << i << ": " << outcome.error().what();
    }
    EXPECT_EQ(server().connectionsAccepted() - before, 1u);
    EXPECT_EQ(count("/kestrova.mobile.v1/MobileService/Config"), 100u);
}

TEST_F(NetworkServerTest, CancellingBeforeTheAnswerDeliversNothing) {
    const auto network = makeNetwork();
    platformserver::Fault slow;
    slow.path = kProbe;
    // The delay is far longer than the test needs, so the answer cannot overtake the cancellation.
    slow.delay = std::chrono::milliseconds(20000);
    server().injectFault(slow);

    // Counts values and completions together, so a delivery of either kind makes the final check
    // fail. It is atomic in case a callback runs on another thread.
    std::atomic<int> events{0};
    auto subscription = network.requestRoute(rpc(kProbe))
                            .sink([&](reactive::Completion<NetworkError>) { ++events; }, [&](Response) { ++events; });
    // Waits until the request has reached the server, so that a call under way is cancelled and
    // not one still to be sent.
    ASSERT_TRUE(server().waitForArrivals(kProbe, 1, std::chrono::seconds(10)));
    subscription.cancel();

    // Later calls on the same client go through while the cancelled one stays silent.
    server().injectFault(answer(kProbe, 200, R"({"count":3})"));
    EXPECT_EQ(run(network.apiRequest<Counted>(rpc(kProbe))).values.at(0).count, 3);
    // Runs whatever is still queued, so that a late delivery would be counted before the check.
    mainQueue.runUntilIdle();
    EXPECT_EQ(events.load(), 0);
}

TEST(NetworkErrorEquality, ByCaseAndForStatusCodesByResponse) {
    coding::JSONDecoder decoder;
    // Makes a failure from a real decoding error. JSON that decodes after all throws instead, so a
    // badly chosen sample cannot go unnoticed.
    auto failOf = [&](const char* json) {
        try {
            decoder.decode<Counted>(std::string(json));
        } catch (const coding::DecodingError& e) {
            return DecodingFail(e, "/a");
        }
        throw std::logic_error("decoded");
    };
    // One is a missing key and the other a wrong type, yet they are equal: for decoding failures
    // the case alone counts. The underlying errors below likewise differ only in their message.
    EXPECT_EQ(NetworkError::decodingFailed(failOf("{}")), NetworkError::decodingFailed(failOf(R"({"count":"x"})")));
    EXPECT_EQ(NetworkError::underlying(foundation::AnyError(std::runtime_error("a"))),
              NetworkError::underlying(foundation::AnyError(std::runtime_error("b"))));
    EXPECT_EQ(NetworkError::unknown(), NetworkError::unknown());
    EXPECT_NE(NetworkError::unknown(), NetworkError::underlying(foundation::AnyError()));

    // Both a and b hold this same object, so their status codes, 404 and 500, are the only
    // difference between them.
    auto http404 = std::make_shared<const http::Response>(
        http::Response{404, {}, {}, *foundation::URL::fromString("http://127.0.0.1/a")});
    const Response a(404, foundation::Data::fromString("x"), std::nullopt, http404);
    const Response b(500, foundation::Data::fromString("x"), std::nullopt, http404);
    EXPECT_EQ(NetworkError::invalidStatusCode(a), NetworkError::invalidStatusCode(a));
    EXPECT_NE(NetworkError::invalidStatusCode(a), NetworkError::invalidStatusCode(b));
    // The HTTP answers compare as objects: an equal copy is another answer.
    const Response copy(404, foundation::Data::fromString("x"), std::nullopt,
                        std::make_shared<const http::Response>(*http404));
    EXPECT_NE(a, copy);
    EXPECT_EQ(DecodingFail::listText({}), "[]");
}

TEST(AsyncBridge, ReturnsTheFirstValueOrThrows) {
    // This publisher finishes without a value, so there is nothing to return.
    EXPECT_THROW(kestrova::async(reactive::Empty<int, NetworkError>().eraseToAnyPublisher()), AsyncError);
    // EXPECT_THROW checks only the type, so the call is repeated to read the code from the caught
    // error.
    try {
        kestrova::async(reactive::Empty<int, NetworkError>().eraseToAnyPublisher());
    } catch (const AsyncError& error) {
        EXPECT_EQ(error.code(), AsyncError::Code::finishedWithoutValue);
    }
    // The publisher emits 1 and then 2; the first value is returned and the second is ignored.
    EXPECT_EQ(kestrova::async(reactive::Just(1).append(2).setFailureType<NetworkError>()), 1);
    // A failure of the publisher comes out as its own error type, not wrapped in AsyncError.
    EXPECT_THROW(kestrova::async(reactive::Fail<int, NetworkError>(NetworkError::unknown()).eraseToAnyPublisher()),
                 NetworkError);
}
