/*
 * Checks how place details are decoded and turned into a GooglePlaceLocation, and how that
 * location is compared, encoded and joined into one string. Fixture records go through decodeWire
 * and fromGooglePlaceDetails, which gives no place when the country is missing. The tests of the
 * location type alone build their values by hand and need no fixture.
 */
#include <gtest/gtest.h>

#include "models/SharedModels/GooglePlaceDetails.h"
#include "models/SharedModels/GooglePlaceLocation.h"
#include "tests/models/WireCoding.h"

namespace kestrova {
namespace {

using testing::decodeWire;
using testing::encodeWire;
using testing::loadFixture;
using AddressType = GooglePlaceDetails::AddressType;

class Places : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fixture = new nlohmann::json(loadFixture("fixtures/place_details.json")); }
    static void TearDownTestSuite() { delete fixture; }
    // The name must exist in the fixture: operator[] on a non-const JSON object adds a null member
    // for an unknown key.
    static GooglePlaceDetails details(const char* name) { return decodeWire<GooglePlaceDetails>((*fixture)[name]); }
    static nlohmann::json* fixture;
};
nlohmann::json* Places::fixture = nullptr;

TEST_F(Places, ConvertsDetailsIntoAPlace) {
    // The result is optional, so it is asserted before the fields are read; ASSERT_TRUE ends the
    // test if it is empty.
    const auto place = GooglePlaceLocation::fromGooglePlaceDetails(details("lyon"));
    ASSERT_TRUE(place);
    EXPECT_EQ(place->locationGooglePlaceId, "ChIJl4foalHq9EcR8CG75CqrCAQ");
    EXPECT_EQ(place->city, "Lyon");
    EXPECT_EQ(place->subState, "Rhône");
    EXPECT_EQ(place->state, "Auvergne-Rhône-Alpes");
    EXPECT_EQ(place->country, "France");
    EXPECT_EQ(place->stringValue(), "France::Auvergne-Rhône-Alpes::Rhône::Lyon");
}

TEST_F(Places, CountryIsRequiredAndTheFirstOneWins) {
    EXPECT_FALSE(GooglePlaceLocation::fromGooglePlaceDetails(details("noCountry")));
    // An empty component list has no country either and must give no place.
    EXPECT_FALSE(GooglePlaceLocation::fromGooglePlaceDetails(GooglePlaceDetails{"empty", {}}));
    EXPECT_EQ(GooglePlaceLocation::fromGooglePlaceDetails(details("twoCountries"))->country, "Suisse");
}

TEST_F(Places, DropsUnknownAddressTypesAndLetsOneComponentFillSeveralFields) {
    const auto d = details("mixedTypes");
    // One component carries both locality and administrativeAreaLevel2, which is why city and
    // subState below are both Genève.
    EXPECT_EQ(d.addressComponents[0].types,
              (std::vector<AddressType>{AddressType::locality, AddressType::political,
                                         AddressType::administrativeAreaLevel2}));
    // A component whose types are all unknown stays in the list with an empty type vector, so the
    // positions of the others do not shift.
    EXPECT_TRUE(d.addressComponents[1].types.empty());
    const auto place = GooglePlaceLocation::fromGooglePlaceDetails(d);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->city, "Genève");
    EXPECT_EQ(place->subState, "Genève");
    EXPECT_FALSE(place->state);
    // The missing state keeps its empty slot because later parts are present, hence four colons
    // after Suisse.
    EXPECT_EQ(place->stringValue(), "Suisse::::Genève::Genève");
}

TEST_F(Places, FailuresNameTheKindAndPath) { testing::expectFailures<GooglePlaceDetails>(*fixture); }

TEST(GooglePlaceLocation, StringValueJoinsThePartsFromTheEnd) {
    struct Case {
        std::optional<std::string> state, subState, city;
        const char* expected;
    };
    // The order is country, state, sub-state, city. Absent parts at the end are cut off, but a gap
    // before a present part is kept: with only the city T, two empty slots give C::::::T. The rows
    // cover all eight combinations of present and absent parts.
    const Case cases[] = {
        {"S", "U", "T", "C::S::U::T"}, {"S", "U", std::nullopt, "C::S::U"},
        {"S", std::nullopt, "T", "C::S::::T"}, {"S", std::nullopt, std::nullopt, "C::S"},
        {std::nullopt, "U", "T", "C::::U::T"}, {std::nullopt, "U", std::nullopt, "C::::U"},
        {std::nullopt, std::nullopt, "T", "C::::::T"}, {std::nullopt, std::nullopt, std::nullopt, "C"},
        {"", std::nullopt, std::nullopt, "C::"},  // an empty value counts as present
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // Case lists state, subState, city, while the location takes state, country, city,
        // subState, so the fields are reordered here.
        EXPECT_EQ((GooglePlaceLocation{"id", c.state, "C", c.city, c.subState}.stringValue()), c.expected);
    }
    EXPECT_EQ((GooglePlaceLocation{"id", std::nullopt, "France", "Paris", std::nullopt}.stringValue()),
              "France::::::Paris");
}

TEST(GooglePlaceLocation, EqualityIgnoresLetterCaseAndTheProviderId) {
    const GooglePlaceLocation paris{"a", std::nullopt, "France", "Paris", std::nullopt};
    EXPECT_EQ(paris, (GooglePlaceLocation{"b", std::nullopt, "FRANCE", "PARIS", std::nullopt}));
    // Ô and ô lie outside ASCII, so lowering only the letters A to Z would not make these equal.
    EXPECT_EQ((GooglePlaceLocation{"a", std::nullopt, "France", "RHÔNE", std::nullopt}),
              (GooglePlaceLocation{"a", std::nullopt, "France", "rhône", std::nullopt}));
    // A present state differs from an absent one, even with all other parts the same.
    EXPECT_NE(paris, (GooglePlaceLocation{"a", "", "France", "Paris", std::nullopt}));
    EXPECT_NE(paris, (GooglePlaceLocation{"a", std::nullopt, "France", "Lyon", std::nullopt}));
}

TEST(GooglePlaceLocation, Coding) {
    const GooglePlaceLocation minimal{"ChIJ", std::nullopt, "France", std::nullopt, std::nullopt};
    EXPECT_EQ(encodeWire(minimal), R"({"location_google_place_id":"ChIJ","country":"France"})");
    const GooglePlaceLocation full{"ChIJ", "Île-de-France", "France", "Paris", "Paris"};
    const auto text = encodeWire(full);
    EXPECT_EQ(text,
              R"({"location_google_place_id":"ChIJ","state":"Île-de-France","country":"France","city":"Paris",)"
              R"("sub_state":"Paris"})");
    const auto back = decodeWire<GooglePlaceLocation>(text);
    EXPECT_EQ(back, full);
    // Equality ignores the provider id, so its round trip needs a check of its own.
    EXPECT_EQ(back.locationGooglePlaceId, "ChIJ");
    // Null reads as absent here, whereas the missing id below must throw.
    EXPECT_EQ(decodeWire<GooglePlaceLocation>(R"({"location_google_place_id":"ChIJ","country":"France","state":null})"),
              minimal);
    // The cast to void marks the result as deliberately unused; only the exception matters.
    EXPECT_THROW((void)decodeWire<GooglePlaceLocation>(R"({"country":"France"})"), coding::DecodingError);
}

}  // namespace
}  // namespace kestrova
