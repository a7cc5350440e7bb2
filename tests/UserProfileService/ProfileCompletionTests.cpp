/*
 * Checks how a decoded profile is turned into a set of bits for what it still lacks, and how such
 * sets compare. The first test removes pieces from a complete profile answer, decodes it and reads
 * the bits; the second builds the sets directly. A profile is complete exactly when no bit is set.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UserProfileService/ProfileCompletion.h"
#include "UserProfileService/UserProfile.h"
#include "tests/UserProfileService/ProfileTestSupport.h"

using kestrova::ProfileCompletion;

TEST(ProfileCompletionTest, EachMissingPieceSetsItsBit) {
    auto complete = profiletest::profileJson();
    complete["is_shortlist_optin"] = true;
    // Emptied in the starting profile, so the first case shows that having no experience sets no
    // bit.
    complete["experiences"] = nlohmann::json::array();
    struct Case {
        const char* label;
        std::vector<std::string> cleared;  // "optin", a profile key, or "criteria.<key>"
        std::int64_t missing;
    };
    // The four search criteria share the bit 8, which is set once however many are absent: the
    // last case clears two of them and still gives 1 + 2 + 4 + 8 = 15.
    const std::vector<Case> cases = {
        {"nothing missing, no experience", {}, 0},
        {"opt-in only", {"optin"}, 1},
        {"resume", {"resume"}, 2},
        {"languages", {"languages"}, 4},
        {"start date", {"criteria.start_at"}, 8},
        {"locations", {"criteria.locations"}, 8},
        {"contract types", {"criteria.contract_types"}, 8},
        {"position categories", {"criteria.position_categories"}, 8},
        {"company categories do not count", {"criteria.company_categories"}, 0},
        {"everything", {"optin", "resume", "languages", "criteria.start_at", "criteria.locations"}, 15},
    };
    for (const auto& c : cases) {
        auto json = complete;
        for (const auto& key : c.cleared) {
            if (key == "optin") {
                json["is_shortlist_optin"] = false;
            } else if (key.rfind("criteria.", 0) == 0) {
                // "criteria." is nine characters long, so "criteria.start_at" leaves "start_at".
                json["search_criteria"].erase(key.substr(9));
            } else {
                json.erase(key);
            }
        }
        const ProfileCompletion completion(profiletest::decodeAnswer<kestrova::UserProfile>(json));
        EXPECT_EQ(completion.missingData().rawValue, c.missing) << c.label;
        EXPECT_EQ(completion.isCompleted(), c.missing == 0) << c.label;
    }
}

TEST(ProfileCompletionTest, EqualityComparesTheMissingBits) {
    using Missing = ProfileCompletion::MissingData;
    EXPECT_EQ(ProfileCompletion::notCompleted(Missing::resume()), ProfileCompletion::notCompleted(Missing::resume()));
    EXPECT_NE(ProfileCompletion::notCompleted(Missing::resume()), ProfileCompletion::notCompleted(Missing::languages()));
    EXPECT_NE(ProfileCompletion::completed(), ProfileCompletion::notCompleted(Missing::shortlistOptin()));
    const auto both = ProfileCompletion::notCompleted(Missing::resume() | Missing::searchCriteria());
    EXPECT_TRUE(both.isMissing(Missing::searchCriteria()));
    EXPECT_FALSE(both.isMissing(Missing::languages()));
    // Asking about an empty set gives false, not the true that a plain "all of these bits are set"
    // test would give.
    EXPECT_FALSE(ProfileCompletion::completed().isMissing(Missing{}));
}
