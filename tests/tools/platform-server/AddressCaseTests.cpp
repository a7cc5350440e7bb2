// An address names one account in whatever case she types it: the sign-up's "already used", the
// e-mail check, connection info, the sign-in page, the token endpoint and the admin controls all
// find the account, which keeps its address as it was typed at its sign-up. A seed that holds one
// address twice stops the server; a state folder an older server left with two accounts that
// differ only in case keeps both.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/TempHome.h"
#include "tests/tools/platform-server/ServerClient.h"
#include "tools/platform-server/StateStore.h"

namespace platformserver::test {
namespace {

using nlohmann::json;

constexpr const char* kCaseSignUp = "/kestrova.mobile.v1/MobileService/SignUp";
constexpr const char* kCaseEmailLookup = "/kestrova.mobile.v1/MobileService/EmailLookup";
constexpr const char* kCaseConnectionInfo = "/kestrova.mobile.v1/MobileService/GetConnectionInfo";
constexpr const char* kCaseToken = "/oauth2/v1/token";
constexpr const char* kCaseConfirm = "/_admin/accounts/confirm";
constexpr const char* kSelfTaught = "2876";
// Mixed case on purpose: an answer that gives this spelling back for another one typed shows that
// the address comes from the account, not from the request.
constexpr const char* kZoe = "Zoe.Mercier@ec-nantes.test";
constexpr const char* kZoePassword = "Zoe-Mercier-Student-2026";

// Token endpoint and sign-in page calls by address.
class AddressCalls {
public:
    // Keeps a reference only, so the client must outlive this object.
    explicit AddressCalls(ServerClient& client) : client_(client) {}

