/*
 * Checks the container that builds the service clients over one network client, one keychain and
 * one file store. The first tests look at the wiring: requests pass through the network client
 * handed in, a client's closure can be replaced without touching its neighbours, and two
 * containers do not share what their account clients remember. The last test goes through several
 * clients as a signed-in student would, from session to profile, courses, school search and
 * profile update, each step using values from the earlier ones. Tokens are stored before the
 * container is built in the tests that need a signed-in user.
 */
#include <algorithm>
#include <atomic>
#include <functional>

#include "clients/FileClient/FileClient.h"
#include "platform/reactive/Just.h"
#include "services/Services/Services.h"
#include "tests/support/NetworkServerFixture.h"

using namespace kestrova;
using testsupport::ServiceServerTest;

namespace {

class ServicesTest : public ServiceServerTest {
protected:
    // Must stay above network: members are initialised in the order they are declared, and network
    // is made from this keychain. The containers get the same one, so tokens saved here are there
    // for both.
    KeychainClient keychain = KeychainClient::mock(false, std::nullopt);
    Network network = makeNetwork(keychain);
    FileClient files = FileClient::inDirectory(platform.home() / "group");

    Services build(const Network& over) { return Services::make(over, probe.monitoring(), files, keychain); }

    // Has the server issue a token pair for this user and saves it in the shared keychain. Both
    // handlers are empty, so a save that fails is not noticed here but only in the later calls
    // that need the tokens.
    void storeTokensOf(const std::string& email) {
        const auto pair = server().issueTokens(email);
        auto c = keychain.save(TokenData{pair.accessToken, pair.refreshToken, "Bearer", pair.expiresIn})
                     .sink([](const reactive::Completion<KeychainAccessorError>&) {}, [](reactive::Unit) {});
    }
    // Runs the publisher to its end, whatever it delivers.
    template <class Output, class Failure>
    void drive(const reactive::AnyPublisher<Output, Failure>& publisher) {
        // The outcome is dropped on purpose: the publishers have different output types, and this
        // lets their calls sit in one table of functions returning nothing.
        run(publisher);
    }
};

}  // namespace

TEST_F(ServicesTest, EveryClientSendsThroughTheOneNetworkClient) {
    std::atomic<int> sent{0};
    Network counting = network;
    // Replaces the closure in the copy only. The wrapper keeps the original closure as inner and
    // forwards to it, so requests still reach the server after being counted.
    counting.requestRoute = [inner = network.requestRoute, &sent](const Route& route) {
        ++sent;
        return inner(route);
    };
    const auto services = build(counting);
    EXPECT_TRUE(server().requests().empty()) << "building sends nothing";

    const auto id = *foundation::UUID::fromString("5E0B7C3A-1D2F-4A6B-9C8D-7E6F5A4B3C2D");
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"jobs", [&] { drive(services.jobs.jobDetails(id)); }},
        {"googlePlace", [&] { drive(services.googlePlace.locationAutoComplete("Lyon")); }},
        {"userProfile", [&] { drive(services.userProfile.getProfile()); }},
        {"organizations", [&] { drive(services.organizations.autocomplete("kestrel")); }},
        {"event", [&] { drive(services.event.listEvents("", std::nullopt)); }},
        {"account", [&] { drive(services.account.searchSchools("lyon", SearchSchoolScope::publicAndCC)); }},
        {"config", [&] { drive(services.config.config(ConfigForm("4.2.0"))); }},
    };
    for (const auto& [name, call] : calls) {
        // Both counts are needed. A client with a network of its own would raise the server's
        // count but not sent, and one that never got to the server could raise sent alone. They
        // must grow, not grow by one, so a call may send several requests.
        const int before = sent.load();
        const auto reached = server().requests().size();
        call();
        EXPECT_GT(sent.load(), before) << name;
        EXPECT_GT(server().requests().size(), reached) << name;
    }
}

