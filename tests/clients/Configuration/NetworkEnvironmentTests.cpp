/*
 * Checks the addresses and credentials of each network environment, and the settings file that
 * supplies the connect client secrets. Credentials are tested by length and alphabet, so their
 * values do not appear here. KESTROVA_PLATFORM_URL redirects the base addresses and
 * KESTROVA_SETTINGS chooses the settings file. Both are process-wide, so the tests that set them
 * also unset them, and the shared settings need an explicit reload after a change.
 */
#include "clients/Configuration/Constant.h"
#include "clients/Configuration/DeploymentSettings.h"
#include "clients/Configuration/NetworkEnvironment.h"

#include <cstdlib>
#include <fstream>
#include <algorithm>
#include <cctype>

#include <gtest/gtest.h>

#include "tests/support/TempHome.h"

using namespace kestrova;
namespace ne = kestrova::network_environment;

TEST(NetworkEnvironment, RawValuesAreExactAndOrdered) {
    EXPECT_EQ(ne::fromRawValue("staging"), NetworkEnvironment::staging);
    EXPECT_EQ(ne::fromRawValue("production"), NetworkEnvironment::production);
    // Matching is exact: a capital letter, a short form or empty text gives no environment.
    for (const char* bad : {"Staging", "Production", "prod", ""}) EXPECT_EQ(ne::fromRawValue(bad), std::nullopt) << bad;
    EXPECT_EQ(ne::allCases[0], NetworkEnvironment::staging);
    EXPECT_EQ(ne::allCases[1], NetworkEnvironment::production);
    EXPECT_EQ(Constant::appGroupIdentifier, "group.com.kestrova.app");
}

// The override is removed first, since it would give both environments the same plain http
// addresses and break the https and difference checks.
TEST(NetworkEnvironment, FactsKeepTheirFormsAndDifferBetweenEnvironments) {
    ::unsetenv("KESTROVA_PLATFORM_URL");
    auto all = [](const std::string& s, size_t n, auto pred) {
        return s.size() == n && std::all_of(s.begin(), s.end(), [&](char c) { return pred(c); });
    };
    // The cast matters because the character functions are undefined for negative char values.
    auto alnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    // Only lowercase hexadecimal letters are accepted.
    auto hex = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f'); };
    auto uuid = [&](const std::string& s) {
        // The length test comes first, so the fixed positions are valid to read. The hyphens are
        // erased from the back, 23 down to 8, so that no erasure shifts a position still to be
        // used; 36 characters minus 4 leaves the 32 digits.
        return s.size() == 36 && s[8] == '-' && s[13] == '-' && s[18] == '-' && s[23] == '-' &&
               all(std::string(s).erase(23, 1).erase(18, 1).erase(13, 1).erase(8, 1), 32, hex);
    };
    for (auto env : ne::allCases) {
        for (const auto& url : {ne::connectBaseURL(env), ne::apiGateway(env), ne::innovationToolsURL(env),
                                ne::unleashBaseURL(env)}) {
            EXPECT_EQ(url.scheme(), "https");
            EXPECT_EQ(url.percentEncodedPath(), "");
            EXPECT_EQ(url.query(), std::nullopt);
        }
        // The base already ends in /api/mobile and the component starts with a slash, yet the
        // joined path has just one slash between them.
        EXPECT_EQ(ne::kestrovaMobileBaseURL(env).appendingPathComponent("/v3/token_to_session").path(),
                  "/api/mobile/v3/token_to_session");
        // The leading dot is the cookie form that covers subdomains.
        EXPECT_EQ(ne::domain(env).front(), '.');
        EXPECT_TRUE(uuid(ne::connectClientId(env)));
        EXPECT_TRUE(all(ne::connectClientSecret(env), 32, alnum)) << "from the shipped settings file";
        EXPECT_TRUE(all(ne::kestrovaClientId(env), 64, hex));
        EXPECT_TRUE(all(ne::kestrovaClientSecret(env), 64, hex));
    }
    auto s = NetworkEnvironment::staging, p = NetworkEnvironment::production;
    EXPECT_NE(ne::connectBaseURL(s), ne::connectBaseURL(p));
    EXPECT_NE(ne::apiGateway(s), ne::apiGateway(p));
    EXPECT_NE(ne::kestrovaMobileBaseURL(s), ne::kestrovaMobileBaseURL(p));
    EXPECT_NE(ne::innovationToolsURL(s), ne::innovationToolsURL(p));
    EXPECT_NE(ne::unleashBaseURL(s), ne::unleashBaseURL(p));
    EXPECT_NE(ne::connectClientId(s), ne::connectClientId(p));
    EXPECT_NE(ne::connectClientSecret(s), ne::connectClientSecret(p));
}

TEST(NetworkEnvironment, PlatformOverridePointsEveryBaseAtOneServer) {
    ::setenv("KESTROVA_PLATFORM_URL", "http://127.0.0.1:4567/", 1);
    for (auto env : ne::allCases) {
        // The trailing slash of the override is dropped, so paths can be appended without doubling
        // it.
        EXPECT_EQ(ne::apiGateway(env).absoluteString(), "http://127.0.0.1:4567");
        EXPECT_EQ(ne::connectBaseURL(env).absoluteString(), "http://127.0.0.1:4567");
        EXPECT_EQ(ne::kestrovaMobileBaseURL(env).absoluteString(), "http://127.0.0.1:4567/api/mobile");
        // Under the override the domain is the bare host, without the port or the leading dot.
        EXPECT_EQ(ne::domain(env), "127.0.0.1");
    }
    ::unsetenv("KESTROVA_PLATFORM_URL");
}

TEST(DeploymentSettings, ReadsAChosenFileAndRejectsABadOne) {
    testsupport::TempHome home;
    auto good = home.path() / "good.json";
    std::ofstream(good) << R"({"connect.staging.clientSecret": "abc"})";
    EXPECT_EQ(DeploymentSettings::load(good.string()).value("connect.staging.clientSecret"), "abc");
    EXPECT_EQ(DeploymentSettings::load(good.string()).value("missing"), std::nullopt);

    auto bad = home.path() / "bad.json";
    // The file is valid JSON, but its value is a number where text is required, so the whole load
    // fails.
    std::ofstream(bad) << R"({"key": 5})";
    EXPECT_THROW(DeploymentSettings::load(bad.string()), std::runtime_error);
    EXPECT_THROW(DeploymentSettings::load((home.path() / "absent.json").string()), std::runtime_error);

    ::setenv("KESTROVA_SETTINGS", good.c_str(), 1);
    // The shared settings are kept in memory, so changing the variable alone has no effect until
    // they are reloaded.
    DeploymentSettings::reloadShared();
    EXPECT_EQ(ne::connectClientSecret(NetworkEnvironment::staging), "abc");
    ::unsetenv("KESTROVA_SETTINGS");
    // Puts the default settings back for later tests. The check after it shows that the chosen
    // file is no longer used.
    DeploymentSettings::reloadShared();
    EXPECT_NE(ne::connectClientSecret(NetworkEnvironment::staging), "abc");
}
