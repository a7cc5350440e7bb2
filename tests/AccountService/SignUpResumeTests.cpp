// A sign-up whose web session failed after the creation: the next call resumes it only for the form
// the account was created with; a changed form is never resumed with what the account holds. A
// sign-up whose answer was lost: the same form goes on with its key, a changed one is a sign-up of
// its own that the platform decides.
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

    // The first name of the account at the address, read through a sign-in with the password;
    // none when that password signs nobody in.
    std::optional<std::string> firstNameHeld(const SignUpForm& form, const std::string& password) {
        httplib::Client client("127.0.0.1", server().port());
        const nlohmann::json body = {{"grant_type", "password"}, {"username", form.email}, {"password", password},
                                     {"client_id", form.connectKey}, {"client_secret", form.connectSecret}};
        const auto token = client.Post("/oauth2/v1/token", body.dump(), "application/json");
        if (!token || token->status != 200) return std::nullopt;
        const auto bearer = nlohmann::json::parse(token->body).value("access_token", "");
        const auto info = client.Get("/oauth2/v1/userinfo", httplib::Headers{{"Authorization", "Bearer " + bearer}});
        if (!info || info->status != 200) return std::nullopt;
        return nlohmann::json::parse(info->body).value("given_name", "");
    }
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
    EXPECT_TRUE(lost.error().isUnknownOutcome()) << "a lost answer is no refusal";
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
// another password. The changed form goes with a key of its own, naming the send it replaces, and
// the first form is not sent again: the platform refuses the address, taken by the account that
// send made; she is told the account was made from what she sent first, and going on with that
// form reaches the e-mail step without creating anything more.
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
    auto sent = server().requests(kResumeSignUp);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(sent[1].body)["password"], "Second-Essai-2026") << "the form she means now";
    EXPECT_NE(sent[1].header("Idempotency-Key"), sent[0].header("Idempotency-Key"));
    EXPECT_EQ(sent[1].header("Replaces-Idempotency-Key"), sent[0].header("Idempotency-Key"));

    // Going on with the form the account holds is that first send again, answered as it was.
    const auto resumed = run(account.signUp(first));
    ASSERT_TRUE(resumed.failed());
    EXPECT_EQ(resumed.error(), SignUpError::tokenToSession(TokenToSessionError::unconfirmedAccount)) << "on to the e-mail";
    sent = server().requests(kResumeSignUp);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].header("Idempotency-Key"), sent[0].header("Idempotency-Key"));
    EXPECT_EQ(nlohmann::json::parse(sent[2].body)["password"], "Premier-Essai-2026");

    // What the server holds: the password she typed first.
    EXPECT_TRUE(firstNameHeld(first, "Premier-Essai-2026"));
    EXPECT_FALSE(firstNameHeld(first, "Second-Essai-2026"));
}

