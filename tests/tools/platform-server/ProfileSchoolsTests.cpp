// Profiles and schools: every profile call knows every school the look-ups offer (a sign-up may
// pick any), and each seeded student has a profile of her own.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/tools/platform-server/ServerClient.h"

namespace platformserver::test {
namespace {

using nlohmann::json;
using testsupport::PlatformServerTest;

// Signs in as seeded or newly registered students and checks that the profile, school, course and
// level routes agree with one another. A typical path reads a profile, turns it into a form with
// formOf, changes a field or none, sends it back and checks the answer or a new read. The fixture
// keeps one client, and the session cookie is passed to each call, so a test can act for several
// students in turn. The expected names and states come from the seed file itself.
constexpr const char* kGetProfile = "/kestrova.mobile.v1/MobileService/GetProfile";
constexpr const char* kUpdateProfile = "/kestrova.mobile.v1/MobileService/UpdateProfile";
constexpr const char* kSearchSchools = "/kestrova.mobile.v1/MobileService/SearchSchools";
constexpr const char* kGetCourses = "/kestrova.mobile.v1/MobileService/GetCourses";
constexpr const char* kStudyLevels = "/kestrova.mobile.v2/MobileService/ListAvailableStudyLevels";
constexpr const char* kUpdateLevel = "/kestrova.mobile.v2/MobileService/UpdateUserStudyLevel";
constexpr const char* kSelfTaught = "85ad337b-bdb9-4823-85fd-fb118bc80263";

// Reads the file again on each call. A file that cannot be opened gives the parser empty input,
// which throws, so a wrong path fails the test instead of yielding no accounts to loop over.
json seededAccounts() {
    std::ifstream in(KESTROVA_PLATFORM_SEED_ACCOUNTS);
    return json::parse(in).at("accounts");
}

// The profile form as the app sends it back: the profile's own names, year, school and courses.
json formOf(const json& profile) {
    // Starts as an array so that a profile without courses sends [] and not null.
    json courseIds = json::array();
    for (const auto& course : profile.value("courses", json::array())) courseIds.push_back(course.at("id"));
    // The school goes back by its uuid, not its id. Names, year and school are read with at, so a
    // profile that lacks one throws here and no partial form is sent.
    return {{"first_name", profile.at("first_name")},
            {"last_name", profile.at("last_name")},
            {"year_of_graduation", profile.at("year_of_graduation")},
            {"school_id", profile.at("school").at("uuid")},
            {"course_ids", courseIds}};
}

class ProfileSchoolsTest : public PlatformServerTest {
protected:
    ServerClient client{platform};

