// A sign-up whose web session failed after the creation: the next call resumes it only for the form
// the account was created with; a changed form is never resumed with what the account holds.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "AccountService/AccountService.h"
#include "tests/support/NetworkServerFixture.h"

namespace {

using namespace kestrova;

constexpr const char* kResumeSignUp = "/kestrova.mobile.v1/MobileService/SignUp";
constexpr const char* kResumeWebSession = "/api/mobile/v3/token_to_session";

class SignUpResumeTest : public testsupport::ServiceServerTest {
protected:
    KeychainClient keychain = KeychainClient::mock(false, std::nullopt);
};

TEST_F(SignUpResumeTest, OnlyTheFormTheAccountWasCreatedWithResumesItsWebSession) {
    const auto account = AccountService::live(makeNetwork(keychain), probe.monitoring(), keychain);
    const auto level = *foundation::UUID::fromString("1a2b3c4d-5e6f-4a8b-9c0d-1e2f3a4b5c6d");
    const Credentials credentials{"reprise@etu.univ-lyon.test", "Premier-Essai-2026"};
    const auto created = SignUpForm::make(credentials, "Garnier", "Inès", true, 2027, "universite-de-lyon", {}, level);
    server().injectFault({.path = kResumeWebSession, .status = 500, .body = "{}"});
    const auto first = run(account.signUp(created));
    ASSERT_TRUE(first.failed());
    ASSERT_EQ(first.error().kind(), SignUpError::Kind::tokenToSession);

    struct Change {
        const char* name;
        SignUpForm form;
    };
    const std::vector<Change> changes = {
        {"another password", SignUpForm::make({credentials.email, "Second-Essai-2026"}, "Garnier", "Inès", true, 2027,
                                              "universite-de-lyon", {}, level)},
        {"other names",
         SignUpForm::make(credentials, "Garnier-Roy", "Inès", true, 2027, "universite-de-lyon", {}, level)},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        const auto sessionsBefore = server().requests(kResumeWebSession).size();
        const auto outcome = run(account.signUp(change.form));
        ASSERT_TRUE(outcome.failed());
        EXPECT_EQ(outcome.error().kind(), SignUpError::Kind::invalidEmail) << "sent, and refused: the address is taken";
        EXPECT_EQ(server().requests(kResumeWebSession).size(), sessionsBefore)
            << "not resumed with the created account";
    }
    EXPECT_EQ(server().requests(kResumeSignUp).size(), 1u + changes.size());

    // The form it was created with still resumes from the web session, without a new creation.
    const auto resumed = run(account.signUp(created));
    ASSERT_TRUE(resumed.failed());
    EXPECT_EQ(resumed.error(), SignUpError::tokenToSession(TokenToSessionError::unconfirmedAccount));
    EXPECT_EQ(server().requests(kResumeSignUp).size(), 1u + changes.size());
    EXPECT_EQ(nlohmann::json::parse(server().requests(kResumeSignUp).front().body)["first_name"], "Inès");
}

// The platform created the account after the client gave up on the answer: the sign-up sent again
// for the address carries the first one's key and goes on with that account, to its web session
// (which waits for the address to be confirmed), instead of being told the address is taken.
TEST_F(SignUpResumeTest, ASignUpWhoseAnswerWasLostGoesOnWithTheAccountItCreated) {
    const auto account = AccountService::live(makeNetwork(keychain), probe.monitoring(), keychain);
    const auto level = *foundation::UUID::fromString("1a2b3c4d-5e6f-4a8b-9c0d-1e2f3a4b5c6d");
    const auto form = SignUpForm::make({"tardive@etu.univ-lyon.test", "Premier-Essai-2026"}, "Garnier", "Inès", true, 2027,
                                       "universite-de-lyon", {}, level);
    server().injectFault({.path = kResumeSignUp, .actsAfterCut = true});
    const auto lost = run(account.signUp(form));
    ASSERT_TRUE(lost.failed());
    EXPECT_EQ(lost.error().kind(), SignUpError::Kind::unknown);
    ASSERT_TRUE(server().waitForAnswers(kResumeSignUp, 1, std::chrono::seconds(10))) << "the account was created";

    const auto again = run(account.signUp(form));
    ASSERT_TRUE(again.failed());
    EXPECT_EQ(again.error(), SignUpError::tokenToSession(TokenToSessionError::unconfirmedAccount)) << "created: on to the e-mail";
    const auto sent = server().requests(kResumeSignUp);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent[0].header("Idempotency-Key"));
    EXPECT_EQ(sent[1].header("Idempotency-Key"), sent[0].header("Idempotency-Key"));
}

// The platform created the account after the client gave up on the answer, and she then typed
// another password. The account holds the first: the other password is never sent under the first
// key, she is told the account was made from what she sent first, and going on with that form
// reaches the e-mail step without creating anything more.
TEST_F(SignUpResumeTest, AnotherPasswordAfterALostAnswerIsToldTheAccountKeptTheFirst) {
    const auto account = AccountService::live(makeNetwork(keychain), probe.monitoring(), keychain);
    const auto level = *foundation::UUID::fromString("1a2b3c4d-5e6f-4a8b-9c0d-1e2f3a4b5c6d");
    const std::string email = "changee@etu.univ-lyon.test";
    const auto first = SignUpForm::make({email, "Premier-Essai-2026"}, "Garnier", "Inès", true, 2027, "universite-de-lyon", {}, level);
    const auto changed = SignUpForm::make({email, "Second-Essai-2026"}, "Garnier", "Inès", true, 2027, "universite-de-lyon", {}, level);
    server().injectFault({.path = kResumeSignUp, .actsAfterCut = true});
    ASSERT_TRUE(run(account.signUp(first)).failed());
    ASSERT_TRUE(server().waitForAnswers(kResumeSignUp, 1, std::chrono::seconds(10))) << "the account was created";

    const auto told = run(account.signUp(changed));
    ASSERT_TRUE(told.failed());
    EXPECT_EQ(told.error().kind(), SignUpError::Kind::keptAsFirstSent);
    ASSERT_TRUE(told.error().keptForm());
    EXPECT_EQ(*told.error().keptForm(), first);
    const auto sent = server().requests(kResumeSignUp);
    ASSERT_EQ(sent.size(), 2u);
    for (const auto& request : sent) {
        EXPECT_EQ(request.header("Idempotency-Key"), sent[0].header("Idempotency-Key"));
        EXPECT_EQ(nlohmann::json::parse(request.body)["password"], "Premier-Essai-2026");
    }

    const auto resumed = run(account.signUp(first));
    ASSERT_TRUE(resumed.failed());
    EXPECT_EQ(resumed.error(), SignUpError::tokenToSession(TokenToSessionError::unconfirmedAccount)) << "on to the e-mail";
    EXPECT_EQ(server().requests(kResumeSignUp).size(), 2u);

    // What the server holds: the password she typed first.
    httplib::Client client("127.0.0.1", server().port());
    const auto signsIn = [&](const std::string& password) {
        const nlohmann::json body = {{"grant_type", "password"}, {"username", email}, {"password", password},
                                     {"client_id", first.connectKey}, {"client_secret", first.connectSecret}};
        const auto answer = client.Post("/oauth2/v1/token", body.dump(), "application/json");
        return answer && answer->status == 200;
    };
    EXPECT_TRUE(signsIn("Premier-Essai-2026"));
    EXPECT_FALSE(signsIn("Second-Essai-2026"));
}

}  // namespace
