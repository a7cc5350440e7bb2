/*
 * Checks how a route becomes a URL request, without sending anything. Each test builds a `Route`
 * from a base, a path and a task, turns it into a request with `asURLRequest`, and compares the
 * URL, headers and body with exact text. The small forms feed the JSON and form encoders with the
 * value kinds that need care: dates, absent values, lists and NaN. The current environment is
 * global, so the fixture puts it back to production around each test. The last parts cover the
 * user agent and the introspection header.
 */
#include <cmath>
#include <cstdlib>
#include <optional>

#include <gtest/gtest.h>

#include "NetworkKit/EmptyForm.h"
#include "NetworkKit/HTTPHeaderValues.h"
#include "NetworkKit/JSONParameterEncoder.h"
#include "NetworkKit/NetworkConfiguration.h"
#include "NetworkKit/Route.h"
#include "NetworkKit/URLEncodedFormParameterEncoder.h"
#include "clients/Configuration/NetworkEnvironment.h"
#include "platform/foundation/Date.h"

using namespace kestrova;
namespace ne = kestrova::network_environment;

namespace {

// The two-word keys show whether an encoder converts names, and `note` shows that an absent value
// leaves its key out instead of writing null.
struct VersionForm {
    std::string appVersion;
    foundation::Date sentAt;
    std::optional<std::string> note;
    void encode(coding::Encoder& encoder) const {
        auto c = encoder.container();
        c.encode("appVersion", appVersion);
        c.encode("sentAt", sentAt);
        c.encodeIfPresent("note", note);
    }
};

// Used with NaN, which JSON has no way to write.
struct Ratio {
    double value;
    void encode(coding::Encoder& encoder) const { encoder.container().encode("value", value); }
};

// One field for each kind of value the form encoder has to write: text, list, boolean and number.
struct SearchForm {
    std::string query;
    std::vector<std::string> tags;
    bool remote;
    int page;
    void encode(coding::Encoder& encoder) const {
        auto c = encoder.container();
        c.encode("query", query);
        c.encode("tags", tags);
        c.encode("remote", remote);
        c.encode("page", page);
    }
};

// The result is dereferenced without a check, so pass only text that parses as a URL.
foundation::URL url(const char* text) { return *foundation::URL::fromString(text); }

// Redirects are always followed here; a test of the other choice has to build its `Route`
// directly.
Route route(Route::Base base, std::string path, HttpTask task = HttpTask::requestPlain(),
            std::optional<http::HTTPHeaders> headers = std::nullopt, std::string method = HTTPMethod::post) {
    return Route(std::move(base), std::move(path), std::move(method), std::move(headers), std::move(task),
                 RedirectHandler::follow);
}

// Routes read the real environment roots: no platform override, production unless switched.
class RouteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The value is copied into a string because the pointer from `getenv` may no longer be
        // valid once the variable is removed.
        if (const char* value = std::getenv("KESTROVA_PLATFORM_URL")) saved_ = value;
        ::unsetenv("KESTROVA_PLATFORM_URL");
        NetworkKit::setEnvironment(NetworkEnvironment::production);
    }
    void TearDown() override {
        // The variable is set again only if it existed before, even if it was empty; one that was
        // absent stays absent.
        if (saved_) ::setenv("KESTROVA_PLATFORM_URL", saved_->c_str(), 1);
        NetworkKit::setEnvironment(NetworkEnvironment::production);
    }
    std::optional<std::string> saved_;
};

}  // namespace

TEST_F(RouteTest, UrlsAreFormedPerBaseAndFollowTheCurrentEnvironment) {
    // A full URL is used as it stands, with its query, and the path given next to it is dropped.
    const auto full = route(Route::Base::full(url("https://example.test/a/b?x=1")), "/ignored").asURLRequest();
    EXPECT_EQ(full.url.absoluteString(), "https://example.test/a/b?x=1");

    EXPECT_EQ(route(Route::Base::thirdParty(url("https://suggest.test")), "/v1/companies/suggest")
                  .asURLRequest().url.absoluteString(),
              "https://suggest.test/v1/companies/suggest");
    // This path has no leading slash, and one is put between the base and the path.
    EXPECT_EQ(route(Route::Base::unleash(), "proxy/client/metrics").asURLRequest().url.absoluteString(),
              ne::unleashBaseURL(NetworkEnvironment::production).absoluteString() + "/proxy/client/metrics");

    // The same `Route` object is converted twice, before and after the switch. The host changes,
    // so the base is resolved at each `asURLRequest` and not when the route is built.
    const auto feed = route(Route::Base::apiGateway(), "/kestrova.mobile.v1/MobileService/GetAdFeed");
    const auto production = feed.asURLRequest().url;
    EXPECT_EQ(production.absoluteString(), ne::apiGateway(NetworkEnvironment::production).absoluteString() +
                                               "/kestrova.mobile.v1/MobileService/GetAdFeed");
    NetworkKit::setEnvironment(NetworkEnvironment::staging);
    const auto staging = feed.asURLRequest().url;
    EXPECT_EQ(staging.host(), ne::apiGateway(NetworkEnvironment::staging).host());
    EXPECT_NE(staging.host(), production.host());
    // The base has a path of its own, `/api/mobile`, which stays in front of the route's path.
    EXPECT_EQ(route(Route::Base::monolith(), "/v3/token_to_session").asURLRequest().url.path(),
              "/api/mobile/v3/token_to_session");
}

