// Applications whose answer is late or lost, end to end: the built program against a fresh local
// platform, the answer held by the server or lost on its way back by a relay in between.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "tests/app/program/PlatformCalls.h"
#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"
#include "tests/support/TempHome.h"

namespace {

using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;

using programtest::kFastApply;
constexpr const char* kSaveJobAd = "/kestrova.mobile.v1/MobileService/SaveJobAd";
using programtest::kGetJobAd;
constexpr const char* kSignUp = "/kestrova.mobile.v1/MobileService/SignUp";
constexpr const char* kUpsertExperience = "/kestrova.mobile.v2/MobileService/UpsertExperience";
using programtest::kSetLanguages;
// The details' save toggle, on.
constexpr const char* kSavedToggle = "Save the offer: saved";
using programtest::kTechnicalError;

// Passes every byte between the program and the local platform, except the answer to the first
// request to one path: the server has acted on that request, and the program's connection is
// closed before a byte of the answer reaches it. The local platform's own faults all come before
// its handlers act; this is the answer lost after the server kept the request.
class AnswerLosingRelay {
public:
    AnswerLosingRelay(int serverPort, std::string losePath) : serverPort_(serverPort), losePath_(std::move(losePath)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = loopback(0);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 16) != 0) {
            ADD_FAILURE() << "no loopback port for the relay";
            return;
        }
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    ~AnswerLosingRelay() {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        if (acceptor_.joinable()) acceptor_.join();
        std::vector<std::thread> relays;
        {
            std::lock_guard lock(mutex_);
            for (int fd : sockets_) ::shutdown(fd, SHUT_RDWR);
            relays.swap(relays_);
        }
        for (auto& relay : relays) relay.join();
        for (int fd : sockets_) ::close(fd);
        ::close(listener_);
    }

    std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }
    bool lostAnAnswer() const { return lost_; }

private:
    static sockaddr_in loopback(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        return address;
    }

    void acceptLoop() {
        while (!stopping_) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address = loopback(serverPort_);
            if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                ::close(server);
                ::close(client);
                continue;
            }
            std::lock_guard lock(mutex_);
            sockets_.push_back(client);
            sockets_.push_back(server);
            relays_.emplace_back([this, client, server] { relay(client, server); });
        }
    }

    // One connection: requests go up as they come; the answer to the request that is lost never
    // comes down, and the program's side of the connection is shut at its first byte.
    void relay(int client, int server) {
        bool losing = false;
        char buffer[16384];
        pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        while (::poll(fds, 2, -1) > 0) {
            if (fds[0].revents) {
                const auto got = ::recv(client, buffer, sizeof buffer, 0);
                if (got <= 0) break;
                const std::string_view chunk(buffer, static_cast<std::size_t>(got));
                const std::string requestLine = "POST " + losePath_ + " ";
                if (chunk.substr(0, requestLine.size()) == requestLine && !lost_.exchange(true)) losing = true;
                if (::send(server, buffer, static_cast<std::size_t>(got), MSG_NOSIGNAL) < 0) break;
            }
            if (fds[1].revents) {
                const auto got = ::recv(server, buffer, sizeof buffer, 0);
                if (got <= 0 || losing) break;
                if (::send(client, buffer, static_cast<std::size_t>(got), MSG_NOSIGNAL) < 0) break;
            }
        }
        ::shutdown(client, SHUT_RDWR);
        ::shutdown(server, SHUT_RDWR);
    }

    int serverPort_;
    std::string losePath_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> lost_{false};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<int> sockets_;
    std::vector<std::thread> relays_;
};

// The program talks to the relay for the scope of one run.
class PlatformThrough {
public:
    explicit PlatformThrough(const std::string& url) {
        if (const char* previous = std::getenv("KESTROVA_PLATFORM_URL")) previous_ = previous;
        ::setenv("KESTROVA_PLATFORM_URL", url.c_str(), 1);
    }
    ~PlatformThrough() {
        if (previous_) {
            ::setenv("KESTROVA_PLATFORM_URL", previous_->c_str(), 1);
        } else {
            ::unsetenv("KESTROVA_PLATFORM_URL");
        }
    }

private:
    std::optional<std::string> previous_;
};

