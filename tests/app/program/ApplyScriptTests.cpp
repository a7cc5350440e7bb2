// Applying end to end, against a fresh local platform: the built program takes the demo student
// from a feed card to the offer's details, saves it, finds it among the saved jobs, applies with a
// resume picked from a file, and finds it among the applied jobs; and from a link to an offer that
// takes a quick application, where they write a message to the recruiter and send it, also when
// the connection drops on the way and they correct the message before sending it again.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/Data.h"
#include "tests/app/program/PlatformCalls.h"
#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"
#include "tools/platform-server/routes/JobSeed.h"

namespace {

using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;

// The first offer of the demo student's feed: a two-click application.
using programtest::kFirstOffer;
constexpr const char* kResumeName = "Camille Roussel CV.pdf";

class ApplyScriptTest : public testsupport::PlatformServerTest {
protected:
    void SetUp() override { programtest::promptFromTheFeedForEveryone(platform.server()); }
    // The demo student's profile loses its resume on the platform, through the platform's own
    // calls, so that applying asks for one.
    void removeDemoResume() {
        httplib::Client client("127.0.0.1", platform.server().port());
        const auto tokens = platform.server().issueTokens(testsupport::kDemoEmail);
        const auto session = client.Post("/api/mobile/v3/token_to_session", nlohmann::json{{"token", tokens.accessToken}}.dump(),
                                         "application/json");
        ASSERT_TRUE(session && session->status == 200);
        const std::string cookie = session->get_header_value("Set-Cookie");
        const auto deleted = client.Post("/kestrova.mobile.v1/MobileService/ResumeDelete",
                                         httplib::Headers{{"Cookie", cookie.substr(0, cookie.find(';'))}}, "{}", "application/json");
        ASSERT_TRUE(deleted && deleted->status == 200);
        ASSERT_FALSE(nlohmann::json::parse(deleted->body).contains("resume")) << deleted->body;
    }
    // The section of the output from the screen printed after `command`.
    static std::string screenAfter(const ProgramRun& run, const std::string& command) {
        const auto at = run.output.find("> " + command);
        if (at == std::string::npos) return "";
        const auto screen = run.output.find("> screen", at);
        if (screen == std::string::npos) return "";
        const auto next = run.output.find("\n> ", screen + 1);
        return run.output.substr(screen, next == std::string::npos ? std::string::npos : next - screen);
    }
};

TEST_F(ApplyScriptTest, AnOfferSavedFromItsDetailsIsAppliedToWithAResumePickedFromAFile) {
    removeDemoResume();
    const auto resume = platform.home() / kResumeName;
    std::string bytes = "%PDF-1.4\n% a one-page resume\n";
    std::ofstream(resume, std::ios::binary) << bytes;

    const ProgramRun run = runProgram({"--script", script("apply.txt")});
    ASSERT_EQ(run.status, 0) << run.output;

    EXPECT_NE(screenAfter(run, "wait-for \"Graduate Production and quality\"").find("<Saved>"), std::string::npos) << run.output;
    const auto uploaded = screenAfter(run, "wait-for \"Camille Roussel CV.pdf\"");
    EXPECT_NE(uploaded.find("Send my application"), std::string::npos) << run.output;
    EXPECT_NE(screenAfter(run, "wait-for job_application_congratulation_close_button_title").find("Your application is on its way!"),
              std::string::npos)
        << run.output;
    const auto applied = programtest::lastScreen(run);
    EXPECT_NE(applied.find("<Applied>"), std::string::npos) << applied;
    EXPECT_NE(applied.find(kFirstOffer), std::string::npos) << applied;

    // What reached the platform: the save, the resume as picked, then the application.
    const auto saves = platform.server().requests("/kestrova.mobile.v1/MobileService/SaveJobAd");
    ASSERT_EQ(saves.size(), 1u);
    const auto savedId = nlohmann::json::parse(saves[0].body).value("job_ad_id", "");
    EXPECT_FALSE(savedId.empty()) << saves[0].body;
    const auto uploads = platform.server().requests("/kestrova.mobile.v1/MobileService/ResumeUpload");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(uploads[0].body),
              (nlohmann::json{{"file_name", kResumeName}, {"file_content", foundation::Data::fromString(bytes).base64EncodedString()}}));
    const auto applications = platform.server().requests("/kestrova.mobile.v2/MobileService/FastApply");
    ASSERT_EQ(applications.size(), 1u);
    EXPECT_EQ(applications[0].status, 200);
    EXPECT_EQ(nlohmann::json::parse(applications[0].body), (nlohmann::json{{"job_ad_id", savedId}}))
        << "a two-click application carries the offer alone";
}

// An open offer that takes a quick application with a message to the recruiter.
const platformserver::SeedAd& offerTakingAMessage(const platformserver::JobSeed& seed) {
    for (const auto& ad : seed.ads()) {
        if (!ad.archived && ad.applyType == 2 && ad.applyFormat == 1) return ad;
    }
    throw std::runtime_error("the seed has no offer taking a message");
}