    // Only the address and the password vary between calls; the other fields are fixed, so two
    // sign-ups that answer differently do so because of those two or of the accounts already
    // there.
    Answer signUp(const std::string& email, const std::string& password) {
        return client_.post(kCaseSignUp, withClientKeys({{"email", email},
                                                          {"password", password},
                                                          {"first_name", "Zoé"},
                                                          {"last_name", "Mercier"},
                                                          {"year_of_graduation", 2027},
                                                          {"terms_of_service", "1"},
                                                          {"school_id", kSelfTaught},
                                                          {"course_ids", json::array()},
                                                          {"curriculum_ids", json::array()},
                                                          {"study_level_id", "8d4e5f6a-7b8c-4d9e-8f0a-2b3c4d5e6f04"}}));
    }
    Answer passwordGrant(const std::string& email, const std::string& password) {
        return client_.post(kCaseToken, withClient({{"grant_type", "password"}, {"username", email}, {"password", password}}));
    }
    // The app's sign-in page, filled in and sent: the code its redirect carries, empty when refused.
    std::string signInPageCode(const std::string& email, const std::string& password) {
        // The form body is written by hand, so the address and password are percent-encoded: a raw
        // "&" or "+" in them would change the fields. The redirect address is already encoded here
        // and is compared in its plain form below.
        const Answer page = client_.post(
            "/",
            "client_id=" + kStagingClient["client_id"].get<std::string>() +
                "&redirect_uri=kestrova%3A%2F%2Fconnect_signin&state=S&response_type=code&email=" +
                httplib::detail::encode_query_param(email) + "&password=" + httplib::detail::encode_query_param(password),
            "application/x-www-form-urlencoded");
        const std::string location = page.header("Location");
        const std::string prefix = "kestrova://connect_signin?code=";
        // Only a redirect to the app's own address with a code counts as signed in; any other
        // status or location gives the empty string.
        if (page.status != 302 || location.rfind(prefix, 0) != 0) return {};
        return location.substr(prefix.size(), location.find("&state=") - prefix.size());
    }
    // The address the account service gives for the account of `code`.
    std::string addressOfCode(const std::string& code) {
        // The redirect address repeats the one the sign-in page was given, as OAuth asks when a
        // code is exchanged.
        const json tokens = client_
                                .post(kCaseToken, withClient({{"grant_type", "authorization_code"},
                                                              {"code", code},
                                                              {"redirect_uri", "kestrova://connect_signin"}}))
                                .json();
        return addressOfToken(tokens.value("access_token", ""));
    }
    // Asks the server whom the token belongs to, so the result has the spelling the account keeps,
    // whatever was typed to get the token.
    std::string addressOfToken(const std::string& accessToken) {
        return client_.get("/oauth2/v1/userinfo", {{"Authorization", "Bearer " + accessToken}}).json().value("email", "");
    }

private:
    static json withClientKeys(json body) {
        // The body is taken by value, so the keys are added to a copy.
        body["connect_key"] = kStagingClient["client_id"];
        body["connect_secret"] = kStagingClient["client_secret"];
        return body;
    }
    ServerClient& client_;
};

class AddressCaseTest : public testsupport::PlatformServerTest {
protected:
    ServerClient client{platform};
    // Declared after client, to which it holds a reference.
    AddressCalls calls{client};
};

TEST_F(AddressCaseTest, EveryLookUpFindsTheAccountWhateverTheCaseOfItsAddress) {
    // Stops the test on failure, because half of the rows below need this account.
    ASSERT_EQ(calls.signUp(kZoe, kZoePassword).status, 200);
    struct Case {
        const char* typed;
        const char* account;  // as the account keeps it
        const char* password;
        const char* organizationDomain;
    };
    // The first three rows use a seeded account, the last three one made through the sign-up. The
    // final row types the address just as it is kept, for comparison with the other two.
    const Case cases[] = {
        {"Demo@Kestrova.test", testsupport::kDemoEmail, testsupport::kDemoPassword, "kestrova.test"},
        {"DEMO@KESTROVA.TEST", testsupport::kDemoEmail, testsupport::kDemoPassword, "kestrova.test"},
        {"demo@kestrova.TEST", testsupport::kDemoEmail, testsupport::kDemoPassword, "kestrova.test"},
        {"zoe.mercier@ec-nantes.test", kZoe, kZoePassword, "ec-nantes.test"},
        {"ZOE.MERCIER@EC-NANTES.TEST", kZoe, kZoePassword, "ec-nantes.test"},
        {kZoe, kZoe, kZoePassword, "ec-nantes.test"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The password is not the account's, so the refusal must come from the address. As each
        // sign-up is refused, the rows that follow still find the same single account.
        const Answer taken = calls.signUp(c.typed, "Another-Password-2026");
        EXPECT_EQ(taken.status, 422) << taken.body;
        EXPECT_EQ(taken.json()["details"][0]["description"], "Email has already been taken") << taken.body;
        EXPECT_EQ(client.post(kCaseEmailLookup, json{{"email", c.typed}, {"school", kSelfTaught}}).json()["is_valid"], false)
            << "the e-mail check says it is used";

        const Answer info = client.post(kCaseConnectionInfo, json{{"email", c.typed}});
        ASSERT_EQ(info.status, 200) << info.body;
        EXPECT_EQ(info.json()["connection_info"][0]["organization_domain"], c.organizationDomain) << info.body;

        // The code is checked before it is exchanged, since an empty one could say nothing about
        // the account.
        const std::string code = calls.signInPageCode(c.typed, c.password);
        ASSERT_FALSE(code.empty()) << "the sign-in page signs her in";
        EXPECT_EQ(calls.addressOfCode(code), c.account) << "the address as she typed it at her sign-up";
        // The case is ignored in the address only; a wrong password must still give no code.
        EXPECT_TRUE(calls.signInPageCode(c.typed, "Wrong-Password-2026").empty()) << "her password still counts";
        const Answer granted = calls.passwordGrant(c.typed, c.password);
        ASSERT_EQ(granted.status, 200) << granted.body;
        EXPECT_EQ(calls.addressOfToken(granted.json()["access_token"]), c.account);

        // Each account comes up in three rows and is confirmed three times, so confirming an
        // active account must answer 200 and "active" again.
        const Answer confirmed = client.post(kCaseConfirm, json{{"email", c.typed}});
        EXPECT_EQ(confirmed.status, 200) << confirmed.body;
        EXPECT_EQ(confirmed.json()["state"], "active");
        // These tokens are issued by a direct call on the server object, a way in that does not
        // pass through the HTTP endpoints above.
        EXPECT_EQ(calls.addressOfToken(platform.server().issueTokens(c.typed).accessToken), c.account)
            << "the admin's tokens";
    }
    EXPECT_EQ(client.post(kCaseConnectionInfo, json{{"email", "Stranger@Nowhere.test"}}).status, 404);
    // No account is made for this address here, and its domain has a part in front:
    // "ETU.Univ-Lyon.test" must lead to "univ-lyon.test".
    EXPECT_EQ(client.post(kCaseConnectionInfo, json{{"email", "someone@ETU.Univ-Lyon.test"}}).json()["connection_info"][0]["organization_domain"],
              "univ-lyon.test")
        << "a domain names its organisation in any case";
}

TEST(AddressCaseSeed, ASeedThatHoldsOneAddressTwiceStopsTheServer) {
    testsupport::TempHome folder;
    const std::filesystem::path shipped = std::filesystem::path(KESTROVA_PLATFORM_SEED_ACCOUNTS).parent_path();
    // The configuration is copied unchanged, so the accounts are what this folder changes.
    std::filesystem::copy_file(shipped / "config.json", folder.path() / "config.json");
    json seed = json::parse(std::ifstream(shipped / "accounts.json"));
    json twin = seed["accounts"][0];
    // A new id, so that the twin clashes by its address and not by its id. For that clash the seed
    // must already hold the address in some case.
    twin["id"] = "0b9f3c1e-6d2a-4f8b-9c7e-5a4d3b2c1f00";
    twin["email"] = "Demo@Kestrova.test";
    seed["accounts"].push_back(twin);
    // The temporary stream closes at the end of this statement, so the whole file is written
    // before the server reads it.
    std::ofstream(folder.path() / "accounts.json") << seed.dump();
    ServerOptions options;
    options.dataDirectory = folder.path();
    EXPECT_THROW(PlatformServer server(options), std::runtime_error);
}

// An older server compared addresses exactly and so could make a second account for an address in
// another case. Both stay: each is reached by its own address as kept, and any other case reaches
// the one made first; no new account joins them.
TEST(AddressCaseState, TwoKeptAccountsThatDifferOnlyInCaseAreEachReachedByTheirOwnAddress) {
    testsupport::TempHome folder;
    ServerOptions options;
    // Both servers below get this folder: the first fills it with the seeded accounts, the second
    // opens what was left there.
    options.stateDirectory = folder.path() / "platform";
    { PlatformServer seeded(options); }
    {
        StateStore store(options.stateDirectory, false);
        // Written straight into the store once the first server is gone, because a sign-up would
        // refuse this address. The password is stored as a hash and differs from the first
        // account's, so a grant that succeeds tells which of the two accounts was reached.
        store.saveAccount({"0b9f3c1e-6d2a-4f8b-9c7e-5a4d3b2c1f01", "Demo@Kestrova.test", password::hash("Twin-Student-2024"),
                           "Camille", "Twin", std::nullopt, "active", "{}"});
    }
    testsupport::LocalPlatform platform(options);
    ServerClient client(platform);
    AddressCalls calls(client);
    EXPECT_EQ(calls.passwordGrant(testsupport::kDemoEmail, testsupport::kDemoPassword).status, 200) << "the first, by its own";
    EXPECT_EQ(calls.passwordGrant("Demo@Kestrova.test", "Twin-Student-2024").status, 200) << "the second, by its own";
    EXPECT_EQ(calls.passwordGrant("DEMO@kestrova.test", testsupport::kDemoPassword).status, 200) << "another case: the first";
    // The twin's password is right for the twin, yet refused here: a spelling that neither account
    // keeps leads to the first one alone, and the server does not go on to try the other.
    EXPECT_EQ(calls.passwordGrant("DEMO@kestrova.test", "Twin-Student-2024").status, 400);
    // A spelling not used so far, so the refusal cannot come from an exact match with either
    // account.
    EXPECT_EQ(calls.signUp("dEmo@kestrova.test", "Third-Student-2024").status, 422) << "no third";
}

}  // namespace
}  // namespace platformserver::test
