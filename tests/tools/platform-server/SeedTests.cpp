// The seeded data a student meets: every saved place is whole, every job-category group of the
// criteria catalogue has sub-categories to choose, every student has a name of her own, the demo
// student's saved search finds offers, and the names of the criteria and of the offers' catalogue
// values follow the language asked for.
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

// Her search starts from what she saved, as the app builds it: the catalogue's entries her criteria
// name, the languages she speaks, her place. It finds offers, each of them what she asked for.
TEST_F(SeedTest, TheDemoStudentsSavedSearchFindsOffers) {
    const auto session = sessionOf(testsupport::kDemoEmail);
    const json profile = call("GetProfile", session, testsupport::kDemoEmail);
    const json catalogue = call("GetJobSearchFilters", session, testsupport::kDemoEmail, json::object(), 2);
    const json& saved = profile.at("search_criteria");
    json form = {{"query", ""}, {"contract_types", json::array()}, {"position_categories", json::array()},
                 {"company_sectors", json::array()}, {"locales", json::array()}, {"locations", json::array()}};
    for (const auto& contract : saved.at("contract_types")) form["contract_types"].push_back(contract.at("search_key"));
    for (const auto& position : saved.at("position_categories")) form["position_categories"].push_back(position.at("id"));
    for (const auto& sector : catalogue.at("company_categories"))
        for (const auto& sub : sector.at("sub_categories"))
            for (const auto& company : saved.at("company_categories"))
                if (sub.value("company_category_profile_id", "") == company.at("id")) form["company_sectors"].push_back(sub.at("company_category_id"));
    for (const auto& language : profile.at("languages")) form["locales"].push_back(language.at("code"));
    for (const auto& place : saved.at("locations"))
        form["locations"].push_back(place.value("country", "") + "::" + place.value("state", "") + "::" + place.value("sub_state", "") +
                                    "::" + place.value("city", ""));
    for (const char* filter : {"contract_types", "position_categories", "company_sectors", "locales", "locations"})
        ASSERT_FALSE(form[filter].empty()) << filter << " of " << saved.dump();

    const json found = call("SearchJobAd", session, testsupport::kDemoEmail, form);
    EXPECT_GE(found.value("total_size", 0), 2) << found.dump();
    ASSERT_FALSE(found.value("job_ads", json::array()).empty()) << found.dump();
    EXPECT_EQ(found["facets"]["contract_types"].value("INTERNSHIP", 0), found.value("total_size", 0));
    for (const auto& ad : found["job_ads"]) EXPECT_EQ(ad.value("location_info", ""), "Lyon, France") << ad.dump();
}

// The names the platform gives its entries (her saved criteria, her experiences' contracts, both
// catalogues) are in the language the request asks for first: French or English, English when it
// asks for neither.
TEST_F(SeedTest, TheCriteriaAreNamedInTheLanguageAskedFor) {
    const auto session = sessionOf(testsupport::kDemoEmail);
    struct Case {
        const char* acceptLanguage;  // nullptr: none sent
        const char* contract;
        const char* position;
        const char* searchContract;
    };
    const Case cases[] = {
        {"en", "Internship", "Digital marketing", "Internship"},
        {"fr-FR", "Stage", "Marketing digital", "Stage"},
        {"en-GB, fr;q=0.5", "Internship", "Digital marketing", "Internship"},
        {"de-DE, fr;q=0.9, en;q=0.8", "Stage", "Marketing digital", "Stage"},
        {"fr;q=0, en", "Internship", "Digital marketing", "Internship"},
        {"de", "Internship", "Digital marketing", "Internship"},
        {nullptr, "Internship", "Digital marketing", "Internship"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.acceptLanguage ? c.acceptLanguage : "(no Accept-Language)");
        auto headers = session;
        if (c.acceptLanguage) headers.emplace("Accept-Language", c.acceptLanguage);
        const json profile = call("GetProfile", headers, testsupport::kDemoEmail);
        EXPECT_EQ(profile["search_criteria"]["contract_types"][0].value("name", ""), c.contract);
        EXPECT_EQ(profile["search_criteria"]["position_categories"][0].value("name", ""), c.position);
        EXPECT_EQ(profile["experiences"][0]["contract_type_object"].value("name", ""), c.contract);
        const json criteria = call("GetAvailableSearchCriteria", headers, testsupport::kDemoEmail);
        EXPECT_EQ(criteria["contract_types"][0].value("name", ""), c.contract);
        const json filters = call("GetJobSearchFilters", headers, testsupport::kDemoEmail, json::object(), 2);
        EXPECT_EQ(filters["contract_types"][0].value("name", ""), c.searchContract);
    }
}

