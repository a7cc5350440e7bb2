// ./share as a person runs it, on a file that is not a PDF: it says the file was refused and ends
// with a failure, uploading nothing. The build step is a stand-in `cmake` that does nothing, and the
// build folder it would fill holds the cvdrop these tests built, so the script runs as it stands.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/PlatformServerFixture.h"
#include "tests/support/ShellScript.h"

namespace {

namespace fs = std::filesystem;

using ShareRun = testsupport::ShellScriptRun;

class ShareScriptTest : public testsupport::PlatformServerTest {
protected:
    fs::path bin = platform.home() / "bin";
    fs::path buildFolder = platform.home() / "build-run";

    void SetUp() override {
        fs::create_directories(bin);
        std::ofstream(bin / "cmake") << "#!/bin/sh\nexit 0\n";
        fs::permissions(bin / "cmake", fs::perms::owner_all);
        fs::create_directories(buildFolder / "share-extension" / "program");
        fs::create_symlink(CVDROP_PROGRAM_PATH, buildFolder / "share-extension" / "program" / "cvdrop");
    }

    ShareRun share(const std::string& file) {
        return testsupport::runShellScript(std::string(KESTROVA_TEST_DATA_DIR) + "/../../../share", {file}, bin,
                                           {"KESTROVA_RUN_DIR="}, {"KESTROVA_RUN_DIR=" + buildFolder.string()});
    }
};

TEST_F(ShareScriptTest, AFileThatIsNotAPdfIsRefusedAndTheScriptFails) {
    const ShareRun run = share(std::string(KESTROVA_TEST_DATA_DIR) + "/files/notes.txt");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("\"notes.txt\" was refused"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("The share request is complete."), std::string::npos) << run.output;
    EXPECT_TRUE(platform.server().requests("/kestrova.mobile.v1/MobileService/ResumeUpload").empty());
}

}  // namespace
