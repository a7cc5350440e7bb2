#pragma once
// A program's bundle on Linux: a folder "<program>.bundle" beside the executable holding
//   Info.json                      the information dictionary (a JSON object)
//   <language>.lproj/Localizable.table  one string table per language: "key = text" lines,
//                                  '#' comments, "\n" "\t" "\\" escapes in the text, each key once
// and any other resources.
// The build writes it into the build tree next to the program (KestrovaBundle.cmake).
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/PropertyList.h"

namespace foundation {

class Bundle {
public:
    // The running program's bundle: the override when one is set, else $KESTROVA_MAIN_BUNDLE,
    // else "<exe>.bundle" beside /proc/self/exe. Always a value, even when the folder is missing.
    static Bundle main();
    // Tests point the main bundle at a fixture folder; nothing restores the default.
    static void setMainBundlePathOverride(std::optional<std::filesystem::path> path);
    // The bundle at a folder; nothing when the folder does not exist.
    static std::optional<Bundle> atPath(const std::filesystem::path& folder);

    const std::filesystem::path& bundlePath() const;
    // The file name of the running executable ("kestrova").
    static std::string executableName();

    // Read from Info.json at each call; nothing when the file is missing or not a JSON object.
    std::optional<PropertyListDictionary> infoDictionary() const;
    // Its "CFBundleIdentifier" text, if any.
    std::optional<std::string> bundleIdentifier() const;
    // "<bundle>/<name>.<type>" when it exists.
    std::optional<std::filesystem::path> pathForResource(std::string_view name, std::string_view type) const;
    // The text of the key in the table (default "Localizable") of this bundle; a missing key gives
    // `value` when not empty, else the key itself. Tables are read once per bundle value.
    std::string localizedString(std::string_view key, std::string_view value = {},
                                std::string_view table = {}) const;

    struct State;

    // The bundle's table folder for the user's language: "<code>.lproj" of the first preferred
    // language that the bundle has, chosen by firstPreferredLanguage (Locale.h) as the app chooses
    // its own, else "en.lproj", else the bundle itself.
    Bundle preferredLocalizationBundle() const;
    // The code of the folder preferredLocalizationBundle opens ("fr"); nothing when it falls
    // back to the bundle itself.
    std::optional<std::string> preferredLocalization() const;

private:
    explicit Bundle(std::filesystem::path folder);
    std::shared_ptr<State> state_;
};

// The platform's localized-string function: the key's text in the default table of the bundle's
// preferred localization (see Bundle::preferredLocalizationBundle); a missing key gives `value`
// when not empty, else the key. The comment is for translators only.
std::string NSLocalizedString(std::string_view key, const Bundle& bundle = Bundle::main(), std::string_view value = {},
                              std::string_view comment = {});

// A string table file as a reader takes it: the texts, and each line it could not take as written,
// by its number ("line 12: \"greeting\" given again, first on line 3"; "line 7: not \"key = text\"").
struct StringTableReading {
    std::map<std::string, std::string, std::less<>> texts;
    std::vector<std::string> problems;
};

// A string table file read as every bundle reads it: "key = text" lines ("key =" at the end of a
// line is an empty text), blank lines and '#' comments skipped, escapes undone. A key given again
// keeps its first text, and the later line is a problem, as is a line that is not "key = text".
// Empty when the file cannot be read.
StringTableReading readStringTableFile(const std::filesystem::path& file);
// Its texts alone.
std::map<std::string, std::string, std::less<>> readStringTable(const std::filesystem::path& file);

}  // namespace foundation
