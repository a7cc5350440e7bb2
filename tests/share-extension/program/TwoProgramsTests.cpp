// kestrova and cvdrop at once on one home, each call that matters held at the local platform server
// until the other program has acted: the shared sign-in and the profile each program changed.
#include <string>

#include <gtest/gtest.h>

#include "tests/share-extension/program/CvdropProgramFixture.h"
#include "tests/support/HeldAnswer.h"

namespace {

using namespace cvdroptest;

constexpr const char* kSecondStudent = "second@kestrova.test";

using TwoProgramsTest = CvdropProgramTest;

// cvdrop's upload is refused and its token refresh is held while the demo student logs out of the app
// and the second student signs in. Let go, the refresh finds another sign-in stored: it writes no token
// and no web session, and the upload fails to its screen instead of being sent again as the demo.
TEST_F(TwoProgramsTest, TheShareExtensionsRefreshDoesNotOutliveTheAppsSession) {
    RunningApp kestrova(platform.home() / "kestrova-commands");
    ASSERT_TRUE(kestrova.started()) << kestrova.output();
    ASSERT_TRUE(kestrova.until("demo", fileBytes(std::string(KESTROVA_TEST_DATA_DIR) +
                                                 "/../../app/program/scripts/signin.txt")))
        << kestrova.output();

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
    ASSERT_TRUE(kestrova.started()) << kestrova.output();
    ASSERT_TRUE(kestrova.until("demo", fileBytes(std::string(KESTROVA_TEST_DATA_DIR) +
                                                 "/../../app/program/scripts/signin.txt")))
        << kestrova.output();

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

}  // namespace