TEST_F(ApplyScriptTest, AnOfferFromALinkIsAppliedToWithAMessageToTheRecruiter) {
    const platformserver::JobSeed seed(std::chrono::system_clock::now());
    const auto& ad = offerTakingAMessage(seed);
    const std::string message = "I led two audits last year and would love to join your team.";

    ASSERT_EQ(runProgram({"--script", script("signin.txt")}).status, 0);
    const ProgramRun run = runProgram({"--url", "kestrova://action?type=jobAd&id=" + ad.id, "--script", script("apply-text.txt")});
    ASSERT_EQ(run.status, 0) << run.output;

    // The message, saved, stands on the form; the profile's resume goes with it.
    const auto form = screenAfter(run, "wait-for \"" + message + "\"");
    EXPECT_NE(form.find("(" + message + ")"), std::string::npos) << run.output;
    EXPECT_NE(form.find("CV-Camille-Roussel.pdf"), std::string::npos) << run.output;
    EXPECT_EQ(form.find("(Send my application) [disabled]"), std::string::npos) << run.output;
    EXPECT_NE(screenAfter(run, "wait-for job_application_congratulation_close_button_title").find("Your application is on its way!"),
              std::string::npos)
        << run.output;
    const auto details = programtest::lastScreen(run);
    EXPECT_NE(details.find(ad.title), std::string::npos) << details;
    EXPECT_NE(details.find("You applied on"), std::string::npos) << details;

    // What reached the platform: one application carrying the offer and the message as typed.
    const auto applications = platform.server().requests("/kestrova.mobile.v2/MobileService/FastApply");
    ASSERT_EQ(applications.size(), 1u);
    EXPECT_EQ(applications[0].status, 200) << applications[0].body;
    auto body = nlohmann::json::parse(applications[0].body);
    // An identifier is the same whatever the case of its hex digits.
    std::string sentId = body.value("job_ad_id", "");
    std::transform(sentId.begin(), sentId.end(), sentId.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    body["job_ad_id"] = sentId;
    EXPECT_EQ(body, (nlohmann::json{{"job_ad_id", ad.id}, {"cover_letter_text", message}}));
}

// The application's connection drops before the platform acts on it, on every try the app makes of
// it; told it may not have been sent, she corrects a typo in her message and sends again. The
// corrected message is a new application of its own, and the one the platform holds: the
// uncorrected one is never sent again.
TEST_F(ApplyScriptTest, AMessageCorrectedAfterTheConnectionDroppedIsTheApplicationTheRecruiterGets) {
    const platformserver::JobSeed seed(std::chrono::system_clock::now());
    const auto& ad = offerTakingAMessage(seed);
    const std::string typo = "Helo, I led two audits last year and would love to join your team.";
    const std::string corrected = "Hello, I led two audits last year and would love to join your team.";
    constexpr const char* kFastApply = "/kestrova.mobile.v2/MobileService/FastApply";

    ASSERT_EQ(runProgram({"--script", script("signin.txt")}).status, 0);
    platform.server().injectFault({.path = kFastApply, .count = 4, .cutConnection = true});
    const ProgramRun run =
        runProgram({"--url", "kestrova://action?type=jobAd&id=" + ad.id, "--script", script("apply-text-corrected.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto answered = programtest::printedAfter(run, "alert OK");
    EXPECT_FALSE(answered.empty()) << run.output;
    EXPECT_EQ(answered.find("may not have been sent"), std::string::npos) << "told once\n" << run.output;
    // Her application read back with the ad answered without it: told so, and where to check it.
    const auto told = screenAfter(run, "wait-for \"it may not have been sent\" 60");
    EXPECT_NE(told.find("it does not show yet"), std::string::npos) << "told as not read\n" << run.output;
    EXPECT_NE(told.find("Check Applied in My jobs"), std::string::npos) << "told where to check it\n" << run.output;
    EXPECT_NE(screenAfter(run, "wait-for job_application_congratulation_close_button_title").find("Your application is on its way!"),
              std::string::npos)
        << run.output;
    EXPECT_NE(programtest::lastScreen(run).find("You applied on"), std::string::npos) << programtest::lastScreen(run);

    // Sent: the message with the typo, every try cut, then the corrected one with a key of its own.
    const auto sent = platform.server().requests(kFastApply);
    ASSERT_EQ(sent.size(), 5u);
    ASSERT_TRUE(sent[0].header("Idempotency-Key"));
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sent[i].status, 0) << "cut";
        EXPECT_EQ(nlohmann::json::parse(sent[i].body).value("cover_letter_text", ""), typo);
        EXPECT_EQ(sent[i].header("Idempotency-Key"), sent[0].header("Idempotency-Key")) << "the same application";
    }
    EXPECT_EQ(sent[4].status, 200) << sent[4].body;
    EXPECT_EQ(nlohmann::json::parse(sent[4].body).value("cover_letter_text", ""), corrected);
    ASSERT_TRUE(sent[4].header("Idempotency-Key"));
    EXPECT_NE(*sent[4].header("Idempotency-Key"), *sent[0].header("Idempotency-Key"));

    // What the platform holds: one application to the offer, with the corrected message.
    httplib::Client admin("127.0.0.1", platform.server().port());
    const auto held = admin.Get("/_admin/accounts/applications?email=" + std::string(testsupport::kDemoEmail));
    ASSERT_TRUE(held && held->status == 200);
    const auto kept = nlohmann::json::parse(held->body);
    std::vector<std::string> messages;
    for (const auto& application : kept["applications"]) {
        std::string id = application.value("job_ad_id", "");
        std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (id == ad.id) messages.push_back(application.value("cover_letter_text", ""));
    }
    EXPECT_EQ(messages, std::vector<std::string>{corrected});
}

}  // namespace
