// The registry of the student's writes on their way, by session: what a logout waits for, what it
// tells over the sign-in, and who hears of a refusal that lands once her session is over.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/core/AppEnvironment.h"
#include "app/core/KeptRequest.h"
#include "app/core/SessionManager.h"
#include "app/core/WritesOnTheirWay.h"
#include "monitoring/Monitoring.h"
#include "platform/dispatch/ImmediateScheduler.h"
#include "platform/reactive/Fail.h"
#include "platform/reactive/Just.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Result.h"
#include "tests/UserProfileService/ProfileTestSupport.h"
#include "tests/support/TempHome.h"

namespace {

using kestrova::Session;
using kestrova::SessionManager;
using kestrova::WriteKind;
using kestrova::WritesOnTheirWay;

class WritesOnTheirWayTest : public ::testing::Test {
protected:
    WritesOnTheirWayTest() {
        kestrova::AppEnvironment value;
        value.monitoring = std::make_shared<kestrova::Monitoring>(kestrova::Monitoring::disabled());
        value.sessionManager = manager;
        value.scheduler = dispatch::AnyScheduler(std::make_shared<dispatch::ImmediateScheduler>());
        environment.emplace(std::move(value));
        writes.setLateTeller([this](WriteKind kind) { told.push_back(kind); });
    }
    void signIn(const char* userId) {
        auto json = profiletest::profileJson();
        json["user_id"] = userId;
        manager->sessionSubject.send({Session::State::updated(profiletest::decodeAnswer<kestrova::UserProfile>(json)),
                                      Session::Event::login});
    }
    void logOut() { manager->sessionSubject.send({Session::State::loggedOut(), Session::Event::logout}); }

    testsupport::TempHome home;
    std::shared_ptr<SessionManager> manager = std::make_shared<SessionManager>(kestrova::KeychainClient::mock(false, std::nullopt));
    std::optional<kestrova::AppEnvironment::TestOverride> environment;
    WritesOnTheirWay writes;
    std::vector<WriteKind> told;
};

constexpr const char* kHer = "1C7E2B3A-4D5E-4F60-8A9B-0C1D2E3F4A5B";
constexpr const char* kAnother = "2D8F3C4B-5E6F-4071-9BAC-1D2E3F4A5B6C";

// A logout waits for her writes only, whatever kind: an application as much as a save. What never
// left is abandoned by its owner and counted; a refusal while the logout waits is counted too.
TEST_F(WritesOnTheirWayTest, ALogoutWaitsForEveryKindAndTellsWhatNeverLeftAndWhatWasRefused) {
    signIn(kHer);
    const auto session = kestrova::currentSession();
    bool abandoned = false;
    const auto application = writes.made(WriteKind::application, session);
    writes.left(application);
    const auto save = writes.made(WriteKind::jobAction, session);
    writes.left(save);
    writes.made(WriteKind::jobAction, session, [&abandoned] { abandoned = true; });
    bool allAnswered = false;
    writes.watchRefusals(session);
    writes.whenAllAnswered(session, [&allAnswered] { allAnswered = true; });
    writes.answered(save, true);
    EXPECT_FALSE(allAnswered) << "the application and the unsent action are still hers";

    const auto untold = writes.endSession(session);
    EXPECT_TRUE(abandoned);
    EXPECT_EQ(untold.unsent, (std::map<WriteKind, std::size_t>{{WriteKind::jobAction, 1}}));
    EXPECT_EQ(untold.refused, (std::map<WriteKind, std::size_t>{{WriteKind::jobAction, 1}}));
    EXPECT_FALSE(allAnswered) << "the application is still on its way";
    writes.answered(application, false);
    EXPECT_TRUE(allAnswered);
    EXPECT_TRUE(told.empty());
}

// Once her session ended, a refusal is told while nobody, or she again, is signed in; never to
// another student, who did not make it.
TEST_F(WritesOnTheirWayTest, ARefusalAfterHerSessionEndedIsToldToHerOnly) {
    struct Case {
        const char* name;
        const char* nextStudent;  // none: nobody signs in
        bool toldHer;
    };
    for (const auto& c : {Case{"over the sign-in", nullptr, true}, Case{"she signed in again", kHer, true},
                          Case{"another student signed in", kAnother, false}}) {
        SCOPED_TRACE(c.name);
        told.clear();
        signIn(kHer);
        const auto session = kestrova::currentSession();
        const auto application = writes.made(WriteKind::application, session);
        writes.left(application);
        EXPECT_TRUE(writes.endSession(session).empty());
        logOut();
        if (c.nextStudent) signIn(c.nextStudent);
        EXPECT_FALSE(writes.hasOnTheirWay(kestrova::currentSession())) << "her write is not the next session's";
        writes.answered(application, true);
        EXPECT_EQ(told, c.toldHer ? std::vector<WriteKind>{WriteKind::application} : std::vector<WriteKind>{});
    }
}

// A kept request is one of her writes unless it says it is a read; one whose refusal comes as its
// value (an opt-in's result) counts as refused, so a logout tells it as much as a failed call.
TEST_F(WritesOnTheirWayTest, AKeptWriteIsEnteredAndARefusalCarriedInItsValueCounts) {
    signIn(kHer);
    const auto session = kestrova::currentSession();
    auto& shared = WritesOnTheirWay::shared();
    shared.watchRefusals(session);
    using Outcome = reactive::Result<int, std::string>;
    kestrova::keepUntilDone(reactive::Just<Outcome>(Outcome::failure("refused")).eraseToAnyPublisher(), nullptr, nullptr);
    kestrova::keepUntilDone(reactive::Just<Outcome>(Outcome::success(1)).eraseToAnyPublisher(), nullptr, nullptr);
    kestrova::keepUntilDone(reactive::Just<Outcome>(Outcome::failure("unread")).eraseToAnyPublisher(), nullptr, nullptr,
                            kestrova::KeptAs::read());
    EXPECT_EQ(shared.watchedRefusals(session), 1u);
    EXPECT_EQ(shared.endSession(session).refused, (std::map<WriteKind, std::size_t>{{WriteKind::change, 1}}));
}

// A write made signed out (a confirmation e-mail sent again from the e-mail validation screen) is
// refused in its value once a sign-in took the session: its screen hears nothing, so it is told
// where she is, or gathered by a logout that waits and told with the rest over the sign-in.
TEST_F(WritesOnTheirWayTest, ARefusalOfAWriteMadeSignedOutIsToldOnceASignInTookItsSession) {
    for (const bool logoutWaits : {false, true}) {
        SCOPED_TRACE(logoutWaits ? "while a logout waits" : "after a logout");
        told.clear();
        logOut();
        auto& shared = WritesOnTheirWay::shared();
        shared.setLateTeller([this](WriteKind kind) { told.push_back(kind); });
        using Outcome = reactive::Result<int, std::string>;
        reactive::PassthroughSubject<Outcome, reactive::Never> answer;
        bool screenHeard = false;
        kestrova::keepUntilDone(answer.eraseToAnyPublisher(), [&screenHeard](const Outcome&) { screenHeard = true; }, nullptr);
        signIn(kHer);
        const auto session = kestrova::currentSession();
        if (logoutWaits) shared.watchRefusals(session);
        if (!logoutWaits) {
            EXPECT_TRUE(shared.endSession(session).empty());
            logOut();
        }
        answer.send(Outcome::failure("refused"));
        answer.send(reactive::Completion<reactive::Never>::finished());
        EXPECT_FALSE(screenHeard) << "the answer reached a session that changed hands";
        if (logoutWaits) {
            EXPECT_TRUE(told.empty());
            EXPECT_EQ(shared.endSession(session).refused, (std::map<WriteKind, std::size_t>{{WriteKind::change, 1}}));
        } else {
            EXPECT_EQ(told, std::vector<WriteKind>{WriteKind::change});
        }
    }
    WritesOnTheirWay::shared().setLateTeller(nullptr);
}

}  // namespace