TEST_F(ServicesTest, ReplacingOneClientLeavesTheOthersAlone) {
    auto services = build(network);
    services.account.shouldUpdateScope = [] { return reactive::Just(true).eraseToAnyPublisher(); };
    EXPECT_EQ(run(services.account.shouldUpdateScope()).values, std::vector<bool>{true});
    // No request so far means the replaced closure answered by itself; the school search below
    // then shows that another closure of the same client still goes to the server.
    EXPECT_TRUE(server().requests().empty());
    const auto schools = run(services.account.searchSchools("lyon", SearchSchoolScope::onlyPublic));
    ASSERT_FALSE(schools.failed());
    EXPECT_FALSE(schools.values.at(0).empty());
    EXPECT_EQ(server().requests("/kestrova.mobile.v1/MobileService/SearchSchools").size(), 1u);
}

TEST_F(ServicesTest, EachContainerKeepsItsOwnAccountState) {
    storeTokensOf(testsupport::kDemoEmail);
    const auto first = build(network);
    const auto second = build(network);
    // The injected answer serves one request. The first container's first call uses it and gets
    // true, and its second call repeats true without asking. The second container then asks, gets
    // the server's own answer, false, and the total is two requests for three calls.
    server().injectFault(answer("/oauth2/v1/introspection", 200, R"({"scope": ["openid"]})"));
    EXPECT_EQ(run(first.account.shouldUpdateScope()).values, std::vector<bool>{true});
    EXPECT_EQ(run(first.account.shouldUpdateScope()).values, std::vector<bool>{true});
    // The second container remembered nothing of the first's answer: it asks the server itself.
    EXPECT_EQ(run(second.account.shouldUpdateScope()).values, std::vector<bool>{false});
    EXPECT_EQ(server().requests("/oauth2/v1/introspection").size(), 2u);
}

// The school a signed-in student's profile names is the school the look-ups know: its course
// list answers, a search by its name finds the same identifier, and its courses can be chosen.
TEST_F(ServicesTest, TheProfilesSchoolFindsItsCoursesAndTheyCanBeChosen) {
    storeTokensOf(testsupport::kDemoEmail);
    const auto services = build(network);
    ASSERT_FALSE(run(services.account.checkSession()).failed());
    const auto loaded = run(services.userProfile.getProfile());
    ASSERT_FALSE(loaded.failed());
    const UserProfile profile = loaded.values.at(0);
    const auto schoolId = profile.school.uuid;

    const auto courses = run(services.account.getCourses(schoolId, std::nullopt));
    ASSERT_FALSE(courses.failed()) << "the profile's school has no course list";
    // Also guards the front() taken from this list further down, which must not be called on an
    // empty vector.
    ASSERT_GE(courses.values.at(0).courses.size(), 2u);
    for (const auto& course : profile.courses) {
        const auto& offered = courses.values.at(0).courses;
        EXPECT_NE(std::find(offered.begin(), offered.end(), course), offered.end()) << course.title;
    }
    const auto found = run(services.account.searchSchools(profile.school.name, SearchSchoolScope::onlyPublic));
    ASSERT_FALSE(found.failed());
    const auto& schools = found.values.at(0);
    // Compares identifiers, not names, so a different school that merely matches the searched name
    // does not pass.
    EXPECT_NE(std::find_if(schools.begin(), schools.end(), [&](const auto& s) { return s.uuid == schoolId; }),
              schools.end());

    const auto chosen = courses.values.at(0).courses.front();
    const auto level = run(services.userProfile.listAvailableStudyLevels("fr", schoolId));
    ASSERT_FALSE(level.failed());
    ASSERT_FALSE(level.values.at(0).empty());
    // The study level comes from the list offered for this same school, and the names fall back to
    // fixed ones if the profile has none.
    const auto updated = run(services.userProfile.updateProfile(UpdateProfileFormWrapper(
        profile.firstName.value_or("Camille"), profile.lastName.value_or("Roussel"), schoolId, 2027, {chosen.id},
        level.values.at(0).front())));
    ASSERT_FALSE(updated.failed()) << "the profile's courses cannot be changed";
    // The list must be exactly the one chosen course: the update replaces the profile's earlier
    // courses and does not add to them.
    EXPECT_EQ(updated.values.at(0).toUserProfile().courses, std::vector<Course>{chosen});
}