// Her sign-up's answer is lost, and the form sent next is the one she means now. A form she
// corrected is a sign-up of its own, the one it replaced never sent again: the platform, holding one
// account per address, decides. The corrected form makes the account when the first never landed;
// when the first had, the address is refused as taken by that send, and she is told the account kept
// what she sent first. An address taken by someone else is the platform's own refusal. The very same
// form sent again keeps its key and goes on with one account.
TEST_F(SignUpResumeTest, AFormChangedAfterALostAnswerIsASignUpOfItsOwnThePlatformDecides) {
    const auto level = *foundation::UUID::fromString("1a2b3c4d-5e6f-4a8b-9c0d-1e2f3a4b5c6d");
    enum class Told { created, keptAsFirstSent, addressTaken };
    struct Case {
        const char* name;
        const char* email;
        bool actsAfterCut;  // else cut before the platform acts
        bool corrected;     // the first name, else the same form
        bool takenElsewhere = false;  // another device signs up with the address in between
        Told told = Told::created;
        const char* firstNameHeld = "Inès";
    };
    const std::vector<Case> cases{
        {"cut before acting, corrected", "corrigee@etu.univ-lyon.test", false, true, false, Told::created, "Inès"},
        {"acted on after the cut, corrected", "gardee@etu.univ-lyon.test", true, true, false, Told::keptAsFirstSent, "Ines"},
        {"cut before acting, taken elsewhere, corrected", "prise@etu.univ-lyon.test", false, true, true, Told::addressTaken,
         "Autre"},
        {"cut before acting, sent again", "renvoyee@etu.univ-lyon.test", false, false, false, Told::created, "Ines"},
        {"acted on after the cut, sent again", "tardive2@etu.univ-lyon.test", true, false, false, Told::created, "Ines"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto account = AccountService::live(makeNetwork(keychain), probe.monitoring(), keychain);
        const auto first = SignUpForm::make({c.email, "Premier-Essai-2026"}, "Garnier", "Ines", true, 2027, "universite-de-lyon", {}, level);
        const auto corrected = SignUpForm::make({c.email, "Premier-Essai-2026"}, "Garnier", "Inès", true, 2027, "universite-de-lyon", {}, level);
        server().clearRequestLog();
        const auto handled = server().answers(kResumeSignUp);
        server().injectFault({.path = kResumeSignUp, .cutConnection = !c.actsAfterCut, .actsAfterCut = c.actsAfterCut});
        const auto lost = run(account.signUp(first));
        ASSERT_TRUE(lost.failed());
        EXPECT_TRUE(lost.error().isUnknownOutcome());
        if (c.actsAfterCut) {
            ASSERT_TRUE(server().waitForAnswers(kResumeSignUp, handled + 1, std::chrono::seconds(10)));
        }
        if (c.takenElsewhere) {
            auto other = SignUpForm::make({c.email, "Autre-Essai-2026"}, "Roy", "Autre", true, 2027, "universite-de-lyon", {}, level);
            ASSERT_EQ(run(AccountService::live(makeNetwork(keychain), probe.monitoring(), keychain).signUp(other)).error(),
                      SignUpError::tokenToSession(TokenToSessionError::unconfirmedAccount));
        }

        const auto outcome = run(account.signUp(c.corrected ? corrected : first));
        ASSERT_TRUE(outcome.failed()) << "a new account waits for its address to be confirmed";
        switch (c.told) {
        case Told::created:
            EXPECT_EQ(outcome.error(), SignUpError::tokenToSession(TokenToSessionError::unconfirmedAccount));
            break;
        case Told::keptAsFirstSent:
            EXPECT_EQ(outcome.error().kind(), SignUpError::Kind::keptAsFirstSent);
            ASSERT_TRUE(outcome.error().keptForm());
            EXPECT_EQ(*outcome.error().keptForm(), first);
            break;
        case Told::addressTaken:
            EXPECT_EQ(outcome.error().kind(), SignUpError::Kind::invalidEmail) << "the platform's own refusal";
            break;
        }

        std::vector<platformserver::LoggedRequest> sent;
        for (const auto& request : server().requests(kResumeSignUp))
            if (request.body.find(c.email) != std::string::npos && request.body.find("Garnier") != std::string::npos)
                sent.push_back(request);
        ASSERT_EQ(sent.size(), 2u) << "the first form is never sent again";
        EXPECT_EQ(nlohmann::json::parse(sent[1].body)["first_name"], c.corrected ? "Inès" : "Ines");
        if (c.corrected) {
            EXPECT_NE(sent[1].header("Idempotency-Key"), sent[0].header("Idempotency-Key")) << "a sign-up of its own";
        } else {
            EXPECT_EQ(sent[1].header("Idempotency-Key"), sent[0].header("Idempotency-Key")) << "the same sign-up";
        }
        const auto password = c.takenElsewhere ? "Autre-Essai-2026" : "Premier-Essai-2026";
        EXPECT_EQ(firstNameHeld(first, password), std::optional<std::string>(c.firstNameHeld)) << "what the platform holds";
    }
}

}  // namespace
