// The program in the languages a person chooses from the environment: the built kestrova walks
// from the landing through the sign-in and the feed to an offer's details, in German chosen by
// LANGUAGE and in Polish chosen by LANG, and no screen of the walk shows a text key.
#include <cctype>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "clients/Localization/Localization.h"
#include "platform/foundation/Bundle.h"
#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"

namespace {

// The keys of the English table of the source tree, plural keys also without their suffix (the
// form a screen would show of a key it built a count onto).
std::set<std::string> englishKeys() {
    std::set<std::string> keys;
    std::ifstream in(std::string(KESTROVA_LOCALIZATION_RESOURCES) + "/en.lproj/Localizable.table");
    std::string line;
    while (std::getline(in, line)) {
        const auto separator = line.find(" = ");
        if (line.empty() || line.front() == '#' || separator == std::string::npos) continue;
        const std::string key = line.substr(0, separator);
        keys.insert(key);
        if (const auto dot = key.rfind('.'); dot != std::string::npos) keys.insert(key.substr(0, dot));
    }
    return keys;
}

// Every text key the screens of the run printed, each once with the first line it stands in: a
// word that is a key of the English table, or that reads like one (lower-case words joined by at
// least two underscores). The echoed commands and the interpreter's own messages are not screens.
std::map<std::string, std::string> keysShown(const programtest::ProgramRun& run, const std::set<std::string>& keys) {
    static const std::regex keyLike("[a-z]+(_[a-z0-9]+){2,}");
    std::map<std::string, std::string> found;
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.starts_with("> ") || line.starts_with("! ") || line.starts_with("line ")) continue;
        std::string word;
        for (const char c : line + ' ') {
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.') {
                word += c;
                continue;
            }
            while (!word.empty() && word.back() == '.') word.pop_back();
            std::string part;
            bool isKey = keys.contains(word);
            for (std::istringstream parts(word); !isKey && std::getline(parts, part, '.');)
                isKey = keys.contains(part) || std::regex_match(part, keyLike);
            if (isKey) found.emplace(word, line);
            word.clear();
        }
    }
    return found;
}

struct Walk {
    const char* language;  // LANGUAGE, or null for none
    const char* lang;      // LANG
    kestrova::Language chosen;
    const char* back;      // the system's own words: the bar's back button
    const char* monthAgo;  // the feed's and the details' relative date
};

class LanguagesScriptTest : public testsupport::PlatformServerTest {
protected:
    void SetUp() override { programtest::promptFromTheFeedForEveryone(platform.server()); }

    // The walk in that language; every screen it printed is read for keys, and a few screens for
    // the words the language's table gives them.
    void walkIn(const Walk& walk) {
        const auto resources = foundation::Bundle::atPath(KESTROVA_LOCALIZATION_RESOURCES);
        ASSERT_TRUE(resources);
        const auto keys = englishKeys();
        ASSERT_TRUE(keys.contains("job_detail_company_info")) << "the English table is read";
        // The texts the program shows in that language, from the tables it ships: a key its table
        // lacks shows as the key, as the program shows it.
        const kestrova::Localization texts({std::string(kestrova::rawValue(walk.chosen))}, *resources);
        programtest::ProgramLocale locale;
        locale.set(walk.language, walk.lang);
        const auto run = programtest::runProgram(
            {"--script", programtest::writeScript(platform.home(), "languages.txt",
                                                  programtest::afterDemoSignInAndThePrompt({
                                                      "wait-for jobad_card_view_cell 60",
                                                      // The top card's swipe hint plays.
                                                      "wait 8",
                                                      "screen",
                                                      "tap jobad_card_view_action_button",
                                                      "wait-for job_details_title 60",
                                                      "wait-for \"" + texts.localize("job_detail_company_info") + "\" 60",
                                                      "screen",
                                                      "quit",
                                                  }))});
        ASSERT_EQ(run.status, 0) << run.output;

        std::string shown;
        for (const auto& [key, line] : keysShown(run, keys)) shown += "  " + key + "   in: " + line + "\n";
        EXPECT_TRUE(shown.empty()) << "text keys on screen:\n" << shown;

        const std::string feed = programtest::printedAfter(run, "screen");
        const std::string details = programtest::lastScreen(run);
        ASSERT_FALSE(feed.empty()) << run.output;
        const struct {
            const char* key;
            const std::string& screen;
        } words[] = {
            {"landing_log_in_button_title", run.output},
            {"bottom_navigation_saved_item_title", feed},
            {"save_job_toggle_state_not_saved", feed},
            {"job_details_job_description", details},
            {"job_detail_company_info", details},
        };
        for (const auto& word : words) {
            const std::string text = texts.localize(word.key);
            EXPECT_NE(text, word.key) << "the table has no text for " << word.key;
            EXPECT_NE(word.screen.find(text), std::string::npos) << word.key << " as \"" << text << "\"\n" << word.screen;
        }
        EXPECT_NE(details.find(walk.back), std::string::npos) << details;
        EXPECT_NE(feed.find(walk.monthAgo), std::string::npos) << feed;
        EXPECT_NE(details.find(walk.monthAgo), std::string::npos) << details;
    }
};

// LANGUAGE chooses the language over LANG, which keeps the region.
TEST_F(LanguagesScriptTest, AGermanWalkChosenByLanguageShowsNoKey) {
    walkIn({"de", "en_US.UTF-8", kestrova::Language::de, "< Zurück", "vor 1 Monat"});
}

// Without LANGUAGE, LANG chooses.
TEST_F(LanguagesScriptTest, APolishWalkChosenByLangShowsNoKey) {
    walkIn({nullptr, "pl_PL.UTF-8", kestrova::Language::pl, "< Wróć", "1 miesiąc temu"});
}

}  // namespace
