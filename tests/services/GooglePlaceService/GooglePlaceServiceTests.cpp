/*
 * Checks the place look-up from the call to the wire and back: a text gives suggestions, and the
 * identifier of one suggestion gives the parts of that place. The tests run the service's
 * publishers through the fixture, then compare the outcome with the request bodies the server
 * received and with what the monitoring probe was told. The caller gets the same unknown error for
 * each failure tried here, so only the probe tells them apart: an answer that cannot be decoded is
 * reported, a bad status or a cut connection is not.
 */
#include "services/GooglePlaceService/GooglePlaceService.h"
#include "tests/support/NetworkServerFixture.h"
#include "tests/support/GatewayRequestChecks.h"

using namespace kestrova;
using testsupport::ServiceServerTest;

namespace {

constexpr const char* kAutocomplete = "/kestrova.mobile.v2/MobileService/LocationAutocomplete";
constexpr const char* kDetail = "/kestrova.mobile.v2/MobileService/LocationDetail";

class GooglePlaceServiceTest : public ServiceServerTest {
protected:
    // A French device: details must still be asked for in English.
    GooglePlaceService service() {
        return GooglePlaceService::live(makeNetwork(), foundation::Locale("fr_FR"), probe.monitoring());
    }
};

}  // namespace

TEST_F(GooglePlaceServiceTest, SuggestionsThenTheDetailOfOneInEnglish) {
    const auto suggestions = run(service().locationAutoComplete("Lyon"));
    // Ends the test before values[0] is read if nothing was delivered. The message asks for
    // error() only after failed() says there is one.
    ASSERT_EQ(suggestions.values.size(), 1u) << (suggestions.failed() ? suggestions.error().what() : "");
    testsupport::expectPlainJsonPost(server(), kAutocomplete);
    EXPECT_EQ(onlyBody(kAutocomplete), (nlohmann::json{{"input", "Lyon"}}));
    ASSERT_FALSE(suggestions.values[0].empty());
    const auto& first = suggestions.values[0].front();
    EXPECT_EQ(first.description(), "Lyon, Auvergne-Rhône-Alpes, France");
    EXPECT_EQ(first.locationGooglePlaceId(), "ChIJl4foalHq9EcR8CG75CqrCAQ");

    // The identifier is taken from the suggestion just received, so this also shows that what the
    // first call returns is accepted by the second.
    const auto detail = run(service().locationDetail(first.locationGooglePlaceId()));
    ASSERT_EQ(detail.values.size(), 1u) << (detail.failed() ? detail.error().what() : "");
    testsupport::expectPlainJsonPost(server(), kDetail);
    EXPECT_EQ(onlyBody(kDetail),
              (nlohmann::json{{"location_google_place_id", "ChIJl4foalHq9EcR8CG75CqrCAQ"}, {"language", "en"}}));
    const GooglePlaceLocation& place = detail.values[0];
    EXPECT_EQ(place.locationGooglePlaceId, "ChIJl4foalHq9EcR8CG75CqrCAQ");
    EXPECT_EQ(place.city, "Lyon");
    EXPECT_EQ(place.subState, "Rhône");
    EXPECT_EQ(place.state, "Auvergne-Rhône-Alpes");
    EXPECT_EQ(place.country, "France");
}

TEST_F(GooglePlaceServiceTest, SuggestionsKeepTheServersOrderAndAPlaceMayLackItsParts) {
    const auto suggestions = run(service().locationAutoComplete("france"));
    ASSERT_EQ(suggestions.values.size(), 1u);
    ASSERT_EQ(suggestions.values[0].size(), 5u);
    EXPECT_EQ(suggestions.values[0][0].description(), "Lyon, Auvergne-Rhône-Alpes, France");
    EXPECT_EQ(suggestions.values[0][1].description(), "Paris, Île-de-France, France");

    // The country alone: only the required fields come back.
    const auto country = run(service().locationDetail("ChIJMVd4MymgVA0RY1hBDbqOyTE"));
    ASSERT_EQ(country.values.size(), 1u);
    EXPECT_EQ(country.values[0].country, "France");
    // The negation covers all three optionals, so a single one that is set fails the check.
    EXPECT_FALSE(country.values[0].state || country.values[0].city || country.values[0].subState);
}

