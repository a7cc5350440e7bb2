// The registry of the student's writes on their way, by session: what a logout waits for, what it
// tells over the sign-in, who tells a refusal while her session goes on, and who hears of a refusal
// that lands once her session is over, and how a write whose answer was lost is settled.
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
#include "app/core/RefusalNotice.h"
#include "app/core/SessionManager.h"
#include "app/core/WritesOnTheirWay.h"
#include "monitoring/Monitoring.h"
#include "platform/dispatch/ImmediateScheduler.h"
#include "platform/dispatch/TestScheduler.h"
#include "platform/http/Request.h"
#include "platform/reactive/Fail.h"
#include "platform/reactive/Just.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Result.h"
#include "platform/ui/PresentationRule.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UIWindow.h"
#include "tests/UserProfileService/ProfileTestSupport.h"
#include "tests/support/TempHome.h"

namespace {

using kestrova::Session;
using kestrova::SessionManager;
using kestrova::WriteKind;
using kestrova::WritesOnTheirWay;

constexpr double kDay = 800000000;

// The read a write on a thing is entered with where the test reads nothing back: it finds no answer.
void unanswered(std::function<void(WritesOnTheirWay::ReadShows)> shows) { shows(WritesOnTheirWay::ReadShows::unknown); }

class WritesOnTheirWayTest : public ::testing::Test {
protected:
    WritesOnTheirWayTest() {
        useScheduler(dispatch::AnyScheduler(std::make_shared<dispatch::ImmediateScheduler>()));
        writes.setLateTeller([this](WriteKind kind) { told.push_back(kind); });
        writes.setNoticeTeller([this](const std::string& notice) { notices.push_back(notice); });
    }
    void useScheduler(dispatch::AnyScheduler scheduler) {
        environment.reset();
        kestrova::AppEnvironment value;
        value.monitoring = std::make_shared<kestrova::Monitoring>(kestrova::Monitoring::disabled());
        value.sessionManager = manager;
        // The app's date follows its clock, from a day of its own.
        value.date = [clock = scheduler] { return foundation::Date::fromTimeIntervalSinceReferenceDate(kDay + clock.now()); };
        value.scheduler = std::move(scheduler);
        environment.emplace(std::move(value));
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
    std::vector<std::string> notices;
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

// Once her session ended, a refusal is told at once only to her, signed in again. While nobody is
// signed in the sign-in may be the next student's: it is kept for her and told at her next
// sign-in, never to another student, who did not make it. Told signed in, it does not ask her to
// sign in.
TEST_F(WritesOnTheirWayTest, ARefusalAfterHerSessionEndedIsToldToHerOnly) {
    struct Case {
        const char* name;
        const char* nextStudent;  // none: nobody signs in
        bool toldAtOnce;
    };
    const std::string refused = WritesOnTheirWay::refusedSignedInKey(WriteKind::application);
    ASSERT_NE(refused, WritesOnTheirWay::refusedKey(WriteKind::application));
    for (const auto& c : {Case{"nobody signed in", nullptr, false}, Case{"she signed in again", kHer, true},
                          Case{"another student signed in", kAnother, false}}) {
        SCOPED_TRACE(c.name);
        told.clear();
        notices.clear();
        signIn(kHer);
        const auto session = kestrova::currentSession();
        const auto application = writes.made(WriteKind::application, session);
        writes.left(application);
        EXPECT_TRUE(writes.endSession(session).empty());
        logOut();
        if (c.nextStudent) signIn(c.nextStudent);
        EXPECT_FALSE(writes.hasOnTheirWay(kestrova::currentSession())) << "her write is not the next session's";
        writes.answered(application, true);
        EXPECT_EQ(told, c.toldAtOnce ? std::vector<WriteKind>{WriteKind::application} : std::vector<WriteKind>{});
        writes.tellKeptRefusals();
        EXPECT_TRUE(notices.empty()) << "told to whoever is signed in";

        if (!c.toldAtOnce) {
            signIn(kHer);
            writes.tellKeptRefusals();
            EXPECT_EQ(notices, std::vector<std::string>{refused}) << "not told at her next sign-in";
            writes.tellKeptRefusals();
            EXPECT_EQ(notices.size(), 1u) << "told again";
        }
    }
}

// While her session goes on, a refusal is told by the screen that made the write while that screen
// is up, and by the registry where she is once it is gone; never when its owner says its failure
// is not a refusal (an open outcome), and not while a logout gathers the session's refusals.
TEST_F(WritesOnTheirWayTest, ARefusalIsToldByItsScreenWhileItIsUpElseWhereSheIs) {
    struct Case {
        const char* name;
        bool screenUp;
        bool untold;
        bool logoutWaits;
        std::vector<std::string> notices;
    };
    const std::vector<std::string> once{"refused_languages_message"};
    for (const auto& c : {Case{"its screen is up", true, false, false, {}}, Case{"its screen is gone", false, false, false, once},
                          Case{"its outcome is open", false, true, false, {}},
                          Case{"a logout gathers it", false, false, true, {}}}) {
        SCOPED_TRACE(c.name);
        notices.clear();
        signIn(kHer);
        const auto session = kestrova::currentSession();
        auto screen = std::make_shared<int>(0);
        const auto id = writes.made(WriteKind::listSave, session,
                                    WritesOnTheirWay::Telling::byScreen("refused_languages_message", "Languages", "Languages", screen));
        writes.left(id);
        if (!c.screenUp) screen.reset();
        if (c.untold) writes.untold(id);
        if (c.logoutWaits) writes.watchRefusals(session);
        writes.answered(id, true);
        EXPECT_EQ(notices, c.notices);
        if (c.logoutWaits) {
            EXPECT_EQ(writes.endSession(session).refused, (std::map<WriteKind, std::size_t>{{WriteKind::listSave, 1}}));
        }
    }
    notices.clear();
    const auto accepted = writes.made(WriteKind::change, kestrova::currentSession(),
                                      WritesOnTheirWay::Telling::byScreen("refused_profile_message", "Profile", "Profile", {}));
    writes.answered(accepted, false);
    EXPECT_TRUE(notices.empty()) << "an accepted write told as refused";
}

// A kept request is one of her writes unless it says it is a read; one whose refusal comes as its
// value (an opt-in's result) counts as refused, so a logout tells it as much as a failed call.
TEST_F(WritesOnTheirWayTest, AKeptWriteIsEnteredAndARefusalCarriedInItsValueCounts) {
    signIn(kHer);
    const auto session = kestrova::currentSession();
    auto& shared = WritesOnTheirWay::shared();
    shared.watchRefusals(session);
    using Outcome = reactive::Result<int, std::string>;
    const auto write = kestrova::KeptAs::write(WriteKind::change);
    kestrova::keepUntilDone(reactive::Just<Outcome>(Outcome::failure("refused")).eraseToAnyPublisher(), nullptr, nullptr, write);
    kestrova::keepUntilDone(reactive::Just<Outcome>(Outcome::success(1)).eraseToAnyPublisher(), nullptr, nullptr, write);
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
        kestrova::keepUntilDone(answer.eraseToAnyPublisher(), [&screenHeard](const Outcome&) { screenHeard = true; }, nullptr,
                                kestrova::KeptAs::write(WriteKind::change));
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

// A notice that cannot be shown now (the expired session's question, which nothing may cover, is
// up) waits and comes right after its answer; notices of one text fold into one while one is up or
// waits: three refusals of her languages, one notice to answer.
TEST_F(WritesOnTheirWayTest, NoticesWaitForAQuestionNothingMayCoverAndFoldByText) {
    const auto window = ui::UIWindow::make();
    const auto root = std::make_shared<ui::UIViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    const auto top = [&root] { return std::dynamic_pointer_cast<ui::UIAlertController>(ui::topMostPresenter(*root)); };
    const auto answer = [&top] {
        const auto alert = top();
        ASSERT_TRUE(alert);
        ASSERT_TRUE(alert->select(alert->actions().front()));
    };
    const auto expired = ui::UIAlertController::make("", "expired_session_message");
    expired->outlivesScreens = true;
    expired->addAction(ui::UIAlertAction::make("OK", ui::UIAlertAction::Style::defaultStyle, nullptr));
    ASSERT_TRUE(ui::presentOverTopMost(*root, expired, false));

    for (int refusal = 0; refusal < 3; ++refusal) {
        kestrova::showNoticeWhereSheIs("refused_languages_message", "AddLanguageViewModel");
    }
    kestrova::showNoticeWhereSheIs("refused_goal_message", "SegmentationChoiceViewModel");
    EXPECT_EQ(top(), expired) << "shown over the question nothing may cover";

    answer();
    ASSERT_TRUE(top());
    EXPECT_EQ(top()->message, "refused_languages_message") << "lost once the question was answered";
    kestrova::showNoticeWhereSheIs("refused_languages_message", "AddLanguageViewModel");
    answer();
    ASSERT_TRUE(top());
    EXPECT_EQ(top()->message, "refused_goal_message");
    answer();
    EXPECT_EQ(top(), nullptr) << "a notice of one text was shown twice";
    window->setRootViewController(nullptr);
}

// Notices of one text fold into one; one that tells of a change says so of several once a second
// folds into it, whether it was up or waiting for a question's answer. One with no words for several
// stays as it was.
TEST_F(WritesOnTheirWayTest, NoticesThatFoldSayHowManyTheyTell) {
    const auto window = ui::UIWindow::make();
    const auto root = std::make_shared<ui::UIViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    const auto top = [&root] { return std::dynamic_pointer_cast<ui::UIAlertController>(ui::topMostPresenter(*root)); };
    const auto answer = [&top] {
        const auto alert = top();
        ASSERT_TRUE(alert);
        ASSERT_TRUE(alert->select(alert->actions().front()));
    };
    const std::string lostSave = WritesOnTheirWay::maybeNotSavedKey(WriteKind::jobAction, false);
    kestrova::showNoticeWhereSheIs(lostSave, "JobAdSaveManager");
    ASSERT_TRUE(top());
    EXPECT_EQ(top()->message, lostSave) << "one lost save";
    kestrova::showNoticeWhereSheIs(lostSave, "JobAdSaveManager");
    EXPECT_EQ(top()->message, "job_actions_may_not_be_saved_several_message") << "two lost saves told as one";
    answer();
    kestrova::showNoticeWhereSheIs(lostSave, "JobAdSaveManager");
    ASSERT_TRUE(top());
    EXPECT_EQ(top()->message, lostSave) << "a new notice tells one";
    answer();
    // Refusals told where she is, once their screens are gone, fold into the words for several too.
    for (const auto& [one, several] :
         std::vector<std::pair<std::string, std::string>>{
             {"refused_job_save_message", "refused_job_save_several_message"},
             {"refused_shortlist_answer_message", "refused_shortlist_answer_several_message"},
             {"refused_experience_message", "refused_experience_several_message"},
             {"refused_experience_deletion_message", "refused_experience_deletion_several_message"}}) {
        kestrova::showNoticeWhereSheIs(one, "WritesOnTheirWay");
        kestrova::showNoticeWhereSheIs(one, "WritesOnTheirWay");
        ASSERT_TRUE(top());
        EXPECT_EQ(top()->message, several);
        answer();
    }

    const auto expired = ui::UIAlertController::make("", "expired_session_message");
    expired->outlivesScreens = true;
    expired->addAction(ui::UIAlertAction::make("OK", ui::UIAlertAction::Style::defaultStyle, nullptr));
    ASSERT_TRUE(ui::presentOverTopMost(*root, expired, false));
    const std::string lostProfile = WritesOnTheirWay::maybeNotSavedKey(WriteKind::profile, true);
    for (int lost = 0; lost < 3; ++lost) kestrova::showNoticeWhereSheIs(lostProfile, "EditProfileViewModel");
    kestrova::showNoticeWhereSheIs("refused_goal_message", "SegmentationChoiceViewModel");
    kestrova::showNoticeWhereSheIs("refused_goal_message", "SegmentationChoiceViewModel");
    answer();
    ASSERT_TRUE(top());
    EXPECT_EQ(top()->message, "profile_changes_may_not_be_saved_after_read_several_message") << "the waiting one counted";
    answer();
    ASSERT_TRUE(top());
    EXPECT_EQ(top()->message, "refused_goal_message");
    answer();
    EXPECT_EQ(top(), nullptr);
    window->setRootViewController(nullptr);
}

// A list save's notices name the list she changed, her languages or her criteria: not sent before a
// logout, refused while it waited, refused once her session ended, and not made in two rounds. Saves
// of both lists are told in the words for both.
TEST_F(WritesOnTheirWayTest, AListSavesNoticesNameTheListSheChanged) {
    auto clock = std::make_shared<dispatch::TestScheduler>();
    useScheduler(dispatch::AnyScheduler(clock));
    writes.setLateTeller(nullptr);
    using Kind = kestrova::KeptRecord::Kind;
    const auto listSave = [&](Kind list) {
        const auto id = writes.made(WriteKind::listSave, kestrova::currentSession());
        writes.keepAtTheEnd(id, [list] { return std::optional(kestrova::KeptRecord{list, {}}); });
        return id;
    };
    struct Case {
        const char* name;
        std::vector<Kind> lists;
        const char* notSent;
        const char* refused;
        // Each refusal once her session ended names its own list.
        std::vector<std::string> refusedSignedIn;
    };
    for (const auto& c : {Case{"her languages", {Kind::languages}, "profile_languages_not_sent_message",
                               "profile_languages_refused_message", {"profile_languages_refused_signed_in_message"}},
                          Case{"her criteria", {Kind::searchCriteria}, "profile_criteria_not_sent_message",
                               "profile_criteria_refused_message", {"profile_criteria_refused_signed_in_message"}},
                          Case{"both", {Kind::languages, Kind::searchCriteria}, "profile_lists_not_sent_message",
                               "profile_lists_refused_message",
                               {"profile_languages_refused_signed_in_message", "profile_criteria_refused_signed_in_message"}}}) {
        SCOPED_TRACE(c.name);
        notices.clear();
        signIn(kHer);
        const auto session = kestrova::currentSession();
        std::vector<WritesOnTheirWay::Id> refused, late;
        for (const auto list : c.lists) {
            listSave(list);  // never leaves
            refused.push_back(listSave(list));
            late.push_back(listSave(list));
            writes.left(refused.back());
            writes.left(late.back());
        }
        writes.watchRefusals(session);
        for (const auto id : refused) writes.answered(id, true);
        const auto untold = writes.endSession(session);
        EXPECT_EQ(std::string(untold.notSentKeyOf(WriteKind::listSave)), c.notSent);
        EXPECT_EQ(std::string(untold.refusedKeyOf(WriteKind::listSave)), c.refused);
        logOut();
        signIn(kHer);
        for (const auto id : late) writes.answered(id, true);
        EXPECT_EQ(notices, c.refusedSignedIn) << "refused once her session ended, told signed in";
    }

    notices.clear();
    int remade = 0;
    std::function<void()> make = [&] {
        const auto id = listSave(Kind::searchCriteria);
        writes.onThing(id, "search criteria", unanswered);
        WritesOnTheirWay::LastChange change{[](std::function<void(WritesOnTheirWay::ReadShows)> shows) {
                                                shows(WritesOnTheirWay::ReadShows::notDone);
                                            },
                                            [&] {
                                                ++remade;
                                                make();
                                            },
                                            kestrova::KeptRecord{Kind::searchCriteria, {}}};
        writes.lastChangeIs(id, change);
        writes.left(id);
        writes.mayLandLate(id, clock->now());
        writes.unknownOutcome(id);
        writes.triesEnded(id);
    };
    make();
    for (int round = 0; round < 3; ++round) clock->advance(2 * http::kDefaultTimeoutInterval);
    EXPECT_EQ(remade, 2);
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back(), "profile_criteria_not_made_message");
}

// A refusal whose screen is still up is that screen's to tell, unless the expired session's question
// is over it: the screen's telling would go unseen, under the question and then with the screen, so
// the registry tells it (its notice waits for the answer), whichever screen made the write.
TEST_F(WritesOnTheirWayTest, ARefusalUnderTheExpiredSessionQuestionIsToldOnceItIsAnswered) {
    const auto window = ui::UIWindow::make();
    const auto root = std::make_shared<ui::UIViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    signIn(kHer);
    const auto session = kestrova::currentSession();
    for (const bool questionUp : {false, true}) {
        SCOPED_TRACE(questionUp ? "under the question" : "no question");
        notices.clear();
        std::shared_ptr<ui::UIAlertController> expired;
        if (questionUp) {
            expired = ui::UIAlertController::make("", "expired_session_message");
            expired->outlivesScreens = true;
            expired->addAction(ui::UIAlertAction::make("OK", ui::UIAlertAction::Style::defaultStyle, nullptr));
            ASSERT_TRUE(ui::presentOverTopMost(*root, expired, false));
        }
        const auto id = writes.made(WriteKind::jobAction, session,
                                    WritesOnTheirWay::Telling{"refused_job_save_message", "JobDetailsViewModel", "Save",
                                                              [] { return true; }});
        writes.left(id);
        writes.answered(id, true);
        EXPECT_EQ(notices, questionUp ? std::vector<std::string>{"refused_job_save_message"} : std::vector<std::string>{});
        if (expired) {
            ASSERT_TRUE(expired->select(expired->actions().front()));
        }
    }
    window->setRootViewController(nullptr);
}

// A refusal whose words its owner learns from the answer (an opt-in's school lock, an application
// the platform holds already) is told through `tellRefused` once its screen is gone; while a logout
// waits for her writes, the logout's notice over the sign-in counts it with its entry already, so
// nothing is shown where she is.
TEST_F(WritesOnTheirWayTest, ARefusalItsOwnerTellsDuringALogoutIsLeftToTheLogoutsNotice) {
    signIn(kHer);
    const auto session = kestrova::currentSession();
    const auto telling = WritesOnTheirWay::Telling::byScreen("refused_shortlist_optin_message", "ShortlistOptionViewModel",
                                                             "Shortlist choice", {});
    for (const bool logoutWaits : {false, true}) {
        SCOPED_TRACE(logoutWaits ? "a logout waits" : "her session goes on");
        notices.clear();
        if (logoutWaits) writes.watchRefusals(session);
        writes.tellRefused(telling, session);
        EXPECT_EQ(notices, logoutWaits ? std::vector<std::string>{} : std::vector<std::string>{"refused_shortlist_optin_message"});
    }
    writes.endSession(session);
}

}  // namespace

// A write whose answer was lost stays on its way while its read-back runs: the lost answer's own end
// changes nothing, a logout waits for the read, and what the read shows settles it once. Carried
// out ends it; anything else is kept with its outcome unknown, never a refusal. Without a read-back
// nothing is known, and it is kept so at once.
TEST_F(WritesOnTheirWayTest, ALostAnswerIsSettledByItsReadBackNeverByTheLostAnswer) {
    using Shows = WritesOnTheirWay::ReadShows;
    signIn(kHer);
    const auto session = kestrova::currentSession();
    // What each read shows, and what settles the write: only a read that shows it done ends it; one
    // that does not show it may have come before the server acted, and is no refusal.
    // Her notice says a read was made only when one answered (and did not show it).
    struct Case {
        Shows shows;
        bool settledDone;
        bool keptForTheEnd;
        const char* notice;
    };
    for (const auto& c : {Case{Shows::done, true, false, nullptr},
                          Case{Shows::notDone, false, true, "profile_lists_may_not_be_saved_after_read_message"},
                          Case{Shows::unknown, false, true, "profile_lists_may_not_be_saved_message"}}) {
        SCOPED_TRACE(static_cast<int>(c.shows));
        notices.clear();
        std::function<void(Shows)> readAnswers;
        int reads = 0;
        const auto id = writes.made(WriteKind::listSave, session, nullptr, [&](std::function<void(Shows)> answer) {
            ++reads;
            readAnswers = std::move(answer);
        });
        writes.left(id);
        std::vector<bool> settled;
        writes.unknownOutcome(id, [&settled](bool done) { settled.push_back(done); });
        writes.unknownOutcome(id, [&settled](bool done) { settled.push_back(done); });
        writes.answered(id, true);
        bool allAnswered = false;
        writes.whenAllAnswered(session, [&allAnswered] { allAnswered = true; });
        EXPECT_FALSE(allAnswered) << "its read is on its way";
        EXPECT_EQ(writes.unanswered(session).size(), 1u) << "the program's end still sees it";
        ASSERT_EQ(reads, 1);
        readAnswers(c.shows);
        readAnswers(Shows::notDone);
        EXPECT_TRUE(allAnswered) << "nothing more will answer it: a logout does not wait";
        EXPECT_EQ(settled, std::vector<bool>{c.settledDone}) << "settled once, by the read";
        const auto kept = writes.unanswered(session);
        EXPECT_EQ(kept.size(), c.keptForTheEnd ? 1u : 0u) << "a quit keeps what no answer settled";
        if (c.keptForTheEnd) {
            EXPECT_TRUE(kept.front().left);
            EXPECT_EQ(notices, std::vector<std::string>{c.notice});
            writes.dropped(id);
        } else {
            EXPECT_TRUE(notices.empty());
        }
        EXPECT_TRUE(told.empty()) << "never told as refused";
    }

    notices.clear();
    const auto unreadable = writes.made(WriteKind::change, session);
    writes.left(unreadable);
    std::optional<bool> settled;
    writes.unknownOutcome(unreadable, [&settled](bool done) { settled = done; });
    EXPECT_EQ(settled, false) << "not done: its outcome stays unknown";
    EXPECT_FALSE(writes.hasOnTheirWay(session));
    EXPECT_EQ(notices, std::vector<std::string>{WritesOnTheirWay::maybeNotSavedKey()});
    // Her session ends with it still unknown: she was told, and it goes with the session.
    EXPECT_TRUE(writes.endSession(session).empty());
    EXPECT_TRUE(writes.unanswered(session).empty());
}

// Her screen reads the thing while the lost write's own read-back is still out, and that newer read
// shows it done: the older read-back, asked before the server acted, then answers that it does not
// show it. The write is settled done, with nothing told of it, not kept unknown until its window.
TEST_F(WritesOnTheirWayTest, AWriteShownDoneByANewerReadWhileItsReadBackIsOutIsSettledDone) {
    using Shows = WritesOnTheirWay::ReadShows;
    signIn(kHer);
    const auto session = kestrova::currentSession();
    std::function<void(Shows)> readBackAnswers;
    const auto id = writes.made(WriteKind::change, session, nullptr,
                                [&](std::function<void(Shows)> answer) { readBackAnswers = std::move(answer); });
    writes.left(id);
    std::vector<bool> settled;
    writes.unknownOutcome(id, [&settled](bool done) { settled.push_back(done); });
    ASSERT_TRUE(readBackAnswers);
    writes.answered(id, false);
    EXPECT_TRUE(writes.hasOnTheirWay(session)) << "its read-back is on its way still";
    readBackAnswers(Shows::notDone);
    EXPECT_EQ(settled, std::vector<bool>{true});
    EXPECT_TRUE(writes.unanswered(session).empty()) << "a quit keeps nothing of it";
    EXPECT_FALSE(writes.hasOnTheirWay(session));
    EXPECT_TRUE(notices.empty()) << "she is not told it may not have been saved";
    EXPECT_TRUE(told.empty());
}

// The logout's wait is a waiter that ends the session, and so erases the entry whose outcome it
// waited for: the registry reads nothing of that entry after telling its waiters. She was not told
// before her session ended, so she hears it once, at her next sign-in, never over the sign-in the
// next student may use; likewise when the logout waited for other writes too.
TEST_F(WritesOnTheirWayTest, ALogoutThatEndsTheSessionWhileAnUnknownOutcomeIsKeptReadsNothingFreed) {
    signIn(kHer);
    const auto session = kestrova::currentSession();
    const auto id = writes.made(WriteKind::listSave, session);
    writes.left(id);
    writes.watchRefusals(session);
    bool loggedOut = false;
    writes.whenAllAnswered(session, [&] {
        writes.endSession(session);
        logOut();
        loggedOut = true;
    });
    writes.unknownOutcome(id);
    EXPECT_TRUE(loggedOut);
    EXPECT_TRUE(writes.unanswered(session).empty());
    EXPECT_TRUE(notices.empty()) << "told over the sign-in";
    EXPECT_TRUE(told.empty()) << "never told as refused";
    const auto notice = WritesOnTheirWay::maybeNotSavedKey(WriteKind::listSave, false);
    signIn(kHer);
    writes.tellKeptRefusals();
    EXPECT_EQ(notices, std::vector<std::string>{notice});

    // The logout still waits for another write when this one's tries run out: nothing is told
    // while it waits, and the session's end keeps it for her.
    notices.clear();
    const auto again = kestrova::currentSession();
    const auto lost = writes.made(WriteKind::listSave, again);
    const auto held = writes.made(WriteKind::jobAction, again);
    writes.left(lost);
    writes.left(held);
    writes.watchRefusals(again);
    writes.unknownOutcome(lost);
    EXPECT_TRUE(notices.empty());
    writes.answered(held, false);
    writes.endSession(again);
    logOut();
    EXPECT_TRUE(notices.empty());
    signIn(kHer);
    writes.tellKeptRefusals();
    EXPECT_EQ(notices, std::vector<std::string>{notice});
}

// An unknown outcome of a session that has ended is told to her alone, as a write that may not have
// been saved: never as a refusal, and never over the next student's session.
TEST_F(WritesOnTheirWayTest, AnUnknownOutcomeAfterHerSessionEndedIsToldHerAsPerhapsNotSaved) {
    signIn(kHer);
    const auto hers = kestrova::currentSession();
    const auto id = writes.made(WriteKind::jobAction, hers);
    writes.left(id);
    writes.endSession(hers);
    signIn(kAnother);
    notices.clear();
    writes.unknownOutcome(id);
    EXPECT_TRUE(notices.empty()) << "not over another student's session";
    EXPECT_TRUE(told.empty()) << "not a refusal";
    EXPECT_TRUE(writes.unansweredElsewhere(kestrova::currentSession()).empty());
    signIn(kHer);
    writes.tellKeptRefusals();
    EXPECT_EQ(notices, std::vector<std::string>{"job_actions_may_not_be_saved_message"});
}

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

namespace {

// Writes on one thing of hers leave in the order she made them, whoever made them: one leaves once
// every one made before it on the thing has ended (its tries over, or dropped); another thing, or
// another session's write on it, holds nothing back. A screen asks what is on its way.
TEST_F(WritesOnTheirWayTest, AWriteOnAThingLeavesOnceEveryEarlierOneOfHerSessionOnItEnded) {
    signIn(kHer);
    std::vector<std::string> left;
    const auto make = [&](const std::string& thing, const std::string& note) {
        const auto id = writes.made(WriteKind::change, kestrova::currentSession());
        writes.onThing(id, thing, unanswered, note);
        writes.whenItsTurn(id, [&left, note] { left.push_back(note); });
        return id;
    };
    const auto first = make("goal", "first");
    const auto second = make("goal", "second");
    const auto third = make("goal", "third");
    make("resume", "upload");
    EXPECT_EQ(left, (std::vector<std::string>{"first", "upload"})) << "another thing waits for nothing";
    EXPECT_EQ(writes.onItsWay("goal"), std::optional<std::string>("third")) << "the last one made";
    bool free = false;
    writes.followThing("goal", std::make_shared<int>(0), [](bool) {});  // an owner gone: told nothing
    auto owner = std::make_shared<int>(0);
    std::vector<bool> shown;
    writes.followThing("goal", owner, [&](bool onItsWay) { shown.push_back(onItsWay); });
    writes.whenThingFree("goal", [&] { free = true; });

    writes.triesEnded(first);
    EXPECT_EQ(left.back(), "second");
    writes.dropped(second);
    EXPECT_EQ(left.back(), "third") << "a write that goes without an answer lets the next one go";
    EXPECT_FALSE(free);
    writes.answered(third, false);
    EXPECT_TRUE(free);
    EXPECT_EQ(shown, (std::vector<bool>{true, false}));
    EXPECT_FALSE(writes.onItsWay("goal"));

    // Her write still being tried when another student signs in holds nothing of his back.
    const auto hers = make("goal", "hers");
    logOut();
    signIn(kAnother);
    make("goal", "his");
    EXPECT_EQ(left.back(), "his");
    writes.dropped(hers);
}

// A write on a thing entered without the read of what it asks could never have a lost answer read
// back: a debug build stops at the call, naming the thing, whether the registry or a kept request
// is given it. An optimised build lets it go on in its turn on the thing.
TEST_F(WritesOnTheirWayTest, AWriteOnAThingEnteredWithoutItsReadIsCaught) {
    signIn(kHer);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto unread = writes.made(WriteKind::change, kestrova::currentSession());
    EXPECT_DEBUG_DEATH(writes.onThing(unread, kestrova::kGoalThing, nullptr), "a write on goal was entered without its read");
#ifndef NDEBUG
    EXPECT_DEATH((void)kestrova::KeptAs::entered(unread).on(kestrova::kOptinThing, nullptr), "a write on optin was entered without its read");
#endif
    // A note set apart from the read needs none.
    writes.onThing(unread, kestrova::kGoalThing, unanswered);
    writes.setNote(unread, "explore");
    EXPECT_EQ(writes.onItsWay(kestrova::kGoalThing), std::optional<std::string>("explore"));
#ifdef NDEBUG
    const auto next = writes.made(WriteKind::change, kestrova::currentSession());
    writes.onThing(next, kestrova::kGoalThing, unanswered);
    bool left = false;
    writes.whenItsTurn(next, [&] { left = true; });
    EXPECT_FALSE(left) << "the write entered without its read still holds its turn";
    writes.triesEnded(unread);
    EXPECT_TRUE(left);
    writes.dropped(next);
#endif
    writes.dropped(unread);
}

// A try whose answer was lost may still land until two time-outs after it left: then, on the
// environment's clock, her last change is read back and made again when the server holds another;
// never while a write on the thing is on its way (its end is checked instead), never for a session
// that has ended.
TEST_F(WritesOnTheirWayTest, AThingIsReadAgainOnceALostTryCanNoLongerLandAndHerLastChangeMadeAgain) {
    auto clock = std::make_shared<dispatch::TestScheduler>();
    useScheduler(dispatch::AnyScheduler(clock));
    signIn(kHer);
    int reads = 0, remade = 0;
    bool serverHoldsIt = false;
    std::optional<WritesOnTheirWay::Id> remadeEntry;
    const auto change = [&] {
        return WritesOnTheirWay::LastChange{[&](std::function<void(WritesOnTheirWay::ReadShows)> shows) {
                                                ++reads;
                                                shows(serverHoldsIt ? WritesOnTheirWay::ReadShows::done
                                                                    : WritesOnTheirWay::ReadShows::notDone);
                                            },
                                            [&] {
                                                ++remade;
                                                remadeEntry = writes.made(WriteKind::listSave, kestrova::currentSession());
                                                writes.left(*remadeEntry);
                                            }};
    };
    const double window = 2 * http::kDefaultTimeoutInterval;

    writes.mayLandLate("languages", kestrova::currentSession(), clock->now());
    writes.lastAnswered("languages", change());
    clock->advance(window - 1);
    EXPECT_EQ(reads, 0) << "the lost try may still land";
    clock->advance(1);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(remade, 1) << "the server held an earlier change";
    // Made again, it loses every answer too: she was told of her change once, and hears no more.
    ASSERT_TRUE(remadeEntry);
    writes.unknownOutcome(*remadeEntry);
    EXPECT_TRUE(notices.empty()) << "a second notice for one change";
    writes.dropped(*remadeEntry);

    serverHoldsIt = true;
    writes.mayLandLate("languages", kestrova::currentSession(), clock->now());
    writes.lastAnswered("languages", change());
    const auto onItsWay = writes.made(WriteKind::listSave, kestrova::currentSession());
    writes.onThing(onItsWay, "languages", unanswered);
    clock->advance(window);
    EXPECT_EQ(reads, 1) << "a write on its way has the last word";
    writes.answered(onItsWay, false);
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(remade, 1) << "the server holds her last change";

    serverHoldsIt = false;
    writes.mayLandLate("languages", kestrova::currentSession(), clock->now());
    writes.lastAnswered("languages", change());
    logOut();
    clock->advance(window);
    EXPECT_EQ(reads, 2) << "nothing is read or made again for an ended session";
}

// Her last change is not what the server holds once a lost try can no longer land: made again only
// when the server holds what a lost try of hers asked. A change made since elsewhere (the share
// extension, another device) is as new as hers, and stays.
TEST_F(WritesOnTheirWayTest, AThingChangedElsewhereSinceALostTryIsLeftAsTheServerHoldsIt) {
    auto clock = std::make_shared<dispatch::TestScheduler>();
    useScheduler(dispatch::AnyScheduler(clock));
    signIn(kHer);
    using ReadShows = WritesOnTheirWay::ReadShows;
    // The server holds neither her last change nor, unless said, her lost try's.
    bool lostTryLanded = false;
    int lostReads = 0, remade = 0;
    const auto lost = [&](std::function<void(ReadShows)> shows) {
        ++lostReads;
        shows(lostTryLanded ? ReadShows::done : ReadShows::notDone);
    };
    const WritesOnTheirWay::LastChange last{[](std::function<void(ReadShows)> shows) { shows(ReadShows::notDone); },
                                            [&] { ++remade; }};
    const double window = 2 * http::kDefaultTimeoutInterval;

    writes.mayLandLate("resume", kestrova::currentSession(), clock->now(), lost);
    writes.lastAnswered("resume", last);
    clock->advance(window);
    EXPECT_EQ(lostReads, 1);
    EXPECT_EQ(remade, 0) << "a change made elsewhere since was undone";

    lostTryLanded = true;
    writes.mayLandLate("resume", kestrova::currentSession(), clock->now(), lost);
    writes.lastAnswered("resume", last);
    clock->advance(window);
    EXPECT_EQ(remade, 1) << "her lost try landed late: her last change is made again";

    // A lost try that says nothing of what it asked (a toggle) counts as landed.
    lostTryLanded = false;
    writes.mayLandLate("resume", kestrova::currentSession(), clock->now(), lost);
    writes.mayLandLate("resume", kestrova::currentSession(), clock->now());
    writes.lastAnswered("resume", last);
    clock->advance(window);
    EXPECT_EQ(remade, 2);
}

// The window a lost try leaves open ends two time-outs after the try left and at least one after
// its loss was seen, whichever is later; a later lost try extends it.
TEST_F(WritesOnTheirWayTest, ALostTryKeepsItsThingUnsettledTwoTimeOutsAfterItLeftAndOneAfterItsLoss) {
    auto clock = std::make_shared<dispatch::TestScheduler>();
    useScheduler(dispatch::AnyScheduler(clock));
    signIn(kHer);
    const double timeOut = http::kDefaultTimeoutInterval;
    struct Try {
        double leftAt;
        double lossSeenAt;
    };
    struct Case {
        const char* name;
        std::vector<Try> tries;  // on a clock from the first's departure
        double windowEndsAt;
    };
    const std::vector<Case> cases{
        {"a cut at once", {{0, 0}}, 2 * timeOut},
        {"a time-out", {{0, timeOut}}, 2 * timeOut},
        {"an answer lost long after it left", {{0, 1.5 * timeOut}}, 2.5 * timeOut},
        {"a cut, then its resend's", {{0, 0}, {0.5 * timeOut, 0.5 * timeOut}}, 2.5 * timeOut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int reads = 0;
        const double start = clock->now();
        for (const auto& lost : c.tries) {
            clock->advance(start + lost.lossSeenAt - clock->now());
            writes.mayLandLate("goal", kestrova::currentSession(), start + lost.leftAt);
        }
        writes.lastAnswered("goal", {[&](std::function<void(WritesOnTheirWay::ReadShows)> shows) {
                                         ++reads;
                                         shows(WritesOnTheirWay::ReadShows::done);
                                     },
                                     nullptr});
        clock->advance(start + c.windowEndsAt - clock->now() - 0.5);
        EXPECT_EQ(reads, 0) << "read before the window ended";
        clock->advance(0.5);
        EXPECT_EQ(reads, 1) << "not read once the window ended";
        clock->advance(3 * timeOut);
        EXPECT_EQ(reads, 1);
    }
}

// Her last change on a thing is the last write of her session on it to end, however it ended but
// refused: answered, read back, or still unknown. Its own lost tries asked what she wants; only
// those of an earlier write can undo it, and then it is made again.
TEST_F(WritesOnTheirWayTest, HerLastChangeHoldsHoweverItWasSettledAndIsMadeAgainOverAnEarlierOnesLateTry) {
    auto clock = std::make_shared<dispatch::TestScheduler>();
    useScheduler(dispatch::AnyScheduler(clock));
    signIn(kHer);
    using ReadShows = WritesOnTheirWay::ReadShows;
    enum class Ends { answered, readBackDone, unknownUnread, unknownAfterARead, refused };
    struct Case {
        const char* name;
        Ends next;
        // What the server holds once the window ends: her first change, or her next.
        std::string serverHolds;
        // The change made again then: none, the first or the next.
        std::string madeAgain;
    };
    const std::vector<Case> cases{
        {"answered, held", Ends::answered, "next", ""},
        {"answered, the first's late try landed since", Ends::answered, "first", "next"},
        {"read back done, held", Ends::readBackDone, "next", ""},
        {"unknown, never read, every try carried out", Ends::unknownUnread, "next", ""},
        {"unknown after a read that came before the server acted", Ends::unknownAfterARead, "next", ""},
        {"unknown, the first's late try landed after hers", Ends::unknownUnread, "first", "next"},
        {"refused after a lost try that landed: the first stays her last", Ends::refused, "next", "first"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string server = "first";
        std::vector<std::string> madeAgain;
        const auto holding = [&](std::string change) {
            return [&server, change](std::function<void(ReadShows)> shows) { shows(server == change ? ReadShows::done : ReadShows::notDone); };
        };
        const auto write = [&](const std::string& change, WritesOnTheirWay::ReadBack readBack) {
            const auto id = writes.made(WriteKind::profile, kestrova::currentSession(), nullptr, std::move(readBack));
            writes.onThing(id, "goal", holding(change));
            writes.lastChangeIs(id, {holding(change), [&madeAgain, change] { madeAgain.push_back(change); }});
            writes.left(id);
            return id;
        };
        // Her first change: its first try is cut, its resend answered.
        const auto first = write("first", holding("first"));
        writes.mayLandLate(first, clock->now(), holding("first"));
        writes.answered(first, false);
        clock->advance(5);
        // Her next: every try cut but carried out (or, refused, its resend refused).
        const auto next = write("next", c.next == Ends::unknownUnread ? WritesOnTheirWay::ReadBack{} : holding("next"));
        writes.mayLandLate(next, clock->now(), holding("next"));
        server = "next";
        switch (c.next) {
            case Ends::answered: writes.answered(next, false); break;
            case Ends::readBackDone: writes.unknownOutcome(next); break;
            case Ends::unknownUnread: writes.unknownOutcome(next); break;
            case Ends::unknownAfterARead:
                server = "first";
                writes.unknownOutcome(next);
                server = "next";
                break;
            case Ends::refused: writes.answered(next, true); break;
        }
        server = c.serverHolds;
        clock->advance(2 * http::kDefaultTimeoutInterval);
        EXPECT_EQ(madeAgain, c.madeAgain.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.madeAgain});
        writes.dropped(next);
    }
}

// A slow server: her first change's try times out, its resend is still out when the window of the
// first try ends, and her next change waits for it. The resend times out too (it moved the window
// on), her next change is answered, and the resend lands after that, inside the window it moved:
// the thing is checked at that window's end, never before, and her next change made again.
TEST_F(WritesOnTheirWayTest, ALateResendInsideTheWindowItMovedIsUndoneAtThatWindowsEnd) {
    auto clock = std::make_shared<dispatch::TestScheduler>();
    useScheduler(dispatch::AnyScheduler(clock));
    signIn(kHer);
    using ReadShows = WritesOnTheirWay::ReadShows;
    const double timeOut = http::kDefaultTimeoutInterval;
    std::string server = "before";
    int remade = 0;
    const auto holding = [&](std::string change) {
        return [&server, change](std::function<void(ReadShows)> shows) { shows(server == change ? ReadShows::done : ReadShows::notDone); };
    };
    const auto write = [&](const std::string& change) {
        const auto id = writes.made(WriteKind::listSave, kestrova::currentSession());
        writes.onThing(id, "languages", holding(change));
        writes.lastChangeIs(id, {holding(change), [&, change] {
                                     ++remade;
                                     server = change;
                                 }});
        return id;
    };
    const auto first = write("first");
    writes.left(first);
    clock->advance(timeOut);
    writes.mayLandLate(first, 0, holding("first"));
    clock->advance(0.5);  // its resend leaves
    const auto next = write("next");
    bool nextLeft = false;
    writes.whenItsTurn(next, [&] { nextLeft = true; });
    clock->advance(2 * timeOut - clock->now());
    EXPECT_FALSE(nextLeft) << "her next change waits for the resend";
    clock->advance(0.5);  // the resend times out
    writes.mayLandLate(first, timeOut + 0.5, holding("first"));
    writes.unknownOutcome(first);
    writes.triesEnded(first);
    ASSERT_TRUE(nextLeft);
    writes.left(next);
    server = "next";
    writes.answered(next, false);
    EXPECT_TRUE(writes.view("languages").unsettled) << "the resend may still land";
    clock->advance(20);
    server = "first";  // the resend, carried out 80 s after it arrived
    clock->advance(3 * timeOut + 0.5 - clock->now() - 1);
    EXPECT_EQ(remade, 0) << "checked before the window's end";
    clock->advance(1);
    EXPECT_EQ(remade, 1);
    EXPECT_EQ(server, "next") << "the server ends with her last change";
    EXPECT_FALSE(writes.view("languages").unsettled);
}

// Her last change's every try was lost and the server does not hold it: made again, with its own
// tries and window; made again once more when those are lost too; then she is told plainly that
// it was not made, and its owner hears that the server's state stands.
TEST_F(WritesOnTheirWayTest, HerLastChangeNeverAnsweredIsMadeAgainTwiceThenToldNotMade) {
    auto clock = std::make_shared<dispatch::TestScheduler>();
    useScheduler(dispatch::AnyScheduler(clock));
    signIn(kHer);
    using ReadShows = WritesOnTheirWay::ReadShows;
    int remade = 0, reads = 0;
    std::vector<bool> settled;
    std::optional<WritesOnTheirWay::Id> current;
    std::function<void()> make;
    make = [&] {
        current = writes.made(WriteKind::jobAlert, kestrova::currentSession());
        writes.onThing(*current, kestrova::kJobAlertThing, unanswered);
        WritesOnTheirWay::LastChange change{[&](std::function<void(ReadShows)> shows) {
                                                ++reads;
                                                shows(ReadShows::notDone);
                                            },
                                            [&] {
                                                ++remade;
                                                make();
                                            }};
        change.settled = [&](bool hers) { settled.push_back(hers); };
        writes.lastChangeIs(*current, change);
        writes.left(*current);
        // Every try lost before the server acted.
        writes.mayLandLate(*current, clock->now());
        writes.unknownOutcome(*current);
        writes.triesEnded(*current);
    };
    make();
    const auto told = notices;
    ASSERT_EQ(told.size(), 1u) << "told once that it may not have been saved";
    for (int round = 1; round <= 2; ++round) {
        clock->advance(2 * http::kDefaultTimeoutInterval);
        EXPECT_EQ(remade, round);
        EXPECT_TRUE(writes.view(kestrova::kJobAlertThing).unsettled);
        EXPECT_EQ(notices, told) << "made again quietly";
    }
    clock->advance(2 * http::kDefaultTimeoutInterval);
    EXPECT_EQ(remade, 2);
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(settled, std::vector<bool>{false}) << "the server's state stands";
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices.back(), WritesOnTheirWay::notMadeKey(WriteKind::jobAlert));
    EXPECT_FALSE(writes.view(kestrova::kJobAlertThing).unsettled);
    EXPECT_TRUE(writes.unanswered(kestrova::currentSession()).empty()) << "nothing left to carry";
}

// A write on a thing whose outcome is unknown may have been carried out, or may still be: its
// screens show her change on its way until it ends, even where no lost try of it was recorded.
TEST_F(WritesOnTheirWayTest, AThingIsUnsettledWhileAWriteOnItHasAnUnknownOutcome) {
    signIn(kHer);
    const auto id = writes.made(WriteKind::profile, kestrova::currentSession());
    writes.onThing(id, kestrova::kProfileThing, unanswered);
    writes.left(id);
    EXPECT_TRUE(writes.view(kestrova::kProfileThing).unsettled) << "being tried";
    writes.unknownOutcome(id);
    writes.triesEnded(id);
    ASSERT_EQ(writes.unanswered(kestrova::currentSession()).size(), 1u) << "kept with its outcome unknown";
    EXPECT_TRUE(writes.view(kestrova::kProfileThing).unsettled) << "its outcome is unknown";
    writes.dropped(id);
    EXPECT_FALSE(writes.view(kestrova::kProfileThing).unsettled);
}

// The one copy of a thing's state: her newest write on it while unsettled (the one before it again
// once it is refused), what the server showed once settled, an answer showing her change by itself;
// of her session only, and every change heard by the thing's watchers.
TEST_F(WritesOnTheirWayTest, AThingsStateIsHerLastChangeWhileUnsettledAndTheServersOnceSettled) {
    signIn(kHer);
    const std::string thing = "jobAd:1";
    EXPECT_FALSE(writes.state<bool>(thing)) << "nothing known yet";
    writes.serverShows(thing, false);
    std::vector<std::optional<bool>> heard;
    auto screen = std::make_shared<int>(0);
    writes.watch(thing, screen, [&](const WritesOnTheirWay::ThingView&) {
        // Told at each change of its view too: what it heard is the states it went through.
        if (const auto now = writes.state<bool>(thing); heard.empty() || heard.back() != now) heard.push_back(now);
    });

    const auto save = writes.made(WriteKind::jobAction, kestrova::currentSession());
    writes.onThing(save, thing, unanswered);
    writes.herChange(save, true);
    EXPECT_EQ(writes.state<bool>(thing), true) << "her change at her tap";
    EXPECT_EQ(writes.serverState<bool>(thing), false);
    const auto unsave = writes.made(WriteKind::jobAction, kestrova::currentSession());
    writes.onThing(unsave, thing, unanswered);
    writes.herChange(unsave, false);
    EXPECT_EQ(writes.state<bool>(thing), false) << "her newest write";
    writes.left(unsave);
    writes.answered(unsave, true);
    EXPECT_EQ(writes.state<bool>(thing), true) << "refused: the write before it is hers again";
    writes.left(save);
    writes.answered(save, false);
    EXPECT_FALSE(writes.view(thing).unsettled);
    EXPECT_EQ(writes.serverState<bool>(thing), true) << "answered: the server holds it";
    EXPECT_EQ(writes.herLast<bool>(thing), true);
    writes.serverShows(thing, false);
    EXPECT_EQ(writes.state<bool>(thing), false) << "settled: what the server showed last";
    EXPECT_FALSE(writes.state<int>(thing)) << "read as another type: nothing";
    EXPECT_EQ(heard, (std::vector<std::optional<bool>>{false, true, false, true, false}));

    logOut();
    signIn(kAnother);
    EXPECT_FALSE(writes.state<bool>(thing)) << "her state is not the next student's";
}

// A change built only when its write leaves (a whole list) shows her change on her last one from
// her tap: it follows a write before it that is refused, and is built on one whose outcome is
// unknown. A write answered after such a one is her newer change, whichever ended last.
TEST_F(WritesOnTheirWayTest, AChangeBuiltAsItLeavesFollowsHerLastChangeBeforeIt) {
    signIn(kHer);
    using List = std::vector<int>;
    const std::string thing = "languages";
    writes.serverShows(thing, List{});
    const auto add = [&](int value) {
        const auto id = writes.made(WriteKind::listSave, kestrova::currentSession());
        writes.onThing(id, thing, unanswered);
        writes.herChangeOnHerLast<List>(id, [value](List& list) { list.push_back(value); }, [] { return List{99}; });
        return id;
    };
    const auto first = add(1);
    const auto second = add(2);
    EXPECT_EQ(writes.state<List>(thing), (List{1, 2})) << "built on the one before it, at her tap";
    EXPECT_EQ(writes.herLastBefore<List>(second), (List{1}));
    writes.left(first);
    writes.answered(first, true);
    EXPECT_EQ(writes.state<List>(thing), (List{2})) << "the refused one is out of the one after it too";
    EXPECT_EQ(writes.herLastBefore<List>(second), std::nullopt) << "the server's state is hers before it";

    writes.herChange(second, List{2});
    writes.left(second);
    writes.unknownOutcome(second);
    ASSERT_TRUE(writes.has(second)) << "its outcome unknown, it stays";
    const auto third = add(3);
    EXPECT_EQ(writes.herLastBefore<List>(third), (List{2})) << "the unknown one is part of her last";
    EXPECT_EQ(writes.state<List>(thing), (List{2, 3}));
    writes.herChange(third, List{2, 3});
    writes.left(third);
    writes.answered(third, false);
    EXPECT_TRUE(writes.view(thing).unsettled) << "the unknown one may still land";
    EXPECT_EQ(writes.state<List>(thing), (List{2, 3})) << "her newer change, not the older unknown one";
    EXPECT_EQ(writes.serverState<List>(thing), (List{2, 3}));
}

// A write whose read-back ends after her next write on the thing was answered: its outcome is
// unknown, yet her last change is the later one, the state every screen shows.
TEST_F(WritesOnTheirWayTest, AnOlderWriteEndingLastLeavesHerNewerChangeHerLast) {
    signIn(kHer);
    using List = std::vector<int>;
    const std::string thing = "languages";
    std::function<void(WritesOnTheirWay::ReadShows)> readBackOfFirst;
    const auto first = writes.made(WriteKind::listSave, kestrova::currentSession());
    writes.onThing(first, thing, [&](std::function<void(WritesOnTheirWay::ReadShows)> shows) { readBackOfFirst = std::move(shows); });
    writes.herChange(first, List{1});
    writes.lastChangeIs(first, WritesOnTheirWay::LastChange{unanswered, nullptr});
    writes.left(first);
    writes.unknownOutcome(first);
    writes.triesEnded(first);
    ASSERT_TRUE(readBackOfFirst) << "its read-back is on its way";

    const auto second = writes.made(WriteKind::listSave, kestrova::currentSession());
    writes.onThing(second, thing, unanswered);
    writes.herChange(second, List{1, 2});
    writes.lastChangeIs(second, WritesOnTheirWay::LastChange{unanswered, nullptr});
    writes.left(second);
    writes.answered(second, false);
    readBackOfFirst(WritesOnTheirWay::ReadShows::notDone);
    EXPECT_TRUE(writes.view(thing).unsettled) << "the first one's outcome is unknown";
    EXPECT_EQ(writes.herLast<List>(thing), (List{1, 2}));
    EXPECT_EQ(writes.state<List>(thing), (List{1, 2}));
}

// The window's read finds no answer: read again as a write is tried, then left waiting for the
// next chance (a screen watching the thing), the thing unsettled meanwhile and kept by a quit.
TEST_F(WritesOnTheirWayTest, AWindowsReadWithNoAnswerIsTriedAgainThenReadWhenAScreenWatchesIt) {
    auto clock = std::make_shared<dispatch::TestScheduler>();
    useScheduler(dispatch::AnyScheduler(clock));
    signIn(kHer);
    using ReadShows = WritesOnTheirWay::ReadShows;
    int reads = 0;
    bool answers = false;
    std::vector<WritesOnTheirWay::ThingView> shown;
    WritesOnTheirWay::LastChange change{[&](std::function<void(ReadShows)> shows) {
                                            ++reads;
                                            shows(answers ? ReadShows::done : ReadShows::unknown);
                                        },
                                        nullptr};
    writes.mayLandLate(kestrova::kGoalThing, kestrova::currentSession(), clock->now());
    writes.lastAnswered(kestrova::kGoalThing, change);
    clock->advance(2 * http::kDefaultTimeoutInterval + 10);
    EXPECT_EQ(reads, 4) << "a read is tried as a write is";
    EXPECT_TRUE(writes.view(kestrova::kGoalThing).waitsForARead);
    EXPECT_EQ(writes.unsettledThings(kestrova::currentSession()).size(), 1u) << "kept by a quit";
    clock->advance(600);
    EXPECT_EQ(reads, 4) << "read again at the next chance, not on a timer";
    answers = true;
    auto screen = std::make_shared<int>(0);
    writes.watch(kestrova::kGoalThing, screen, [&](const WritesOnTheirWay::ThingView& view) { shown.push_back(view); });
    EXPECT_EQ(reads, 5);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown.front().unsettled);
    EXPECT_FALSE(shown.back().unsettled) << "settled once the read answered";
    EXPECT_TRUE(writes.unsettledThings(kestrova::currentSession()).empty());
}

// What a quit keeps of an unsettled thing is her last change however settled, the asks of her
// lost tries but her last change's own, and the window's end on the app's date; a launch handed it
// back checks it at that end as this run would have.
TEST_F(WritesOnTheirWayTest, AThingLeftUnsettledIsKeptWithHerLastChangeAndTheEarlierAsksAndCheckedAtTheLaunch) {
    auto clock = std::make_shared<dispatch::TestScheduler>();
    useScheduler(dispatch::AnyScheduler(clock));
    signIn(kHer);
    using ReadShows = WritesOnTheirWay::ReadShows;
    using kestrova::KeptRecord;
    const auto record = [](const std::string& list) { return KeptRecord{KeptRecord::Kind::languages, {{"list", list}}}; };
    const auto unsure = [](std::function<void(ReadShows)> shows) { shows(ReadShows::unknown); };
    const auto first = writes.made(WriteKind::listSave, kestrova::currentSession());
    writes.onThing(first, "languages", unanswered);
    writes.left(first);
    writes.mayLandLate(first, clock->now(), unsure, record("it"));
    writes.answered(first, false);
    clock->advance(10);
    const auto next = writes.made(WriteKind::listSave, kestrova::currentSession());
    writes.onThing(next, "languages", unanswered);
    writes.lastChangeIs(next, {unsure, nullptr, record("it,de")});
    writes.left(next);
    writes.mayLandLate(next, clock->now(), unsure, record("it,de"));
    writes.unknownOutcome(next);

    const auto kept = writes.unsettledThings(kestrova::currentSession());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].thing, "languages");
    EXPECT_EQ(kept[0].last, record("it,de")) << "her last change, unknown, is the one kept";
    EXPECT_TRUE(kept[0].hadLast);
    EXPECT_EQ(kept[0].asked, std::vector<KeptRecord>{record("it")}) << "her last change's own tries are not earlier asks";
    EXPECT_TRUE(kept[0].everyTryReadable);
    EXPECT_DOUBLE_EQ(kept[0].windowEndsAt, kDay + 10 + 2 * http::kDefaultTimeoutInterval);

