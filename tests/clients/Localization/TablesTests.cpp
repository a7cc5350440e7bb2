// The shipped string tables, read from the source tree: every language the program chooses has a
// table of its own, as whole as the English one, so that no screen shows a key, loses a name or a
// number, or loses the link or the emphasis the program finds inside a sentence.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "clients/Localization/Language.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/TextCase.h"

namespace {
namespace fs = std::filesystem;
using kestrova::Language;
using Table = std::map<std::string, std::string, std::less<>>;

constexpr const char* kTableFile = "Localizable.table";

// The table as the programs read it; nothing when the file is missing.
std::optional<Table> readTable(const fs::path& file) {
    if (!fs::exists(file)) return std::nullopt;
    return foundation::readStringTable(file);
}

// What the reader could not take as written (a key given twice, a line that is not "key = text"),
// and every empty text, which a screen would show as nothing.
std::vector<std::string> lineProblems(const std::string& code, const fs::path& file) {
    std::vector<std::string> problems;
    if (!fs::exists(file)) return problems;
    const auto reading = foundation::readStringTableFile(file);
    for (const auto& problem : reading.problems) problems.push_back(code + ": " + problem);
    for (const auto& [key, text] : reading.texts)
        if (text.find_first_not_of(" \t") == std::string::npos) problems.push_back(code + ": \"" + key + "\" is empty");
    return problems;
}

std::set<std::string> placeholders(const std::string& text) {
    static const std::regex placeholder(R"(\{\{([^{}]*)\}\})");
    std::set<std::string> names;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1]);
    return names;
}

// The plural forms the language's rule gives, read from the rule itself.
std::set<std::string> pluralForms(Language language) {
    std::set<std::string> forms;
    for (std::int64_t count = -250; count <= 250; ++count) forms.insert(kestrova::pluralSuffix(language, count));
    return forms;
}

// A text the program looks for inside another (a link, an emphasis) and how it looks for it.
struct Inside {
    std::string sentence;   // the key of the text searched
    std::string phraseKey;  // the key of the text looked for, or empty for `literal`
    std::string literal;    // a text looked for as it stands
    bool caseBlind = false;
};

// The places the program finds one text inside another: the cookie policy's link, the terms' two
// links (letter case aside), the congratulation's emphasis, every walkthrough description's
// emphasised phrases, and the school's e-mail domains, each found with the space before it.
std::vector<Inside> insides(const Table& english) {
    std::vector<Inside> found = {
        {"third_party_consent_view_message", "third_party_consent_view_cookie_button_title", "", false},
        {"signup_terms_and_condition_message", "signup_terms_and_condition_link_matching_one", "", true},
        {"signup_terms_and_condition_message", "signup_terms_and_condition_link_matching_two", "", true},
        {"job_application_congratulation_description", "job_application_congratulation_description_emphasized_saved",
         "", false},
        {"signup_email_domain_limitation_message", "", " {{emails_domain}}", false},
    };
    for (const auto& [key, text] : english) {
        const auto at = key.find("_emphasize_");
        if (key.starts_with("walkthrough_") && at != std::string::npos) found.push_back({key.substr(0, at), key, "", false});
    }
    return found;
}

