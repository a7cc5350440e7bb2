// Shortlist offers end to end: the demo student accepts one from the feed and finds it under
// Applied, refuses another from a link, meets the expired notice from a link, and taps the
// shortlistable card once their profile is complete.
#include <cctype>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "tests/app/program/PlatformCalls.h"
#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"

namespace {

using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;

using programtest::kAccept;
constexpr const char* kReject = "/kestrova.mobile.v1/MobileService/RejectShortlist";
constexpr const char* kLink = "https://www.kestrova.test/fr/shortlists/candidate_statuses/update?token=";

class ShortlistScriptTest : public testsupport::PlatformServerTest {
protected:
    void SetUp() override { programtest::promptFromTheFeedForEveryone(platform.server()); }

    // One call of the demo student's, through the platform's own HTTP interface.
    nlohmann::json demoCall(const std::string& path, const nlohmann::json& body) {
        httplib::Client client(platform.baseURL());
        if (cookie.empty()) {
            const auto tokens = platform.server().issueTokens(testsupport::kDemoEmail);
            const auto session = client.Post("/api/mobile/v3/token_to_session", nlohmann::json{{"token", tokens.accessToken}}.dump(),
                                             "application/json");
            if (!session || session->status != 200) throw std::runtime_error("no web session for the demo student");
            const std::string header = session->get_header_value("Set-Cookie");
            cookie = header.substr(0, header.find(';'));
        }
        const auto answer = client.Post(path, httplib::Headers{{"Cookie", cookie}}, body.dump(), "application/json");
        if (!answer || answer->status != 200) throw std::runtime_error("the platform refused " + path);
        return nlohmann::json::parse(answer->body);
    }
    std::vector<nlohmann::json> pending() {
        const auto feed = demoCall("/kestrova.mobile.v1/MobileService/GetAdFeed", {{"page_size", 10}});
        return feed.at("shortlists").get<std::vector<nlohmann::json>>();
    }
    bool applied(const std::string& id) {
        const auto list = demoCall("/kestrova.mobile.v2/MobileService/ListAppliedPosts", {{"page_size", 10}});
        for (const auto& s : list.at("shortlists"))
            if (s.at("id") == id) return true;
        return false;
    }
    static std::string titleOf(const std::vector<nlohmann::json>& offers, const std::string& prefix) {
        for (const auto& s : offers)
            if (s.at("title").get<std::string>().rfind(prefix, 0) == 0) return s.at("id").get<std::string>();
        throw std::runtime_error("no offer titled " + prefix);
    }
    // What the first `screen` command after the marker printed.
    static std::string screenAfter(const std::string& output, const std::string& marker) {
        const auto at = output.find(marker);
        if (at == std::string::npos) return "";
        const auto start = output.find("> screen\n", at);
        if (start == std::string::npos) return "";
        return output.substr(start, output.find("\n> ", start + 1) - start);
    }
    static std::string lower(std::string text) {
        for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }
    static int count(const std::string& text, const std::string& what) {
        int n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

    std::string cookie;
};

TEST_F(ShortlistScriptTest, OffersAreAnsweredFromTheFeedAndFromLinks) {
    const auto before = pending();
    ASSERT_GE(before.size(), 3u);
    const std::string first = before.at(0).at("id");
    const std::string firstTitle = before.at(0).at("title");

    const ProgramRun run = runProgram({"--script", script("shortlists.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto accepts = platform.server().requests(kAccept);
    ASSERT_EQ(accepts.size(), 1u) << run.output;
    EXPECT_NE(lower(accepts[0].body).find(lower(first)), std::string::npos) << "the first card's offer: " << accepts[0].body;
    EXPECT_EQ(platform.server().requests(kReject).size(), 0u);

    // The feed before and after: one offer card fewer; the offer now under Applied.
    const auto feedBefore = screenAfter(run.output, "> tap Skip");
    const auto feedAfter = screenAfter(run.output, "> back");
    EXPECT_NE(feedBefore.find("Shortlist offer"), std::string::npos) << feedBefore;
    EXPECT_EQ(count(feedAfter, "people already selected") + count(feedAfter, "person already selected"),
              count(feedBefore, "people already selected") + count(feedBefore, "person already selected") - 1)
        << feedBefore << "\n----\n" << feedAfter;
    EXPECT_NE(programtest::lastScreen(run).find(firstTitle), std::string::npos) << programtest::lastScreen(run);
    EXPECT_TRUE(applied(first));

    // A link that refuses another offer, then a link to the one past its deadline.
    const auto now = pending();
    const std::string expired = titleOf(now, "Expired shortlist:");
    const std::string refused = titleOf(now, "Shortlist:");
    const ProgramRun refusing =
        runProgram({"--url", kLink + refused + "&status=OFFER_REJECTED", "--script", script("shortlist-refuse-link.txt")});
    ASSERT_EQ(refusing.status, 0) << refusing.output;
    const auto rejects = platform.server().requests(kReject);
    ASSERT_EQ(rejects.size(), 1u) << refusing.output;
    EXPECT_NE(lower(rejects[0].body).find(lower(refused)), std::string::npos);

    const ProgramRun expiring =
        runProgram({"--url", kLink + expired + "&status=OFFER_ACCEPTED", "--script", script("shortlist-expired-link.txt")});
    ASSERT_EQ(expiring.status, 0) << expiring.output;
    EXPECT_EQ(platform.server().requests(kAccept).size(), 1u) << "an expired offer takes no answer";
    EXPECT_EQ(programtest::lastScreen(expiring).find("This offer has expired"), std::string::npos) << "the notice is closed";

    // The answered offers are out of the feed; the expired one waits there still.
    const auto left = pending();
    for (const auto& s : left) {
        EXPECT_NE(s.at("id"), first);
        EXPECT_NE(s.at("id"), refused);
    }
}

// While an acceptance is on its way, the other answer cannot be given: its button says so.
TEST_F(ShortlistScriptTest, WhileAnAcceptanceIsOnItsWayNotInterestedIsDisabled) {
    constexpr const char* kRelease = "/_terminal/accept-release";
    const ProgramRun run = programtest::runWithHeld(
        platform.server(), {"--script", script("terminal-shortlist-answering.txt")},
        {.path = kAccept, .holdUntil = platformserver::Fault::Hold{kRelease, 1}}, "/_terminal/accept-held");
    platform.server().countArrival(kRelease);
    EXPECT_EQ(run.status, 1) << run.output;
    // The screen as last printed before the tap (a wait that changed nothing prints no screen).
    const auto before = run.output.substr(0, run.output.find("> tap \"Not interested\""));
    const auto shown = before.rfind("(Not interested)");
    ASSERT_NE(shown, std::string::npos) << run.output;
    EXPECT_EQ(before.compare(shown, 27, "(Not interested) [disabled]"), 0) << run.output;
    EXPECT_NE(run.output.find("tap \"Not interested\": \"Not interested\" is disabled and cannot be tapped"),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(platform.server().requests(kReject).empty());
}

// Once opted in (the demo student lacked only that), the feed heads with the shortlistable card;
// its tap is handled by the app.
TEST_F(ShortlistScriptTest, TheShortlistableCardIsTapped) {
    const auto profile = demoCall("/kestrova.mobile.v1/MobileService/GetProfile", nlohmann::json::object());
    const auto& record = profile.contains("profile") ? profile.at("profile") : profile;
    demoCall("/kestrova.mobile.v1/MobileService/SetTalentStatus",
             {{"is_shortlist_optin", true}, {"student_profile_id", record.at("student_profile_id")}});
    const ProgramRun tapped = runProgram({"--script", script("shortlistable-card.txt")});
    ASSERT_EQ(tapped.status, 0) << tapped.output;
    EXPECT_NE(tapped.output.find("Employers can now offer you shortlists."), std::string::npos) << tapped.output;
}

}  // namespace
