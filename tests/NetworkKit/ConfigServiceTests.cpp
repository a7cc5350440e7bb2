/*
 * Checks the version check, the stored country code and the saving of push tokens. Record tests
 * compare requests and decode samples, and fixture tests run ConfigService against a local server,
 * first with its seeded versions and then with injected answers. The country code is state kept
 * between calls: a good answer replaces or empties it, a failed one leaves it alone, so the order
 * of the calls in a test matters. The mock is shown to give fixed results without any request.
 */
#include <nlohmann/json.hpp>

#include "NetworkKit/ConfigService.h"
#include "tests/support/NetworkServerFixture.h"

using namespace kestrova;
using VersionStatus = ConfigResponse::VersionStatus;

namespace {

constexpr const char* kConfigPath = "/kestrova.mobile.v1/MobileService/Config";
constexpr const char* kSavePushTokenPath = "/kestrova.mobile.v1/MobileService/SavePushToken";
constexpr const char* kJsonpb = "application/vnd.kestrova.v1+jsonpb";

// The default media type is the one the service accepts, so a row that wants a failure for that
// reason passes another one explicitly.
platformserver::Fault configAnswer(const std::string& path, int status, std::string body,
                             std::optional<std::string> contentType = kJsonpb) {
    platformserver::Fault fault;
    fault.path = path;
    fault.status = status;
    fault.body = std::move(body);
    // An answer with an empty body gets no content type. The body was assigned just above, so
    // reading through the optional is valid.
    if (!fault.body->empty()) fault.contentType = std::move(contentType);
    return fault;
}

class ConfigServiceTest : public testsupport::NetworkServerTest {
protected:
    ConfigService service = ConfigService::live(makeNetwork());

    // Runs one version check and expects it to finish with a single value and no error, which also
    // holds for calls whose request failed.
    VersionStatus check(const std::string& version) {
        const auto outcome = run(service.config(ConfigForm(version)));
        EXPECT_TRUE(outcome.done() && !outcome.failed());
        EXPECT_EQ(outcome.values.size(), 1u);
        // The expectations above do not stop the method, so front() needs this guard. The fallback
        // equals a legitimate result; a missing value shows up through the size check, not through
        // the status.
        return outcome.values.empty() ? VersionStatus::updateToDate : outcome.values.front();
    }
};

}  // namespace

TEST(ConfigRecords, RoutesAndBodies) {
    const auto config = Route::config(ConfigForm("3.2.1"));
    EXPECT_EQ(config.base().kind(), Route::Base::Kind::apiGateway);
    EXPECT_EQ(config.path(), kConfigPath);
    EXPECT_EQ(config.method(), "POST");
    EXPECT_EQ(config.redirect(), RedirectHandler::follow);
    const auto request = config.asURLRequest();
    // Compared as text, so the keys must be written in this order.
    EXPECT_EQ(request.body.toString(), R"({"os":2,"app_version":"3.2.1"})");
    EXPECT_EQ(request.headers.value("Accept"), kJsonpb);

    const auto push = Route::savePushToken(SavePushTokenForm("3.2.1", "0a1b"));
    EXPECT_EQ(push.path(), kSavePushTokenPath);
    EXPECT_EQ(push.method(), "POST");
    EXPECT_EQ(push.asURLRequest().body.toString(), R"({"os":2,"app_version":"3.2.1","token":"0a1b"})");
    EXPECT_EQ(push.asURLRequest().headers.value("Accept"), kJsonpb);
}