// An offer's contract type, its job category and its company's business type are the catalogue's,
// so every route that carries them names them as the search's filters do in the language asked
// for; what the employer wrote stays.
TEST_F(SeedTest, TheOffersCatalogueValuesAreNamedInTheLanguageAskedFor) {
    const auto session = sessionOf(testsupport::kDemoEmail);
    const auto inLanguage = [&](const char* language) {
        auto headers = session;
        headers.emplace("Accept-Language", language);
        return headers;
    };
    // The French name of each English name of the filters, by field of the answers.
    const json english = call("GetJobSearchFilters", inLanguage("en"), testsupport::kDemoEmail, json::object(), 2);
    const json french = call("GetJobSearchFilters", inLanguage("fr-FR"), testsupport::kDemoEmail, json::object(), 2);
    std::map<std::string, std::map<std::string, std::string>> frenchOf;
    for (std::size_t t = 0; t < english.at("contract_types").size(); ++t) {
        const json& subs = english["contract_types"][t].at("sub_categories");
        for (std::size_t s = 0; s < subs.size(); ++s)
            frenchOf["contract_type"][subs[s].at("name")] = french["contract_types"][t]["sub_categories"][s].at("name");
    }
    std::vector<std::pair<const json*, const json*>> positions;
    for (std::size_t p = 0; p < english.at("position_categories").size(); ++p)
        positions.emplace_back(&english["position_categories"][p], &french["position_categories"][p]);
    while (!positions.empty()) {
        const auto [en, fr] = positions.back();
        positions.pop_back();
        ASSERT_EQ(en->at("position_category_id"), fr->at("position_category_id"));
        frenchOf["position_category"][en->at("name")] = fr->at("name");
        for (std::size_t p = 0; p < en->at("sub_categories").size(); ++p)
            positions.emplace_back(&(*en)["sub_categories"][p], &(*fr)["sub_categories"][p]);
    }
    for (std::size_t b = 0; b < english.at("company_business_types").size(); ++b)
        frenchOf["company_business_type"][english["company_business_types"][b].at("name")] = french["company_business_types"][b].at("name");
    frenchOf["business_type"] = frenchOf["company_business_type"];

    const json feed = call("GetAdFeed", session, testsupport::kDemoEmail);
    ASSERT_FALSE(feed.value("job_ads", json::array()).empty()) << feed.dump();
    ASSERT_FALSE(feed.value("shortlists", json::array()).empty()) << feed.dump();
    // A company whose business type reads otherwise in French, so that its page shows the change.
    json translatedCompany;
    for (const auto& ad : feed["job_ads"]) {
        const std::string type = ad.value("company_business_type", "");
        if (frenchOf["business_type"].contains(type) && frenchOf["business_type"].at(type) != type) translatedCompany = ad["company_id"];
    }
    ASSERT_TRUE(translatedCompany.is_string()) << feed.dump();
    const std::vector<std::string> offerFields{"contract_type", "position_category", "company_business_type"};
    struct Route {
        const char* method;
        int version;
        json body;
        const char* rows;  // a list of offers, or one offer
        std::vector<std::string> fields;
    };
    const Route routes[] = {
        {"GetAdFeed", 1, json::object(), "job_ads", offerFields},
        {"GetAdFeed", 1, json::object(), "shortlists", offerFields},
        {"SearchJobAd", 1, json{{"query", ""}}, "job_ads", offerFields},
        {"GetJobAd", 1, json{{"job_ad_id", feed["job_ads"][0]["id"]}}, "job_ad", offerFields},
        {"ListSavedJobAds", 1, json::object(), "job_ads", offerFields},
        {"ListAppliedPosts", 2, json::object(), "job_ads", offerFields},
        {"ListAppliedPosts", 2, json::object(), "shortlists", offerFields},
        {"GetShortlist", 1, json{{"shortlist_id", feed["shortlists"][0]["id"]}}, "shortlist", offerFields},
        {"GetCompany", 2, json{{"id", translatedCompany}}, "company", {"business_type"}},
    };
    // A field whose French names all read as the English ones would prove nothing.
    std::map<std::string, int> translated;
    for (const auto& route : routes) {
        SCOPED_TRACE(std::string(route.method) + " " + route.rows);
        json inEnglish = call(route.method, inLanguage("en"), testsupport::kDemoEmail, route.body, route.version)[route.rows];
        json inFrench = call(route.method, inLanguage("fr-FR, en;q=0.8"), testsupport::kDemoEmail, route.body, route.version)[route.rows];
        if (inEnglish.is_object()) inEnglish = json::array({inEnglish});
        if (inFrench.is_object()) inFrench = json::array({inFrench});
        ASSERT_FALSE(inEnglish.empty());
        ASSERT_EQ(inEnglish.size(), inFrench.size());
        for (std::size_t i = 0; i < inEnglish.size(); ++i) {
            for (const auto& field : route.fields) {
                const std::string englishName = inEnglish[i].value(field, "");
                const auto& names = frenchOf.at(field);
                ASSERT_TRUE(names.contains(englishName)) << field << " " << englishName << " is not a name of the catalogue";
                EXPECT_EQ(inFrench[i].value(field, ""), names.at(englishName)) << field << " " << englishName;
                translated[field] += names.at(englishName) != englishName;
            }
            for (const char* written : {"title", "company_name", "name", "location_info", "description"})
                EXPECT_EQ(inFrench[i].value(written, ""), inEnglish[i].value(written, "")) << written;
        }
    }
    for (const char* field : {"contract_type", "position_category", "company_business_type", "business_type"})
        EXPECT_GT(translated[field], 0) << field;
}

