#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Locale.h"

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
