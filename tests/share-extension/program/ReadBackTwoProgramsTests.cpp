// kestrova running while cvdrop uploads a resume, and the app's read-back of the profile cvdrop
// handed over failing: the app reads it again until it has read what the server holds.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/share-extension/program/CvdropProgramFixture.h"

namespace {

using namespace cvdroptest;

using ReadBackTwoProgramsTest = CvdropProgramTest;

constexpr const char* kGetProfile = "/kestrova.mobile.v1/MobileService/GetProfile";
constexpr const char* kOpenProfile =
    "tap bottom_navigation_saved_item_title\nwait-for home_container_profile_button 30\ntap home_container_profile_button\n"
    "wait-for profile_student_information_view_name_text 30\n";

// The read-back at the return to the foreground fails: the profile shown again reads it again and
// shows cvdrop's resume.
TEST_F(ReadBackTwoProgramsTest, AHandedOverProfileWhoseReadBackFailedIsReadAgainWhenTheProfileShows) {
    removeDemoResume();
    RunningApp kestrova(platform.home() / "kestrova-commands");
    ASSERT_TRUE(kestrova.started()) << kestrova.output();
    ASSERT_TRUE(kestrova.until("demo", fileBytes(std::string(KESTROVA_TEST_DATA_DIR) +
                                                 "/../../app/program/scripts/signin.txt")))
        << kestrova.output();
    ASSERT_TRUE(kestrova.until("profile", kOpenProfile)) << kestrova.output();

    std::string shared;
    ASSERT_EQ(runCvdrop({"--share", fixture("Resume Camille.pdf"), "--script", script("upload.txt")}, shared), 0)
        << shared;
    const auto readsBefore = platform.server().requests(kGetProfile).size();
    platform.server().injectFault({.path = kGetProfile, .status = 500, .body = "{}"});

    ASSERT_TRUE(kestrova.until("foreground", "background\nforeground\n")) << kestrova.output();
    ASSERT_TRUE(platform.server().waitForAnswers(kGetProfile, readsBefore + 1, std::chrono::seconds(60)))
        << "the handed-over profile was not read back\n" << kestrova.output();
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