TEST_F(GooglePlaceServiceTest, AnEmptyTextIsStillSentAndNoSuggestionIsNoFailure) {
    const auto outcome = run(service().locationAutoComplete(""));
    // One value holding an empty list is not the same as no value: the publisher did deliver an
    // answer, and the answer had nothing in it.
    ASSERT_EQ(outcome.values.size(), 1u);
    EXPECT_TRUE(outcome.values[0].empty());
    EXPECT_EQ(onlyBody(kAutocomplete), (nlohmann::json{{"input", ""}}));
    EXPECT_TRUE(probe.errors().empty());
}

TEST_F(GooglePlaceServiceTest, UndecodableAnswersFailAndAreReported) {
    struct Case {
        const char* path;
        const char* body;
    };
    // Each body is valid JSON with something required left out: the list itself, a suggestion's
    // identifier, a suggestion's description, the place itself, and the place's country. The last
    // one also lacks state and subState, but those may be absent, so the country is what makes it
    // fail.
    const Case cases[] = {
        {kAutocomplete, "{}"},
        {kAutocomplete, R"({"places": [{"description": "Lyon, France"}]})"},
        {kAutocomplete, R"({"places": [{"location_google_place_id": "ChIJl4foalHq9EcR8CG75CqrCAQ"}]})"},
        {kDetail, "{}"},
        {kDetail, R"({"place": {"location_google_place_id": "x", "city": "Lyon"}})"},
    };
    const auto places = service();
    for (const auto& c : cases) {
        server().injectFault(answer(c.path, 200, c.body));
        // Making one side a std::string compares the characters of the paths; two const char
        // pointers would be compared by address.
        const auto outcome = c.path == std::string(kDetail) ? run(places.locationDetail("x")).completion
                                                            : run(places.locationAutoComplete("Ly")).completion;
        ASSERT_TRUE(outcome && outcome->isFailure()) << c.body;
        EXPECT_EQ(outcome->error(), NewGooglePlaceServiceError::unknown());
    }
    const auto errors = probe.errors();
    // One report for each case, in the order of the calls. The loop below uses the same index for
    // both lists, so the sizes must match before it starts.
    ASSERT_EQ(errors.size(), std::size(cases));
    for (std::size_t i = 0; i < errors.size(); ++i) {
        const auto* fail = errors[i].as<DecodingFail>();
        ASSERT_NE(fail, nullptr) << cases[i].body;
        EXPECT_EQ(fail->text(DecodingFail::apiPathKey), cases[i].path);
    }
    EXPECT_EQ(probe.logs->count(), 0u);
}

TEST_F(GooglePlaceServiceTest, StatusAndTransportFailuresAreNotReported) {
    const auto places = service();
    server().injectFault(answer(kAutocomplete, 500, R"({"code": 2, "message": "boom", "details": []})"));
    EXPECT_EQ(run(places.locationAutoComplete("Ly")).error(), NewGooglePlaceServiceError::unknown());
    EXPECT_EQ(run(places.locationDetail("no-such-place")).error(), NewGooglePlaceServiceError::unknown());  // 404

    // This identifier is answered normally in the first test, so the failure here comes from the
    // cut connection alone.
    platformserver::Fault cut;
    cut.path = kDetail;
    cut.cutConnection = true;
    server().injectFault(cut);
    EXPECT_EQ(run(places.locationDetail("ChIJl4foalHq9EcR8CG75CqrCAQ")).error(), NewGooglePlaceServiceError::unknown());

    EXPECT_TRUE(probe.errors().empty());
    EXPECT_EQ(probe.logs->count(), 0u);
}