class OutcomeScriptTest : public testsupport::PlatformServerTest {
protected:
    // What the platform holds for the account, read through its admin API.
    nlohmann::json applicationsOf(const std::string& email) {
        httplib::Client client("127.0.0.1", platform.server().port());
        const auto answer = client.Get("/_admin/accounts/applications", httplib::Params{{"email", email}}, httplib::Headers{});
        if (!answer || answer->status != 200) {
            ADD_FAILURE() << "the platform did not list the applications";
            return nlohmann::json::array();
        }
        return nlohmann::json::parse(answer->body)["applications"];
    }
    // The profile the platform holds for the student, read through her own session.
    nlohmann::json profileOf(const std::string& email) {
        httplib::Client client("127.0.0.1", platform.server().port());
        const auto tokens = platform.server().issueTokens(email);
        const auto session = client.Post("/api/mobile/v3/token_to_session", nlohmann::json{{"token", tokens.accessToken}}.dump(),
                                         "application/json");
        if (!session || session->status != 200) {
            ADD_FAILURE() << "no session for " << email;
            return nlohmann::json::object();
        }
        const std::string cookie = session->get_header_value("Set-Cookie");
        const auto profile = client.Post("/kestrova.mobile.v1/MobileService/GetProfile",
                                         httplib::Headers{{"Cookie", cookie.substr(0, cookie.find(';'))}}, "{}", "application/json");
        if (!profile || profile->status != 200) {
            ADD_FAILURE() << "the profile of " << email << " was not read";
            return nlohmann::json::object();
        }
        return nlohmann::json::parse(profile->body);
    }
    // The titles of the experiences the platform holds for the student.
    std::vector<std::string> experiencesOf(const std::string& email) {
        std::vector<std::string> titles;
        for (const auto& experience : profileOf(email).value("experiences", nlohmann::json::array())) {
            titles.push_back(experience.value("title", ""));
        }
        return titles;
    }
    // The status of every request to the path, in the order they were logged.
    std::vector<int> statusesOf(const char* path) {
        std::vector<int> statuses;
        for (const auto& request : platform.server().requests(path)) statuses.push_back(request.status);
        return statuses;
    }
    // The demo student's saved offers as the platform lists them, through her own session.
    std::string savedOfTheDemo() { return programtest::demoSavedList(platform.server()); }
    // The Idempotency-Key of every request to the path, in the order they came.
    std::vector<std::string> keysSentTo(const char* path) {
        std::vector<std::string> keys;
        for (const auto& request : platform.server().requests(path)) keys.push_back(request.header("Idempotency-Key").value_or(""));
        return keys;
    }
};

// Saves the offer for the demo student through the platform's own calls, as another of her
// devices would: the change the program sent, carried out late.
bool saveForTheDemo(platformserver::PlatformServer& server, const std::string& jobAdId) {
    httplib::Client client("127.0.0.1", server.port());
    const auto tokens = server.issueTokens(testsupport::kDemoEmail);
    const auto session = client.Post("/api/mobile/v3/token_to_session", nlohmann::json{{"token", tokens.accessToken}}.dump(),
                                     "application/json");
    if (!session || session->status != 200) return false;
    const std::string cookie = session->get_header_value("Set-Cookie");
    const auto saved = client.Post(kSaveJobAd, httplib::Headers{{"Cookie", cookie.substr(0, cookie.find(';'))}},
                                   nlohmann::json{{"job_ad_id", jobAdId}}.dump(), "application/json");
    return saved && saved->status == 200;
}

// The server keeps the application and its answer is lost with the connection: the transport does
// not send it again on a fresh connection, and the program reads the offer back instead of calling
// the application failed.
TEST_F(OutcomeScriptTest, AnApplicationWhoseAnswerIsLostIsSentOnceAndShownSentOnceReadBack) {
    AnswerLosingRelay relay(platform.server().port(), kFastApply);
    ProgramRun run;
    {
        PlatformThrough through(relay.baseURL());
        run = runProgram({"--script", script("outcome-apply-answer-lost.txt")});
    }
    EXPECT_TRUE(relay.lostAnAnswer());
    EXPECT_EQ(platform.server().requests(kFastApply).size(), 1u) << "the application was sent again";
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(platform.server().requests(kGetJobAd).size(), 1u) << "the offer was not read back";
    EXPECT_EQ(run.output.find(kTechnicalError), std::string::npos) << run.output;
    const auto last = programtest::lastScreen(run);
    EXPECT_NE(last.find("You applied on"), std::string::npos) << last;
    EXPECT_EQ(last.find("Apply in 2 clicks"), std::string::npos) << last;
}

