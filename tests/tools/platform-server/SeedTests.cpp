// The seeded data a student meets: every saved place is whole, every job-category group of the
// criteria catalogue has sub-categories to choose, and every student has a name of her own.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/tools/platform-server/ServerClient.h"

namespace platformserver::test {
namespace {

using nlohmann::json;

class SeedTest : public testsupport::PlatformServerTest {
protected:
    ServerClient client{platform};

    // The session cookie of a seeded account.
    httplib::Headers sessionOf(const std::string& email) {
        const Answer opened =
            client.post("/api/mobile/v3/token_to_session", json{{"token", platform.server().issueTokens(email).accessToken}});
        EXPECT_EQ(opened.status, 200) << email << ": " << opened.body;
        const std::string cookie = opened.header("Set-Cookie");
        return {{"Cookie", cookie.substr(0, cookie.find(';'))}};
    }
    json call(const std::string& method, const httplib::Headers& session, const std::string& email,
              const json& body = json::object(), int version = 1) {
        const Answer answer =
            client.post("/kestrova.mobile.v" + std::to_string(version) + "/MobileService/" + method, body, session);
        EXPECT_EQ(answer.status, 200) << method << " for " << email << ": " << answer.body;
        return answer.json();
    }
    static json seedAccounts() {
        std::ifstream file(KESTROVA_PLATFORM_SEED_ACCOUNTS);
        return json::parse(file).at("accounts");
    }
};

// The client tells places apart by all their parts: a saved place that lacks one is another place
// than the same place found again by the place search, and a list that holds both shows it twice.
TEST_F(SeedTest, EverySavedPlaceIsThePlaceThePlaceSearchGives) {
    std::size_t places = 0;
    for (const auto& account : seedAccounts()) {
        if (account.at("state") != "active") continue;
        const std::string email = account.at("email");
        const json profile = call("GetProfile", sessionOf(email), email);
        json saved = profile["search_criteria"].value("locations", json::array());
        for (const auto& experience : profile.value("experiences", json::array())) saved.push_back(experience.at("location"));
        for (const auto& place : saved) {
            ++places;
            const Answer found = client.post("/kestrova.mobile.v2/MobileService/LocationDetail",
                                             json{{"location_google_place_id", place.at("location_google_place_id")}, {"language", "en"}});
            ASSERT_EQ(found.status, 200) << email << ": " << place.dump();
            EXPECT_EQ(place, found.json().at("place")) << email;
        }
    }
    EXPECT_GT(places, 0u) << "the seed holds saved places";
}

// A group is a heading: only what it holds is chosen, so a group holding nothing leads nowhere.
TEST_F(SeedTest, EveryJobCategoryGroupOffersSubCategories) {
    const json catalogue = call("GetAvailableSearchCriteria", sessionOf(testsupport::kDemoEmail), testsupport::kDemoEmail);
    ASSERT_FALSE(catalogue.value("position_categories", json::array()).empty()) << catalogue.dump();
    for (const auto& group : catalogue.at("position_categories"))
        EXPECT_FALSE(group.value("sub_categories", json::array()).empty()) << group.at("name");
}

// Two students of one name cannot be told apart on a screen: each account's name, as the sign-in
// tells it and as her profile shows it where she has one, is hers alone.
TEST_F(SeedTest, EverySeededStudentHasANameOfHerOwn) {
    std::map<std::string, std::vector<std::string>> accountsByName;
    for (const auto& account : seedAccounts()) {
        const std::string email = account.at("email");
        const Answer info = client.get("/oauth2/v1/userinfo",
                                       {{"Authorization", "Bearer " + platform.server().issueTokens(email).accessToken}});
        ASSERT_EQ(info.status, 200) << email << ": " << info.body;
        const std::string name = info.json().value("given_name", "") + " " + info.json().value("family_name", "");
        accountsByName[name].push_back(email);
        if (account.at("state") != "active") continue;
        EXPECT_EQ(call("GetProfile", sessionOf(email), email).value("full_name", ""), name) << email;
    }
    EXPECT_EQ(accountsByName.size(), seedAccounts().size());
    for (const auto& [name, emails] : accountsByName)
        EXPECT_EQ(emails.size(), 1u) << name << " is the name of " << json(emails).dump();
}

}  // namespace
}  // namespace platformserver::test
