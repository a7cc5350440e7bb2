#include "platform/coding/KeyConversion.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Case = std::pair<const char*, const char*>;

TEST(KeyConversion, ToSnakeCaseStartsWordsAtCapitalsAndSplitsRunsBeforeTheirLastCapital) {
    const std::vector<Case> cases = {
        {"appVersion", "app_version"},
        {"geoipCountryCode", "geoip_country_code"},
        {"pageURLText", "page_url_text"},
        {"userID", "user_id"},
        {"userIDs", "user_i_ds"},  // the run ID before a lower-case letter ends before its last capital
        {"URLText", "url_text"},
        {"AppVersion", "app_version"},
        {"ABC", "abc"},
        {"id", "id"},
        {"", ""},
        {"address2Line", "address2_line"},  // digits never start a word
        {"a1B2c", "a1_b2c"},
        {"isHTML5Ready", "is_html5_ready"},
        {"line2", "line2"},
        {"_fooBar", "_foo_bar"},
        {"fooBar_", "foo_bar_"},
        {"already_snake", "already_snake"},
        {"qzOfferPage", "qz_offer_page"},
        {"caf\xC3\xA9Name", "caf\xC3\xA9_name"},  // non-ASCII bytes are copied
    };
    for (const auto& [key, expected] : cases) {
        EXPECT_EQ(coding::convertToSnakeCase(key), expected) << key;
    }
}

TEST(KeyConversion, FromSnakeCaseCapitalisesLaterWordsAndKeepsOuterUnderscores) {
    const std::vector<Case> cases = {
        {"app_version", "appVersion"},
        {"geoip_country_code", "geoipCountryCode"},
        {"page_url_text", "pageUrlText"},
        {"user_id", "userId"},  // not userID: the two rules do not round-trip runs of capitals
        {"__app_version__", "__appVersion__"},
        {"_leading", "_leading"},  // no inner underscore: unchanged
        {"trailing_", "trailing_"},
        {"a__b", "aB"},
        {"URL", "URL"},  // without an underscore the key is left as it is, case included
        {"APP_VERSION", "appVersion"},
        {"Some_Key", "someKey"},
        {"version2_beta", "version2Beta"},
        {"x_1st_place", "x1stPlace"},
        {"_", "_"},
        {"___", "___"},
        {"", ""},
    };
    for (const auto& [key, expected] : cases) {
        EXPECT_EQ(coding::convertFromSnakeCase(key), expected) << key;
        // The allocation-free comparison the decoder uses agrees with the conversion.
        EXPECT_TRUE(coding::fromSnakeCaseEquals(key, expected)) << key;
    }
}

TEST(KeyConversion, FromSnakeCaseEqualsRejectsNearMisses) {
    const std::vector<Case> misses = {
        {"app_version", "appversion"}, {"app_version", "appVersionX"}, {"app_version", "appVersio"},
        {"app_version", "app_version"}, {"user_id", "userID"},         {"_app_version", "appVersion"},
        {"app_version_", "appVersion"}, {"id", "Id"},                  {"a_b", ""},
    };
    for (const auto& [wire, key] : misses) {
        EXPECT_FALSE(coding::fromSnakeCaseEquals(wire, key)) << wire << " vs " << key;
    }
}

}  // namespace
