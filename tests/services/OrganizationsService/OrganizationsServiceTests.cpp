/*
 * Checks the company suggestions: a text goes out in the query of a GET, and the JSON array that
 * comes back becomes a list of names, domains and logo addresses. Failures are forced by injecting
 * an answer on the server just before the call, and then seen from two sides. The caller gets one
 * unknown error whatever went wrong, while monitoring gets an error object whose code is the HTTP
 * status, or 0 when the answer arrived but could not be decoded. A connection that breaks gives no
 * report at all.
 */
#include "platform/foundation/NSError.h"
#include "services/OrganizationsService/OrganizationsService.h"
#include "tests/support/NetworkServerFixture.h"

using namespace kestrova;
using testsupport::ServiceServerTest;

namespace {

constexpr const char* kSuggest = "/v1/companies/suggest";

class OrganizationsServiceTest : public ServiceServerTest {
protected:
    OrganizationsService service() { return OrganizationsService::live(makeNetwork(), probe.monitoring()); }

    // Turns the probe's type-erased errors into error objects, in the order they were reported.
    // One of another type is marked as a test failure and left out, so the size checks in the
    // callers fail as well. ADD_FAILURE is used because the fatal ASSERT macros cannot be used in
    // a function that returns a value.
    std::vector<foundation::NSError> reports() const {
        std::vector<foundation::NSError> out;
        for (const auto& error : probe.errors()) {
            const auto* report = error.as<foundation::NSError>();
            if (report == nullptr) {
                ADD_FAILURE() << "not an error object: " << error.description();
                continue;
            }
            out.push_back(*report);
        }
        return out;
    }
};

}  // namespace

TEST_F(OrganizationsServiceTest, SuggestsCompaniesInTheApisOrder) {
    const auto outcome = run(service().autocomplete("calypso"));
    ASSERT_EQ(outcome.values.size(), 1u) << (outcome.failed() ? outcome.error().what() : "");
    // The local platform serves the logos itself, on the address the request reached.
    const auto logo = [&](const std::string& domain) {
        return *foundation::URL::fromString(platform.url("/logos/companies/" + domain + ".png"));
    };
    // Vectors are equal only when their elements match one by one, so this fixes the order of the
    // two companies as well as their fields.
    const std::vector<OrganizationAutoComplete> expected = {
        {"Calypso Bank", "calypso-bank.test", logo("calypso-bank.test")},
        {"Calypso Assurances", "calypso-assurances.test", logo("calypso-assurances.test")},
    };
    EXPECT_EQ(outcome.values[0], expected);
    EXPECT_TRUE(probe.errors().empty());
}

TEST_F(OrganizationsServiceTest, TheTextTravelsPercentEncodedInTheQueryWithoutBody) {
    // The ampersand makes this text a real test of the escaping: sent raw, it would end the
    // parameter after "Marlowe " and the server would see two parameters instead of one.
    const auto outcome = run(service().autocomplete("Marlowe & Finch"));
    ASSERT_EQ(outcome.values.size(), 1u);
    ASSERT_EQ(outcome.values[0].size(), 1u);
    EXPECT_EQ(outcome.values[0][0].name, "Marlowe & Finch");

    const auto requests = server().requests(kSuggest);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_TRUE(requests[0].body.empty());
    EXPECT_FALSE(requests[0].header("Content-Type").has_value());
    // Decoded by the server: one parameter holding the whole text, so "&" and " " were escaped.
    ASSERT_EQ(requests[0].query.size(), 1u);
    EXPECT_EQ(requests[0].query.begin()->first, "query");
    EXPECT_EQ(requests[0].query.begin()->second, "Marlowe & Finch");
}

