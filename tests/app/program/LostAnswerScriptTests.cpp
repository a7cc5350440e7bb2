// Changes whose answer is lost on its way back, end to end: the built program against a fresh local
// platform that carries a change out and cuts its connection before answering, or cuts every try.
// What she sees is read from the program's screens, what the platform holds from the platform.
#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "tests/app/program/PlatformCalls.h"
#include "tests/app/program/ProgramRun.h"
#include "tests/support/PlatformServerFixture.h"

namespace {

using nlohmann::json;
using programtest::occurrences;
using programtest::ProgramRun;
using programtest::runProgram;
using programtest::script;

constexpr const char* kSubscribe = "/kestrova.mobile.v1/MobileService/SubscribeJobsNewsletter";
using programtest::kAccept;
constexpr const char* kFeed = "/kestrova.mobile.v1/MobileService/GetAdFeed";
using programtest::kTechnicalError;
using programtest::kUpdateProfile;
// What she is told when no try was answered: her job alerts', her profile's and her lists' writes,
// whose read answered without them.
constexpr const char* kJobAlertsNotShownYet =
    "The connection was lost before your choice about job alerts was confirmed, and it does not show yet: it may not "
    "have been saved. Check the job alerts card on your feed in a moment.";
constexpr const char* kProfileNotShownYet =
    "The connection was lost before your change to your profile was confirmed, and it does not show yet: it may not "
    "have been saved. Check your profile in a moment.";
// A list's notice names the list it was.
constexpr const char* kLanguagesNotShownYet =
    "The connection was lost before your change to your languages was confirmed, and it does not show yet: it may not "
    "have been saved. Check your profile in a moment.";
constexpr const char* kCriteriaNotShownYet =
    "The connection was lost before your change to your job search criteria was confirmed, and it does not show yet: "
    "it may not have been saved. Check your profile in a moment.";
// The step's job-alert switch as a screen prints it, up to its state.
constexpr const char* kJobAlertSwitch = "Receive by e-mail the new offers that match your criteria.: ";
constexpr const char* kOptinStudent = "optin@kestrova.test";

class LostAnswerScriptTest : public testsupport::PlatformServerTest {
protected:
    // The platform the program talks to: a fresh one when a case of a table asked for it.
    platformserver::PlatformServer& server() { return fresh ? fresh->server() : platform.server(); }
    // Starts every program run after it against a platform of its own, seeded anew.
    void startAfresh() {
        fresh.reset();
        fresh.emplace();
    }
    // One call of the student's own, through a web session of hers, as another device would make it.
    json callAs(const std::string& email, const std::string& path, const json& body) {
        httplib::Client client("127.0.0.1", server().port());
        const auto tokens = server().issueTokens(email);
        const auto session = client.Post("/api/mobile/v3/token_to_session", json{{"token", tokens.accessToken}}.dump(),
                                         "application/json");
        if (!session || session->status != 200) {
            ADD_FAILURE() << "no session for " << email;
            return json::object();
        }
        const std::string cookie = session->get_header_value("Set-Cookie");
        const auto answer = client.Post(path, httplib::Headers{{"Cookie", cookie.substr(0, cookie.find(';'))}},
                                        body.dump(), "application/json");
        if (!answer || answer->status != 200) {
            ADD_FAILURE() << "the platform did not answer " << path << " for " << email;
            return json::object();
        }
        return json::parse(answer->body);
    }
    // The profile the platform holds for the student.
    json profileOf(const std::string& email) {
        const auto answer = callAs(email, "/kestrova.mobile.v1/MobileService/GetProfile", json::object());
        return answer.contains("profile") ? answer.at("profile") : answer;
    }
    // The demo student's shortlist offers in a list the platform answers.
    std::vector<json> demoShortlists(const char* path) {
        return callAs(testsupport::kDemoEmail, path, {{"page_size", 10}})
            .value("shortlists", json::array())
            .get<std::vector<json>>();
    }
    static bool holds(const std::vector<json>& offers, const json& offer) {
        return std::any_of(offers.begin(), offers.end(),
                           [&](const json& listed) { return listed.value("id", "") == offer.value("id", ""); });
    }
    // The statuses of the calls to the path, lowest first (a call cut before its answer logs 0).
    std::vector<int> statusesOf(const char* path) {
        std::vector<int> statuses;
        for (const auto& request : server().requests(path)) statuses.push_back(request.status);
        std::sort(statuses.begin(), statuses.end());
        return statuses;
    }
    // Every call to the path carried the same body: the same change, sent again.
    void expectSentAgainUnchanged(const char* path, std::size_t sends) {
        const auto sent = server().requests(path);
        ASSERT_EQ(sent.size(), sends) << path;
        for (const auto& request : sent) EXPECT_EQ(request.body, sent[0].body) << path;
    }

