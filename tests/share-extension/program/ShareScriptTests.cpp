// ./share as a person runs it, on a file that is not a PDF: it says the file was refused and ends
// with a failure, uploading nothing. The build step is a stand-in `cmake` that does nothing, and the
// build folder it would fill holds the cvdrop these tests built, so the script runs as it stands.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/PlatformServerFixture.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ShareRun {
    int status = -1;
    std::string output;  // standard output and error together
};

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
        const std::string script = std::string(KESTROVA_TEST_DATA_DIR) + "/../../../share";
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("PATH=", 0) == 0 || entry.rfind("KESTROVA_RUN_DIR=", 0) == 0) continue;
            env.push_back(entry);
        }
        const char* path = std::getenv("PATH");
        env.push_back("PATH=" + bin.string() + ":" + (path ? path : "/usr/bin:/bin"));
        env.push_back("KESTROVA_RUN_DIR=" + buildFolder.string());
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        int out[2];
        if (::pipe(out) != 0) return {};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        std::string bash = "/bin/bash", scriptCopy = script, fileCopy = file;
        char* argv[] = {bash.data(), scriptCopy.data(), fileCopy.data(), nullptr};
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, bash.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ShareRun result;
        char buffer[512];
        ssize_t n = 0;
        while (spawned == 0 && (n = ::read(out[0], buffer, sizeof buffer)) > 0)
            result.output.append(buffer, static_cast<size_t>(n));
        ::close(out[0]);
        int status = 0;
        if (spawned == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.status = WEXITSTATUS(status);
        return result;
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