// A save whose answer is lost: no read stands for its answer, since that try could land after
// it. The same save is sent again and answered, shown saved where the student made it and, once no
// lost try can land, on the offer opened again.
TEST_F(OutcomeScriptTest, ASaveWhoseAnswerIsLostIsSentAgainAndStaysSavedOnceReadBack) {
    constexpr const char* kOffer = "Graduate Production and quality";
    programtest::promptAfterTheFirstJobDetailsForEveryone(platform.server());
    AnswerLosingRelay relay(platform.server().port(), kSaveJobAd);
    ProgramRun run;
    {
        PlatformThrough through(relay.baseURL());
        run = runProgram({"--script", script("outcome-save-answer-lost.txt")});
    }
    EXPECT_TRUE(relay.lostAnAnswer());
    const auto saves = platform.server().requests(kSaveJobAd);
    ASSERT_EQ(saves.size(), 2u) << "sent again once its answer was lost";
    EXPECT_EQ(saves[1].body, saves[0].body) << "the same save";
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(savedOfTheDemo().find(kOffer), std::string::npos) << "the platform holds the save\n" << savedOfTheDemo();
    EXPECT_EQ(run.output.find("The job could not be saved"), std::string::npos) << run.output;
    for (const auto& shown : {programtest::printedAfter(run, "screen"), programtest::lastScreen(run)}) {
        EXPECT_NE(shown.find(kSavedToggle), std::string::npos) << shown;
    }
}