TEST_F(RouteTest, RequestCarriesMethodTimeoutHeadersAndRedirectChoice) {
    Route plain(Route::Base::connect(), "/oauth2/v1/userinfo", HTTPMethod::get, std::nullopt, HttpTask::requestPlain(),
                RedirectHandler::doNotFollow);
    auto request = plain.asURLRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.timeoutInterval, 60.0);
    EXPECT_FALSE(request.followRedirects);
    // A route with no headers and no parameters adds none of its own.
    EXPECT_TRUE(request.headers.empty());
    EXPECT_TRUE(request.body.empty());

    // For an upload the request has an empty body and no Content-Type: the file is not copied in,
    // and no type is derived from `.pdf`.
    auto upload = route(Route::Base::apiGateway(), "/x", HttpTask::uploadFile(foundation::URL::fileURLWithPath("/tmp/cv.pdf")))
                      .asURLRequest();
    EXPECT_TRUE(upload.body.empty());
    EXPECT_FALSE(upload.headers.contains("Content-Type"));
}

TEST_F(RouteTest, JsonEncodersWriteBodyKeysDatesAndContentType) {
    const auto empty = route(Route::Base::apiGateway(), "/x",
                             HttpTask::requestEncodable(EmptyForm{}, JSONParameterEncoder::defaultSnakeCaseEncoder()))
                           .asURLRequest();
    EXPECT_EQ(empty.body.toString(), "{}");
    EXPECT_EQ(empty.headers.fields(), (std::vector<http::HTTPHeaders::Field>{{"Content-Type", "application/json"}}));

    // 1680674828 seconds after 1970 is 2023-04-05 06:07:08 UTC, so both encoders must write that
    // time with a `Z` and no fraction. They differ in the keys: the first turns `appVersion` into
    // `app_version`, the second keeps it.
    const VersionForm form{"3.2.1", foundation::Date::fromTimeIntervalSince1970(1680674828), std::nullopt};
    const auto snake = route(Route::Base::apiGateway(), "/x",
                             HttpTask::requestEncodable(form, JSONParameterEncoder::defaultSnakeCaseEncoder()))
                           .asURLRequest();
    EXPECT_EQ(snake.body.toString(), R"({"app_version":"3.2.1","sent_at":"2023-04-05T06:07:08Z"})");
    const auto plain = route(Route::Base::unleash(), "proxy/client/metrics",
                             HttpTask::requestEncodable(form, JSONParameterEncoder::RFC3339DateTime()))
                           .asURLRequest();
    EXPECT_EQ(plain.body.toString(), R"({"appVersion":"3.2.1","sentAt":"2023-04-05T06:07:08Z"})");

    const auto jsonpb = route(Route::Base::apiGateway(), "/x",
                              HttpTask::requestEncodable(EmptyForm{}, JSONParameterEncoder::defaultSnakeCaseEncoder()),
                              http::HTTPHeaders{contentTypeJsonpbHeader()})
                            .asURLRequest();
    // A Content-Type given by the route wins over the encoder's `application/json`, and there is
    // exactly one value, not two. The lower-case name shows that the lookup ignores case.
    EXPECT_EQ(jsonpb.headers.values("content-type"), std::vector<std::string>{"application/vnd.kestrova.v1+jsonpb"});
}

TEST_F(RouteTest, EncoderFailureIsTheConversionFailure) {
    // Building the route does not encode anything yet; the error comes out of `asURLRequest`, so
    // that is where callers must be ready for it.
    const auto broken = route(Route::Base::apiGateway(), "/x",
                              HttpTask::requestEncodable(Ratio{std::nan("")}, JSONParameterEncoder::defaultSnakeCaseEncoder()));
    EXPECT_THROW(broken.asURLRequest(), ParameterEncodingError);
}