TEST(ConfigRecords, VersionStatusTable) {
    coding::JSONDecoder decoder;
    decoder.keyDecodingStrategy = coding::KeyDecodingStrategy::convertFromSnakeCase();
    // A null country code is accepted and leaves the field empty.
    EXPECT_EQ(decoder.decode<ConfigResponse>(std::string(
                  R"({"version_status":"VERSION_STATUS_UPDATE_AVAILABLE","geoip_country_code":null})")),
              (ConfigResponse{VersionStatus::updateAvailable, std::nullopt}));
    EXPECT_EQ(coding::caseForRawValue(kVersionStatusCases, std::string_view("VERSION_STATUS_UP_TO_DATE")),
              VersionStatus::updateToDate);
    // The lookup is case-sensitive and gives no value for a text outside the table.
    EXPECT_EQ(coding::caseForRawValue(kVersionStatusCases, std::string_view("version_status_up_to_date")),
              std::nullopt);
    // Unlike the country code, the version status must be present, not null and one of the known
    // texts; otherwise the whole answer is rejected.
    for (const char* bad : {R"({"version_status":"VERSION_STATUS_UNSPECIFIED"})", R"({"geoip_country_code":"FR"})",
                            R"({"version_status":null})"}) {
        EXPECT_THROW(decoder.decode<ConfigResponse>(std::string(bad)), coding::DecodingError) << bad;
    }
}