    // Each call issues new tokens and opens a new session. What it returns is the cookie's
    // name=value part, ready to be passed to call.
    std::string sessionFor(const std::string& email) {
        const auto tokens = platform.server().issueTokens(email);
        const Answer session = client.post("/api/mobile/v3/token_to_session", json{{"token", tokens.accessToken}});
        EXPECT_EQ(session.status, 200) << email << " " << session.body;
        const std::string set = session.header("Set-Cookie");
        return set.substr(0, set.find(';'));
    }
    Answer call(const std::string& cookie, const char* path, const json& body) {
        return client.post(path, body, {{"Cookie", cookie}});
    }
    // Looks the name up without a cookie and takes the first match. With no match it records a
    // failure and returns null, so a caller that must stop there checks is_object itself.
    json school(const std::string& name) {
        const json found = client.post(kSearchSchools, json{{"name", name}}).json();
        EXPECT_FALSE(found.value("schools", json::array()).empty()) << name;
        return found.value("schools", json::array()).empty() ? json() : found["schools"][0];
    }
};

TEST_F(ProfileSchoolsTest, EverySeededStudentSavesHerProfileFormAsServed) {
    for (const auto& account : seededAccounts()) {
        // An account with no state counts as active; those in another state are left out before a
        // session is asked for.
        if (account.value("state", "active") != "active") continue;
        const std::string email = account.at("email");
        SCOPED_TRACE(email);
        const std::string cookie = sessionFor(email);
        const json profile = call(cookie, kGetProfile, json::object()).json();
        ASSERT_TRUE(profile.contains("school")) << profile;
        // The form is sent back unchanged, so a refusal means that the server does not accept
        // values it has just served.
        const Answer saved = call(cookie, kUpdateProfile, formOf(profile));
        EXPECT_EQ(saved.status, 200) << saved.body;
    }
}

TEST_F(ProfileSchoolsTest, AProfileTakesAnySchoolTheLookUpsOfferWithItsCoursesAndLevels) {
    const std::string cookie = sessionFor(testsupport::kDemoEmail);
    // Read once, before the loop moves the demo to other schools, so each form starts from the
    // original names, year and courses.
    const json demo = call(cookie, kGetProfile, json::object()).json();
    for (const char* name : {"Université de Bordeaux", "Université Grenoble Alpes", "Sciences Po Lille", "KEDGE Career Centre"}) {
        SCOPED_TRACE(name);
        const json picked = school(name);
        ASSERT_TRUE(picked.is_object());
        const json courses = client.post(kGetCourses, json{{"school_id", picked["uuid"]}}).json().value("courses", json::array());
        json form = formOf(demo);
        form["school_id"] = picked["uuid"];
        // A school may offer no courses. The form then carries an empty list, otherwise one course
        // in an array, and the size check below compares 0 with 0 or 1 with 1.
        form["course_ids"] = courses.empty() ? json::array() : json::array({courses[0]["id"]});
        const Answer saved = call(cookie, kUpdateProfile, form);
        ASSERT_EQ(saved.status, 200) << saved.body;
        EXPECT_EQ(saved.json()["school"]["uuid"], picked["uuid"]);
        EXPECT_EQ(saved.json()["courses"].size(), form["course_ids"].size());

        // Asked for the school just saved, so the level taken from the answer is tried on a
        // profile that is already at that school.
        const json levels = client.post(kStudyLevels, json{{"country", "fr"}, {"school_id", picked["uuid"]}}).json()["study_levels"];
        ASSERT_FALSE(levels.empty());
        EXPECT_EQ(call(cookie, kUpdateLevel, json{{"study_level_id", levels[0]["id"]}}).status, 200);
    }

    json selfTaught = formOf(demo);
    selfTaught["school_id"] = kSelfTaught;
    // The demo's own courses have to go, since a course of another school is refused, as the last
    // check of this test shows.
    selfTaught["course_ids"] = json::array();
    const Answer saved = call(cookie, kUpdateProfile, selfTaught);
    ASSERT_EQ(saved.status, 200) << saved.body;
    // The school was sent by uuid and is checked by its other identifier, which shows that the
    // server found the record and did not merely echo the input.
    EXPECT_EQ(saved.json()["school"]["id"], "2876");

    // Refused: a school no look-up knows, and a course of another school.
    json unknown = formOf(demo);
    unknown["school_id"] = "00000000-0000-4000-8000-000000000000";
    EXPECT_EQ(call(cookie, kUpdateProfile, unknown).status, 400);
    json foreignCourse = formOf(demo);
    // Changes the school alone and leaves the demo's course ids in place, so the mismatch between
    // the two is what gets refused.
    foreignCourse["school_id"] = school("Université de Bordeaux")["uuid"];
    EXPECT_EQ(call(cookie, kUpdateProfile, foreignCourse).status, 400) << "the demo's course is Lyon's";
}

TEST_F(ProfileSchoolsTest, AStudentWhoSignedUpAtAnotherSchoolRenamesHerself) {
    const json grenoble = school("Université Grenoble Alpes");
    const json course = client.post(kGetCourses, json{{"school_id", grenoble["uuid"]}}).json()["courses"][0];
    // The sign-up names the school by its id, while the profile form read later must carry the
    // uuid of that same school.
    const Answer signedUp = client.post("/kestrova.mobile.v1/MobileService/SignUp",
                                        json{{"email", "zoe.martin@univ-grenoble-alpes.test"},
                                             {"password", "Zoe-Martin-Student-2024"},
                                             {"first_name", "Zoé"},
                                             {"last_name", "Martin"},
                                             {"year_of_graduation", 2027},
                                             {"terms_of_service", "1"},
                                             {"school_id", grenoble["id"]},
                                             {"course_ids", json::array({course["id"]})},
                                             {"curriculum_ids", json::array()},
                                             {"study_level_id", "8d4e5f6a-7b8c-4d9e-8f0a-2b3c4d5e6f04"},
                                             {"connect_key", kStagingClient["client_id"]},
                                             {"connect_secret", kStagingClient["client_secret"]}});
    ASSERT_EQ(signedUp.status, 200) << signedUp.body;
    // The confirmation comes before the session, so the profile calls below act for a confirmed
    // account.
    ASSERT_EQ(client.post("/_admin/accounts/confirm", json{{"email", "zoe.martin@univ-grenoble-alpes.test"}}).status, 200);
    const std::string cookie = sessionFor("zoe.martin@univ-grenoble-alpes.test");

    json form = formOf(call(cookie, kGetProfile, json::object()).json());
    EXPECT_EQ(form["school_id"], grenoble["uuid"]);
    form["first_name"] = "Zoé-Lou";
    const Answer saved = call(cookie, kUpdateProfile, form);
    ASSERT_EQ(saved.status, 200) << saved.body;
    // Reads the profile anew instead of trusting the answer to the update, so the change must have
    // been stored. The full name joins the new first name to the untouched last name.
    EXPECT_EQ(call(cookie, kGetProfile, json::object()).json()["full_name"], "Zoé-Lou Martin");
}

TEST_F(ProfileSchoolsTest, EachSeededStudentHasAProfileOfHerOwn) {
    std::set<std::string> studentProfiles;
    for (const auto& account : seededAccounts()) {
        if (account.value("state", "active") != "active") continue;
        const std::string email = account.at("email");
        SCOPED_TRACE(email);
        const json profile = call(sessionFor(email), kGetProfile, json::object()).json();
        const std::string given = account.at("given_name");
        const std::string family = account.at("family_name");
        EXPECT_EQ(profile["full_name"], given + " " + family);
        // insert reports false for an id already in the set. A missing id reads as an empty
        // string, so one such student passes but a second one fails.
        EXPECT_TRUE(studentProfiles.insert(profile.value("student_profile_id", "")).second) << "shared with another student";
        // The demo owns the picture, so the checks from here on are for the other students.
        if (email == testsupport::kDemoEmail) continue;
        EXPECT_FALSE(profile.contains("picture_uri")) << "the demo's picture";
        if (!profile.contains("resume")) continue;
        // A resume in her own name, served by this server.
        const std::string name = profile["resume"]["file_name"];
        EXPECT_NE(name.find(family), std::string::npos) << name;
        const std::string url = profile["resume"]["url"];
        const Answer file = client.get(url.substr(url.find("/resumes/")));
        EXPECT_EQ(file.status, 200) << url;
        // Searching backwards from position 0 can match at the very start alone, which makes this
        // a prefix test.
        EXPECT_EQ(file.body.rfind("%PDF-", 0), 0u);
        // Looks for the name in the raw bytes, so the PDF has to hold it as plain, uncompressed
        // text.
        EXPECT_NE(file.body.find(family), std::string::npos);
    }
    // Her school and courses are the ones her seed names: courses her school offers.
    const json nantes = call(sessionFor("nantes@kestrova.test"), kGetProfile, json::object()).json();
    EXPECT_EQ(nantes["school"]["id"], "ecole-centrale-nantes");
    const json offered = client.post(kGetCourses, json{{"school_id", nantes["school"]["uuid"]}}).json()["courses"];
    // Compares whole course objects, not just ids, so the profile and the look-up must describe a
    // course with the same fields and values.
    for (const auto& course : nantes["courses"]) EXPECT_NE(std::find(offered.begin(), offered.end(), course), offered.end()) << course;
}

}  // namespace
}  // namespace platformserver::test
