/*
 * Finds a bundle's folder and reads its Info.json, resources and string tables. JSON is converted
 * to property-list values before callers see it, and a missing or malformed Info.json shows up as
 * an absent value rather than an exception. Localised lookup first picks a language subfolder,
 * treats it as a bundle of its own, and reads the string table there. Tables are cached in the
 * bundle's shared state under its mutex, while the override of the main bundle's path is
 * process-wide and has a separate mutex.
 */
#include "platform/foundation/Bundle.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/Locale.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>
#include <unistd.h>

namespace foundation {
namespace fs = std::filesystem;
using Json = nlohmann::json;

// Each Bundle built from a path starts with a State of its own and so with an empty table cache.
struct Bundle::State {
    fs::path folder;
    std::mutex mutex;
    // Table name to its keys and texts. A table whose file cannot be opened is kept as an empty
    // one, so this state does not try the file again.
    std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> tables;
};

namespace {

std::mutex& overrideMutex() {
    static std::mutex m;
    return m;
}
// Unset means that main() goes on to the environment and the executable. Callers hold
// overrideMutex.
std::optional<fs::path>& mainOverride() {
    static std::optional<fs::path> p;
    return p;
}

fs::path executablePath() {
    std::error_code ec;
    // On Linux this link names the running program's file; an unreadable link gives an empty path
    // instead of throwing.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe;
}

std::optional<Json> readJson(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream buffer;
    buffer << in.rdbuf();
    // Parsing without exceptions marks bad input as discarded, so a malformed file and one that
    // cannot be opened both give nullopt. Comments in the file are accepted.
    Json json = Json::parse(buffer.str(), nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
    if (json.is_discarded()) return std::nullopt;
    return json;
}

std::optional<PropertyList> toPropertyList(const Json& json) {
    switch (json.type()) {
        case Json::value_t::boolean: return PropertyList(json.get<bool>());
        case Json::value_t::number_integer: return PropertyList(json.get<std::int64_t>());
        case Json::value_t::number_unsigned: {
            const auto v = json.get<std::uint64_t>();
            // The property list's integer is signed 64-bit, so a larger value becomes a double and
            // may lose precision: 18446744073709551615 is stored as 18446744073709551616.
            if (v > static_cast<std::uint64_t>(INT64_MAX)) return PropertyList(static_cast<double>(v));
            return PropertyList(static_cast<std::int64_t>(v));
        }
        case Json::value_t::number_float: return PropertyList(json.get<double>());
        case Json::value_t::string: return PropertyList(json.get<std::string>());
        case Json::value_t::array: {
            PropertyListArray items;
            // Elements without a property-list form are dropped and later ones move up: [1, null,
            // 3] becomes [1, 3].
            for (const auto& item : json)
                if (auto v = toPropertyList(item)) items.push_back(std::move(*v));
            return PropertyList(std::move(items));
        }
        case Json::value_t::object: {
            PropertyListDictionary entries;
            // A key whose value is null is left out, so a reader cannot tell it from a missing
            // key.
            for (const auto& [key, item] : json.items())
                if (auto v = toPropertyList(item)) entries.insert_or_assign(key, std::move(*v));
            return PropertyList(std::move(entries));
        }
        default: return std::nullopt;  // null has no property-list form
    }
}

std::string unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out.push_back(text[i]);
            continue;
        }
        // The escaped character is consumed here, so two backslashes followed by n give one
        // backslash and an n, not a line break. An unknown escape loses only its backslash.
        const char next = text[++i];
        out.push_back(next == 'n' ? '\n' : next == 't' ? '\t' : next);
    }
    return out;
}

// "key = text" per line; blank lines and lines starting with '#' are skipped; in the text,
// "\n", "\t" and "\\" stand for a line break, a tab and a backslash.
StringTableReading readTableFile(const fs::path& file) {
    StringTableReading reading;
    // Remembers where each key was first accepted, for the message about a repeat.
    std::map<std::string, std::size_t, std::less<>> firstLines;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    for (std::size_t number = 1; std::getline(in, line); ++number) {
        // The file is opened in binary mode, so a line ending in CRLF still carries its carriage
        // return.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        // The first " = " divides the line, so "a = b = c" gives the key "a" and the text "b = c".
        auto separator = line.find(" = ");
        std::string_view text;
        if (separator != std::string::npos) {
            text = std::string_view(line).substr(separator + 3);
        } else if (line.ends_with(" =")) {
            // An editor that trims the space after an empty text leaves this.
            separator = line.size() - 2;
        }
        // A separator at position 0 would mean an empty key, which is reported like a line without
        // a separator.
        if (separator == std::string::npos || separator == 0) {
            reading.problems.push_back(where + "not \"key = text\"");
            continue;
        }
        std::string key = line.substr(0, separator);
        // The first text for a key wins; a repeat is reported and skipped.
        if (const auto first = firstLines.find(key); first != firstLines.end()) {
            reading.problems.push_back(where + "\"" + key + "\" given again, first on line " +
                                       std::to_string(first->second));
            continue;
        }
        firstLines.emplace(key, number);
        reading.texts.emplace(std::move(key), unescape(text));
    }
    return reading;
}

