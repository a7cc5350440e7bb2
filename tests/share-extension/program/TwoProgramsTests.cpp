// kestrova and cvdrop at once on one home, each call that matters held at the local platform server
// until the other program has acted: the shared sign-in, the profile each program changed, and the
// profile cvdrop hands over while the app is in the foreground.
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/share-extension/program/CvdropProgramFixture.h"
#include "tests/support/HeldAnswer.h"

namespace {

using namespace cvdroptest;

constexpr const char* kSecondStudent = "second@kestrova.test";
constexpr const char* kGetProfile = "/kestrova.mobile.v1/MobileService/GetProfile";
constexpr const char* kOpenProfile =
    "tap bottom_navigation_saved_item_title\nwait-for home_container_profile_button 30\ntap home_container_profile_button\n"
    "wait-for profile_student_information_view_name_text 30\n";

class TwoProgramsTest : public CvdropProgramTest {
protected:
    // The app, started on the test's home, with the demo student signed in.
    static void startSignedIn(RunningApp& kestrova) {
        ASSERT_TRUE(kestrova.started()) << kestrova.output();
        ASSERT_TRUE(signInTheApp(kestrova, "demo")) << kestrova.output();
    }
};

// cvdrop's upload is refused and its token refresh is held while the demo student logs out of the app
// and the second student signs in. Let go, the refresh finds another sign-in stored: it writes no token
// and no web session, and the upload fails to its screen instead of being sent again as the demo.
TEST_F(TwoProgramsTest, TheShareExtensionsRefreshDoesNotOutliveTheAppsSession) {
    RunningApp kestrova(platform.home() / "kestrova-commands");
    startSignedIn(kestrova);
    if (HasFatalFailure()) return;

    testsupport::HeldAnswer refresh(platform.server(), {.path = "/oauth2/v1/token"});
    platform.server().injectFault({.path = kUploadPath, .status = 401});
    Process cvdrop(CVDROP_PROGRAM_PATH,
                   {"--share", fixture("Resume Camille.pdf"), "--script", script("both-upload-refused.txt")});
    ASSERT_TRUE(refresh.waitUntilHeld()) << cvdrop.output();

    ASSERT_TRUE(kestrova.until("second", fileBytes(script("both-second-signs-in.txt")))) << kestrova.output();
    ASSERT_EQ(storedTokenOwner(), kSecondStudent);
    ASSERT_TRUE(refresh.release());
    EXPECT_EQ(cvdrop.finish(), 0) << cvdrop.output();
    EXPECT_NE(cvdrop.output().find("Something went wrong. Please try again."), std::string::npos) << cvdrop.output();
    EXPECT_EQ(platform.server().requests(kUploadPath).size(), 1u) << "the upload was sent again for the demo";

    EXPECT_EQ(storedTokenOwner(), kSecondStudent) << "the token the next launch signs in with";
    EXPECT_EQ(webSessionOwner(), kSecondStudent) << "the session the app group's cookie opens";
    // Her own saved offers: none, where the demo's web session would list the demo's.
    ASSERT_TRUE(kestrova.until("saved", "tap bottom_navigation_saved_item_title\nwait-for \"No saved jobs yet\" 60\n"
                                        "screen\n"))
        << kestrova.output();
    EXPECT_NE(programtest::lastScreen(programtest::ProgramRun{0, kestrova.output()}).find("No saved jobs yet"), std::string::npos)
        << kestrova.output();
    EXPECT_EQ(kestrova.finish(), 0) << kestrova.output();
}

// The app's rename is the server's before cvdrop's upload, but its answer reaches the app only after
// the upload's (its study level call is held): back in the foreground the app shows the profile the
// server holds, the new name with the new resume, whichever answer reached a program last.
TEST_F(TwoProgramsTest, TheAppKeepsTheProfileInTheServersOrder) {
    removeDemoResume();
    RunningApp kestrova(platform.home() / "kestrova-commands");
    startSignedIn(kestrova);
    if (HasFatalFailure()) return;

    testsupport::HeldAnswer level(platform.server(), {.path = "/kestrova.mobile.v2/MobileService/UpdateUserStudyLevel"});
    kestrova.send(fileBytes(script("both-rename.txt")));
    ASSERT_TRUE(level.waitUntilHeld()) << kestrova.output();
    ASSERT_TRUE(platform.server().waitForAnswers("/kestrova.mobile.v1/MobileService/UpdateProfile", 1,
                                                 std::chrono::seconds(60)));

    std::string shared;
    ASSERT_EQ(runCvdrop({"--share", fixture("Resume Camille.pdf"), "--script", script("upload.txt")}, shared), 0)
        << shared;
    ASSERT_TRUE(level.release());
    ASSERT_TRUE(kestrova.until("profile", fileBytes(script("both-back-to-profile.txt")))) << kestrova.output();
    const std::string profile = programtest::lastScreen(programtest::ProgramRun{0, kestrova.output()});
    EXPECT_NE(profile.find("Camille-Rose"), std::string::npos) << profile;
    EXPECT_NE(profile.find("Resume Camille.pdf"), std::string::npos) << profile;
    EXPECT_EQ(kestrova.finish(), 0) << kestrova.output();
}

// The app comes back to the foreground while cvdrop's upload is on its way (held), so the hand-over
// is not there yet when the app looks at its return; cvdrop then writes it while the app is in the
// foreground, and the app reads it as it is written. That read-back fails; the profile shown again
// reads it again and shows cvdrop's resume.
TEST_F(TwoProgramsTest, AHandOverWrittenWhileTheAppIsInTheForegroundIsReadBack) {
    removeDemoResume();
    RunningApp kestrova(platform.home() / "kestrova-commands");
    startSignedIn(kestrova);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(kestrova.until("profile", kOpenProfile)) << kestrova.output();
    ASSERT_TRUE(kestrova.until("background", "background\n")) << kestrova.output();

    const auto readsBefore = platform.server().requests(kGetProfile).size();
    platform.server().injectFault({.path = kGetProfile, .status = 500, .body = "{}"});
    testsupport::HeldAnswer upload(platform.server(), {.path = kUploadPath});
    Process cvdrop(CVDROP_PROGRAM_PATH, {"--share", fixture("Resume Camille.pdf"), "--script", script("upload.txt")});
    ASSERT_TRUE(upload.waitUntilHeld()) << cvdrop.output();
    ASSERT_TRUE(kestrova.until("foreground", "foreground\n")) << kestrova.output();
    ASSERT_TRUE(upload.release());
    ASSERT_EQ(cvdrop.finish(), 0) << cvdrop.output();

    // The app waits for its read-back itself: a program reading its commands from a pipe runs its
    // main queue only while a command runs, and the hand-over is read there.
    ASSERT_TRUE(kestrova.until("read-back", "wait-for-request " + std::string(kGetProfile) + " " +
                                                std::to_string(readsBefore + 1) + " 60\n"))
        << "the profile handed over while the app was in the foreground was not read back\n" << kestrova.output();
    ASSERT_TRUE(kestrova.until("reopened", "back\n" + std::string(kOpenProfile) + "wait-for \"Resume Camille.pdf\" 60\nscreen\n"))
        << kestrova.output();
    EXPECT_NE(programtest::lastScreen(programtest::ProgramRun{0, kestrova.output()}).find("Resume Camille.pdf"),
              std::string::npos)
        << kestrova.output();

    std::vector<int> reads;
    const auto all = platform.server().requests(kGetProfile);
    for (auto it = all.begin() + static_cast<std::ptrdiff_t>(readsBefore); it != all.end(); ++it) reads.push_back(it->status);
    EXPECT_EQ(reads, std::vector<int>({500, 200}));
    EXPECT_EQ(kestrova.finish(), 0) << kestrova.output();
}

}  // namespace
