/*
 * Checks, without a server, how failed requests turn into account errors and how account records
 * are written to and read from JSON. Hand-built NetworkError values go through the error
 * constructors, which pick a kind from the status or from the first detail code of the body.
 * Request forms are encoded in snake_case and parsed back, so keys and value forms are compared
 * rather than raw text. Sample answers go through a decoder set for the same key convention, to
 * pin which gaps are tolerated and which throw.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "AccountService/AccountErrors.h"
#include "AccountService/SignInRecords.h"
#include "AccountService/SignUpRecords.h"
#include "NetworkKit/JSONParameterEncoder.h"
#include "platform/coding/JSONDecoder.h"
#include "platform/coding/JSONEncoder.h"
#include "platform/http/Error.h"

using namespace kestrova;

namespace {

// Builds the error of a refused answer. The body may stay empty where the mapping looks at the
// status alone; the sign-up cases supply one.
NetworkError status(int code, std::string body = "") {
    return NetworkError::invalidStatusCode(Response(code, foundation::Data::fromString(body), std::nullopt, nullptr));
}

// The details go in as raw JSON, so the caller writes the commas: rich("") gives an empty list,
// and two detail() results need a "," between them.
std::string rich(const std::string& details) {
    return R"({"error": "Validation failed", "details": [)" + details + "]}";
}
std::string detail(const std::string& code) { return R"({"code": ")" + code + R"(", "description": "x"})"; }

// The strategy turns is_valid into isValid before the lookup; without it, snake_case keys in the
// sample answers would not match camelCase ones.
coding::JSONDecoder snakeDecoder() {
    coding::JSONDecoder decoder;
    decoder.keyDecodingStrategy = coding::KeyDecodingStrategy::convertFromSnakeCase();
    return decoder;
}

// The default encoder is handed out under a more general type. Casting to a reference throws
// std::bad_cast if it is ever another kind, which fails the test at once.
std::string encoded(const coding::Encodable auto& value) {
    const auto& encoder = dynamic_cast<const JSONParameterEncoder&>(*JSONParameterEncoder::defaultSnakeCaseEncoder());
    return encoder.encoder().encodeToString(value);
}

}  // namespace

TEST(AccountErrorMappings, StatusCodesPickTheCase) {
    // One status can mean different things to the two calls, so both expectations sit side by
    // side: 403 is forbidden for a session update but unknown for a confirmation email.
    struct Case {
        int status;
        UpdateSessionError::Kind update;
        SendConfirmationEmailError::Kind confirmation;
    };
    const Case cases[] = {
        {423, UpdateSessionError::Kind::unconfirmedAccount, SendConfirmationEmailError::Kind::unknown},
        {403, UpdateSessionError::Kind::forbidden, SendConfirmationEmailError::Kind::unknown},
        {429, UpdateSessionError::Kind::unknown, SendConfirmationEmailError::Kind::rateLimited},
        {400, UpdateSessionError::Kind::unknown, SendConfirmationEmailError::Kind::invalidToken},
        {404, UpdateSessionError::Kind::unknown, SendConfirmationEmailError::Kind::unknown},
        {422, UpdateSessionError::Kind::unknown, SendConfirmationEmailError::Kind::unknown},
        {500, UpdateSessionError::Kind::unknown, SendConfirmationEmailError::Kind::unknown},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpdateSessionError(status(c.status)).kind(), c.update) << c.status;
        EXPECT_EQ(SendConfirmationEmailError(status(c.status)).kind(), c.confirmation) << c.status;
    }
    // A failure that is not a refused answer never maps to a named case.
    const auto decoding = NetworkError::decodingFailed(DecodingFail(coding::DecodingError::dataCorrupted({{}, "x"}), "/p"));
    // None of these three carries a status code: one has no cause, one wraps an empty error and
    // one comes from decoding. They must all end in unknown.
    for (const auto& other : {NetworkError::unknown(), NetworkError::underlying(foundation::AnyError()), decoding}) {
        EXPECT_EQ(UpdateSessionError(other).kind(), UpdateSessionError::Kind::unknown);
        EXPECT_EQ(SendConfirmationEmailError(other).kind(), SendConfirmationEmailError::Kind::unknown);
        EXPECT_EQ(SignUpError(other).kind(), SignUpError::Kind::unknown);
    }
}

// Only a send whose answer was lost leaves its outcome open: an answer, even 5xx, or a connection
// never made says what became of it.
TEST(AccountErrorMappings, ALostAnswerLeavesTheOutcomeOpen) {
    // The transport error is wrapped twice, in AnyError and then in NetworkError, so the mapping
    // has to look inside to tell a timeout from a connection that was never made.
    const auto transport = [](http::Error::Kind kind) {
        return NetworkError::underlying(foundation::AnyError(http::Error(kind, "transport")));
    };
    struct Case {
        const char* name;
        NetworkError error;
        bool unknownOutcome;
    };
    const Case cases[] = {
        {"connection lost", transport(http::Error::Kind::connectionLost), true},
        {"timed out", transport(http::Error::Kind::timedOut), true},
        {"never connected", transport(http::Error::Kind::cannotConnect), false},
        {"server failed", status(500), false},
        {"refused", status(403), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpdateSessionError(c.error).isUnknownOutcome(), c.unknownOutcome) << c.name;
        EXPECT_EQ(SendConfirmationEmailError(c.error).isUnknownOutcome(), c.unknownOutcome) << c.name;
    }
}

TEST(AccountErrorMappings, SignUpLooksAtTheFirstDetailCodeOnlyWhateverTheStatus) {
    struct Case {
        int status;
        std::string body;
        SignUpError::Kind expected;
    };
    // Swapping "password" and "base" changes the result from invalidPassword to invalidEmail,
    // since only the first code counts. The body must still decode as a whole: a second detail
    // without a description spoils a good first one, as do a missing error text or null details.
    // Codes are case-sensitive, and a year_of_graduation code maps even under status 500.
    const Case cases[] = {
        {422, rich(detail("password") + "," + detail("base")), SignUpError::Kind::invalidPassword},
        {422, rich(detail("base") + "," + detail("password")), SignUpError::Kind::invalidEmail},
        {500, rich(detail("year_of_graduation")), SignUpError::Kind::invalidYearOfGraduation},
        {400, rich(""), SignUpError::Kind::unknown},
        {400, "<html><body>Bad gateway</body></html>", SignUpError::Kind::unknown},
        {422, rich(detail("Password")), SignUpError::Kind::unknown},
        {422, rich(R"({"code": "password"})"), SignUpError::Kind::unknown},
        {422, rich(detail("password") + R"(, {"code": "base"})"), SignUpError::Kind::unknown},
        {422, R"({"details": [{"code": "password", "description": "x"}]})", SignUpError::Kind::unknown},
        {422, R"({"error": "x", "details": null})", SignUpError::Kind::unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(SignUpError(status(c.status, c.body)).kind(), c.expected) << c.body;
}

TEST(AccountErrorMappings, ErrorsCompareByCaseAndPayload) {
    EXPECT_EQ(SignUpError::tokenToSession(TokenToSessionError::unconfirmedAccount),
              SignUpError::tokenToSession(TokenToSessionError::unconfirmedAccount));
    // The same case with another inner error is a different value, so a comparison can tell an
    // unconfirmed account from an unknown failure.
    EXPECT_NE(SignUpError::tokenToSession(TokenToSessionError::unconfirmedAccount),
              SignUpError::tokenToSession(TokenToSessionError::unknown));
    EXPECT_NE(SignUpError::keychain(KeychainAccessorError::unhandledError("a")),
              SignUpError::keychain(KeychainAccessorError::unhandledError("b")));
    // A value built from a kind and one built from a 403 must hash alike, because unordered
    // containers require equal values to have equal hashes.
    EXPECT_EQ(std::hash<UpdateSessionError>()(UpdateSessionError::Kind::forbidden),
              std::hash<UpdateSessionError>()(UpdateSessionError(status(403))));
}

// The bodies as the wire sees them, through the pipeline's snake_case encoder.
TEST(AccountRecords, RequestBodiesCarryTheirKeysAndValueForms) {
    const auto token = nlohmann::json::parse(encoded(GetTokenForm::make("the-code")));
    // The count catches a key that is added or dropped, including the two whose values are not
    // compared here.
    EXPECT_EQ(token.size(), 7u);
    EXPECT_EQ(token["redirect_uri"], "kestrova://connect_signin");
    EXPECT_EQ(token["grant_type"], "authorization_code");
    EXPECT_EQ(token["access_type"], "offline");
    EXPECT_EQ(token["code"], "the-code");
    EXPECT_EQ(token["scope"], "openid profile email urn:kestrova:connect:organization");

    // The first id sorts after the second, so the array check below also proves that course ids
    // keep the order given and are not sorted.
    const auto a = *foundation::UUID::fromString("aaaaaaaa-0000-4000-8000-00000000000b");
    const auto b = *foundation::UUID::fromString("11111111-0000-4000-8000-00000000000a");
    const auto session = nlohmann::json::parse(encoded(SessionForm::make("tok", CompleteAccountForm{"R", "C", 2026, {a, b}, b})));
    EXPECT_EQ(session["course_ids"], nlohmann::json::array({"aaaaaaaa-0000-4000-8000-00000000000b",
                                                            "11111111-0000-4000-8000-00000000000a"}));
    EXPECT_EQ(session["study_level_id"], "11111111-0000-4000-8000-00000000000a");
    // An empty course list is sent as [] and not left out.
    EXPECT_EQ(nlohmann::json::parse(encoded(SessionForm::make("t", CompleteAccountForm{"R", "C", 2026, {}, b})))["course_ids"],
              nlohmann::json::array());

    // Acceptance travels as the text "1" or "0", not as a JSON boolean. The count of 12 holds for
    // both, so a refusal is written out and not omitted.
    for (const bool accepted : {true, false}) {
        const auto signUp = nlohmann::json::parse(
            encoded(SignUpForm::make({"e@x.test", "pw"}, "L", "F", accepted, 2027, "school", {a}, b)));
        EXPECT_EQ(signUp.size(), 12u);
        EXPECT_EQ(signUp["terms_of_service"], accepted ? "1" : "0");
        EXPECT_EQ(signUp["curriculum_ids"], nlohmann::json::array());
        // The sign-up form writes UUIDs in capitals, whereas the session form above writes the
        // same ids in lower case. The two forms must not share one conversion.
        EXPECT_EQ(signUp["course_ids"], nlohmann::json::array({"AAAAAAAA-0000-4000-8000-00000000000B"}));
        EXPECT_EQ(signUp["study_level_id"], "11111111-0000-4000-8000-00000000000A");
    }

    // The public-only scope adds intranet as the text "false"; the wider scope adds no key at all.
    // An empty name is still sent, while an absent last argument leaves no trace.
    EXPECT_EQ(nlohmann::json::parse(encoded(SearchSchoolForm::make("", SearchSchoolScope::onlyPublic, std::nullopt))),
              (nlohmann::json{{"name", ""}, {"intranet", "false"}}));
    EXPECT_EQ(nlohmann::json::parse(encoded(SearchSchoolForm::make("ly", SearchSchoolScope::publicAndCC, std::nullopt))),
              (nlohmann::json{{"name", "ly"}}));
    // Absent optional fields produce no keys, not nulls, so only the school remains.
    EXPECT_EQ(nlohmann::json::parse(encoded(GetCoursesForm{std::nullopt, std::nullopt, std::nullopt, a})),
              (nlohmann::json{{"school_id", "AAAAAAAA-0000-4000-8000-00000000000B"}}));
}

TEST(AccountRecords, AnswersDecodeByTheirRules) {
    const auto decoder = snakeDecoder();
    // A scope must be a list: one text with words separated by spaces is refused.
    EXPECT_THROW(decoder.decode<IntrospectionModel>(R"({"scope": "openid profile"})"), coding::DecodingError);
    // A null organization reads as absent, but a missing family name throws.
    EXPECT_EQ(decoder.decode<UserInfoConnect>(R"({"given_name": "A", "family_name": "B", "organization": null})"),
              (UserInfoConnect{"A", "B", std::nullopt}));
    EXPECT_THROW(decoder.decode<UserInfoConnect>(R"({"given_name": "A"})"), coding::DecodingError);
    // Null courses read as an empty list, and a missing page token as none. That leniency stops at
    // null: an object in place of the list throws.
    const auto courses = decoder.decode<GetCoursesResponse>(R"({"courses": null})");
    EXPECT_TRUE(courses.courses.empty());
    EXPECT_FALSE(courses.nextPageToken);
    EXPECT_THROW(decoder.decode<GetCoursesResponse>(R"({"courses": {}})"), coding::DecodingError);
    // The school answer has no such leniency, so an empty object fails.
    EXPECT_THROW(decoder.decode<SearchSchoolResponse>(R"({})"), coding::DecodingError);
    EXPECT_THROW(decoder.decode<VerifyEmailResponse>(R"({"is_valid": "yes"})"), coding::DecodingError);
}

// Only the id is set and the other school fields stay at their defaults, so a difference in one
// field of the payload is enough to make two responses unequal.
TEST(AccountRecords, RetrieveSessionResponsesCompareTheirPayloads) {
    SchoolAutoComplete lyon;
    lyon.id = "universite-de-lyon";
    SchoolAutoComplete nantes;
    nantes.id = "ecole-centrale-nantes";
    const UserInfoConnect info{"A", "B", std::nullopt};
    EXPECT_EQ(RetrieveSessionResponse::ok(), RetrieveSessionResponse::ok());
    EXPECT_EQ(RetrieveSessionResponse::accountNotCreated(info, lyon), RetrieveSessionResponse::accountNotCreated(info, lyon));
    EXPECT_NE(RetrieveSessionResponse::accountNotCreated(info, lyon), RetrieveSessionResponse::accountNotCreated(info, nantes));
    EXPECT_NE(RetrieveSessionResponse::accountNotCreated(info, lyon),
              RetrieveSessionResponse::accountNotCreated(UserInfoConnect{"A", "B", "org"}, lyon));
    EXPECT_NE(RetrieveSessionResponse::accountNotCreated(info, lyon), RetrieveSessionResponse::ok());
}
