// Who a question belongs to and what arrives while one waits, in the built program: a link that
// takes a screen away takes its confirmation with it, nothing is shown over or under the
// expired-session alert, a link takes a screen's alert down with the browser it was shown over, and
// a page resolved through the server opens only if the student has not gone elsewhere meanwhile.
#include <chrono>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "clients/KeyValueStorage/KeyValueStorage.h"
#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"
#include "tools/platform-server/PlatformServer.h"
#include "tools/platform-server/routes/JobSeed.h"

namespace {

using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;

// The fixture adds nothing to its base; it gives these tests their own name and the local
// platform, where they arm faults and read back requests. Each test runs a script to its end first
// and judges afterwards, from the printed text and the calls the platform received. The exit
// status is asserted before anything else, because a run that broke off would let the checks for
// absent text pass on output that is merely short.
class PresentationOwnersScriptTest : public testsupport::PlatformServerTest {};

constexpr const char* kExpired = "Your session has expired. Please sign in again.";
constexpr const char* kRefusal = "Your school does not allow shortlist offers for its students.";

TEST_F(PresentationOwnersScriptTest, AConfirmationGoesWithTheScreenALinkTakesAwayAndNothingIsDeleted) {
    const ProgramRun run = runProgram({"--script", script("roads-link-over-confirmations.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    struct Case {
        const char* confirmation;
        const char* call;  // what its Delete would have sent
    };
    // Listed in the order in which the script raises them: the search for the link moves forward
    // through the output, so swapped entries would be checked against each other's screens.
    const Case cases[] = {
        {"Delete this experience?", "/kestrova.mobile.v2/MobileService/DeleteExperience"},
        {"Delete your account?", "/kestrova.mobile.v2/MobileService/DeleteProfile"},
    };
    // Offset of the last link found, carried from one case to the next. The search resumes one
    // character past it, so with a first echo at 500 the second case searches from 501 and finds
    // the second echo.
    std::size_t link = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.confirmation);
        link = run.output.find("> open kestrova://action?type=feed", link + 1);
        // Has to stop the test here: npos is the largest size_t, so the next round's link + 1
        // would wrap to 0 and match the first link again.
        ASSERT_NE(link, std::string::npos) << run.output;
        const auto feed = programtest::printedAfter(run, "screen", link);
        EXPECT_EQ(feed.find(c.confirmation), std::string::npos) << feed;
        EXPECT_EQ(feed.find("=== alert"), std::string::npos) << feed;
        EXPECT_NE(feed.find("Jobs*"), std::string::npos) << feed;
        // Screens alone can't show that nothing was deleted. The count covers the whole run, so a
        // deletion sent at any moment fails the case.
        EXPECT_TRUE(platform.server().requests(c.call).empty());
    }
}

TEST_F(PresentationOwnersScriptTest, LinksArrivingWhileTheExpiredSessionAlertWaitsShowNothingAndItsOkSignsOut) {
    const ProgramRun run = runProgram({"--script", script("roads-links-over-expired-alert.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto links = programtest::printedAfter(run, "screen");
    // Comes before the checks for absent text, which mean something only if the alert really was
    // up on this screen.
    EXPECT_NE(links.find(kExpired), std::string::npos) << links;
    EXPECT_EQ(links.find("=== browser ==="), std::string::npos) << "nothing over it\n" << links;
    EXPECT_EQ(links.find("Settings"), std::string::npos) << "nothing under it\n" << links;
    // An online test starts with this sign-in check, so its absence shows that the link was
    // stopped before any work, not just kept off the screen.
    EXPECT_TRUE(platform.server().requests("/oauth2/v1/introspection").empty()) << "the online test never started";
    const auto landing = programtest::lastScreen(run);
    EXPECT_NE(landing.find("Log in"), std::string::npos) << landing;
    EXPECT_EQ(landing.find(kExpired), std::string::npos) << landing;
}

TEST_F(PresentationOwnersScriptTest, AnEventLinkTakesTheSchoolsRefusalDownWithTheBrowserAndShowsTheEventInFront) {
    // The answer to SetTalentStatus is held until the terms page has been asked for. That fixes
    // the order the test depends on: the browser is open first, then the refusal lands over it.
    const ProgramRun run = programtest::runWithHeld(
        platform.server(), {"--script", script("roads-event-link-over-refusal.txt")},
        {.path = "/kestrova.mobile.v1/MobileService/SetTalentStatus",
         .holdUntil = platformserver::Fault::Hold{"/en/about/terms-for-members", 1}},
        "/logos/schools/talent-status-held.png");
    ASSERT_EQ(run.status, 0) << run.output;
    const auto refusal = programtest::printedAfter(run, "screen");
    // An assertion, since the later check that the refusal is gone would prove nothing had it not
    // been shown.
    ASSERT_NE(refusal.find(kRefusal), std::string::npos) << refusal;
    // The offset of the link's echo selects the screen printed after the link; without it the
    // refusal's screen would be read a second time.
    const auto event = programtest::printedAfter(run, "screen", run.output.find("> open kestrova://action?type=event"));
    EXPECT_NE(event.find("Conference: Consulting with Orchidée Conseil"), std::string::npos) << event;
    EXPECT_EQ(event.find(kRefusal), std::string::npos) << event;
    EXPECT_EQ(event.find("=== browser ==="), std::string::npos) << event;
    const auto profile = programtest::lastScreen(run);
    // The switch must read as off at the end: closing the refusal by a link must not leave the
    // refused opt-in showing as accepted.
    EXPECT_NE(profile.find("Shortlist offers: [ ]"), std::string::npos) << profile;
}

// The demo student's session ends under the search filters sheet (faults the script arms) and the
// expired-session alert shows; an event link arrives and she answers the alert while the event is
// looked up: the event the lookup brings back does not open over the sign-in.
TEST_F(PresentationOwnersScriptTest, AnEventLookedUpAsTheExpiredSessionAlertIsAnsweredOpensNothingOverTheSignIn) {
    const ProgramRun run = runProgram({"--script", script("roads-event-link-as-session-ends.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto landing = programtest::lastScreen(run);
    // Both checks are needed: the first proves the sign-out happened, the second that the late
    // event did not open over it.
    EXPECT_NE(landing.find("Log in"), std::string::npos) << landing;
    EXPECT_EQ(landing.find("About this event"), std::string::npos) << landing;
}

TEST_F(PresentationOwnersScriptTest, TheSystemsPermissionQuestionStaysUpOverTheEventALinkShows) {
    programtest::promptFromTheFeedForEveryone(platform.server());
    const ProgramRun run = runProgram({"--script", script("roads-event-link-over-permission.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto linked = programtest::printedAfter(run, "screen");
    // Here the link must not win: the system's question stays up, unlike the app's own alerts in
    // the tests above, and the event is looked for once it is answered.
    EXPECT_NE(linked.find("to send notifications?"), std::string::npos) << "the question went with the feed's sheet\n"
                                                                        << linked;
    const auto answered = programtest::lastScreen(run);
    EXPECT_NE(answered.find("About this event"), std::string::npos) << answered;
    EXPECT_EQ(answered.find("=== alert"), std::string::npos) << answered;
}

// A public offer applied to on the employer's site.
const platformserver::SeedAd& offerAppliedToOnTheEmployersSite(const platformserver::JobSeed& seed) {
    // The first match in seed order is returned as a reference into the seed's list, so the caller
    // has to keep the seed alive while it uses the offer.
    for (const auto& ad : seed.ads()) {
        if (!ad.archived && !ad.privateOffer && ad.applyType == 3) return ad;
    }
    // A reference can't stand for "none found", so an unsuitable seed throws, which fails the test
    // with this message.
    throw std::runtime_error("the seed has no such offer");
}

TEST_F(PresentationOwnersScriptTest, TheEmployersPageResolvedAfterALinkShowedAnotherScreenDoesNotOpen) {
    const platformserver::JobSeed seed(std::chrono::system_clock::now());
    const auto& offer = offerAppliedToOnTheEmployersSite(seed);
    // A separate run just to sign in: the next one starts straight from a link to the offer and
    // needs a session already stored. The walkthrough flag is set between the two, so that it is
    // in place when the offer opens.
    ASSERT_EQ(runProgram({"--script", script("signin.txt")}).status, 0);
    kestrova::KeyValueStorage::live().setBool(true, kestrova::KeyValueStorage::Key::jobDetailsWalkthroughDisplayed);
    programtest::promptAfterTheFirstJobDetailsForEveryone(platform.server());

    // Built once and used both to hold the call and to count it, so the two can't drift apart. An
    // offer with id "abc" gives "/offers/abc/apply".
    const std::string resolution = "/offers/" + offer.id + "/apply";
    const ProgramRun run = programtest::runWithHeld(
        platform.server(),
        {"--url", "kestrova://action?type=jobAd&id=" + offer.id, "--script", script("roads-company-site-after-link.txt")},
        {.path = resolution, .holdUntil = platformserver::Fault::Hold{"/kestrova.mobile.v2/MobileService/ParseEventUrl", 1}},
        "/logos/schools/apply-site-held.png");
    ASSERT_EQ(run.status, 0) << run.output;
    // Exactly one request proves that the employer's page was on its way; otherwise a missing
    // browser could simply mean that Apply was not pressed.
    EXPECT_EQ(platform.server().requests(resolution).size(), 1u) << "the address was resolved";
    const auto event = programtest::printedAfter(run, "screen");
    EXPECT_EQ(event.find("=== browser ==="), std::string::npos) << event;
    EXPECT_NE(event.find("About this event"), std::string::npos) << event;
    const auto offerScreen = programtest::lastScreen(run);
    // Checked again on the last screen, back on the offer: the late address must not open there
    // either.
    EXPECT_EQ(offerScreen.find("=== browser ==="), std::string::npos) << offerScreen;
    EXPECT_NE(offerScreen.find(offer.title), std::string::npos) << offerScreen;
}

}  // namespace
