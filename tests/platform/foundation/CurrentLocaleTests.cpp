#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/RelativeDateTimeFormatter.h"
#include "platform/foundation/TimeZone.h"
#include "tests/support/TempFolder.h"

using namespace foundation;
namespace fs = std::filesystem;

namespace {

const fs::path kEnglishFrench = fs::path(KESTROVA_TEST_DATA_DIR) / "Fixtures" / "EnglishFrench.bundle";

class CurrentLocaleTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kNames) {
            if (const char* value = std::getenv(name)) saved_[index(name)] = value;
            ::unsetenv(name);
        }
        Bundle::setMainBundlePathOverride(kEnglishFrench);
    }
    void TearDown() override {
        Bundle::setMainBundlePathOverride(std::nullopt);
        for (const char* name : kNames) {
            if (const auto& value = saved_[index(name)]) ::setenv(name, value->c_str(), 1);
            else ::unsetenv(name);
        }
    }
    static void set(const char* name, const char* value) {
        if (value) ::setenv(name, value, 1);
    }

private:
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LANG"};
    static std::size_t index(const char* name) {
        for (std::size_t i = 0; i < std::size(kNames); ++i)
            if (std::string_view(kNames[i]) == name) return i;
        return 0;
    }
    std::optional<std::string> saved_[std::size(kNames)];
};

}  // namespace

// The locale speaks the language the bundle's texts are shown in, in the environment's region.
TEST_F(CurrentLocaleTest, FollowsTheLanguageOfTheBundlesTexts) {
    struct Case {
        const char* language;
        const char* lcAll;
        const char* lang;
        const char* expected;
    };
    const Case cases[] = {
        {"fr_FR", nullptr, "C.UTF-8", "fr_FR"},
        {"fr_FR", nullptr, "en_US.UTF-8", "fr_US"},
        {"fr_FR:en", "en_GB.UTF-8", "de_DE.UTF-8", "fr_GB"},
        {"fr", nullptr, nullptr, "fr"},
        {nullptr, nullptr, "fr_FR.UTF-8", "fr_FR"},
        {nullptr, nullptr, "fr_CA.UTF-8@x", "fr_CA"},
        {nullptr, nullptr, nullptr, "en_US"},
        {nullptr, nullptr, "en_GB.UTF-8", "en_GB"},
        // No French or English wish: the texts fall back to English, the region stays.
        {nullptr, nullptr, "de_DE.UTF-8", "en_DE"},
        {"pl_PL", nullptr, "C", "en_US"},
        {"de_DE:fr_BE", nullptr, "POSIX", "fr_BE"},
    };
    for (const auto& c : cases) {
        ::unsetenv("LANGUAGE");
        ::unsetenv("LC_ALL");
        ::unsetenv("LANG");
        set("LANGUAGE", c.language);
        set("LC_ALL", c.lcAll);
        set("LANG", c.lang);
        EXPECT_EQ(Locale::current().identifier(), c.expected)
            << (c.language ? c.language : "-") << " / " << (c.lcAll ? c.lcAll : "-") << " / " << (c.lang ? c.lang : "-");
    }
}

// A program without localized texts keeps the environment's locale as it is.
TEST_F(CurrentLocaleTest, WithoutLocalizationsTheEnvironmentDecides) {
    Bundle::setMainBundlePathOverride(kEnglishFrench / "missing.bundle");
    ::setenv("LANGUAGE", "fr_FR", 1);
    ::setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(Locale::current().identifier(), "de_DE");
    Locale::setCurrentOverride("it_IT");
    EXPECT_EQ(Locale::current().identifier(), "it_IT");
    Locale::setCurrentOverride(std::nullopt);
}

// A program that ships the eleven languages writes its dates in the one its texts are chosen in,
// read from the preferences as the app reads them (the first two characters of each), in the
// environment's region: the relative date of a card, a start date's month.
TEST_F(CurrentLocaleTest, DatesSpeakTheLanguageTheProgramsTextsAreChosenIn) {
    const testsupport::TempFolder own;
    const fs::path bundle = own.path();
    for (const char* code : {"fr", "en", "de", "it", "ca", "es", "pt", "nl", "pl", "fi", "sv"})
        fs::create_directories(bundle / (std::string(code) + ".lproj"));
    Bundle::setMainBundlePathOverride(bundle);
    struct Case {
        const char* language;
        const char* lang;
        const char* locale;
        const char* monthAgo;
        const char* monthYear;
    };
    const Case cases[] = {
        {"de", nullptr, "de", "vor 1 Monat", "November 2023"},
        {nullptr, "pl_PL.UTF-8", "pl_PL", "1 miesiąc temu", "listopad 2023"},
        {"de_CH:fr", "en_GB.UTF-8", "de_GB", "vor 1 Monat", "November 2023"},
        {"ja_JP:sv_SE", nullptr, "sv_SE", "för 1 månad sedan", "november 2023"},
        // "fil" reads as "fi", as the app reads it, so texts and dates are Finnish both.
        {"fil", "C", "fi", "1 kuukausi sitten", "marraskuu 2023"},
        {"ja_JP", nullptr, "en_US", "1 month ago", "November 2023"},
    };
    const Date date = Date::fromTimeIntervalSince1970(1700000000);  // 14 November 2023
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language ? c.language : "-") + " / " + (c.lang ? c.lang : "-"));
        ::unsetenv("LANGUAGE");
        ::unsetenv("LANG");
        set("LANGUAGE", c.language);
        set("LANG", c.lang);
        EXPECT_EQ(Locale::current().identifier(), c.locale);
        RelativeDateTimeFormatter relative;
        EXPECT_EQ(relative.localizedString(date, date.addingTimeInterval(31 * 86400.0)), c.monthAgo);
        DateFormatter month;
        month.setTimeZone(TimeZone::gmt());
        month.setDateFormat(DateFormatter::dateFormatFromTemplate("MMMMyyyy", Locale::current()).value_or(""));
        EXPECT_EQ(month.string(date), c.monthYear);
    }
    fs::remove_all(bundle);
}