// The same form gives the same text for both methods, and only its place differs. For GET it
// follows the existing `lang=fr` after an `&` and the body stays empty; for POST it is the body
// and the URL is unchanged. A space becomes `%20`, the `&` inside a value `%26`, and a list
// repeats its key with `[]`, so two tags give `tags%5B%5D` twice.
TEST_F(RouteTest, FormEncoderUsesQueryForGetAndBodyOtherwise) {
    const SearchForm form{"data & ai", {"a", "b"}, true, 2};
    auto encoder = std::make_shared<URLEncodedFormParameterEncoder>();
    const auto get = route(Route::Base::full(url("https://example.test/search?lang=fr")), "",
                           HttpTask::requestEncodable(form, encoder), std::nullopt, HTTPMethod::get)
                         .asURLRequest();
    EXPECT_EQ(get.url.absoluteString(),
              "https://example.test/search?lang=fr&query=data%20%26%20ai&tags%5B%5D=a&tags%5B%5D=b&remote=true&page=2");
    EXPECT_TRUE(get.body.empty());

    const auto post = route(Route::Base::full(url("https://example.test/form")), "",
                            HttpTask::requestEncodable(form, encoder))
                          .asURLRequest();
    EXPECT_EQ(post.url.absoluteString(), "https://example.test/form");
    EXPECT_EQ(post.body.toString(), "query=data%20%26%20ai&tags%5B%5D=a&tags%5B%5D=b&remote=true&page=2");
    EXPECT_EQ(post.headers.value("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
}

TEST(HeaderValues, JsonpbHeadersAndUserAgentText) {
    EXPECT_EQ(acceptJsonpbHeader(), (http::HTTPHeaders::Field{"Accept", "application/vnd.kestrova.v1+jsonpb"}));
    EXPECT_EQ(contentTypeJsonpbHeader(),
              (http::HTTPHeaders::Field{"Content-Type", "application/vnd.kestrova.v1+jsonpb"}));

    foundation::PropertyListDictionary info{{"CFBundleShortVersionString", foundation::PropertyList("2.4.0")}};
    // The version is a number here, not a string, so it is treated like a missing one and gives
    // "Unknown".
    foundation::PropertyListDictionary numeric{{"CFBundleShortVersionString", foundation::PropertyList(24)}};
    struct Case {
        std::optional<std::string> identifier;
        std::optional<foundation::PropertyListDictionary> info;
        const char* expected;
    } cases[] = {
        {"com.example.app", info, "com.example.app/2.4.0-iOS/16.1.0"},
        {std::nullopt, info, "Unknown/2.4.0-iOS/16.1.0"},
        {"com.example.app", std::nullopt, "com.example.app/Unknown-iOS/16.1.0"},
        {"com.example.app", foundation::PropertyListDictionary{}, "com.example.app/Unknown-iOS/16.1.0"},
        {"com.example.app", numeric, "com.example.app/Unknown-iOS/16.1.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(makeUserAgent(c.identifier, c.info, "16.1.0"), c.expected);
    // The real values depend on the process that runs the tests, so only the header's name and the
    // fixed middle part are checked.
    EXPECT_EQ(userAgent().first, "User-Agent");
    EXPECT_NE(userAgent().second.find("-iOS/"), std::string::npos);
}

// The first call fixes the header for the rest of the process, so this test needs to make that
// first call itself, under staging. An earlier call under production would have fixed the other
// credentials.
TEST_F(RouteTest, IntrospectionHeaderKeepsTheCredentialsOfItsFirstUse) {
    NetworkKit::setEnvironment(NetworkEnvironment::staging);
    const auto header = bearerConnectClientId();
    NetworkKit::setEnvironment(NetworkEnvironment::production);
    EXPECT_EQ(bearerConnectClientId(), header);
    ASSERT_EQ(header.first, "Authorization");
    // `rfind` with position 0 only tests the start of the text. "Bearer " has 7 characters, so
    // `substr(7)` is the Base64 part, which decodes to the client id, a colon and the secret.
    ASSERT_EQ(header.second.rfind("Bearer ", 0), 0u);
    const auto decoded = foundation::Data::fromBase64(header.second.substr(7));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->toString(), ne::connectClientId(NetworkEnvironment::staging) + ":" +
                                       ne::connectClientSecret(NetworkEnvironment::staging));
}
