/*
 * Checks the rules that decide whether an answer counts as a success. acceptAdmits is tested
 * directly as a match between an Accept header and a media type; the other tests let the server
 * play chosen statuses, bodies and types, and look at the error a Session attaches to the result.
 */
#include "tests/platform/http/HttpTestSupport.h"

namespace http::test {
namespace {

// One matching range in the list is enough, a q weight does not stop a match, and case is ignored.
// Without a wildcard the subtype must agree too, so kJsonpb does not admit plain application/json.
TEST(AcceptHeader, AdmitsMatchingRangesOnly) {
    struct Case {
        const char* accept;
        const char* mime;
        bool admitted;
    };
    for (const Case c : {Case{kJsonpb, kJsonpb, true}, Case{kJsonpb, "application/json", false},
                         Case{"text/html, application/*;q=0.5", "application/json", true},
                         Case{"*/*", "image/png", true}, Case{"Application/JSON", "application/json", true},
                         Case{"text/*", "application/json", false}}) {
        EXPECT_EQ(acceptAdmits(c.accept, c.mime), c.admitted) << c.accept << " / " << c.mime;
    }
}

// Status first, then, for a non-empty body, the media type against the request's Accept.
TEST_F(HttpTest, StatusIsCheckedBeforeMediaType) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::optional<std::string> contentType;
        std::optional<std::string> accept;
        std::optional<Error::Kind> error;
    };
    // The first row breaks both rules and must report the status, which fixes the order of the
    // checks. The 204 row has no type at all and passes because its body is empty, while the same
    // gap with a body "{}" is an error.
    const std::vector<Case> cases = {
        {"refused with the wrong type", 500, "<html/>", "text/html", kJsonpb, Error::Kind::unacceptableStatusCode},
        {"accepted with the wrong type", 200, "{}", "application/json", kJsonpb, Error::Kind::unacceptableContentType},
        {"type with parameters", 200, "{}", std::string(kJsonpb) + "; charset=utf-8", kJsonpb, std::nullopt},
        {"empty body needs no type", 204, "", std::nullopt, kJsonpb, std::nullopt},
        {"no Accept admits anything", 200, "<html/>", "text/html", std::nullopt, std::nullopt},
        {"missing type with a body", 200, "{}", std::nullopt, kJsonpb, Error::Kind::unacceptableContentType},
    };
    Session session({});
    for (const auto& c : cases) {
        platform.server().injectFault(
            {.path = "/validated", .status = c.status, .body = c.body, .contentType = c.contentType});
        HTTPHeaders headers;
        // With no value the header is left out altogether, which differs from sending an empty
        // Accept.
        if (c.accept) headers.set("Accept", *c.accept);
        auto result = run(session, post(platform.url("/validated"), "{}", headers));
        // A failed validation still delivers the response, so a caller can read the status and
        // body behind the error.
        ASSERT_TRUE(result.response) << c.name;
        EXPECT_EQ(result.response->statusCode, c.status) << c.name;
        if (c.error) {
            ASSERT_TRUE(result.error) << c.name;
            EXPECT_EQ(result.error->kind(), *c.error) << c.name;
            if (*c.error == Error::Kind::unacceptableStatusCode) {
                EXPECT_EQ(result.error->statusCode(), c.status);
            }
        } else {
            EXPECT_FALSE(result.error) << c.name << ": " << result.error->what();
        }
    }
}

TEST_F(HttpTest, ValidationCanBeSkipped) {
    platform.server().injectFault({.path = "/validated", .status = 500, .body = "x", .contentType = "text/plain"});
    Session session({});
    // This answer would fail both checks, a 500 and a type outside the request's Accept. With
    // Validation::none() it arrives without an error and with its body intact.
    auto result = run(session, post(platform.url("/validated"), "{}", {{"Accept", kJsonpb}}), Validation::none());
    EXPECT_FALSE(result.error);
    EXPECT_EQ(result.response->statusCode, 500);
    EXPECT_EQ(text(result), "x");
}

}  // namespace
}  // namespace http::test