// The server stores her languages and their answer is lost with the connection: the same save is
// sent again and answered instead of the save being called failed, and the list shows what the
// server holds.
TEST_F(OutcomeScriptTest, ALanguageSaveWhoseAnswerIsLostIsShownSavedOnceSentAgain) {
    AnswerLosingRelay relay(platform.server().port(), kSetLanguages);
    ProgramRun run;
    {
        PlatformThrough through(relay.baseURL());
        run = runProgram({"--script", script("outcome-languages-answer-lost.txt")});
    }
    EXPECT_TRUE(relay.lostAnAnswer());
    ASSERT_EQ(run.status, 0) << run.output;
    const auto sent = platform.server().requests(kSetLanguages);
    ASSERT_EQ(sent.size(), 2u) << "sent again once its answer was lost";
    EXPECT_EQ(sent[1].body, sent[0].body) << "the same save";
    EXPECT_EQ(run.output.find(kTechnicalError), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Your languages could not be saved"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("it may not have been saved"), std::string::npos) << run.output;
    const auto last = programtest::lastScreen(run);
    EXPECT_NE(last.find("Italian"), std::string::npos) << last;
    const auto languages = profileOf("fresh@kestrova.test").value("languages", nlohmann::json::array());
    ASSERT_EQ(languages.size(), 1u) << "what the server holds: " << languages.dump();
    EXPECT_EQ(languages[0].value("code", ""), "it");
}

// The connection is lost while the server still holds the new experience, which it adds only once
// the app's second try arrives: that try, sent without a second tap, is the same create; she is told
// nothing went wrong, and the server holds one experience.
TEST_F(OutcomeScriptTest, AnExperienceTheServerStillHeldWhenItsConnectionWasLostIsAddedOnceAfterTheRetry) {
    programtest::promptAfterTheFirstJobDetailsForEveryone(platform.server());
    platform.server().injectFault(
        {.path = kUpsertExperience, .holdUntil = platformserver::Fault::Hold{kUpsertExperience, 1}, .actsAfterCut = true});
    const ProgramRun run = runProgram({"--script", script("outcome-experience-acted-late.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(platform.server().waitForAnswers(kUpsertExperience, 2, std::chrono::seconds(30))) << "both sends were handled";
    const auto keys = keysSentTo(kUpsertExperience);
    ASSERT_EQ(keys.size(), 2u) << "sent again once, and only once";
    EXPECT_FALSE(keys[0].empty());
    EXPECT_EQ(keys[1], keys[0]) << "the retry is the same create";
    auto statuses = statusesOf(kUpsertExperience);
    std::sort(statuses.begin(), statuses.end());
    EXPECT_EQ(statuses, (std::vector<int>{0, 200})) << "the first cut off, the retry answered";
    EXPECT_EQ(run.output.find(kTechnicalError), std::string::npos) << run.output;
    EXPECT_EQ(experiencesOf("fresh@kestrova.test"), std::vector<std::string>{"Audit intern"}) << "one tap, one experience";
    const auto last = programtest::lastScreen(run);
    const auto first = last.find("Audit intern");
    ASSERT_NE(first, std::string::npos) << last;
    EXPECT_EQ(last.find("Audit intern", first + 1), std::string::npos) << "listed once\n" << last;
}

// Every try of "Audit intern" loses its answer, the server acting on the first only once the next
// create arrives; she goes back to her profile (it is not there) and opens the add form again: it
// brings "Audit intern" back, told it may not have been saved, and her corrected "Audit internship"
// goes as a correction of it, naming its key: the server holds one experience, as she last typed it.
TEST_F(OutcomeScriptTest, AnExperienceWhoseEveryTryWasLostIsCorrectedOnTheNextFormAndStoredOnce) {
    programtest::promptAfterTheFirstJobDetailsForEveryone(platform.server());
    constexpr int kTries = 4;
    platform.server().injectFault({.path = kUpsertExperience,
                                   .holdUntil = platformserver::Fault::Hold{kUpsertExperience, kTries},
                                   .actsAfterCut = true});
    platform.server().injectFault({.path = kUpsertExperience, .count = kTries - 1, .cutConnection = true});
    const ProgramRun run = runProgram({"--script", script("lost-experience-corrected-on-new-form.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(platform.server().waitForAnswers(kUpsertExperience, 2, std::chrono::seconds(30))) << "the first and the correction";
    const auto sent = platform.server().requests(kUpsertExperience);
    ASSERT_EQ(sent.size(), static_cast<std::size_t>(kTries + 1)) << "every try, then the correction";
    const auto correction =
        std::find_if(sent.begin(), sent.end(), [](const auto& r) { return r.body.find("Audit internship") != std::string::npos; });
    ASSERT_NE(correction, sent.end());
    const auto lostKey = sent.front().header("Idempotency-Key").value_or("");
    EXPECT_FALSE(lostKey.empty());
    EXPECT_NE(correction->header("Idempotency-Key").value_or(""), lostKey) << "a correction is a new write";
    EXPECT_EQ(correction->header("Replaces-Idempotency-Key"), lostKey) << "naming the create it corrects";
    const auto broughtBack = run.output.find("> wait-for \"This experience may not have been saved\"");
    ASSERT_NE(broughtBack, std::string::npos) << run.output;
    const auto form = programtest::printedAfter(run, "screen", broughtBack);
    EXPECT_NE(form.find("Role: \"Audit intern\""), std::string::npos) << "what she sent comes back\n" << form;
    EXPECT_EQ(experiencesOf("fresh@kestrova.test"), std::vector<std::string>{"Audit internship"}) << "one experience";
    const auto last = programtest::lastScreen(run);
    EXPECT_NE(last.find("Audit internship"), std::string::npos) << last;
}

// The connection is lost while the server still holds the application, which it acts on only once
// the app's second try arrives: the read-back after the first cannot show it, and the same
// application is sent again without a second tap; the server keeps one, and she sees it sent.
TEST_F(OutcomeScriptTest, AnApplicationTheServerStillHeldWhenItsConnectionWasLostIsKeptOnceAfterTheRetry) {
    programtest::promptAfterTheFirstJobDetailsForEveryone(platform.server());
    platform.server().injectFault(
        {.path = kFastApply, .holdUntil = platformserver::Fault::Hold{kFastApply, 1}, .actsAfterCut = true});
    const ProgramRun run = runProgram({"--script", script("outcome-apply-acted-late.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(platform.server().waitForAnswers(kFastApply, 2, std::chrono::seconds(30))) << "both sends were handled";
    const auto keys = keysSentTo(kFastApply);
    ASSERT_EQ(keys.size(), 2u) << "sent again once, and only once";
    EXPECT_FALSE(keys[0].empty());
    EXPECT_EQ(keys[1], keys[0]) << "the retry is the same application";
    EXPECT_EQ(run.output.find(kTechnicalError), std::string::npos) << run.output;
    EXPECT_EQ(applicationsOf(testsupport::kDemoEmail).size(), 1u) << "one tap, one application";
    const auto last = programtest::lastScreen(run);
    EXPECT_NE(last.find("You applied on"), std::string::npos) << last;
}

// The platform created the account, and the answer was lost with the connection on every try the
// app made: told her account may have been created, she taps "Create my account" again, and that goes on
// with the account to the e-mail validation, not to "already used".
TEST_F(OutcomeScriptTest, ASignUpWhoseAnswerWasLostLeadsOnToTheEmailValidationWhenTriedAgain) {
    platform.server().injectFault({.path = kSignUp, .count = 4, .actsAfterCut = true});
    const ProgramRun run = runProgram({"--script", script("outcome-signup-answer-lost.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("is already used by another account"), std::string::npos) << run.output;
    const auto answered = programtest::printedAfter(run, "alert OK");
    EXPECT_FALSE(answered.empty()) << run.output;
    EXPECT_EQ(answered.find("may have been created"), std::string::npos) << "told once\n" << run.output;
    EXPECT_EQ(run.output.find("may not have been saved"), std::string::npos) << "told as her account\n" << run.output;
    EXPECT_EQ(run.output.find(kTechnicalError), std::string::npos) << "a failure told over the notice\n" << run.output;
    // A call acted on after its cut is logged once the platform is done with it.
    ASSERT_TRUE(platform.server().waitForAnswers(kSignUp, 5, std::chrono::seconds(30)));
    const auto keys = keysSentTo(kSignUp);
    ASSERT_EQ(keys.size(), 5u) << "four tries, then her tap";
    EXPECT_FALSE(keys[0].empty());
    EXPECT_EQ(keys, std::vector<std::string>(5, keys[0])) << "every send is the same sign-up";
    auto statuses = statusesOf(kSignUp);
    std::sort(statuses.begin(), statuses.end());
    EXPECT_EQ(statuses, (std::vector<int>{0, 0, 0, 0, 200})) << "only her tap heard an answer";
    EXPECT_NE(programtest::lastScreen(run).find("tardive.etudiante@ec-nantes.test"), std::string::npos)
        << programtest::lastScreen(run);
}

// While the application is held, the offer opened again shows it on its way, its button disabled;
// once the answer has come, the details opened then show it applied.
TEST_F(OutcomeScriptTest, AnOfferOpenedAgainWhileItsApplicationIsOnItsWaySaysSo) {
    platform.server().injectFault(
        {.path = kFastApply, .holdUntil = platformserver::Fault::Hold{"/kestrova.mobile.v2/MobileService/GetCompany", 2}});
    const ProgramRun run = runProgram({"--script", script("outcome-apply-reopened.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(platform.server().requests(kFastApply).size(), 1u);

    const auto reopened = programtest::printedAfter(run, "screen");
    const auto sending = reopened.find("Application on its way");
    ASSERT_NE(sending, std::string::npos) << reopened;
    const auto line = reopened.substr(sending, reopened.find('\n', sending) - sending);
    EXPECT_NE(line.find("[disabled]"), std::string::npos) << line;
    EXPECT_EQ(reopened.find("Apply in 2 clicks"), std::string::npos) << reopened;

    const auto last = programtest::lastScreen(run);
    EXPECT_NE(last.find("You applied on"), std::string::npos) << last;
    EXPECT_EQ(last.find("Application on its way"), std::string::npos) << last;
}

// Every try of the save is cut before the platform acts, and the platform saves it after them, as a
// late try would land: the outcome stays unknown, not a failure, and the offer is read once no try
// can land; found saved, it is not saved again. My jobs lists what the platform lists, first, and
// the offer's details, opened again, read saved.
TEST_F(OutcomeScriptTest, ASaveCarriedOutAfterItsTriesShowsSavedOnceReadAtTheWindowsEnd) {
    constexpr const char* kSignal = "/logos/schools/carried-out-late.png";
    constexpr const char* kOffer = "Graduate Production and quality";
    programtest::promptAfterTheFirstJobDetailsForEveryone(platform.server());
    auto& server = platform.server();
    server.injectFault({.path = kSaveJobAd, .count = 4, .cutConnection = true});
    bool carriedOut = false;
    const ProgramRun run = runProgram({"--script", script("outcome-save-carried-out-late.txt")}, std::chrono::seconds(240), true,
                                      [&](const std::string& line) {
                                          if (line.rfind("report tries-over:", 0) != 0) return;
                                          const auto saves = server.requests(kSaveJobAd);
                                          if (saves.size() != 4) return;
                                          const auto body = nlohmann::json::parse(saves[0].body, nullptr, false);
                                          if (!body.is_object() || !body.contains("job_ad_id")) return;
                                          carriedOut = saveForTheDemo(server, body["job_ad_id"].get<std::string>());
                                          httplib::Client("127.0.0.1", server.port()).Get(kSignal);
                                      });
    ASSERT_TRUE(carriedOut) << run.output;
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(statusesOf(kSaveJobAd), (std::vector<int>{0, 0, 0, 0, 200})) << "four cut tries and the test's save, no more";
    EXPECT_EQ(run.output.find("The job could not be saved"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("could not be made"), std::string::npos) << run.output;
    const auto myJobs = programtest::printedAfter(run, "screen");
    EXPECT_NE(myJobs.find(std::string("[3] (") + kOffer + ")"), std::string::npos) << myJobs;
    const auto details = programtest::lastScreen(run);
    EXPECT_NE(details.find(kSavedToggle), std::string::npos) << details;
    EXPECT_NE(savedOfTheDemo().find(kOffer), std::string::npos) << savedOfTheDemo();
}

// The save is carried out and its answer lost; every send again is answered 503, a server
// restarting, and so is the first read once no try can land: those say nothing of the save, so none
// is told as its failure; the read is made again. The switch stays saved, and My jobs and the offer
// opened again show it saved, as the platform holds it.
TEST_F(OutcomeScriptTest, ASaveWhoseResendIsAnswered503IsShownAsThePlatformHoldsIt) {
    constexpr const char* kOffer = "Graduate Production and quality";
    // The notification pre-prompt would otherwise come over the details while the tries run.
    programtest::promptAfterTheFirstJobDetailsForEveryone(platform.server());
    const ProgramRun run = runProgram({"--script", script("outcome-save-resend-unavailable.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto saves = platform.server().requests(kSaveJobAd);
    ASSERT_EQ(saves.size(), 4u) << "the save and its three sends again";
    for (const auto& save : saves) EXPECT_EQ(save.body, saves.front().body) << "the same save";
    EXPECT_EQ(statusesOf(kGetJobAd), (std::vector<int>{503, 200})) << "the window's read, unanswered, then made again";
    EXPECT_EQ(run.output.find("The job could not be saved"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("could not be made"), std::string::npos) << run.output;
    EXPECT_NE(savedOfTheDemo().find(kOffer), std::string::npos) << savedOfTheDemo();
    const auto details = programtest::printedAfter(run, "screen");
    EXPECT_NE(details.find(kSavedToggle), std::string::npos) << details;
    const auto last = programtest::lastScreen(run);
    EXPECT_NE(last.find(kSavedToggle), std::string::npos) << last;
    EXPECT_NE(run.output.find(std::string("[3] (") + kOffer + ")"), std::string::npos) << run.output;
}

// Every try of her save is cut before the platform acts on it. Once no try can land any more, the
// app reads the offer, which is not saved, and makes her save again, quietly: the platform ends
// with the offer saved, as her screens show it, and she is never told it was not made.
TEST_F(OutcomeScriptTest, ASaveWhoseEveryTryWasCutIsMadeAgainOnceItsWindowEnds) {
    constexpr const char* kOffer = "Graduate Production and quality";
    programtest::promptAfterTheFirstJobDetailsForEveryone(platform.server());
    const ProgramRun run = runProgram({"--script", script("outcome-save-every-try-cut.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<int> statuses;
    for (const auto& save : platform.server().requests(kSaveJobAd)) statuses.push_back(save.status);
    EXPECT_EQ(statuses, (std::vector<int>{0, 0, 0, 0, 200})) << "four cut tries, then her save made again";
    const auto details = programtest::printedAfter(run, "screen");
    EXPECT_NE(details.find(kSavedToggle), std::string::npos) << details;
    EXPECT_NE(run.output.find(std::string("[3] (") + kOffer + ")"), std::string::npos) << "My jobs lists it\n" << run.output;
    EXPECT_NE(programtest::lastScreen(run).find(kSavedToggle), std::string::npos) << programtest::lastScreen(run);
    EXPECT_EQ(run.output.find("could not be made"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("The job could not be saved"), std::string::npos) << run.output;
}

// Her save's every try is cut while the platform is still at work on each; she unsaves, and that is
// answered; only then does the platform act on the tries, saving the offer behind her back. No try
// was answered, and no read that shows one done settles the offer while one may still land: once
// none can, the app reads the offer, finds it saved and makes her unsave again. The platform ends
// with the offer unsaved, as the details and My jobs show it, and nothing more is told.
TEST_F(OutcomeScriptTest, ASaveWhoseEveryTryLandsAfterHerUnsaveIsUndoneOnceNoneCanLand) {
    using programtest::kUnsave;
    constexpr const char* kActs = "/logos/schools/late-saves-act.png";
    constexpr const char* kActed = "/logos/schools/late-saves-acted.png";
    constexpr const char* kOffer = "Graduate Production and quality";
    programtest::promptAfterTheFirstJobDetailsForEveryone(platform.server());
    auto& server = platform.server();
    server.injectFault(
        {.path = kSaveJobAd, .count = 4, .holdUntil = platformserver::Fault::Hold{kActs, 1}, .actsAfterCut = true});
    bool actedLate = false;
    const ProgramRun run = runProgram({"--script", script("outcome-late-saves-after-unsave.txt")}, std::chrono::seconds(240), true,
                                      programtest::letHeldTriesActAt(server, "unsave-answered", kUnsave, kSaveJobAd, 4, kActs,
                                                                     kActed, actedLate));
    ASSERT_TRUE(actedLate) << run.output;
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(statusesOf(kSaveJobAd), (std::vector<int>{0, 0, 0, 0})) << "no try heard an answer";
    EXPECT_EQ(statusesOf(kUnsave), (std::vector<int>{200, 200})) << "her unsave, made again once";
    EXPECT_EQ(savedOfTheDemo().find(kOffer), std::string::npos) << "the platform keeps it saved: " << savedOfTheDemo();
    const auto details = programtest::printedAfter(run, "screen");
    EXPECT_NE(details.find("Save the offer: not saved"), std::string::npos) << details;
    const auto myJobs = programtest::lastScreen(run);
    EXPECT_EQ(myJobs.find(kOffer), std::string::npos) << myJobs;
    EXPECT_EQ(run.output.find("could not be"), std::string::npos) << run.output;
}

// The local platform stops while her save from the details is on its way, and starts again on the
// same port with the state it kept. The save's connection closed without an answer, and nothing
// listened for the transport's own resend: the save may have been made, so it is no refusal. The
// app reads it back and sends it again once the platform is back, the switch stays saved, and the
// platform holds the save.
TEST(OutcomeServerStopScriptTest, ASaveOutWhenThePlatformStopsIsSentAgainOnceItIsBack) {
    constexpr const char* kOffer = "Graduate Production and quality";
    // Never asked for: the held save is let go by the server's stop.
    constexpr const char* kNeverAsked = "/logos/schools/outcome-never-asked.png";
    testsupport::TempHome home;
    platformserver::ServerOptions options;
    options.stateDirectory = home.path() / "platform";
    auto first = std::make_unique<platformserver::PlatformServer>(options);
    const int port = first->start();
    options.port = port;
    const PlatformThrough through(first->baseURL());
    // The notification pre-prompt would otherwise come over the details.
    programtest::promptAfterTheFirstJobDetailsForEveryone(*first);
    first->injectFault({.path = kSaveJobAd, .holdUntil = platformserver::Fault::Hold{kNeverAsked, 1}});
    const auto path = programtest::writeScript(
        home.path(), "save-while-the-platform-stops.txt",
        programtest::afterDemoSignIn({"wait-for \"" + std::string(kOffer) + "\" 60", "tap jobad_card_view_action_button",
                                      "wait-for job_details_title 60", "toggle save_job_button",
                                      // Answered only by the platform started again.
                                      std::string("wait-for-request ") + kSaveJobAd + " 1 120", "wait 2", "screen",
                                      "quit"}));
    auto running = std::async(std::launch::async, [&] { return runProgram({"--script", path}); });
    const bool held = first->waitForHeld(kNeverAsked, 1, programtest::kDeadline);
    // It stops listening, then cuts the held save: the transport's resend finds no one.
    first->stop();
    first.reset();
    platformserver::PlatformServer second(options);
    ASSERT_EQ(second.start(), port);
    programtest::promptAfterTheFirstJobDetailsForEveryone(second);
    const ProgramRun run = running.get();
    ASSERT_TRUE(held) << run.output;
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("The job could not be saved"), std::string::npos) << run.output;
    const auto details = programtest::lastScreen(run);
    EXPECT_NE(details.find(kSavedToggle), std::string::npos) << details;
    ASSERT_FALSE(second.requests(kSaveJobAd).empty());
    EXPECT_EQ(second.requests(kSaveJobAd).back().status, 200);
    // The platform holds the save: its saved list, read as hers.
    httplib::Client client("127.0.0.1", port);
    const auto tokens = second.issueTokens(testsupport::kDemoEmail);
    const auto session = client.Post("/api/mobile/v3/token_to_session", nlohmann::json{{"token", tokens.accessToken}}.dump(),
                                      "application/json");
    ASSERT_TRUE(session && session->status == 200);
    const std::string cookie = session->get_header_value("Set-Cookie");
    const auto saved = client.Post(programtest::kSavedList, httplib::Headers{{"Cookie", cookie.substr(0, cookie.find(';'))}},
                                   nlohmann::json{{"page_size", 20}}.dump(), "application/json");
    ASSERT_TRUE(saved && saved->status == 200);
    EXPECT_NE(saved->body.find(kOffer), std::string::npos) << saved->body;
}


// The local platform stops once the feed and its cards are shown, and stays down: nothing of a save
// reaches it. A save that did not hold is told each time, the same words from a swipe and from the
// details; the card and the switch read not saved, and no save lights the My jobs tab, neither then
// nor at the next launch, with the platform back on the same port and state.
TEST(OutcomeServerStopScriptTest, ASaveWithThePlatformDownIsToldEachTimeAndLightsNoBadge) {
    constexpr const char* kRefused = "The job could not be saved. Please try again.";
    constexpr const char* kBadge = "My jobs(\u2022)";
    constexpr const char* kNeverAsked = "/logos/schools/outcome-never-asked.png";
    testsupport::TempHome home;
    platformserver::ServerOptions options;
    options.stateDirectory = home.path() / "platform";
    auto first = std::make_unique<platformserver::PlatformServer>(options);
    const int port = first->start();
    options.port = port;
    const PlatformThrough through(first->baseURL());
    programtest::promptFromTheFeedForEveryone(*first);
    // My jobs' list is held until the platform stops: the list's failure on screen says it is down.
    first->injectFault({.path = programtest::kSavedList, .holdUntil = platformserver::Fault::Hold{kNeverAsked, 1}});
    const std::string refusedShows = std::string("wait-for \"") + kRefused + "\" 30";
    const auto path = programtest::writeScript(
        home.path(), "save-with-the-platform-down.txt",
        programtest::afterDemoSignIn({"wait-for Skip 60", "tap Skip", "wait-for jobad_card_view_cell 60",
                                      "tap bottom_navigation_saved_item_title", "report held",
                                      "wait-for Reload 120", "tap bottom_navigation_jobs_item_title",
                                      "wait-for jobad_card_view_cell 30",
                                      // The first swipe's explanation, then its save: refused.
                                      "swipe jobad_card_view_cell right", refusedShows, "screen",
                                      // Once its notice is gone, the same card swiped again.
                                      "wait 6", "swipe jobad_card_view_cell right", refusedShows, "screen",
                                      "wait 6", "tap jobad_card_view_action_button", "wait-for job_details_title 30",
                                      "toggle save_job_button", refusedShows, "screen", "back",
                                      "wait-for jobad_card_view_cell 30", "screen", "quit"}));
    // Stopped once her feed is shown and My jobs' list is held, whenever that list was asked for.
    std::promise<void> onMyJobs;
    auto reached = onMyJobs.get_future();
    auto running = std::async(std::launch::async, [&] {
        bool told = false;
        return runProgram({"--script", path}, std::chrono::seconds(240), true, [&](const std::string& line) {
            if (!told && line.rfind("report held", 0) == 0) {
                told = true;
                onMyJobs.set_value();
            }
        });
    });
    const bool held = reached.wait_for(programtest::kDeadline) == std::future_status::ready &&
                      first->waitForHeld(kNeverAsked, 1, programtest::kDeadline);
    first->stop();
    const auto sentToTheFirst = first->requests(kSaveJobAd).size();
    first.reset();
    const ProgramRun run = running.get();
    ASSERT_TRUE(held) << run.output;
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(sentToTheFirst, 0u);
    // Each refusal shows on the screen of the save that made it, from its command to the screen after it.
    std::vector<std::string> told;
    for (std::size_t from = 0; (from = run.output.find("\n> swipe jobad_card_view_cell right", from)) != std::string::npos; ++from) {
        told.push_back(run.output.substr(from, run.output.find("\n> screen", from) - from));
    }
    const auto toggled = run.output.find("\n> toggle save_job_button");
    ASSERT_NE(toggled, std::string::npos) << run.output;
    told.push_back(run.output.substr(toggled, run.output.find("\n> screen", toggled) - toggled));
    ASSERT_EQ(told.size(), 3u) << run.output;
    for (const auto& shown : told) EXPECT_NE(shown.find(kRefused), std::string::npos) << shown;
    const auto details = programtest::printedAfter(run, "toggle save_job_button");
    EXPECT_NE(details.find("Save the offer: not saved"), std::string::npos) << details;
    EXPECT_EQ(run.output.find(kBadge), std::string::npos) << run.output;

    platformserver::PlatformServer second(options);
    ASSERT_EQ(second.start(), port);
    programtest::promptFromTheFeedForEveryone(second);
    const auto relaunch = programtest::writeScript(home.path(), "relaunch.txt",
                                                   {"wait-for bottom_navigation_saved_item_title 60", "wait 2",
                                                    "screen", "quit"});
    const ProgramRun next = runProgram({"--script", relaunch});
    ASSERT_EQ(next.status, 0) << next.output;
    EXPECT_NE(next.output.find("My jobs"), std::string::npos) << next.output;
    EXPECT_EQ(next.output.find(kBadge), std::string::npos) << next.output;
    EXPECT_TRUE(second.requests(kSaveJobAd).empty());
}

}  // namespace
