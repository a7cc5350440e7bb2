// The programs as a person runs them, against a local platform server started here on a fresh
// home: cvdrop alone (signed out, a text or a file that is not a PDF, a file too big, a failing
// server), and cvdrop beside a running kestrova, which picks the new profile up when it comes back
// to the foreground.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/share-extension/program/CvdropProgramFixture.h"

namespace {

using namespace cvdroptest;

TEST_F(CvdropProgramTest, AResumeSharedBesideTheRunningAppReachesTheServerAndTheApp) {
    removeDemoResume();
    RunningApp kestrova(platform.home() / "kestrova-commands");
    ASSERT_TRUE(kestrova.started()) << kestrova.output();
    ASSERT_TRUE(signInTheApp(kestrova, "signed-in")) << kestrova.output();
    EXPECT_NE(kestrova.output().find("] Jobs*"), std::string::npos) << kestrova.output();

    std::string shared;
    EXPECT_EQ(runCvdrop({"--share", fixture("Resume Camille.pdf"), "--script", script("upload.txt")}, shared), 0) << shared;
    EXPECT_NE(shared.find("The share request is complete."), std::string::npos) << shared;
    EXPECT_LT(shared.find("Uploaded as your resume."), shared.find("The share request is complete.")) << shared;

    const auto uploads = platform.server().requests(kUploadPath);
    ASSERT_EQ(uploads.size(), 1u) << shared;
    const auto body = nlohmann::json::parse(uploads[0].body);
    EXPECT_EQ(body.at("file_name"), "Resume Camille.pdf");
    EXPECT_EQ(body.at("file_content"),
              foundation::Data::fromString(fileBytes(fixture("Resume Camille.pdf"))).base64EncodedString());
    const auto record = handOver();
    ASSERT_TRUE(record) << shared;
    EXPECT_EQ(nlohmann::json::parse(record->toString()).at("resume").at("file_name"), "Resume Camille.pdf");

    // Back in the app: the scene becomes active again and the app takes the profile.
    ASSERT_TRUE(kestrova.until("back", "background\nforeground\n")) << kestrova.output();
    bool consumed = false;
    for (const auto end = std::chrono::steady_clock::now() + 30s; !consumed && std::chrono::steady_clock::now() < end;) {
        consumed = !handOver();
        if (!consumed) poll(nullptr, 0, 20);
    }
    EXPECT_TRUE(consumed);
    // The app's session now holds the new profile: applying offers the shared resume.
    ASSERT_TRUE(kestrova.until("applying", fileBytes(script("app-resume.txt")))) << kestrova.output();
    const auto applying = kestrova.output().substr(kestrova.output().rfind("> tap job_details_two_clicks_apply_button"));
    EXPECT_NE(applying.find("Resume Camille.pdf"), std::string::npos) << applying;
    EXPECT_EQ(kestrova.finish(), 0) << kestrova.output();
}

// Scanners and phones write "SCAN.PDF"; some files come with no extension at all: what the bytes
// say is a PDF is shared, previewed and uploaded as one, under the name it has.
TEST_F(CvdropProgramTest, APdfIsTakenWhateverTheCaseOfItsExtensionOrWithoutOne) {
    signInDirectly();
    for (const char* name : {"SCAN.PDF", "Resume.Pdf", "scan"}) {
        SCOPED_TRACE(name);
        const auto shared = platform.home() / name;
        fs::copy_file(fixture("Resume Camille.pdf"), shared, fs::copy_options::overwrite_existing);
        std::string output;
        EXPECT_EQ(runCvdrop({"--share", shared.string(), "--script", script("upload-any-name.txt")}, output), 0) << output;
        EXPECT_NE(output.find(std::string(name) + " (application/pdf, 598 bytes)"), std::string::npos) << output;
        EXPECT_EQ(output.find("was refused"), std::string::npos) << output;
        const auto uploads = platform.server().requests(kUploadPath);
        ASSERT_FALSE(uploads.empty()) << output;
        EXPECT_EQ(nlohmann::json::parse(uploads.back().body).at("file_name"), name);
    }
}

TEST_F(CvdropProgramTest, SignedOutTheButtonIsDisabledAndClosingEndsCleanly) {
    std::string output;
    EXPECT_EQ(runCvdrop({"--share", fixture("Resume Camille.pdf"), "--script", script("signed-out.txt")}, output), 0)
        << output;
    EXPECT_NE(output.find("(Upload as my resume) [disabled]"), std::string::npos) << output;
    EXPECT_NE(output.find("The share request is complete."), std::string::npos) << output;
    EXPECT_TRUE(platform.server().requests(kUploadPath).empty());
}

TEST_F(CvdropProgramTest, WhatCannotBeSentEndsTheRequestOrSaysWhy) {
    signInDirectly();
    std::string output;
    // What is not a PDF is refused before the extension starts, and said so: never a success.
    for (const std::vector<std::string>& shared :
         {std::vector<std::string>{"--share", fixture("notes.txt")},
          std::vector<std::string>{"--text", "My resume is attached"},
          std::vector<std::string>{"--share", fixture("notes.txt"), "--share", fixture("Resume Camille.pdf")}}) {
        std::vector<std::string> arguments = shared;
        arguments.insert(arguments.end(), {"--script", script("not-a-pdf.txt")});
        EXPECT_EQ(runCvdrop(arguments, output, true), 1) << output;
        EXPECT_NE(output.find("was refused: only a PDF file (.pdf) can be shared as a resume"), std::string::npos)
            << output;
        EXPECT_EQ(output.find("The share request is complete."), std::string::npos) << output;
        EXPECT_EQ(output.find("> screen"), std::string::npos) << output;
    }
    EXPECT_NE(output.find("\"notes.txt\" was refused"), std::string::npos) << output;
    EXPECT_TRUE(platform.server().requests(kUploadPath).empty());

    const fs::path big = platform.home() / "big.pdf";
    std::ofstream(big, std::ios::binary) << "%PDF-1.4\n" << std::string(1'572'864 - 9, 'x');
    ASSERT_EQ(fs::file_size(big), 1'572'864u);
    EXPECT_EQ(runCvdrop({"--share", big.string(), "--script", script("too-big.txt")}, output), 0) << output;
    EXPECT_NE(output.find("(Upload as my resume) [disabled]"), std::string::npos) << output;

    platform.server().injectFault({.path = kUploadPath, .status = 500});
    EXPECT_EQ(runCvdrop({"--share", fixture("Resume Camille.pdf"), "--script", script("upload-fails.txt")}, output), 0)
        << output;
    const std::string failed = programtest::printedAfter(programtest::ProgramRun{0, output}, "screen");
    EXPECT_NE(failed.find("Something went wrong. Please try again."), std::string::npos) << output;
    EXPECT_NE(failed.find("Upload as my resume"), std::string::npos) << "it can be sent again\n" << output;
    EXPECT_EQ(platform.server().requests(kUploadPath).size(), 1u);
    EXPECT_FALSE(handOver());

    EXPECT_EQ(runCvdrop({"--share", (platform.home() / "absent.pdf").string()}, output), 2);
}

// A script waits for the failure's banner and the upload goes through instead: the request's end
// does not meet the wait. The script fails there, naming what it waited for, as a wait that nothing
// met by its deadline does.
TEST_F(CvdropProgramTest, AWaitThatTheRequestsEndCutsShortFailsTheScript) {
    signInDirectly();
    std::string output;
    EXPECT_EQ(runCvdrop({"--share", fixture("Resume Camille.pdf"), "--script", script("upload-fails.txt")}, output), 1)
        << output;
    EXPECT_NE(output.find("The share request is complete."), std::string::npos) << output;
    EXPECT_NE(output.find("wait-for \"Something went wrong. Please try again.\" 60: \"Something went wrong. Please try "
                          "again.\" did not show: the share request completed first"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("> screen", output.find("> tap \"Upload as my resume\"")), std::string::npos)
        << "the script went on after the wait\n" << output;
    const auto uploads = platform.server().requests(kUploadPath);
    ASSERT_FALSE(uploads.empty());
    EXPECT_EQ(uploads.back().status, 200) << "the upload went through";
}

// A cut connection, before or after the server kept the file: the same upload is sent again, and
// the person reads that it went through, or, when no try is answered, that it may not have been
// sent, the request staying open.
TEST_F(CvdropProgramTest, AnUploadWhoseAnswerWasLostIsSentAgainAndSaysWhatBecameOfIt) {
    struct Case {
        const char* what;
        platformserver::Fault fault;
        const char* script;
        const char* told;
        int uploaded;
    };
    const std::vector<Case> cases{
        {"cut before the server acts", {.path = kUploadPath, .cutConnection = true}, "upload.txt",
         "Uploaded as your resume.", 1},
        {"cut after the server acted", {.path = kUploadPath, .actsAfterCut = true}, "upload.txt",
         "Uploaded as your resume.", 1},
        {"every try cut", {.path = kUploadPath, .count = 4, .cutConnection = true}, "upload-lost.txt",
         "The connection was lost before the upload was confirmed: your resume may not have been sent.", 0},
    };
    signInDirectly();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform.server().clearRequestLog();
        platform.server().injectFault(c.fault);
        std::string output;
        EXPECT_EQ(runCvdrop({"--share", fixture("Resume Camille.pdf"), "--script", script(c.script)}, output), 0) << output;
        const auto told = output.find(c.told);
        ASSERT_NE(told, std::string::npos) << output;
        EXPECT_EQ(output.find("Something went wrong"), std::string::npos) << output;
        EXPECT_LT(told, output.find("The share request is complete.")) << "said before the request ends\n" << output;
        std::size_t tries = 0;
        int answered = 0;
        for (const auto& request : platform.server().requests(kUploadPath)) {
            tries += request.status != 401;
            answered += request.status == 200;
        }
        EXPECT_EQ(tries, c.uploaded ? 2u : 4u) << output;
        EXPECT_EQ(answered, c.uploaded) << output;
    }
}

}  // namespace