TEST_F(OrganizationsServiceTest, AnEmptyArrayIsNoFailure) {
    // An array without entries is a complete answer, so it gives one value, an empty list, and no
    // report.
    server().injectFault(answer(kSuggest, 200, "[]"));
    const auto outcome = run(service().autocomplete("zz"));
    ASSERT_EQ(outcome.values.size(), 1u);
    EXPECT_TRUE(outcome.values[0].empty());
    EXPECT_TRUE(probe.errors().empty());
}

TEST_F(OrganizationsServiceTest, UndecodableAnswersAreReportedWithCodeZero) {
    // In turn: a company without a logo, a good company followed by one without a domain, a logo
    // that is no URL, and a lone object where an array is expected. The second shows that one bad
    // entry fails the whole answer; the good one before it is not delivered.
    const char* bodies[] = {
        R"([{"name": "Veltrane", "domain": "veltrane.test"}])",
        R"([{"name": "Veltrane", "domain": "veltrane.test", "logo": "https://logo.kestrova.test/veltrane.test"},
            {"name": "Veltrane Aerospace", "logo": "https://logo.kestrova.test/aero.veltrane.test"}])",
        R"([{"name": "Veltrane", "domain": "veltrane.test", "logo": "not a url"}])",
        R"({"name": "Veltrane", "domain": "veltrane.test", "logo": "https://logo.kestrova.test/veltrane.test"})",
    };
    const auto organizations = service();
    for (const char* body : bodies) {
        server().injectFault(answer(kSuggest, 200, body));
        EXPECT_EQ(run(organizations.autocomplete("velt")).error(), OrganizationsAutoCompleteError::unknown()) << body;
    }
    const auto sent = reports();
    ASSERT_EQ(sent.size(), std::size(bodies));
    for (const auto& report : sent) {
        EXPECT_EQ(report.domain(), "clearbits.api.error");
        EXPECT_EQ(report.code(), 0);
        ASSERT_EQ(report.userInfo().count("error"), 1u);
        // get_if gives null when the entry holds another type than a string, hence the check
        // before it is read. The rfind from position 0 can match only at the very start, which
        // makes it a prefix test.
        const auto* text = std::get_if<std::string>(&report.userInfo().at("error"));
        ASSERT_NE(text, nullptr);
        // The decoding failure itself, not the network error around it.
        EXPECT_EQ(text->rfind(std::string(DecodingFail::domainName) + " ", 0), 0u) << *text;
    }
    EXPECT_EQ(probe.logs->count(), 0u);
}

TEST_F(OrganizationsServiceTest, StatusFailuresAreReportedWithTheirStatusTransportOnesAreNot) {
    const auto organizations = service();
    // The status decides here, not the body, which is well-formed JSON each time. For 429 the
    // report has code 429 and its text contains "invalidStatusCode(429)".
    for (int status : {429, 500, 404}) {
        server().injectFault(answer(kSuggest, status, R"({"error": "slow down"})"));
        EXPECT_EQ(run(organizations.autocomplete("velt")).error(), OrganizationsAutoCompleteError::unknown());
    }
    platformserver::Fault cut;
    cut.path = kSuggest;
    cut.cutConnection = true;
    server().injectFault(cut);
    EXPECT_EQ(run(organizations.autocomplete("velt")).error(), OrganizationsAutoCompleteError::unknown());

    const auto sent = reports();
    // Four calls failed for the caller but only the three with a status are reported; the cut
    // connection would have been the fourth.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].code(), 429);
    EXPECT_EQ(sent[1].code(), 500);
    EXPECT_EQ(sent[2].code(), 404);
    for (const auto& report : sent) {
        EXPECT_EQ(report.domain(), "clearbits.api.error");
        ASSERT_EQ(report.userInfo().count("error"), 1u);
        const auto* text = std::get_if<std::string>(&report.userInfo().at("error"));
        ASSERT_NE(text, nullptr);
        EXPECT_NE(text->find("invalidStatusCode(" + std::to_string(report.code()) + ")"), std::string::npos) << *text;
    }
    EXPECT_EQ(probe.logs->count(), 0u);
}
