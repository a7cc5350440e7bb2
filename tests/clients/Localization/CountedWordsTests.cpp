// A count on a screen reads in the form its language gives the noun after that number, the loading
// row of a list of job offers included: the shipped tables' words, in the system's loading line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "clients/Localization/Localization.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Locale.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"
#include "tests/support/ScreenFixture.h"

namespace {
namespace fs = std::filesystem;
using namespace views;

class CountedWordsTest : public ScreenTest {
protected:
    void TearDown() override {
        foundation::Locale::setPreferredLanguagesOverride(std::nullopt);
        ScreenTest::TearDown();
    }
};

// Placeholder rows of job offers, labelled as the feed and My jobs label theirs.
Node loadingJobOffers(const kestrova::Localization& localization, std::int64_t count) {
    std::vector<Node> rows;
    for (std::int64_t i = 0; i < count; ++i) rows.push_back(VStack({TextVerbatim("Placeholder title"), Divider()}));
    return ScrollView(VStack(std::move(rows)).redacted(true))
        .accessibilityLabel(localization.localize("accessibility_loading_job_offers", count,
                                                  {{"job_offers_count", std::to_string(count)}}));
}

TEST_F(CountedWordsTest, TheLoadingRowOfJobOffersTakesTheFormOfItsCount) {
    struct Case {
        const char* language;
        std::int64_t count;
        const char* line;
    };
    const Case cases[] = {
        {"pl-PL", 1, "(wczytywanie: 1 oferta pracy…)"},  {"pl-PL", 2, "(wczytywanie: 2 oferty pracy…)"},
        {"pl-PL", 5, "(wczytywanie: 5 ofert pracy…)"},   {"pl-PL", 22, "(wczytywanie: 22 oferty pracy…)"},
        {"pl-PL", 9, "(wczytywanie: 9 ofert pracy…)"},   {"pl-PL", 12, "(wczytywanie: 12 ofert pracy…)"},
        {"fi-FI", 1, "(ladataan: 1 työpaikka…)"},        {"fi-FI", 2, "(ladataan: 2 työpaikkaa…)"},
        {"fi-FI", 5, "(ladataan: 5 työpaikkaa…)"},       {"fi-FI", 22, "(ladataan: 22 työpaikkaa…)"},
        {"en", 1, "(loading 1 job offer…)"},              {"fr-FR", 9, "(chargement de 9 offres d'emploi…)"},
    };
    const auto bundle = foundation::Bundle::atPath(KESTROVA_LOCALIZATION_RESOURCES);
    ASSERT_TRUE(bundle);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.count));
        foundation::Locale::setPreferredLanguagesOverride(std::vector<std::string>{c.language});
        const kestrova::Localization localization({c.language}, *bundle);
        show(VStack({TextVerbatim("Jobs"), loadingJobOffers(localization, c.count)}));
        EXPECT_EQ(driver.screenText(), std::string("Jobs\n") + c.line + "\n");
    }
}

}  // namespace
