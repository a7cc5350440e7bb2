/*
 * Checks the requests that the profile routes build, without sending any. A route becomes a URL
 * request through asURLRequest, and its path, headers, query and body are compared with literal
 * text, so a changed key order shows up as well as a changed value. The table covers calls with
 * simple bodies; search criteria, experiences and online test pages have their own tests, because
 * what they leave out or escape depends on their contents.
 */
#include <gtest/gtest.h>

#include "NetworkKit/HTTPHeaderValues.h"
#include "UserProfileService/UserProfileRoutes.h"
#include "tests/UserProfileService/ProfileTestSupport.h"

using namespace kestrova;
namespace routes = kestrova::user_profile_routes;

namespace {

// Dereferences the parse result unchecked, so the text has to be a well-formed UUID.
foundation::UUID routeUuid(const char* text) { return *foundation::UUID::fromString(text); }

// One row of the table: a built route and the text its request must show. A null accept means the
// header has to be absent, while path, contentType and body must point to text.
struct RouteCase {
    const char* name;
    Route route;
    const char* path;
    const char* accept;
    const char* contentType;
    const char* body;
};

}  // namespace

// Versions and media types vary by call: GetAvailableSearchCriteria is on v1 and
// GetUniversalJourneyStatus on v2, yet both ask for kJsonpbMediaType in Accept, whereas
// SetUniversalJourneyStatus uses it as its Content-Type.
TEST(UserProfileRoutes, EveryCallHasItsPathVersionMediaTypeAndBody) {
    const auto id = routeUuid("E1F2A3B4-C5D6-4E7F-8A9B-0C1D2E3F4A01");
    constexpr const char* json = "application/json";
    // Bodies are compared as strings, so key order matters: UpdateProfile starts with first_name,
    // ConfirmUser with last_name. Empty strings, empty lists and false are written out, and a call
    // without arguments still sends {}.
    const std::vector<RouteCase> cases = {
        {"GetUserStudyLevel", routes::getUserStudyLevel(), "/kestrova.mobile.v2/MobileService/GetUserStudyLevel", nullptr, json, "{}"},
        {"GetAvailableSearchCriteria", routes::getAvailableSearchCriteria(),
         "/kestrova.mobile.v1/MobileService/GetAvailableSearchCriteria", kJsonpbMediaType, json, "{}"},
        {"DeleteExperience", routes::deleteExperience({id}), "/kestrova.mobile.v2/MobileService/DeleteExperience", nullptr,
         json, R"({"id":"E1F2A3B4-C5D6-4E7F-8A9B-0C1D2E3F4A01"})"},
        {"ResumeUpload", routes::resumeUpload({"", ""}), "/kestrova.mobile.v1/MobileService/ResumeUpload", nullptr, json,
         R"({"file_name":"","file_content":""})"},
        {"ResumeDelete", routes::resumeDelete(), "/kestrova.mobile.v1/MobileService/ResumeDelete", nullptr, json, "{}"},
        {"SubscribeJobsNewsletter", routes::subscribeJobsNewsletter(),
         "/kestrova.mobile.v1/MobileService/SubscribeJobsNewsletter", nullptr, json, "{}"},
        {"UnsubscribeJobsNewsletter", routes::unsubscribeJobsNewsletter(),
         "/kestrova.mobile.v1/MobileService/UnsubscribeJobsNewsletter", nullptr, json, "{}"},
        {"SetTalentStatus", routes::setTalentStatus({true, id}), "/kestrova.mobile.v1/MobileService/SetTalentStatus",
         nullptr, json, R"({"is_shortlist_optin":true,"student_profile_id":"E1F2A3B4-C5D6-4E7F-8A9B-0C1D2E3F4A01"})"},
        {"SetLanguages", routes::setLanguages({}), "/kestrova.mobile.v1/MobileService/SetLanguages", nullptr, json,
         R"({"languages":[]})"},
        {"UpdateUserStudyLevel", routes::updateUserStudyLevel({id.uuidString()}),
         "/kestrova.mobile.v2/MobileService/UpdateUserStudyLevel", nullptr, json,
         R"({"study_level_id":"E1F2A3B4-C5D6-4E7F-8A9B-0C1D2E3F4A01"})"},
        {"UpdateProfile", routes::updateProfile({"Léa", "Martin", id, 2026, {}}),
         "/kestrova.mobile.v1/MobileService/UpdateProfile", nullptr, json,
         R"({"first_name":"Léa","last_name":"Martin","school_id":"E1F2A3B4-C5D6-4E7F-8A9B-0C1D2E3F4A01","year_of_graduation":2026,"course_ids":[]})"},
        {"GetProfile", routes::getProfile(), "/kestrova.mobile.v1/MobileService/GetProfile", nullptr, json, "{}"},
        {"ConfirmUser", routes::confirmUser({"Martin", "Léa", 2026, {}, false, id}),
         "/kestrova.mobile.v1/MobileService/ConfirmUser", nullptr, json,
         R"({"last_name":"Martin","first_name":"Léa","year_of_graduation":2026,"course_ids":[],"terms_of_service":false,"study_level_id":"E1F2A3B4-C5D6-4E7F-8A9B-0C1D2E3F4A01"})"},
        {"SetUniversalJourneyStatus", routes::setUniversalJourneyStatus(UniversalJourneyStatus::createOpportunities),
         "/kestrova.mobile.v2/MobileService/SetUniversalJourneyStatus", nullptr, kJsonpbMediaType,
         R"({"status":"UNIVERSAL_JOURNEY_STATUS_CREATE_OPPORTUNITIES"})"},
        {"GetUniversalJourneyStatus", routes::getUniversalJourneyStatus(),
         "/kestrova.mobile.v2/MobileService/GetUniversalJourneyStatus", kJsonpbMediaType, json, "{}"},
        {"GetOrlennaResult", routes::getOrlennaResult(), "/kestrova.mobile.v2/MobileService/GetOrlennaResult", nullptr, json, "{}"},
        {"GetTavinResult", routes::getTavinResult(), "/kestrova.mobile.v2/MobileService/GetTavinResult", nullptr, json, "{}"},
        {"ListAvailableStudyLevels", routes::listAvailableStudyLevels({"fr", id}),
         "/kestrova.mobile.v2/MobileService/ListAvailableStudyLevels", nullptr, json,
         R"({"country":"fr","school_id":"E1F2A3B4-C5D6-4E7F-8A9B-0C1D2E3F4A01"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.route.path(), c.path);
        EXPECT_EQ(c.route.method(), "POST");
        EXPECT_EQ(c.route.redirect(), RedirectHandler::follow);
        const auto request = c.route.asURLRequest();
        // Comparing optionals tells a missing header from an empty one: a null accept becomes
        // nullopt, which an empty value would not equal.
        EXPECT_EQ(request.headers.value("Accept"), c.accept ? std::optional<std::string>(c.accept) : std::nullopt);
        EXPECT_EQ(request.headers.value("Content-Type"), std::optional<std::string>(c.contentType));
        EXPECT_EQ(request.body.toString(), c.body);
    }
}

TEST(UserProfileRoutes, CriteriaFormSendsIdsAndKeysAndLeavesAbsentValuesOut) {
    // The saved entries carry labels next to their identifiers. The form keeps ids for positions
    // and companies, and keys for contract types and experience levels: {"internship",
    // "INTERNSHIP", "Stage"} comes out as internship.
    SearchCriteria saved({{routeUuid("A0000000-0000-4000-8000-000000000011"), "Marketing digital"}},
                         {{routeUuid("B0000000-0000-4000-8000-000000000002"), "startup", "Start-up"}}, std::nullopt, false,
                         {{"internship", "INTERNSHIP", "Stage"}}, {{"student", "Étudiant"}},
                         {GooglePlaceLocation{"ChIJ", std::nullopt, "France", std::nullopt, std::nullopt}},
                         foundation::Date::fromTimeIntervalSince1970(1700000000.0));
    // The start date 1700000000 is sent as the text 2023-11-14T22:13:20Z. The missing duration and
    // the location's missing fields get no key at all, not a null.
    EXPECT_EQ(routes::setSearchCriteria(SetSearchCriteriaForm(saved)).asURLRequest().body.toString(),
              R"({"position_categories":["A0000000-0000-4000-8000-000000000011"],"contract_types":["internship"],)"
              R"("locations":[{"location_google_place_id":"ChIJ","country":"France"}],"abroad_only":false,)"
              R"("start_at":"2023-11-14T22:13:20Z","company_categories":["B0000000-0000-4000-8000-000000000002"],)"
              R"("experience_levels":["student"]})");

    // The reverse case: the lists are empty and the date is missing, but a duration is given.
    // Empty lists stay as [], start_at disappears, and the bounds 3 and 6 are nested under
    // contract_duration.
    const SearchCriteria empty({}, {}, ContractDuration{3, 6}, true, {}, {}, {}, std::nullopt);
    EXPECT_EQ(profiletest::encodeBody(SetSearchCriteriaForm(empty)),
              R"({"position_categories":[],"contract_types":[],"locations":[],"abroad_only":true,)"
              R"("company_categories":[],"contract_duration":{"contract_duration_min":3,"contract_duration_max":6},)"
              R"("experience_levels":[]})");
}

TEST(UserProfileRoutes, ExperienceFormWritesOnlyWhatItHolds) {
    const UpsertExperienceForm adding(std::nullopt, Experience::ExperienceType::formation, "Master", Organization{"Université", std::nullopt},
                                      GooglePlaceLocation{"ChIJ", std::nullopt, "France", std::nullopt, std::nullopt},
                                      ProtobufTimestamp(foundation::Date::fromTimeIntervalSince1970(1700000000.0)), std::nullopt, std::nullopt);
    const auto route = routes::upsertExperience(adding);
    EXPECT_EQ(route.path(), "/kestrova.mobile.v2/MobileService/UpsertExperience");
    const std::string body = route.asURLRequest().body.toString();
    // Here the same instant is written as seconds and nanos, with nanos present even at 0. Without
    // an id, an end time or a contract type, their keys are left out.
    EXPECT_EQ(body, R"({"experience":{"type":"FORMATION","title":"Master","organization":{"name":"Université"},)"
                    R"("location":{"location_google_place_id":"ChIJ","country":"France"},)"
                    R"("start_time":{"seconds":1700000000,"nanos":0}}})");
    // Decoding the body must give back an equal form, so the keys left out have to be read as
    // absent values.
    EXPECT_EQ(Network::sharedDecoder().decode<UpsertExperienceForm>(body), adding);
    // A type alone is not enough: missing required keys make decoding throw instead of filling in
    // defaults.
    EXPECT_THROW(Network::sharedDecoder().decode<UpsertExperienceForm>(R"({"experience":{"type":"FORMATION"}})"),
                 coding::DecodingError);
}

TEST(UserProfileRoutes, OnlineTestPagesPutTheFormInASortedEscapedQuery) {
    const InnoToolsForm form{"ab+c/d=e f", true, "/last-results"};
    const auto tavin = routes::tavinInnoTools(form);
    EXPECT_EQ(tavin.base().kind(), Route::Base::Kind::innoTools);
    EXPECT_EQ(tavin.method(), "GET");
    EXPECT_FALSE(tavin.headers());
    const auto request = tavin.asURLRequest();
    EXPECT_EQ(request.url.path(), "/api/auth/tavin/qz-cookie");
    // Parameters are sorted by name and booleans become 1 or 0. In the token, + turns into %2B, =
    // into %3D and the space into %20, while the slash stays as it is.
    EXPECT_EQ(request.url.query(), "redirect=/last-results&token=ab%2Bc/d%3De%20f&webview=1");
    EXPECT_TRUE(request.body.empty());
    EXPECT_EQ(routes::orlennaInnoTools(InnoToolsForm{"t", false, "/account"}).asURLRequest().url.query(),
              "redirect=/account&token=t&webview=0");
    EXPECT_EQ(routes::orlennaInnoTools(form).path(), "/api/auth/orlenna/qz-cookie");
}