TEST_F(ConfigServiceTest, EachVersionStatusAndTheStoredCountryCode) {
    // Reading the country code only looks at the store. Before the first check it is empty, and
    // asking for it sends no request.
    EXPECT_EQ(service.getCountryIsoCode(), std::nullopt);
    EXPECT_EQ(count(kConfigPath), 0u);

    // The server's seed: latest 4.2.0, minimum 4.0.0, located in FR.
    EXPECT_EQ(check("3.2.1"), VersionStatus::updateRequired);
    EXPECT_EQ(service.getCountryIsoCode(), "FR");
    const auto sent = server().requests(kConfigPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(nlohmann::json::parse(sent[0].body), (nlohmann::json{{"os", 2}, {"app_version", "3.2.1"}}));
    EXPECT_EQ(sent[0].header("Accept"), kJsonpb);

    EXPECT_EQ(check("4.1.0"), VersionStatus::updateAvailable);
    EXPECT_EQ(check("4.2.0"), VersionStatus::updateToDate);
    EXPECT_EQ(service.getCountryIsoCode(), "FR");

    // An answer without a country code empties the store.
    server().injectFault(configAnswer(kConfigPath, 200, R"({"version_status":"VERSION_STATUS_UP_TO_DATE"})"));
    EXPECT_EQ(check("4.2.0"), VersionStatus::updateToDate);
    EXPECT_EQ(service.getCountryIsoCode(), std::nullopt);

    // The same 4.2.0 now counts as outdated, so the status comes from the answer and not from a
    // comparison in the app. The new code also fills the store that was just emptied.
    server().injectFault(configAnswer(kConfigPath, 200, R"({"version_status":"VERSION_STATUS_UPDATE_AVAILABLE","geoip_country_code":"DE"})"));
    EXPECT_EQ(check("4.2.0"), VersionStatus::updateAvailable);
    EXPECT_EQ(service.getCountryIsoCode(), "DE");
}

TEST_F(ConfigServiceTest, AFailureCountsAsUpToDateAndKeepsTheCountryCode) {
    // Sets a starting point that differs from every expected result: the status must change from
    // updateRequired to updateToDate, while FR must stay although most of the bodies below carry
    // DE.
    ASSERT_EQ(check("3.2.1"), VersionStatus::updateRequired);
    ASSERT_EQ(service.getCountryIsoCode(), "FR");

    // A valid body that would require an update and store DE. Used with a status of 500 or another
    // media type, it shows that those alone are enough to reject the answer.
    const std::string required = R"({"version_status":"VERSION_STATUS_UPDATE_REQUIRED","geoip_country_code":"DE"})";
    struct Case {
        const char* name;
        platformserver::Fault fault;
    };
    platformserver::Fault cut;
    cut.path = kConfigPath;
    cut.cutConnection = true;
    const std::vector<Case> cases = {
        {"status text outside the table",
         configAnswer(kConfigPath, 200, R"({"version_status":"VERSION_STATUS_UNSPECIFIED","geoip_country_code":"DE"})")},
        {"refused", configAnswer(kConfigPath, 500, required)},
        {"plain JSON media type", configAnswer(kConfigPath, 200, required, "application/json")},
        {"no version status", configAnswer(kConfigPath, 200, R"({"geoip_country_code":"DE"})")},
        {"not JSON", configAnswer(kConfigPath, 200, "<html>DE</html>")},
        {"empty body", configAnswer(kConfigPath, 200, "")},
        {"connection cut", cut},
    };
    // After each failure the caller sees a normal value and not an error, so a broken answer does
    // not force an update.
    for (const auto& c : cases) {
        server().injectFault(c.fault);
        EXPECT_EQ(check("3.2.1"), VersionStatus::updateToDate) << c.name;
        EXPECT_EQ(service.getCountryIsoCode(), "FR") << c.name;
    }
    // One call for the starting point and one per case, 1 + 7 = 8, so no failure is retried, not
    // even the cut connection.
    EXPECT_EQ(count(kConfigPath), 1 + cases.size());
}

TEST_F(ConfigServiceTest, SavePushToken) {
    const auto saved = run(service.savePushToken(SavePushTokenForm("3.2.1", "00ff10")));
    ASSERT_TRUE(saved.done());
    EXPECT_FALSE(saved.failed());
    EXPECT_EQ(saved.values.size(), 1u);
    EXPECT_EQ(server().pushTokens(), std::vector<std::string>{"00ff10"});
    const auto sent = server().requests(kSavePushTokenPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(sent[0].body),
              (nlohmann::json{{"os", 2}, {"app_version", "3.2.1"}, {"token", "00ff10"}}));

    // An answer without a body or content type still counts as saved.
    server().injectFault(configAnswer(kSavePushTokenPath, 204, ""));
    const auto empty = run(service.savePushToken(SavePushTokenForm("3.2.1", "00ff11")));
    EXPECT_TRUE(empty.done() && !empty.failed());
    EXPECT_EQ(empty.values.size(), 1u);

    // The second answer has status 200 and fails only through its media type.
    for (const auto& fault : {configAnswer(kSavePushTokenPath, 400, R"({"code":3})"),
                              configAnswer(kSavePushTokenPath, 200, "{}", "application/json")}) {
        server().injectFault(fault);
        const auto failed = run(service.savePushToken(SavePushTokenForm("3.2.1", "00ff12")));
        ASSERT_TRUE(failed.failed()) << fault.status.value_or(0);
        EXPECT_EQ(failed.error(), SavePushTokenError::unknown);
        EXPECT_TRUE(failed.values.empty());
    }
    // Two successful calls and two refused ones, each sent once.
    EXPECT_EQ(count(kSavePushTokenPath), 4u);
}

TEST_F(ConfigServiceTest, MockPublishesTheGivenResults) {
    // The push result here is a failure, so the mock must deliver it as an error and not as a
    // value; the second mock covers the success.
    const auto mock = ConfigService::mock("IT", VersionStatus::updateAvailable,
                                          reactive::Result<reactive::Unit, SavePushTokenError>::failure(SavePushTokenError::unknown));
    EXPECT_EQ(mock.getCountryIsoCode(), "IT");
    const auto status = run(mock.config(ConfigForm("1.0")));
    EXPECT_EQ(status.values, std::vector<VersionStatus>{VersionStatus::updateAvailable});
    EXPECT_TRUE(status.done());
    const auto push = run(mock.savePushToken(SavePushTokenForm("1.0", "t")));
    ASSERT_TRUE(push.failed());
    EXPECT_EQ(push.error(), SavePushTokenError::unknown);

    const auto ok = ConfigService::mock(std::nullopt, VersionStatus::updateRequired,
                                        reactive::Result<reactive::Unit, SavePushTokenError>::success(reactive::Unit{}));
    EXPECT_EQ(ok.getCountryIsoCode(), std::nullopt);
    EXPECT_EQ(run(ok.savePushToken(SavePushTokenForm("1.0", "t"))).values.size(), 1u);
    // Neither mock may touch the server, whichever result it was given.
    EXPECT_EQ(count(kConfigPath) + count(kSavePushTokenPath), 0u);
}
