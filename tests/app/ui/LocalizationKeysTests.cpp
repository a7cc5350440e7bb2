// Every text key the app's code asks for has an English and a French text.
#include <filesystem>
#include <fstream>
#include <map>
#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = fs::path(KESTROVA_TEST_DATA_DIR) / ".." / ".." / "..";

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The keys a source text asks for: the literal first argument of a lookup (`localized("key"`)
// or of a view that looks its text up (`Text("key")`, `Button("key", ...)`, ...).
std::set<std::string> keysUsedIn(const std::string& source) {
    static const std::vector<std::string> calls = {"localize", "localized", "Text",        "Button",     "Label",
                                                   "Toggle",   "TextField", "SecureField", "navigationTitle"};
    auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    std::set<std::string> keys;
    for (auto& name : calls) {
        for (size_t at = source.find(name + "("); at != std::string::npos; at = source.find(name + "(", at + 1)) {
            if (at > 0 && isWordChar(source[at - 1])) continue;  // part of a longer name
            size_t i = at + name.size() + 1;
            while (i < source.size() && std::isspace(static_cast<unsigned char>(source[i]))) ++i;
            if (i >= source.size() || source[i] != '"') continue;  // not a literal key
            size_t end = source.find('"', i + 1);
            if (end == std::string::npos) continue;
            std::string key = source.substr(i + 1, end - i - 1);
            if (!key.empty() && key.find('\\') == std::string::npos) keys.insert(key);
        }
    }
    return keys;
}

// "key = text" lines; '#' starts a comment line.
std::set<std::string> tableKeys(const std::string& table) {
    std::set<std::string> keys;
    std::istringstream lines(table);
    for (std::string line; std::getline(lines, line);) {
        auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        auto eq = line.find(" = ");
        if (eq == std::string::npos) continue;
        const auto key = line.substr(first, eq - first);
        keys.insert(key);
        // A counted text ("key.one", "key.other") answers a lookup of its key with a count.
        for (const char* form : {".zero", ".one", ".two", ".few", ".many", ".other"}) {
            const std::string suffix = form;
            if (key.size() > suffix.size() && key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0) {
                keys.insert(key.substr(0, key.size() - suffix.size()));
            }
        }
    }
    return keys;
}

// For each key used but missing from a table: "key (file) missing in <table>".
std::vector<std::string> missingKeys(const std::map<std::string, std::set<std::string>>& usedByFile,
                                     const std::map<std::string, std::set<std::string>>& tables) {
    std::vector<std::string> missing;
    for (auto& [file, keys] : usedByFile) {
        for (auto& key : keys) {
            for (auto& [name, table] : tables) {
                // A key read with a count has its plural forms instead ("key.one", "key.other").
                const auto plural = table.lower_bound(key + ".");
                const bool hasPlurals = plural != table.end() && plural->rfind(key + ".", 0) == 0;
                if (!table.count(key) && !hasPlurals) missing.push_back(key + " (" + file + ") missing in " + name);
            }
        }
    }
    return missing;
}

TEST(LocalizationKeysTest, ScannerFindsTheLookupsAndReportsAMissingKey) {
    const std::string source = R"(
        auto a = env.localization->localize("known_key");
        auto b = localization->localize(
            "unknown_key", std::nullopt, {{"n", "1"}});
        Node c = Text("view_key").padding();
        Node d = TextVerbatim("not a key");
        Node e = Button("button_key", [] {});
    )";
    EXPECT_EQ(keysUsedIn(source), (std::set<std::string>{"known_key", "unknown_key", "view_key", "button_key"}));
    auto tables = std::map<std::string, std::set<std::string>>{
        {"en", tableKeys("# comment\nknown_key = Known\nview_key = View\nbutton_key = Press\n")},
        {"fr", tableKeys("known_key = Connu\nview_key = Vue\nbutton_key = Appuyer\nunknown_key = Inconnu\n")}};
    EXPECT_EQ(missingKeys({{"Screen.cpp", keysUsedIn(source)}}, tables),
              std::vector<std::string>{"unknown_key (Screen.cpp) missing in en"});
}

TEST(LocalizationKeysTest, EveryKeyUsedUnderAppHasAnEnglishAndAFrenchText) {
    std::map<std::string, std::set<std::string>> usedByFile;
    size_t total = 0;
    for (auto& entry : fs::recursive_directory_iterator(kRoot / "app")) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        auto keys = keysUsedIn(readFile(entry.path()));
        total += keys.size();
        if (!keys.empty()) usedByFile[fs::relative(entry.path(), kRoot).string()] = std::move(keys);
    }
    // The scan reaches the code: the step bar's caption is one of the keys it must see.
    bool sawStepCaption = false;
    for (auto& [file, keys] : usedByFile) sawStepCaption = sawStepCaption || keys.count("step_count_navigationbar_title");
    ASSERT_TRUE(sawStepCaption) << "scanned " << total << " keys under " << (kRoot / "app");

    const auto resources = kRoot / "clients" / "Localization" / "Resources";
    std::map<std::string, std::set<std::string>> tables{
        {"en.lproj", tableKeys(readFile(resources / "en.lproj" / "Localizable.table"))},
        {"fr.lproj", tableKeys(readFile(resources / "fr.lproj" / "Localizable.table"))}};
    for (auto& [name, keys] : tables) ASSERT_FALSE(keys.empty()) << name << " has no texts";

    auto missing = missingKeys(usedByFile, tables);
    std::string report;
    for (auto& line : missing) report += "  " + line + "\n";
    EXPECT_TRUE(missing.empty()) << "Keys without a text:\n" << report;
}

}  // namespace