// The bundle's own reading: the texts, each line it could not take told once on the standard error.
std::map<std::string, std::string, std::less<>> readTableForBundle(const fs::path& file) {
    auto reading = readTableFile(file);
    for (const auto& problem : reading.problems)
        std::fprintf(stderr, "kestrova: string table %s: %s\n", file.c_str(), problem.c_str());
    return std::move(reading.texts);
}

}  // namespace

StringTableReading readStringTableFile(const fs::path& file) { return readTableFile(file); }

std::map<std::string, std::string, std::less<>> readStringTable(const fs::path& file) {
    return readTableFile(file).texts;
}

Bundle::Bundle(fs::path folder) : state_(std::make_shared<State>()) { state_->folder = std::move(folder); }

// Affects later calls of main(); a Bundle already made keeps its folder. Passing nullopt removes
// the override.
void Bundle::setMainBundlePathOverride(std::optional<fs::path> path) {
    std::lock_guard lock(overrideMutex());
    mainOverride() = std::move(path);
}

// The override wins, then a non-empty environment variable, then the folder beside the executable:
// /opt/tool gives /opt/tool.bundle. Unlike atPath, this does not check that the folder exists.
Bundle Bundle::main() {
    {
        std::lock_guard lock(overrideMutex());
        if (mainOverride()) return Bundle(*mainOverride());
    }
    if (const char* env = std::getenv("KESTROVA_MAIN_BUNDLE"); env && *env) return Bundle(fs::path(env));
    const fs::path exe = executablePath();
    return Bundle(exe.parent_path() / (exe.filename().string() + ".bundle"));
}

std::optional<Bundle> Bundle::atPath(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return std::nullopt;
    return Bundle(folder);
}

const fs::path& Bundle::bundlePath() const { return state_->folder; }

std::string Bundle::executableName() {
    const fs::path exe = executablePath();
    return exe.empty() ? std::string("kestrova") : exe.filename().string();
}

// Reads the file anew on each call, so a change on disk is seen by the next one.
std::optional<PropertyListDictionary> Bundle::infoDictionary() const {
    auto json = readJson(state_->folder / "Info.json");
    if (!json || !json->is_object()) return std::nullopt;
    auto value = toPropertyList(*json);
    // Both dereferences hold because the JSON was checked to be an object, and an object always
    // converts to a dictionary.
    return *value->get<PropertyListDictionary>();
}

std::optional<std::string> Bundle::bundleIdentifier() const {
    auto info = infoDictionary();
    if (!info) return std::nullopt;
    auto it = info->find("CFBundleIdentifier");
    if (it == info->end() || !it->second.is<std::string>()) return std::nullopt;
    return *it->second.get<std::string>();
}

std::optional<fs::path> Bundle::pathForResource(std::string_view name, std::string_view type) const {
    std::string file(name);
    if (!type.empty()) {
        file += '.';
        file += type;
    }
    // Tested on the joined name, so a slash in the type is refused as well as one in the name.
    if (file.empty() || file.find('/') != std::string::npos) return std::nullopt;
    fs::path path = state_->folder / file;
    std::error_code ec;
    if (!fs::exists(path, ec)) return std::nullopt;
    return path;
}

std::string Bundle::localizedString(std::string_view key, std::string_view value, std::string_view table) const {
    const std::string tableName = table.empty() ? std::string("Localizable") : std::string(table);
    // Held while the table is read too, so two threads asking for the same new table do not both
    // load it.
    std::lock_guard lock(state_->mutex);
    auto it = state_->tables.find(tableName);
    if (it == state_->tables.end())
        it = state_->tables.emplace(tableName, readTableForBundle(state_->folder / (tableName + ".table"))).first;
    // A key present with an empty text returns that empty text; the fallback is only for keys the
    // table lacks.
    if (auto found = it->second.find(key); found != it->second.end()) return found->second;
    return std::string(value.empty() ? key : value);
}

std::optional<std::string> Bundle::preferredLocalization() const {
    // A language counts only if its entry is a directory: for "en", a plain file named en.lproj is
    // not enough.
    const auto hasFolder = [this](std::string_view code) {
        const auto path = pathForResource(code, "lproj");
        return path && atPath(*path);
    };
    if (auto code = firstPreferredLanguage(Locale::preferredLanguages(), hasFolder)) return code;
    // English is tried only after none of the preferred languages has a folder.
    if (hasFolder("en")) return "en";
    return std::nullopt;
}

Bundle Bundle::preferredLocalizationBundle() const {
    if (auto code = preferredLocalization())
        if (auto path = pathForResource(*code, "lproj"))
            if (auto language = atPath(*path)) return *language;
    // Without a usable language folder the bundle itself serves, so its tables are read from its
    // top folder.
    return *this;
}

std::string NSLocalizedString(std::string_view key, const Bundle& bundle, std::string_view value,
                              std::string_view /*comment*/) {
    // Looks in the Localizable table of the chosen folder alone: a key missing from a language's
    // table gives the value or the key, without a search of the bundle's top folder.
    return bundle.preferredLocalizationBundle().localizedString(key, value);
}

}  // namespace foundation