// Every fault of the tables in a resource folder ("<code>.lproj/Localizable.table" each), one
// message per fault naming the language, the key and what is wrong, measured against English.
std::vector<std::string> tableProblems(const fs::path& resources) {
    std::vector<std::string> problems;
    const auto english = readTable(resources / "en.lproj" / kTableFile);
    if (!english) return {"en: no table at " + (resources / "en.lproj" / kTableFile).string()};

    // A plural key is one whose English key ends in ".one" or ".other"; every other English key,
    // a ".many" beside them included, is one that every table keeps as it is.
    std::set<std::string> pluralKeys;
    for (const auto& [key, text] : *english) {
        for (const std::string suffix : {".one", ".other"})
            if (key.ends_with(suffix)) pluralKeys.insert(key.substr(0, key.size() - suffix.size()));
    }
    // The plural key and form a key is made of, when it is one.
    const auto pluralForm = [&pluralKeys](const std::string& key) -> std::optional<std::pair<std::string, std::string>> {
        const auto dot = key.rfind('.');
        if (dot == std::string::npos || !pluralKeys.contains(key.substr(0, dot)) ||
            !kestrova::pluralFormFromRawValue(key.substr(dot + 1)))
            return std::nullopt;
        return std::pair{key.substr(0, dot), key.substr(dot + 1)};
    };
    std::set<std::string> ordinaryKeys;
    for (const auto& [key, text] : *english) {
        const auto form = pluralForm(key);
        if (!form || (form->second != "one" && form->second != "other")) ordinaryKeys.insert(key);
    }
    // A text's placeholders are those of its English text; a plural form's, those of the English
    // form that stands for it (".one" for one, ".other" for every other).
    const auto englishOf = [&](const std::string& key) -> const std::string* {
        if (auto it = english->find(key); it != english->end()) return &it->second;
        const auto form = pluralForm(key);
        if (!form) return nullptr;
        const auto it = english->find(form->first + (form->second == "one" ? ".one" : ".other"));
        return it == english->end() ? nullptr : &it->second;
    };

    for (const Language language : kestrova::kAllLanguages) {
        const std::string code(kestrova::rawValue(language));
        const fs::path file = resources / (code + ".lproj") / kTableFile;
        const auto table = readTable(file);
        if (!table) {
            problems.push_back(code + ": no table at " + file.string());
            continue;
        }
        const auto lines = lineProblems(code, file);
        problems.insert(problems.end(), lines.begin(), lines.end());
        const auto forms = pluralForms(language);
        std::set<std::string> expected = ordinaryKeys;
        for (const auto& key : pluralKeys)
            for (const auto& form : forms) expected.insert(key + "." + form);
        for (const auto& key : expected) {
            if (table->contains(key)) continue;
            const auto form = pluralForm(key);
            if (form && forms.contains(form->second))
                problems.push_back(code + ": lacks the plural form \"" + key + "\" that its rule gives");
            else
                problems.push_back(code + ": lacks the key \"" + key + "\"");
        }
        for (const auto& [key, text] : *table) {
            if (!expected.contains(key) && !english->contains(key)) {
                problems.push_back(code + ": holds \"" + key + "\", a key the English table lacks");
                continue;
            }
            const std::string* reference = englishOf(key);
            if (!reference) continue;
            const auto want = placeholders(*reference);
            const auto have = placeholders(text);
            for (const auto& name : want)
                if (!have.contains(name)) problems.push_back(code + ": \"" + key + "\" drops {{" + name + "}}");
            for (const auto& name : have)
                if (!want.contains(name)) problems.push_back(code + ": \"" + key + "\" adds {{" + name + "}}");
        }
        const foundation::Locale locale(code);
        for (const auto& inside : insides(*english)) {
            const auto sentence = table->find(inside.sentence);
            if (sentence == table->end()) continue;
            std::string phrase = inside.literal;
            if (!inside.phraseKey.empty()) {
                const auto found = table->find(inside.phraseKey);
                if (found == table->end()) continue;
                phrase = found->second;
            }
            const bool holds = inside.caseBlind
                                   ? foundation::localizedCaseInsensitiveContains(sentence->second, phrase, locale)
                                   : !phrase.empty() && sentence->second.find(phrase) != std::string::npos;
            if (!holds)
                problems.push_back(code + ": \"" + inside.sentence + "\" does not hold " +
                                   (inside.phraseKey.empty() ? "" : "the text of \"" + inside.phraseKey + "\", ") +
                                   "\"" + phrase + "\", which the program looks for in it");
        }
    }
    // A folder of a language the program does not speak would have the bundle's choice of tables
    // differ from the program's.
    for (const auto& entry : fs::directory_iterator(resources)) {
        if (entry.path().extension() != ".lproj") continue;
        const std::string code = entry.path().stem().string();
        if (!kestrova::languageFromRawValue(code))
            problems.push_back(code + ": a table for a language the program does not ship");
    }
    std::sort(problems.begin(), problems.end());
    return problems;
}