    // The next launch, later on the same day, in a registry of its own.
    WritesOnTheirWay launch;
    clock->advance(60);
    std::string server = "it";
    std::vector<std::string> madeAgain;
    const auto holding = [&server](std::string list) {
        return [&server, list](std::function<void(ReadShows)> shows) { shows(server == list ? ReadShows::done : ReadShows::notDone); };
    };
    launch.carryUnsettled(kept[0], kestrova::currentSession(),
                          WritesOnTheirWay::LastChange{holding("it,de"), [&] { madeAgain.push_back("it,de"); }, record("it,de")},
                          {holding("it")});
    ASSERT_EQ(launch.unsettledThings(kestrova::currentSession()), kept) << "handed back as it was kept";
    clock->advance(kept[0].windowEndsAt - kDay - clock->now() - 1);
    EXPECT_TRUE(madeAgain.empty()) << "checked before the window's end";
    clock->advance(1);
    EXPECT_EQ(madeAgain, std::vector<std::string>{"it,de"}) << "the server held the earlier change";
    EXPECT_TRUE(launch.unsettledThings(kestrova::currentSession()).empty());
}

// Her last change whose every try was lost, none before it: the quit keeps it as unanswered, and
// the launch reads it once the window ends rather than take it as held, making it again when the
// server does not hold it. While that write is here, a quit (or a launch killed) still finds the
// thing, with the round it is in; once it is answered, the thing is no longer kept.
TEST_F(WritesOnTheirWayTest, ALastChangeKeptWithoutAnAnswerIsReadAndMadeAgainAtTheLaunch) {
    auto clock = std::make_shared<dispatch::TestScheduler>();
    useScheduler(dispatch::AnyScheduler(clock));
    signIn(kHer);
    using ReadShows = WritesOnTheirWay::ReadShows;
    using kestrova::KeptRecord;
    const KeptRecord goal{KeptRecord::Kind::goal, {{"status", "explore"}}};
    bool serverHolds = false;
    int reads = 0;
    const WritesOnTheirWay::ReadBack holds = [&](std::function<void(ReadShows)> shows) {
        ++reads;
        shows(serverHolds ? ReadShows::done : ReadShows::notDone);
    };
    const auto write = writes.made(WriteKind::profile, kestrova::currentSession());
    writes.onThing(write, kestrova::kGoalThing, holds);
    writes.lastChangeIs(write, {holds, nullptr, goal});
    writes.left(write);
    writes.mayLandLate(write, clock->now(), holds, goal);
    writes.unknownOutcome(write);
    const auto kept = writes.unsettledThings(kestrova::currentSession());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_FALSE(kept[0].lastAnswered);

    WritesOnTheirWay launch;
    std::optional<WritesOnTheirWay::Id> madeAgain;
    launch.carryUnsettled(kept[0], kestrova::currentSession(),
                          WritesOnTheirWay::LastChange{holds,
                                                       [&] {
                                                           madeAgain = launch.made(WriteKind::profile, kestrova::currentSession());
                                                           launch.onThing(*madeAgain, kestrova::kGoalThing, holds);
                                                           launch.left(*madeAgain);
                                                       },
                                                       goal},
                          {});
    reads = 0;
    clock->advance(kept[0].windowEndsAt - kDay - clock->now());
    EXPECT_GE(reads, 1) << "taken as held with no read";
    ASSERT_TRUE(madeAgain) << "the server does not hold it, and it was not made again";
    const auto whileOut = launch.unsettledThings(kestrova::currentSession());
    ASSERT_EQ(whileOut.size(), 1u) << "gone from what a quit keeps while made again";
    EXPECT_EQ(whileOut[0].last, goal);
    EXPECT_FALSE(whileOut[0].lastAnswered);
    EXPECT_EQ(whileOut[0].rounds, 1);
    serverHolds = true;
    launch.answered(*madeAgain, false);
    EXPECT_TRUE(launch.unsettledThings(kestrova::currentSession()).empty());
}

}  // namespace