namespace {

// What watches a write until its end (the carry of a quit's writes) hears it once, however it ends:
// refused, answered, dropped, or abandoned by the logout (told with the logout's notice, not as a
// refusal); one that is not here ends at once.
TEST_F(WritesOnTheirWayTest, AWriteIsWatchedUntilItEndsWhicheverWayItEnds) {
    signIn(kHer);
    const auto session = kestrova::currentSession();
    std::map<std::string, std::vector<bool>> ends;
    const auto watch = [&](const std::string& name, WritesOnTheirWay::Id id) {
        writes.whenEnded(id, [&ends, name](bool refused) { ends[name].push_back(refused); });
    };
    const auto refused = writes.made(WriteKind::jobAction, session);
    const auto accepted = writes.made(WriteKind::listSave, session);
    const auto dropped = writes.made(WriteKind::jobAction, session);
    const auto abandoned = writes.made(WriteKind::jobAction, session, [] {});
    for (const auto& [name, id] : std::map<std::string, WritesOnTheirWay::Id>{
             {"refused", refused}, {"accepted", accepted}, {"dropped", dropped}, {"abandoned", abandoned}}) {
        watch(name, id);
    }
    writes.left(refused);
    writes.left(accepted);
    writes.answered(refused, true);
    writes.answered(accepted, false);
    writes.dropped(dropped);
    writes.answered(accepted, false);  // a second answer is no second end
    writes.endSession(session);
    watch("gone already", accepted);
    EXPECT_EQ(ends, (std::map<std::string, std::vector<bool>>{{"refused", {true}},
                                                              {"accepted", {false}},
                                                              {"dropped", {false}},
                                                              {"abandoned", {false}},
                                                              {"gone already", {false}}}));
}

// A kept write whose failure lost an answer the server may have acted on stays in the registry, left
// and with its record, for its owner to settle once a read shows it (or for a quit to keep); one
// refused outright ends with its refusal.
TEST_F(WritesOnTheirWayTest, AWriteWhoseAnswerWasLostStaysUntilItsOwnerSettlesIt) {
    signIn(kHer);
    const auto session = kestrova::currentSession();
    auto& shared = WritesOnTheirWay::shared();
    const kestrova::KeptRecord record{kestrova::KeptRecord::Kind::jobAdAction, {{"action", "save"}}};
    const auto lost = shared.made(WriteKind::jobAction, session);
    shared.keepAtTheEnd(lost, [record] { return std::optional(record); });
    const auto refused = shared.made(WriteKind::jobAction, session);
    for (const auto& [id, answerLost] : {std::pair{lost, true}, std::pair{refused, false}}) {
        kestrova::keepUntilDone(reactive::Fail<int, std::string>("no answer").eraseToAnyPublisher(), nullptr, nullptr,
                                kestrova::KeptAs::enteredUntilKnown(id, [answerLost] { return answerLost; }));
    }
    const auto open = shared.unanswered(session);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].id, lost);
    EXPECT_TRUE(open[0].left);
    EXPECT_EQ(open[0].record, record);
    shared.answered(lost, false);
    EXPECT_TRUE(shared.unanswered(session).empty());
}

}  // namespace
