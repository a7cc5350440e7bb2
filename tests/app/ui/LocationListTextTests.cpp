/*
 * Checks how places become one line of text: a single place gives its city or state and country,
 * several give one fixed localized phrase, and none gives an empty text with an error log. The
 * component fixture supplies both the log probe and the environment. The texts are looked up in
 * that environment on each call, so replacing its localization changes the next result.
 */
#include "app/ui/LocationListText.h"

#include <gtest/gtest.h>

#include "models/SharedModels/GooglePlaceLocation.h"
#include "models/SharedModels/Location.h"
#include "tests/app/ui/ComponentFixture.h"

namespace {

using kestrova::GooglePlaceLocation;
using kestrova::Location;
using kestrova::LocationListText;

class LocationListTextTest : public uitest::ComponentTest {};

TEST_F(LocationListTextTest, OnePlaceReadsAsTheFormattersLinesOnOneLine) {
    // The region is left out when a city is known, and a lone country stands without a comma.
    EXPECT_EQ(LocationListText::computeLocations({Location{"France", "Auvergne-Rhône-Alpes", "Lyon", std::nullopt}}),
              "Lyon, France");
    EXPECT_EQ(LocationListText::computeLocations({Location{"France", std::nullopt, std::nullopt, std::nullopt}}),
              "France");
    EXPECT_TRUE(probe.logs->messages().empty());
}

TEST_F(LocationListTextTest, SeveralPlacesReadAsOneLocalizedText) {
    const Location paris{"France", std::nullopt, "Paris", std::nullopt};
    // Two equal places are not merged into one, and ten read like two because the phrase carries
    // no count.
    EXPECT_EQ(LocationListText::computeLocations({paris, paris}), "Several locations");
    EXPECT_EQ(LocationListText::computeLocations(std::vector<Location>(10, paris)), "Several locations");
    env().localization = uitest::shippedTexts("fr");
    EXPECT_EQ(LocationListText::computeLocations({paris, paris}), "Plusieurs lieux");
}

TEST_F(LocationListTextTest, NoPlaceIsAnEmptyTextAndOneErrorLog) {
    EXPECT_EQ(LocationListText::computeLocations({}), "");
    const auto entries = probe.logs->entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "location array is empty");
    EXPECT_EQ(entries[0].level, logging::Level::error);
    EXPECT_EQ(entries[0].label, "CNPostalAddressFormatter extension");
}

TEST_F(LocationListTextTest, FoundPlaceReadsAsCityOrStateThenCountry) {
    auto place = [](std::optional<std::string> city, std::optional<std::string> state) {
        return GooglePlaceLocation{"ChIJl4foalHq9EcR8CG75CqrCAQ", std::move(state), "France", std::move(city), "Rhône"};
    };
    EXPECT_EQ(LocationListText::computeLocation(place("Lyon", "Auvergne-Rhône-Alpes")), "Lyon, France");
    EXPECT_EQ(LocationListText::computeLocation(place(std::nullopt, "Auvergne-Rhône-Alpes")),
              "Auvergne-Rhône-Alpes, France");
    EXPECT_EQ(LocationListText::computeLocation(place(std::nullopt, std::nullopt)), "France");
    // Just an absent city falls back to the state. An empty one counts as present, so nothing
    // precedes the comma.
    EXPECT_EQ(LocationListText::computeLocation(place("", "Auvergne-Rhône-Alpes")), ", France");
}

}  // namespace