    std::optional<testsupport::LocalPlatform> fresh;
};

// The server subscribes her and the answer is lost: the same subscription is sent again and
// answered, the switch stays on, and nothing is told as failed or perhaps unsaved.
TEST_F(LostAnswerScriptTest, JobAlertsSubscribedBeforeTheirAnswerWasLostEndSwitchedOnWithNothingTold) {
    platform.server().injectFault({.path = kSubscribe, .actsAfterCut = true});
    const ProgramRun run = runProgram({"--script", script("lost-job-alerts-acted.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    expectSentAgainUnchanged(kSubscribe, 2);
    EXPECT_EQ(statusesOf(kSubscribe), (std::vector<int>{0, 200})) << "the first cut off, the second answered";
    EXPECT_EQ(profileOf(kOptinStudent).value("is_subscribed_job_newsletter", false), true);
    for (const char* told : {kTechnicalError, "it may not have been saved", "could not be saved"}) {
        EXPECT_EQ(run.output.find(told), std::string::npos) << told << "\n" << run.output;
    }
    const auto last = programtest::lastScreen(run);
    EXPECT_NE(last.find(std::string(kJobAlertSwitch) + "[x]\n"), std::string::npos) << last;
}

// No try of the subscription is answered: four sends, none carried out; she is told once that her
// job alerts may not have been saved, and the step puts no failure of its own over that notice.
TEST_F(LostAnswerScriptTest, JobAlertsWhoseEveryTryWasCutAreToldOnceAsPerhapsUnsavedWithoutAFailure) {
    platform.server().injectFault({.path = kSubscribe, .count = 4, .cutConnection = true});
    const ProgramRun run = runProgram({"--script", script("lost-job-alerts-every-try.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    expectSentAgainUnchanged(kSubscribe, 4);
    EXPECT_EQ(profileOf(kOptinStudent).value("is_subscribed_job_newsletter", true), false) << "no try was carried out";

    const auto told =
        programtest::printedAfter(run, "screen", run.output.find("> wait-for \"it may not have been saved\""));
    EXPECT_EQ(occurrences(told, kJobAlertsNotShownYet), 1u) << "one notice, every layer printed\n" << told;
    const auto closed = programtest::lastScreen(run);
    EXPECT_EQ(closed.find(kJobAlertsNotShownYet), std::string::npos) << "no second notice under the first\n" << closed;
    // What she asked or what the server holds, either, but usable again.
    EXPECT_TRUE(closed.find(std::string(kJobAlertSwitch) + "[x]\n") != std::string::npos ||
                closed.find(std::string(kJobAlertSwitch) + "[ ]\n") != std::string::npos)
        << closed;
    EXPECT_EQ(run.output.find(kTechnicalError), std::string::npos) << "a failure told over the notice\n" << run.output;
    EXPECT_EQ(run.output.find("could not be saved"), std::string::npos) << run.output;
}

// The server records her acceptance and the answer is lost: the same answer is sent again and
// answered; the details take no second answer, the feed no longer offers it, Applied lists it.
TEST_F(LostAnswerScriptTest, AShortlistAcceptedBeforeItsAnswerWasLostLeavesTheFeedForApplied) {
    programtest::promptFromTheFeedForEveryone(platform.server());
    const auto pendingBefore = demoShortlists(kFeed);
    ASSERT_FALSE(pendingBefore.empty());
    const json accepted = pendingBefore.front();
    // A card as a screen prints it: its title, then its company.
    const std::string card = "(" + accepted.value("title", "") + ")\n  " + accepted.value("company_name", "");
    platform.server().injectFault({.path = kAccept, .actsAfterCut = true});
    const ProgramRun run = runProgram({"--script", script("lost-shortlist-accept.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    expectSentAgainUnchanged(kAccept, 2);
    EXPECT_EQ(statusesOf(kAccept), (std::vector<int>{0, 200}));
    EXPECT_EQ(run.output.find(kTechnicalError), std::string::npos) << run.output;

    const auto details = programtest::printedAfter(run, "screen", run.output.find("> wait-for \"Great!"));
    EXPECT_NE(details.find("You accepted this offer on"), std::string::npos) << details;
    for (const char* answer : {"(I'm interested)", "(Not interested)"}) {
        EXPECT_EQ(details.find(answer), std::string::npos) << "offered again: " << answer << "\n" << details;
    }
    const auto feedBefore = programtest::printedAfter(run, "screen");
    const auto feedAfter = programtest::printedAfter(run, "screen", run.output.find("> back"));
    EXPECT_NE(feedBefore.find(card), std::string::npos) << card << "\n" << feedBefore;
    EXPECT_EQ(feedAfter.find(card), std::string::npos) << "still offered\n" << feedAfter;
    EXPECT_EQ(occurrences(feedAfter, "already selected"), occurrences(feedBefore, "already selected") - 1u)
        << feedBefore << "\n----\n"
        << feedAfter;
    const auto appliedList = programtest::lastScreen(run);
    const auto listed = appliedList.find(card);
    ASSERT_NE(listed, std::string::npos) << appliedList;
    const auto row = appliedList.substr(listed, appliedList.find("\n[", listed) - listed);
    EXPECT_NE(row.find("Answered on"), std::string::npos) << row;

    EXPECT_FALSE(holds(demoShortlists(kFeed), accepted)) << "still pending on the platform";
    EXPECT_TRUE(holds(demoShortlists("/kestrova.mobile.v2/MobileService/ListAppliedPosts"), accepted))
        << "not under Applied";
}

// Her answer to an offer is cut before the server acts and she opens the offer again at once: the
// offer opened again shows the answer on its way and takes no other, so no answer of hers reaches
// the server after the resend of the first; the server and the offer end with her answer.
TEST_F(LostAnswerScriptTest, AnOfferOpenedAgainWhileItsAnswerIsOnItsWayTakesNoOtherAnswerBeforeIt) {
    programtest::promptFromTheFeedForEveryone(platform.server());
    const auto pendingBefore = demoShortlists(kFeed);
    ASSERT_FALSE(pendingBefore.empty());
    const json offer = pendingBefore.front();
    platform.server().injectFault({.path = kAccept, .cutConnection = true});
    const ProgramRun run = runProgram({"--script", script("lost-shortlist-accept-reopened.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto reopened = programtest::printedAfter(run, "screen");
    EXPECT_NE(reopened.find("(Not interested) [disabled]"), std::string::npos) << "another answer offered\n" << reopened;
    EXPECT_NE(reopened.find("(loading...)"), std::string::npos) << "her answer not shown on its way\n" << reopened;
    const auto answered = programtest::lastScreen(run);
    EXPECT_NE(answered.find("You accepted this offer on"), std::string::npos) << answered;
    EXPECT_EQ(answered.find("(Not interested)"), std::string::npos) << "offered again\n" << answered;
    EXPECT_EQ(statusesOf(kAccept), (std::vector<int>{0, 200})) << "the same answer sent again, once";
    EXPECT_TRUE(platform.server().requests("/kestrova.mobile.v1/MobileService/RejectShortlist").empty());
    EXPECT_TRUE(holds(demoShortlists("/kestrova.mobile.v2/MobileService/ListAppliedPosts"), offer)) << "accepted on the platform";
}

// A shortlist opt-in carried out before its answer was lost, whose later tries are all answered
// 503: the server said nothing more about it, so it is no refusal. The read back settles it opted
// in, and nothing is told as failed.
TEST_F(LostAnswerScriptTest, AShortlistOptinCarriedOutThenAnswered503EndsOnWithNothingTold) {
    constexpr const char* kOptin = "/kestrova.mobile.v1/MobileService/SetTalentStatus";
    server().injectFault({.path = kOptin, .actsAfterCut = true});
    server().injectFault({.path = kOptin, .count = 10, .status = 503});
    const ProgramRun run = runProgram({"--script", script("lost-shortlist-optin-then-503.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    expectSentAgainUnchanged(kOptin, 4);
    EXPECT_EQ(statusesOf(kOptin), (std::vector<int>{0, 503, 503, 503}));
    EXPECT_EQ(profileOf(testsupport::kDemoEmail).value("is_shortlist_optin", false), true);
    for (const char* told : {kTechnicalError, "it may not have been saved", "could not be saved"}) {
        EXPECT_EQ(run.output.find(told), std::string::npos) << told << "\n" << run.output;
    }
    const auto last = programtest::lastScreen(run);
    EXPECT_NE(last.find("Shortlist offers: [x]"), std::string::npos) << last;
}

// The server saves her new first name and the answer is lost: the same save is sent again and
// answered; the form ends saved with the new name, and the server holds it.
TEST_F(LostAnswerScriptTest, ANameSavedBeforeItsAnswerWasLostLeavesTheFormSavedWithIt) {
    platform.server().injectFault({.path = kUpdateProfile, .actsAfterCut = true});
    const ProgramRun run = runProgram({"--script", script("lost-profile-name.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    expectSentAgainUnchanged(kUpdateProfile, 2);
    EXPECT_EQ(statusesOf(kUpdateProfile), (std::vector<int>{0, 200}));
    EXPECT_EQ(profileOf(testsupport::kDemoEmail).value("first_name", ""), "Camille-Rose");
    EXPECT_EQ(run.output.find(kTechnicalError), std::string::npos) << run.output;
    const auto form = programtest::printedAfter(run, "screen");
    EXPECT_NE(form.find("Your profile has been saved."), std::string::npos) << form;
    EXPECT_NE(form.find("First name: \"Camille-Rose\""), std::string::npos) << form;
    EXPECT_NE(programtest::lastScreen(run).find("Camille-Rose Roussel"), std::string::npos)
        << programtest::lastScreen(run);
}

// Her first experience as the platform holds it, and as her list prints it: its title, then its company.
constexpr const char* kFirstExperienceId = "e1f2a3b4-c5d6-4e7f-8a9b-0c1d2e3f4a01";
constexpr const char* kFirstExperienceTitle = "Assistante marketing digital";
constexpr const char* kOldCompany = "Maison Lumière";
constexpr const char* kNewCompany = "Atelier Moreau";

std::string experienceRow(const char* company) {
    return std::string("(") + kFirstExperienceTitle + ")\n  " + company + "\n";
}

// She changes only the company of an experience, and the update's connection is cut before the
// server acts on it. Cut once, the same update is sent again and the server holds the new company;
// cut on every try, the server keeps the old one, she is told once that it may not have been saved,
// and her list shows the old company, never the new one as if it were saved.
TEST_F(LostAnswerScriptTest, AnExperienceWhoseCompanyAloneChangedIsShownAsTheServerHoldsItAfterItsUpdateWasCut) {
    constexpr const char* kUpsertExperience = "/kestrova.mobile.v2/MobileService/UpsertExperience";
    struct Case {
        const char* name;
        int cuts;
        const char* script;
        std::vector<int> statuses;  // lowest first
        const char* held;           // the company the server ends with, and her list shows
        bool toldPerhapsUnsaved;
    };
    const std::vector<Case> cases{
        {"cut once", 1, "lost-experience-company.txt", {0, 200}, kNewCompany, false},
        {"every try cut", 4, "lost-experience-company-every-try.txt", {0, 0, 0, 0}, kOldCompany, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        programtest::promptAfterTheFirstJobDetailsForEveryone(server());
        server().injectFault({.path = kUpsertExperience, .count = c.cuts, .cutConnection = true});
        const ProgramRun run = runProgram({"--script", script(c.script)});
        ASSERT_EQ(run.status, 0) << run.output;

        expectSentAgainUnchanged(kUpsertExperience, c.statuses.size());
        std::vector<std::string> keys;
        for (const auto& request : server().requests(kUpsertExperience)) {
            keys.push_back(request.header("Idempotency-Key").value_or(""));
        }
        ASSERT_FALSE(keys.empty());
        EXPECT_EQ(keys, std::vector<std::string>(keys.size(), keys.front())) << "one update, sent again";
        EXPECT_EQ(statusesOf(kUpsertExperience), c.statuses);

        std::optional<std::string> company;
        for (const auto& experience : profileOf(testsupport::kDemoEmail).value("experiences", json::array())) {
            if (experience.value("id", "") == kFirstExperienceId) {
                company = experience.value("organization", json::object()).value("name", "");
            }
        }
        EXPECT_EQ(company, std::optional<std::string>(c.held)) << "what the server holds";

        if (c.toldPerhapsUnsaved) {
            const auto told =
                programtest::printedAfter(run, "screen", run.output.find("> wait-for \"it may not have been saved\""));
            EXPECT_EQ(occurrences(told, kProfileNotShownYet), 1u) << "one notice, every layer printed\n" << told;
            const auto answered = run.output.find("> alert OK");
            ASSERT_NE(answered, std::string::npos) << run.output;
            EXPECT_EQ(run.output.find(kProfileNotShownYet, answered), std::string::npos) << "told again\n" << run.output;
        } else {
            EXPECT_EQ(run.output.find("it may not have been saved"), std::string::npos) << run.output;
        }
        EXPECT_EQ(run.output.find(kTechnicalError), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("could not be saved"), std::string::npos) << run.output;
        const auto list = programtest::lastScreen(run);
        EXPECT_NE(list.find(experienceRow(c.held)), std::string::npos) << list;
        const char* notHeld = c.held == kNewCompany ? kOldCompany : kNewCompany;
        EXPECT_EQ(list.find(experienceRow(notHeld)), std::string::npos) << list;
    }
}

// Every try of her company's update is cut and she quits: the program keeps the edit, and the next
// launch, still hers, makes it again as she left it. The server and her list end with the new
// company, and the launch tells her nothing more.
TEST_F(LostAnswerScriptTest, AnExperienceEditWhoseEveryTryWasCutIsMadeAgainAtTheNextLaunch) {
    constexpr const char* kUpsertExperience = "/kestrova.mobile.v2/MobileService/UpsertExperience";
    startAfresh();
    programtest::promptAfterTheFirstJobDetailsForEveryone(server());
    server().injectFault({.path = kUpsertExperience, .count = 4, .cutConnection = true});
    const ProgramRun run = runProgram({"--script", script("lost-experience-company-every-try.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(statusesOf(kUpsertExperience), (std::vector<int>{0, 0, 0, 0}));

    const ProgramRun relaunch = runProgram({"--script", script("relaunch-sends-kept-experience.txt")});
    ASSERT_EQ(relaunch.status, 0) << relaunch.output;
    EXPECT_EQ(statusesOf(kUpsertExperience), (std::vector<int>{0, 0, 0, 0, 200}));
    std::optional<std::string> company;
    for (const auto& experience : profileOf(testsupport::kDemoEmail).value("experiences", json::array())) {
        if (experience.value("id", "") == kFirstExperienceId) company = experience.value("organization", json::object()).value("name", "");
    }
    EXPECT_EQ(company, std::optional<std::string>(kNewCompany)) << "what the server holds";
    EXPECT_NE(programtest::lastScreen(relaunch).find(experienceRow(kNewCompany)), std::string::npos) << relaunch.output;
    EXPECT_EQ(relaunch.output.find("may not have been saved"), std::string::npos) << relaunch.output;
}

// The first contract type of a profile's criteria, the code of its first language: what a case below
// reads back of what the platform holds.
std::string firstKeyIn(const json& profile, const char* list, const char* field, const char* key) {
    const auto entries = (list ? profile.value(list, json::object()) : profile).value(field, json::array());
    return entries.empty() ? "" : entries.front().value(key, "");
}

// Every try of a write is cut off at once and carried out by the server only after the app read
// back what it holds: the read shows the write not done, which proves nothing. She is told at most
// once that it may not have been saved, never that it was refused, and the server ends holding what
// she asked.
TEST_F(LostAnswerScriptTest, AWriteEveryTryOfWhichTheServerCarriedOutLateIsNeverToldAsRefused) {
    constexpr const char* kGetProfile = "/kestrova.mobile.v1/MobileService/GetProfile";
    struct Case {
        const char* name;
        const char* path;
        const char* script;
        const char* refusal;  // how a refusal of the write reads
        const char* notice;   // how the notice that it may not have been saved reads
        const char* email;
        std::function<bool(const json& profile)> holdsWhatSheAsked;
    };
    const std::vector<Case> cases{
        {"languages", "/kestrova.mobile.v1/MobileService/SetLanguages", "acted-late-languages.txt",
         "Your languages could not be saved", kLanguagesNotShownYet, "fresh@kestrova.test",
         [](const json& profile) { return firstKeyIn(profile, nullptr, "languages", "code") == "it"; }},
        {"criteria", "/kestrova.mobile.v1/MobileService/SetSearchCriteria", "acted-late-criteria.txt",
         "Your job search criteria could not be saved", kCriteriaNotShownYet, "criteria@kestrova.test",
         [](const json& profile) {
             return firstKeyIn(profile, "search_criteria", "contract_types", "key") == "internship";
         }},
        {"experience deletion", "/kestrova.mobile.v2/MobileService/DeleteExperience",
         "acted-late-experience-deletion.txt", "Your experience could not be deleted", kProfileNotShownYet,
         testsupport::kDemoEmail,
         [](const json& profile) {
             const auto experiences = profile.value("experiences", json::array());
             return !experiences.empty() &&
                    std::none_of(experiences.begin(), experiences.end(), [](const json& experience) {
                        return experience.value("id", "") == kFirstExperienceId;
                    });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startAfresh();
        programtest::promptAfterTheFirstJobDetailsForEveryone(server());
        // Each try acts once a read of the profile behind it has been answered: the read made once
        // the last try was cut finds none of them carried out yet.
        server().injectFault({.path = c.path,
                              .count = 4,
                              .holdUntil = platformserver::Fault::Hold{kGetProfile, 1},
                              .actsAfterCut = true});
        const auto before = profileOf(c.email);
        ASSERT_FALSE(c.holdsWhatSheAsked(before)) << before.dump();
        const ProgramRun run = runProgram({"--script", script(c.script)});
        // Not asserted: a run stopped short of its notice leaves the platform's state to be read all the same.
        EXPECT_EQ(run.status, 0) << run.output;
        // A call acted on after its cut is counted once the platform is done with it.
        ASSERT_TRUE(server().waitForAnswers(c.path, 4, std::chrono::seconds(30))) << "every try carried out";
        expectSentAgainUnchanged(c.path, 4);
        EXPECT_EQ(statusesOf(c.path), (std::vector<int>{0, 0, 0, 0})) << "no try heard an answer";
        const auto after = profileOf(c.email);
        EXPECT_TRUE(c.holdsWhatSheAsked(after)) << after.dump();

        EXPECT_EQ(run.output.find(c.refusal), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find(kTechnicalError), std::string::npos) << run.output;
        const auto told =
            programtest::printedAfter(run, "screen", run.output.find("> wait-for \"it may not have been saved\""));
        EXPECT_EQ(occurrences(told, c.notice), 1u) << "one notice, every layer printed\n" << told;
    }
}

// The first try of her save loses its answer while the server is still at work on it; the app's
// resend is answered, she unsaves, and only then does the server act on that first try, saving the
// offer again. Once the try can no longer land, the app reads the offer and unsaves it again: the
// server ends as she left it, the details and My jobs show it so, and nothing is told of it.
TEST_F(LostAnswerScriptTest, ASaveTheServerActedOnAfterHerUnsaveIsUndoneOnceItCanNoLongerLand) {
    using programtest::kSave;
    using programtest::kUnsave;
    constexpr const char* kActs = "/logos/schools/late-save-acts.png";
    constexpr const char* kActed = "/logos/schools/late-save-acted.png";
    programtest::promptFromTheFeedForEveryone(platform.server());
    auto& server = platform.server();
    server.injectFault({.path = kSave, .holdUntil = platformserver::Fault::Hold{kActs, 1}, .actsAfterCut = true});
    bool actedLate = false;
    // The held first try and its resend.
    const ProgramRun run = runProgram({"--script", script("late-save-after-unsave.txt")}, std::chrono::seconds(240), true,
                                      programtest::letHeldTriesActAt(server, "unsave-answered", kUnsave, kSave, 2, kActs,
                                                                     kActed, actedLate));
    ASSERT_TRUE(actedLate) << run.output;
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(statusesOf(kSave), (std::vector<int>{0, 200})) << "the cut try, acted on late, and its resend";
    EXPECT_EQ(statusesOf(kUnsave), (std::vector<int>{200, 200})) << "her unsave, made again once";
    const auto saved = callAs(testsupport::kDemoEmail, programtest::kSavedList, {{"page_size", 20}}).dump();
    EXPECT_EQ(saved.find(programtest::kFirstOffer), std::string::npos) << "the server keeps it saved: " << saved;
    EXPECT_NE(saved.find(programtest::kFirstSaved), std::string::npos) << saved;
    const auto details = programtest::printedAfter(run, "screen");
    EXPECT_NE(details.find("Save the offer: not saved"), std::string::npos) << details;
    const auto myJobs = programtest::lastScreen(run);
    EXPECT_EQ(myJobs.find(programtest::kFirstOffer), std::string::npos) << myJobs;
    EXPECT_EQ(run.output.find("may not have been saved"), std::string::npos) << "nothing more told\n" << run.output;
    EXPECT_EQ(run.output.find("could not be"), std::string::npos) << run.output;
}

// Italian's first try loses its answer while the server is still at work on it; its resend is
// answered, she adds German, and only more than a time-out after that try left does the server act
// on it, keeping Italian alone. Once the try can no longer land, the app reads her languages and
// saves both again: the server ends with Italian and German, as her list shows, and nothing is told.
TEST_F(LostAnswerScriptTest, ALanguageTheServerActedOnPastATimeOutIsUndoneOnceItCanNoLongerLand) {
    constexpr const char* kSetLanguages = "/kestrova.mobile.v1/MobileService/SetLanguages";
    constexpr const char* kActs = "/logos/schools/late-languages-acts.png";
    constexpr const char* kActed = "/logos/schools/late-languages-acted.png";
    auto& server = platform.server();
    server.injectFault({.path = kSetLanguages, .holdUntil = platformserver::Fault::Hold{kActs, 1}, .actsAfterCut = true});
    bool actedLate = false;
    const ProgramRun run = runProgram({"--script", script("late-languages-after-next.txt")}, std::chrono::seconds(240), true,
                                      [&](const std::string& line) {
                                          if (line.rfind("report next-answered:", 0) != 0) return;
                                          server.countArrival(kActs);
                                          // The held first try is logged once the server has acted on it.
                                          actedLate = server.waitForAnswers(kSetLanguages, 3, programtest::kDeadline);
                                          httplib::Client("127.0.0.1", server.port()).Get(kActed);
                                      });
    ASSERT_TRUE(actedLate) << run.output;
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(statusesOf(kSetLanguages), (std::vector<int>{0, 200, 200, 200}))
        << "the cut try acted on late, its resend, German, and both made again";
    std::vector<std::string> codes;
    for (const auto& language : profileOf("fresh@kestrova.test").value("languages", json::array())) {
        codes.push_back(language.value("code", ""));
    }
    EXPECT_EQ(codes, (std::vector<std::string>{"it", "de"})) << "the server keeps what the late try asked";
    const auto list = programtest::lastScreen(run);
    for (const char* language : {"Italian", "German"}) EXPECT_NE(list.find(language), std::string::npos) << list;
    EXPECT_EQ(run.output.find("may not have been saved"), std::string::npos) << "nothing more told\n" << run.output;
    EXPECT_EQ(run.output.find("could not be saved"), std::string::npos) << run.output;
}

// Her first goal's first try is cut, the server acting on it, and its resend answered; her next
// goal loses every try's answer, each carried out: her goal read back shows it, so it is saved and
// nothing is told. That next goal is her last: once the first's cut try can no longer land, the app
// reads her goal and makes nothing again, and the server ends with it.
TEST_F(LostAnswerScriptTest, AGoalWhoseEveryTryWasCutAfterTheServerActedIsSettledByItsReadAndStaysHerLast) {
    constexpr const char* kSetGoal = "/kestrova.mobile.v2/MobileService/SetUniversalJourneyStatus";
    programtest::promptAfterTheFirstJobDetailsForEveryone(platform.server());
    callAs("fresh@kestrova.test", kSetGoal, {{"status", "UNIVERSAL_JOURNEY_STATUS_CREATE_OPPORTUNITIES"}});
    const ProgramRun run = runProgram({"--script", script("late-goal-after-unknown.txt")});
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<std::string> sent;
    for (const auto& request : platform.server().requests(kSetGoal)) sent.push_back(json::parse(request.body).value("status", ""));
    const std::string explore = "UNIVERSAL_JOURNEY_STATUS_EXPLORE_MARKET", knowYourself = "UNIVERSAL_JOURNEY_STATUS_KNOW_YOURSELF";
    EXPECT_EQ(sent, (std::vector<std::string>{"UNIVERSAL_JOURNEY_STATUS_CREATE_OPPORTUNITIES", explore, explore, knowYourself,
                                              knowYourself, knowYourself, knowYourself}))
        << "the earlier goal made again";
    EXPECT_EQ(callAs("fresh@kestrova.test", "/kestrova.mobile.v2/MobileService/GetUniversalJourneyStatus", json::object())
                  .value("status", ""),
              knowYourself);
    EXPECT_EQ(run.output.find("may not have been saved"), std::string::npos) << "the read showed it saved\n" << run.output;
    EXPECT_EQ(run.output.find(kTechnicalError), std::string::npos) << run.output;
    EXPECT_NE(programtest::lastScreen(run).find("Know yourself"), std::string::npos) << programtest::lastScreen(run);
}

}  // namespace
