#include <gtest/gtest.h>

#include "NavigationRouter/LinkParsing.h"
#include "tests/NavigationRouter/RouterTestSupport.h"

namespace {

using namespace kestrova;
using routertest::url;
using routertest::uuid;

class LinkParsingTest : public routertest::RouterTest {};

TEST_F(LinkParsingTest, TheRouteIsAPostOfTheLinkAloneWithoutMediaType) {
    const auto route = link_parsing::route(url("https://www.kestrova.com/fr/job-offers/a-b"), link_parsing::kParseUrlPath);
    EXPECT_EQ(route.base().kind(), Route::Base::Kind::apiGateway);
    EXPECT_EQ(route.method(), "POST");
    EXPECT_FALSE(route.headers().has_value());
    EXPECT_EQ(route.redirect(), RedirectHandler::follow);
    const auto request = route.asURLRequest();
    EXPECT_EQ(nlohmann::json::parse(request.body.toString()),
              (nlohmann::json{{"url", "https://www.kestrova.com/fr/job-offers/a-b"}}));
    EXPECT_EQ(link_parsing::route(url("https://x.test"), link_parsing::kParseEventUrlPath).path(),
              "/kestrova.mobile.v2/MobileService/ParseEventUrl");
}

TEST_F(LinkParsingTest, AnswersDecodeInEitherKeySpellingAndCaseAndFailWithoutTheKey) {
    const std::string path = link_parsing::kParseUrlPath;
    const std::string eventPath = link_parsing::kParseEventUrlPath;
    const auto id = uuid("0B6F7E2A-5C1D-4E8F-9A3B-2D4C6E8F0A1B");
    const auto network = makeNetwork();
    const auto link = url("https://www.kestrova.com/fr/job-offers/x-0b6f7e2a");

    server().injectFault(answer(path, 200, R"({"job_ad_id": "0b6f7e2a-5c1d-4e8f-9a3b-2d4c6e8f0a1b", "extra": true})"));
    auto lower = run(link_parsing::parseUrl(network, link));
    ASSERT_EQ(lower.values.size(), 1u);
    EXPECT_EQ(lower.values[0].jobAdId, id);

    server().injectFault(answer(path, 200, R"({"jobAdId": "0B6F7E2A-5C1D-4E8F-9A3B-2D4C6E8F0A1B"})"));
    auto camel = run(link_parsing::parseUrl(network, link));
    ASSERT_EQ(camel.values.size(), 1u);
    EXPECT_EQ(camel.values[0].jobAdId, id);

    server().injectFault(answer(eventPath, 200, R"({"id": "0b6f7e2a-5c1d-4e8f-9a3b-2d4c6e8f0a1b"})"));
    auto missing = run(link_parsing::parseEventUrl(network, link));
    ASSERT_TRUE(missing.failed());
    EXPECT_TRUE(missing.error().decodingFail() != nullptr);

    server().injectFault(answer(eventPath, 200, R"({"event_id": "not-a-uuid"})"));
    EXPECT_TRUE(run(link_parsing::parseEventUrl(network, link)).failed());
}

TEST_F(LinkParsingTest, TheServerKnowsTheRecordsBehindItsLinks) {
    const auto network = makeNetwork();
    auto unknown = run(link_parsing::parseUrl(network, url("https://www.kestrova.com/fr/job-offers/nothing")));
    ASSERT_TRUE(unknown.failed());
    EXPECT_EQ(unknown.error().statusCode(), 404);
}

}  // namespace