// The other values the platform words from its own lists (an offer's experience and remote work, a
// company's sector, an event's kind) read in French in a French request, English otherwise.
TEST_F(SeedTest, TheOffersAndEventsOwnWordsFollowTheLanguageAskedFor) {
    const auto session = sessionOf(testsupport::kDemoEmail);
    const std::map<std::string, std::string> frenchOf{
        {"No experience required", "Aucune expérience requise"},
        {"Less than 6 months", "Moins de 6 mois"},
        {"6 months to 1 year", "6 mois à 1 an"},
        {"1 to 2 years", "1 à 2 ans"},
        {"Partial remote work possible", "Télétravail partiel possible"},
        {"Full remote work possible", "Télétravail complet possible"},
        {"Job dating", "Entretiens express"},
        {"Conference", "Conférence"},
        {"Workshop", "Atelier"},
        {"Career fair", "Salon de l'emploi"},
        {"Webinar", "Webinaire"},
        {"Company visit", "Visite d'entreprise"},
        {"Insurance", "Assurance"},
        {"Software", "Logiciel"},
        {"Banking", "Banque"},
        {"Hardware and semiconductors", "Matériel et semi-conducteurs"},
        {"Consulting", "Conseil"},
        {"Energy and environment", "Énergie et environnement"},
        {"Luxury", "Luxe"},
        {"Food and drinks", "Agroalimentaire"},
        {"Health", "Santé"},
    };
    const auto inLanguage = [&](const char* language) {
        auto headers = session;
        headers.emplace("Accept-Language", language);
        return headers;
    };
    std::map<std::string, int> seen;  // how many values of each field were compared
    // Each value of the field in the English answer, beside the same row's value in the French one.
    const auto compare = [&](const json& english, const json& french, const char* field) {
        ASSERT_EQ(english.size(), french.size());
        for (std::size_t i = 0; i < english.size(); ++i) {
            if (!english[i].contains(field)) continue;
            const std::string value = english[i].at(field);
            const auto expected = frenchOf.find(value);
            ASSERT_NE(expected, frenchOf.end()) << field << ": " << value;
            EXPECT_EQ(french[i].value(field, ""), expected->second) << field;
            ++seen[field];
        }
    };
    const json search{{"query", ""}, {"page_size", 200}};
    const json englishAds = call("SearchJobAd", inLanguage("en"), testsupport::kDemoEmail, search)["job_ads"];
    const json frenchAds = call("SearchJobAd", inLanguage("fr-FR, en;q=0.8"), testsupport::kDemoEmail, search)["job_ads"];
    compare(englishAds, frenchAds, "work_experience");
    compare(englishAds, frenchAds, "remote_type");
    const json englishShortlists = call("GetAdFeed", inLanguage("en"), testsupport::kDemoEmail)["shortlists"];
    const json frenchShortlists = call("GetAdFeed", inLanguage("fr"), testsupport::kDemoEmail)["shortlists"];
    compare(englishShortlists, frenchShortlists, "work_experience");
    json englishCompanies = json::array(), frenchCompanies = json::array();
    for (const auto& ad : englishAds) {
        const json id{{"id", ad.at("company_id")}};
        englishCompanies.push_back(call("GetCompany", inLanguage("en"), testsupport::kDemoEmail, id, 2)["company"]);
        frenchCompanies.push_back(call("GetCompany", inLanguage("fr"), testsupport::kDemoEmail, id, 2)["company"]);
        if (englishCompanies.size() == 40) break;
    }
    compare(englishCompanies, frenchCompanies, "main_category");
    const json page{{"page_size", 100}};
    const json englishEvents = call("ListEvents", inLanguage("en"), testsupport::kDemoEmail, page, 2);
    const json frenchEvents = call("ListEvents", inLanguage("fr-FR"), testsupport::kDemoEmail, page, 2);
    compare(englishEvents["events"], frenchEvents["events"], "kind");
    compare(englishEvents["pinned_events"], frenchEvents["pinned_events"], "kind");
    const json event{{"event_id", englishEvents["events"][0]["id"]}};
    compare(json::array({call("GetEvent", inLanguage("en"), testsupport::kDemoEmail, event, 2)["event"]}),
            json::array({call("GetEvent", inLanguage("fr"), testsupport::kDemoEmail, event, 2)["event"]}), "kind");
    for (const char* field : {"work_experience", "remote_type", "main_category", "kind"}) EXPECT_GT(seen[field], 0) << field;
}

}  // namespace
}  // namespace platformserver::test