std::string listed(const std::vector<std::string>& problems) {
    std::string out;
    for (const auto& problem : problems) out += "  " + problem + "\n";
    return out;
}

// The tables of the app and of the share extension.
const fs::path kShippedResources[] = {KESTROVA_LOCALIZATION_RESOURCES, KESTROVA_SHARE_EXTENSION_RESOURCES};

TEST(StringTables, EveryLanguageOfBothProgramsHasAWholeTable) {
    for (const auto& resources : kShippedResources) {
        const auto problems = tableProblems(resources);
        EXPECT_TRUE(problems.empty()) << resources << ":\n" << listed(problems);
    }
}

// Each check fires on a table that breaks it, names the language, the key and the fault, and
// stays quiet on a whole table (German here, English with its case-blind link).
TEST(StringTables, EachFaultOfABrokenTableIsNamed) {
    const fs::path resources = fs::path(KESTROVA_TEST_DATA_DIR) / "Fixtures" / "BrokenTables";
    std::vector<std::string> expected = {
        "fr: lacks the key \"farewell\"",
        "fr: holds \"bonjour\", a key the English table lacks",
        "fr: holds \"jobs.few\", a key the English table lacks",
        "fr: \"greeting\" drops {{firstName}}",
        "fr: \"jobs.one\" adds {{extra}}",
        "fr: lacks the plural form \"jobs.other\" that its rule gives",
        "fr: \"third_party_consent_view_message\" does not hold the text of "
        "\"third_party_consent_view_cookie_button_title\", \"politique des cookies\", which the program looks for in it",
        "fr: \"walkthrough_share_job_description\" does not hold the text of "
        "\"walkthrough_share_job_description_emphasize_mail\", \"par e-mail\", which the program looks for in it",
        "fr: \"signup_email_domain_limitation_message\" does not hold \" {{emails_domain}}\", which the program "
        "looks for in it",
        "fr: \"bonjour\" is empty",
        "fr: line 7: not \"key = text\"",
        "pl: lacks the plural form \"jobs.many\" that its rule gives",
        "pl: line 5: \"farewell\" given again, first on line 4",
        "xx: a table for a language the program does not ship",
    };
    for (const char* code : {"it", "ca", "es", "pt", "nl", "fi", "sv"})
        expected.push_back(std::string(code) + ": no table at " + (resources / (std::string(code) + ".lproj") / kTableFile).string());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(tableProblems(resources), expected) << listed(tableProblems(resources));
}

// The congratulation tells where to follow the application by the names the screens show: the
// My jobs tab's title and its Applied segment's, as each language names them.
TEST(StringTables, TheCongratulationNamesTheTabAndTheSegmentAsTheyAreNamed) {
    for (const auto& language : kestrova::kAllLanguages) {
        const std::string code(kestrova::rawValue(language));
        const auto table = readTable(fs::path(KESTROVA_LOCALIZATION_RESOURCES) / (code + ".lproj") / kTableFile);
        ASSERT_TRUE(table) << code;
        const std::string& where = table->at("job_application_congratulation_description_emphasized_saved");
        for (const char* name : {"bottom_navigation_saved_item_title", "my_jobs_container_applied_segment_title"})
            EXPECT_NE(where.find(table->at(name)), std::string::npos)
                << code << ": \"" << where << "\" does not name \"" << table->at(name) << "\"";
    }
}

// English and French, the two tables the program has shipped from the start, are whole.
TEST(StringTables, TheEnglishAndFrenchTablesAreWhole) {
    for (const auto& resources : kShippedResources) {
        std::vector<std::string> problems;
        for (const auto& problem : tableProblems(resources))
            if (problem.starts_with("en:") || problem.starts_with("fr:")) problems.push_back(problem);
        EXPECT_TRUE(problems.empty()) << resources << ":\n" << listed(problems);
    }
}

}  // namespace
