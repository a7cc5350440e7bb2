// The registry of the student's writes on their way, by session: what a logout waits for, what it
// tells over the sign-in, and who hears of a refusal that lands once her session is over.
#include <functional>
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

// A write whose answer was lost stays on its way while its read-back runs: the lost answer's own end
// changes nothing, a logout waits for the read, and what the read shows settles it once. Carried
// out is no refusal; not carried out is one (counted for the logout that waits); a read that shows
// nothing is neither. Without a read-back nothing is known, and it is settled at once.
TEST_F(WritesOnTheirWayTest, ALostAnswerIsSettledByItsReadBackNeverByTheLostAnswer) {
    using Shows = WritesOnTheirWay::ReadShows;
    signIn(kHer);
    const auto session = kestrova::currentSession();
    writes.watchRefusals(session);
    std::size_t refused = 0;
    for (const Shows shows : {Shows::done, Shows::notDone, Shows::unknown}) {
        SCOPED_TRACE(static_cast<int>(shows));
        std::function<void(Shows)> readAnswers;
        int reads = 0;
        const auto id = writes.made(WriteKind::listSave, session, nullptr, [&](std::function<void(Shows)> answer) {
            ++reads;
            readAnswers = std::move(answer);
        });
        writes.left(id);
        std::vector<Shows> settled;
        writes.unknownOutcome(id, [&settled](Shows s) { settled.push_back(s); });
        writes.unknownOutcome(id, [&settled](Shows s) { settled.push_back(s); });
        writes.answered(id, true);
        bool allAnswered = false;
        writes.whenAllAnswered(session, [&allAnswered] { allAnswered = true; });
        EXPECT_FALSE(allAnswered) << "its read is on its way";
        EXPECT_EQ(writes.unanswered(session).size(), 1u) << "the program's end still sees it";
        EXPECT_EQ(writes.watchedRefusals(session), refused) << "the lost answer is no refusal";
        ASSERT_EQ(reads, 1);
        readAnswers(shows);
        readAnswers(Shows::notDone);
        EXPECT_TRUE(allAnswered);
        EXPECT_EQ(settled, std::vector<Shows>{shows}) << "settled once, by the read";
        if (shows == Shows::notDone) ++refused;
        EXPECT_EQ(writes.watchedRefusals(session), refused);
    }

    const auto unreadable = writes.made(WriteKind::change, session);
    writes.left(unreadable);
    std::optional<Shows> settled;
    writes.unknownOutcome(unreadable, [&settled](Shows s) { settled = s; });
    EXPECT_EQ(settled, Shows::unknown);
    EXPECT_FALSE(writes.hasOnTheirWay(session));
    EXPECT_EQ(writes.watchedRefusals(session), refused);
}
