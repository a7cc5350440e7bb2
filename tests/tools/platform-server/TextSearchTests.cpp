// The searches of the local platform compare letter case in every script, keep accents, and
// answer alike through every route that filters the seeded data by a typed text.
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/platform-server/ServerClient.h"
#include "tools/platform-server/TextSearch.h"

namespace platformserver::test {
namespace {

using testsupport::PlatformServerTest;

TEST(TextSearchTests, FoldsLetterCaseInEveryScriptAndKeepsAccents) {
    struct Case {
        const char* text;
        const char* wanted;
        bool found;
    };
    const Case cases[] = {
        {"École Centrale de Nantes", "école", true},
        {"École Centrale de Nantes", "ÉCOLE", true},
        {"école", "École", true},
        {"École Centrale de Nantes", "ecole", false},  // accents count
        {"Paris, Île-de-France, France", "île-de", true},
        {"Réunion", "RE\u0301U", true},  // a decomposed accent meets the composed one
        {"Re\u0301union", "réu", true},
        {"Straße", "STRASSE", true},
        {"ΣΟΦΊΑ", "σοφία", true},    // Greek capitals with their tonos
        {"ΑΘΗΝΑΣ", "αθηνας", true},  // a final sigma meets the capital
        {"Αθήνα", "ΑΘΗΝΑ", false},   // the accent is kept in Greek too
        {"МОСКВА", "москва", true},  // Cyrillic
        {"Ёлка", "ЁЛ", true},
        {"Ёлка", "ел", false},
        {"Lyon", "LYON", true},
        {"Lyon", "Lyons", false},
        {"", "a", false},
        {"any text", "", true},        // nothing asked for matches everything
        {"caf\xC3", "caf\xC3", true},  // broken UTF-8 is compared, not a crash
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextSearch(c.wanted).foundIn(c.text), c.found) << c.text << " / " << c.wanted;
    }
    EXPECT_TRUE(TextSearch("").empty());
    EXPECT_FALSE(TextSearch("É").empty());
}

class TextSearchRoutesTest : public PlatformServerTest {
protected:
    ServerClient client{platform};

    Answer rpc(int version, const std::string& method, const nlohmann::json& body) {
        return client.post("/kestrova.mobile.v" + std::to_string(version) + "/MobileService/" + method, body);
    }
    std::size_t eventCount(const std::string& query) {
        Answer a = rpc(2, "ListEvents", {{"os", 2}, {"app_version", "4.2.0"}, {"page_size", 100}, {"query", query}});
        EXPECT_EQ(a.status, 200) << a.body;
        std::size_t count = 0;
        for (const char* key : {"pinned_events", "events"}) {
            if (a.json().contains(key)) count += a.json()[key].size();
        }
        return count;
    }
    std::size_t placeCount(const std::string& input) {
        Answer a = rpc(2, "LocationAutocomplete", {{"input", input}});
        EXPECT_EQ(a.status, 200) << a.body;
        return a.json().at("places").size();
    }
    std::size_t schoolCount(const std::string& name) {
        Answer a = rpc(1, "SearchSchools", {{"name", name}});
        EXPECT_EQ(a.status, 200) << a.body;
        return a.json().at("schools").size();
    }
};

TEST_F(TextSearchRoutesTest, EventsPlacesAndSchoolsAreFoundWhateverTheCaseOfAnAccentedCapital) {
    // The events organised by one school, named with a capital É.
    const std::size_t byName = eventCount("centrale");
    ASSERT_GT(byName, 0u);
    EXPECT_EQ(eventCount("École"), byName);
    EXPECT_EQ(eventCount("école"), byName);
    EXPECT_EQ(eventCount("ÉCOLE CENTRALE"), byName);
    EXPECT_EQ(eventCount("ecole centrale"), 0u);

    EXPECT_GT(placeCount("Île-de"), 0u);
    EXPECT_EQ(placeCount("île-de"), placeCount("Île-de"));
    EXPECT_EQ(placeCount("ile-de"), 0u);

    const std::size_t schools = schoolCount("École");
    ASSERT_GT(schools, 0u);
    EXPECT_EQ(schoolCount("école"), schools);
}

}  // namespace
}  // namespace platformserver::test
