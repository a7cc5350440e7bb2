// A kept request hands its screen the answer and the end together: the answer reaches the main queue
// a moment before the end, and a screen looked at in between (a script's wait for the next step)
// must not show the answer while the control that sent the request still waits for it.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/AppEnvironment.h"
#include "app/core/KeptRequest.h"
#include "app/core/SessionManager.h"
#include "AccountService/AccountErrors.h"
#include "UserProfileService/ProfileSettingForms.h"
#include "UserProfileService/UserProfileServiceError.h"
#include "NetworkKit/ConnectionFailure.h"
#include "NetworkKit/NetworkError.h"
#include "monitoring/Monitoring.h"
#include "platform/http/Error.h"
#include "platform/http/Request.h"
#include "platform/dispatch/QueueScheduler.h"
#include "platform/reactive/Deferred.h"
#include "platform/reactive/Fail.h"
#include "platform/reactive/Just.h"
#include "platform/reactive/PassthroughSubject.h"
#include "tests/UserProfileService/ProfileTestSupport.h"
#include "tests/support/TempHome.h"
#include "tests/support/VirtualMainQueue.h"

namespace {

using kestrova::Session;

class KeptRequestTest : public ::testing::Test {
protected:
    KeptRequestTest() {
        kestrova::AppEnvironment value;
        value.monitoring = std::make_shared<kestrova::Monitoring>(kestrova::Monitoring::disabled());
        value.sessionManager = manager;
        value.scheduler = dispatch::mainScheduler();
        environment.emplace(std::move(value));
        manager->sessionSubject.send({Session::State::updated(profiletest::decodeAnswer<kestrova::UserProfile>(profiletest::profileJson())),
                                      Session::Event::login});
    }

    testsupport::TempHome home;
    dispatch::VirtualMainQueue mainQueue;
    std::shared_ptr<kestrova::SessionManager> manager =
        std::make_shared<kestrova::SessionManager>(kestrova::KeychainClient::mock(false, std::nullopt));
    std::optional<kestrova::AppEnvironment::TestOverride> environment;
};

// What a step shows: the answer once handled (the next step, a notice), and its button waiting
// until the request's end.
struct Step {
    std::optional<std::string> answer;
    bool waiting = true;
    std::vector<std::string> heard;
};

TEST_F(KeptRequestTest, AScreenLookedAtBetweenTheAnswerAndTheEndSeesNeitherHalf) {
    reactive::PassthroughSubject<std::string, std::string> request;
    Step step;
    kestrova::keepUntilDone(
        request.eraseToAnyPublisher(),
        [&step](const std::string& answer) {
            step.answer = answer;
            step.heard.push_back("answer");
        },
        [&step](bool failed) {
            step.waiting = false;
            step.heard.push_back(failed ? "failed" : "ended");
        },
        kestrova::KeptAs::write(kestrova::WriteKind::change));

    // The answer is on the main queue; its end is not yet: a script's wait looks now.
    request.send("saved");
    mainQueue.runUntilIdle();
    EXPECT_FALSE(step.answer && step.waiting) << "the answer shows while its button still waits";
    EXPECT_TRUE(step.heard.empty());

    request.send(reactive::Completion<std::string>::finished());
    mainQueue.runUntilIdle();
    EXPECT_EQ(step.answer, "saved");
    EXPECT_FALSE(step.waiting);
    EXPECT_EQ(step.heard, (std::vector<std::string>{"answer", "ended"}));
}

// An answer whose handler hands the session over (a sign-up's sign-in) still ends its request for
// the session it was sent in no more: the end is not heard, as before the answer was held.
TEST_F(KeptRequestTest, AnAnswerThatHandsTheSessionOverKeepsItsEndFromTheNextSession) {
    reactive::PassthroughSubject<std::string, std::string> request;
    std::vector<std::string> heard;
    kestrova::keepUntilDone(
        request.eraseToAnyPublisher(),
        [this, &heard](const std::string&) {
            heard.push_back("answer");
            manager->sessionSubject.send({Session::State::loggedOut(), Session::Event::logout});
        },
        [&heard](bool) { heard.push_back("end"); }, kestrova::KeptAs::write(kestrova::WriteKind::change));
    request.send("profile");
    request.send(reactive::Completion<std::string>::finished());
    mainQueue.runUntilIdle();
    EXPECT_EQ(heard, (std::vector<std::string>{"answer"}));
}

// What the server did with one try of a write, as the client hears it.
enum class Heard { answered, lost, refused, notFound };

struct TryError : std::exception {
    Heard heard;
    explicit TryError(Heard heard) : heard(heard) {}
    bool isUnknownOutcome() const { return heard == Heard::lost; }
    bool isNotFound() const { return heard == Heard::notFound; }
};

// A write that answers its tries in the order given, counting them; each subscription is one try.
struct ScriptedWrite {
    std::deque<Heard> answers;
    int tries = 0;
    reactive::AnyPublisher<std::string, TryError> publisher() {
        return reactive::Deferred([this]() -> reactive::AnyPublisher<std::string, TryError> {
                   ++tries;
                   const Heard heard = answers.empty() ? Heard::answered : answers.front();
                   if (!answers.empty()) answers.pop_front();
                   if (heard == Heard::answered) return reactive::Just<std::string>("done").setFailureType<TryError>();
                   return reactive::Fail<std::string, TryError>(TryError(heard));
               })
            .eraseToAnyPublisher();
    }
};

// Only the server's answer settles a write: a lost answer sends the same write again after growing
// waits, and her screen hears nothing until a try is answered, and then that no answer came, never
// a refusal; a refusal, a read, or a write whose session changed hands is never sent again.
TEST_F(KeptRequestTest, AWriteWhoseAnswerWasLostIsSentAgainUntilTheServerAnswers) {
    using kestrova::KeptAs;
    using kestrova::WriteKind;
    struct Case {
        const char* name;
        std::deque<Heard> answers;
        KeptAs as;
        int tries;
        std::vector<std::string> heard;
        bool keptUnknown;
    };
    const std::vector<Case> cases{
        {"answered at the third try", {Heard::lost, Heard::lost}, KeptAs::write(WriteKind::change), 3, {"done", "ended"}, false},
        {"never answered", {Heard::lost, Heard::lost, Heard::lost, Heard::lost, Heard::lost}, KeptAs::write(WriteKind::change),
         4, {"unknown"}, true},
        {"refused", {Heard::refused}, KeptAs::write(WriteKind::change), 1, {"failed"}, false},
        {"a read", {Heard::lost}, KeptAs::read(), 1, {"failed"}, false},
        {"a deletion found done by its repeat", {Heard::lost, Heard::notFound}, KeptAs::write(WriteKind::change).deletion(), 2,
         {"ended"}, false},
        {"not found at once is no repeat", {Heard::notFound}, KeptAs::write(WriteKind::change).deletion(), 1, {"failed"}, false},
    };
    auto& writes = kestrova::WritesOnTheirWay::shared();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedWrite write{c.answers};
        std::vector<std::string> heard;
        kestrova::keepUntilDone(
            write.publisher(), [&heard](const std::string& answer) { heard.push_back(answer); },
            [&heard](kestrova::KeptEnd end) {
                EXPECT_TRUE(!end.outcomeUnknown || end.failed);
                heard.push_back(end.outcomeUnknown ? "unknown" : end.failed ? "failed" : "ended");
            },
            c.as);
        mainQueue.runUntilIdle();
        EXPECT_EQ(write.tries, 1);
        // The waits grow: half a second, one, two.
        for (const double wait : {0.5, 1.0, 2.0}) {
            if (write.tries == c.tries) break;
            EXPECT_TRUE(heard.empty()) << "heard before the server answered";
            const int before = write.tries;
            mainQueue.advance(wait * 0.9);
            EXPECT_EQ(write.tries, before) << "sent again before its wait";
            mainQueue.advance(wait * 0.1 + 0.001);
            EXPECT_EQ(write.tries, before + 1);
        }
        mainQueue.advance(10);
        EXPECT_EQ(write.tries, c.tries);
        EXPECT_EQ(heard, c.heard);
        const auto session = kestrova::currentSession();
        const auto kept = writes.unanswered(session);
        EXPECT_EQ(kept.size(), c.keptUnknown ? 1u : 0u) << "a quit keeps only what no answer settled";
        EXPECT_FALSE(writes.hasOnTheirWay(session)) << "nothing left for a logout to wait for";
        for (const auto& write : kept) writes.dropped(write.id);
    }
}

// A server that answers late: a try that waited out the request's time-out leaves one more at most,
// whatever came before it, so the write ends in about two time-outs; a cut answer alone is not such a
// try.
TEST_F(KeptRequestTest, ATryThatWaitedOutTheTimeOutLeavesOneMoreAtMost) {
    constexpr double kTimeOut = 60;
    struct Case {
        const char* name;
        std::vector<bool> waitedOut;  // each try in turn, all of them lost
        int tries;
    };
    const std::vector<Case> cases{
        {"every try slow", {true, true, true, true}, 2},
        {"slow, then cut", {true, false, false, false}, 2},
        {"cut, then slow", {false, true, false, false}, 3},
        {"cut three times, then slow", {false, false, false, true}, 4},
    };
    auto& writes = kestrova::WritesOnTheirWay::shared();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::shared_ptr<reactive::PassthroughSubject<std::string, TryError>>> tries;
        std::vector<std::string> heard;
        const double tapped = mainQueue.now();
        std::optional<double> endedAt;
        kestrova::keepUntilDone(
            reactive::Deferred([&tries]() -> reactive::AnyPublisher<std::string, TryError> {
                tries.push_back(std::make_shared<reactive::PassthroughSubject<std::string, TryError>>());
                return tries.back()->eraseToAnyPublisher();
            }).eraseToAnyPublisher(),
            nullptr,
            [&](kestrova::KeptEnd end) {
                heard.push_back(end.outcomeUnknown ? "unknown" : "other");
                endedAt = mainQueue.now();
            },
            kestrova::KeptAs::write(kestrova::WriteKind::change));
        for (std::size_t answered = 0; answered < c.waitedOut.size() && answered < tries.size(); ++answered) {
            mainQueue.runUntilIdle();
            mainQueue.advance(c.waitedOut[answered] ? kTimeOut : 0.05);
            tries[answered]->send(reactive::Completion<TryError>::failure(TryError(Heard::lost)));
            mainQueue.runUntilIdle();
            mainQueue.advance(2.5);
        }
        mainQueue.advance(10);
        EXPECT_EQ(static_cast<int>(tries.size()), c.tries);
        EXPECT_EQ(heard, std::vector<std::string>{"unknown"});
        ASSERT_TRUE(endedAt);
        EXPECT_LE(*endedAt - tapped, 2 * kTimeOut + 5) << "the write outlived two time-outs";
        for (const auto& write : writes.unanswered(kestrova::currentSession())) writes.dropped(write.id);
    }
}

// A write whose owner settles a lost answer itself (the save manager's job ad actions), lost after
// her session changed hands: its owner hears nothing, so the registry settles it, told to her alone
// as one that may not have been saved, and nothing of it stays on its way.
TEST_F(KeptRequestTest, ALostAnswerItsOwnerWouldSettleIsSettledByTheRegistryOnceHerSessionEnded) {
    auto& writes = kestrova::WritesOnTheirWay::shared();
    std::vector<std::string> notices;
    writes.setNoticeTeller([&notices](const std::string& notice) { notices.push_back(notice); });
    const auto hers = kestrova::currentSession();
    const auto entry = writes.made(kestrova::WriteKind::jobAction, hers);
    reactive::PassthroughSubject<std::string, TryError> request;
    bool ownerHeard = false;
    kestrova::keepUntilDone(request.eraseToAnyPublisher(), nullptr, [&ownerHeard](bool) { ownerHeard = true; },
                            kestrova::KeptAs::enteredUntilKnown(entry, [] { return true; }));
    mainQueue.runUntilIdle();
    writes.endSession(hers);
    manager->sessionSubject.send({Session::State::loggedOut(), Session::Event::logout});
    request.send(reactive::Completion<TryError>::failure(TryError(Heard::lost)));
    mainQueue.runUntilIdle();
    mainQueue.advance(10);
    EXPECT_FALSE(ownerHeard);
    EXPECT_FALSE(writes.hasOnTheirWay(hers)) << "left on its way for the rest of the run";
    EXPECT_TRUE(writes.unanswered(hers).empty());
    EXPECT_TRUE(notices.empty()) << "told over the sign-in the next student may use";
    manager->sessionSubject.send({Session::State::updated(profiletest::decodeAnswer<kestrova::UserProfile>(profiletest::profileJson())),
                                  Session::Event::login});
    writes.tellKeptRefusals();
    EXPECT_EQ(notices, std::vector<std::string>{kestrova::WritesOnTheirWay::maybeNotSavedKey(kestrova::WriteKind::jobAction, false)});
    writes.setNoticeTeller(nullptr);
}

// One try of a write as the network tells it: an answer, or its failure, classified as the services
// classify theirs.
struct CallError : std::exception {
    kestrova::NetworkError error;
    explicit CallError(kestrova::NetworkError error) : error(std::move(error)) {}
    bool isUnknownOutcome() const { return kestrova::isUnknownOutcome(error); }
    bool isUnanswered() const { return kestrova::isUnanswered(error); }
    bool isNotFound() const { return error.statusCode() == 404; }
};

kestrova::NetworkError transport(http::Error::Kind kind) {
    return kestrova::NetworkError::underlying(foundation::AnyError(http::Error(kind, "transport")));
}
kestrova::NetworkError status(int code) {
    return kestrova::NetworkError::invalidStatusCode(kestrova::Response(code, foundation::Data(), std::nullopt, nullptr));
}

// Once a try lost its answer, only an answer about the write settles it: a later try that is cut,
// times out, cannot connect or is answered 5xx or 429 leaves it unknown (and is sent again as a lost
// one is), while a 4xx is the server's refusal, but for a deletion's "not found". On a first try,
// no answer of the server is a failure as any other: nothing was carried out that we know of.
TEST_F(KeptRequestTest, AfterALostAnswerOnlyAnAnswerAboutTheWriteSettlesIt) {
    using kestrova::KeptAs;
    using kestrova::WriteKind;
    using Kind = http::Error::Kind;
    const auto cut = transport(Kind::connectionLost);
    struct Case {
        const char* name;
        std::vector<std::optional<kestrova::NetworkError>> tries;  // none: answered
        KeptAs as;
        int sent;
        std::string heard;
    };
    const auto every = [&cut](const kestrova::NetworkError& later) {
        return std::vector<std::optional<kestrova::NetworkError>>{cut, later, later, later};
    };
    const std::vector<Case> cases{
        {"cut, then cut", every(cut), KeptAs::write(WriteKind::change), 4, "unknown"},
        {"cut, then timed out", every(transport(Kind::timedOut)), KeptAs::write(WriteKind::change), 4, "unknown"},
        {"cut, then not connected", every(transport(Kind::cannotConnect)), KeptAs::write(WriteKind::change), 4, "unknown"},
        {"cut, then 500", every(status(500)), KeptAs::write(WriteKind::change), 4, "unknown"},
        {"cut, then 503", every(status(503)), KeptAs::write(WriteKind::change), 4, "unknown"},
        {"cut, then 429", every(status(429)), KeptAs::write(WriteKind::change), 4, "unknown"},
        {"cut, then 503, then answered", {cut, status(503), std::nullopt}, KeptAs::write(WriteKind::change), 3, "ended"},
        {"cut, then 400", {cut, status(400)}, KeptAs::write(WriteKind::change), 2, "failed"},
        {"cut, then 404", {cut, status(404)}, KeptAs::write(WriteKind::change), 2, "failed"},
        {"cut, then 409", {cut, status(409)}, KeptAs::write(WriteKind::change), 2, "failed"},
        {"cut, 503, then 409", {cut, status(503), status(409)}, KeptAs::write(WriteKind::change), 3, "failed"},
        {"a deletion cut, 503, then not found", {cut, status(503), status(404)}, KeptAs::write(WriteKind::change).deletion(), 3,
         "ended"},
        {"503 on the first try", {status(503)}, KeptAs::write(WriteKind::change), 1, "failed"},
        {"not connected on the first try", {transport(Kind::cannotConnect)}, KeptAs::write(WriteKind::change), 1, "failed"},
        {"a read cut, then 503", {cut, status(503)}, KeptAs::read(), 1, "failed"},
    };
    auto& writes = kestrova::WritesOnTheirWay::shared();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto tries = std::make_shared<std::deque<std::optional<kestrova::NetworkError>>>(c.tries.begin(), c.tries.end());
        int sent = 0;
        std::vector<std::string> heard;
        kestrova::keepUntilDone(
            reactive::Deferred([tries, &sent]() -> reactive::AnyPublisher<std::string, CallError> {
                ++sent;
                auto next = tries->empty() ? std::nullopt : tries->front();
                if (!tries->empty()) tries->pop_front();
                if (!next) return reactive::Just<std::string>("done").setFailureType<CallError>();
                return reactive::Fail<std::string, CallError>(CallError(*next));
            }).eraseToAnyPublisher(),
            nullptr,
            [&heard](kestrova::KeptEnd end) {
                EXPECT_TRUE(!end.outcomeUnknown || end.failed);
                heard.push_back(end.outcomeUnknown ? "unknown" : end.failed ? "failed" : "ended");
            },
            c.as);
        mainQueue.runUntilIdle();
        mainQueue.advance(10);
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(heard, std::vector<std::string>{c.heard});
        const auto session = kestrova::currentSession();
        const auto kept = writes.unanswered(session);
        EXPECT_EQ(kept.size(), c.heard == "unknown" ? 1u : 0u) << "a quit keeps what no answer settled, and only that";
        EXPECT_FALSE(writes.hasOnTheirWay(session));
        for (const auto& write : kept) writes.dropped(write.id);
    }
}

// Every try of her change loses its answer: its connection closed before the answer, three times,
// then a time-out. Each is sent again and each is a try that may still land; the read once the
// tries are over shows what it asked (the first try acted), which settles the write (nothing is
// left for a logout to wait for or a quit to keep), never the thing: it stays unsettled until its
// last try can no longer land. She changes it again meanwhile; a lost try landing after that is
// undone once the window ends, her last change made again.
TEST_F(KeptRequestTest, AReadShowingALostTrysAskSettlesItsWriteNeverItsThing) {
    using kestrova::KeptAs;
    using kestrova::WriteKind;
    using ReadShows = kestrova::WritesOnTheirWay::ReadShows;
    using Kind = http::Error::Kind;
    auto& writes = kestrova::WritesOnTheirWay::shared();
    const std::string thing = kestrova::kGoalThing;
    std::string server = "as she found it";
    int remade = 0;
    const auto holds = [&server](std::string asked) {
        return [&server, asked](std::function<void(ReadShows)> shows) { shows(server == asked ? ReadShows::done : ReadShows::notDone); };
    };
    auto tries = std::make_shared<std::deque<Kind>>(std::deque<Kind>{Kind::connectionLost, Kind::connectionLost,
                                                                       Kind::connectionLost, Kind::timedOut});
    int sent = 0;
    std::vector<std::string> heard;
    kestrova::keepUntilDone(
        reactive::Deferred([&, tries]() -> reactive::AnyPublisher<std::string, CallError> {
            // The first try is carried out; its answer is lost all the same.
            if (++sent == 1) server = "explore";
            const auto kind = tries->front();
            tries->pop_front();
            return reactive::Fail<std::string, CallError>(CallError(transport(kind)));
        }).eraseToAnyPublisher(),
        nullptr, [&heard](kestrova::KeptEnd end) { heard.push_back(end.outcomeUnknown ? "unknown" : end.failed ? "failed" : "ended"); },
        KeptAs::write(WriteKind::change).on(thing, holds("explore")).lastChangeCheckedBy(holds("explore"), [] {}));
    mainQueue.runUntilIdle();
    mainQueue.advance(10);
    const auto session = kestrova::currentSession();
    EXPECT_EQ(sent, 4) << "a closed connection is a lost answer, sent again";
    EXPECT_EQ(heard, std::vector<std::string>{"unknown"});
    EXPECT_TRUE(writes.unanswered(session).empty()) << "the read settled the write";
    EXPECT_FALSE(writes.hasOnTheirWay(session));
    EXPECT_TRUE(writes.view(thing).unsettled) << "its tries may still land";

    kestrova::keepUntilDone(
        reactive::Deferred([&]() -> reactive::AnyPublisher<std::string, CallError> {
            server = "know herself";
            return reactive::Just<std::string>("done").setFailureType<CallError>();
        }).eraseToAnyPublisher(),
        nullptr, nullptr,
        KeptAs::write(WriteKind::change).on(thing, holds("know herself")).lastChangeCheckedBy(holds("know herself"), [&] {
            ++remade;
            server = "know herself";
        }));
    mainQueue.runUntilIdle();
    ASSERT_EQ(server, "know herself") << "her next change answered";
    EXPECT_TRUE(writes.view(thing).unsettled) << "the first change's tries may still land";
    // A try of the first change lands now.
    server = "explore";
    mainQueue.advance(2 * http::kDefaultTimeoutInterval);
    mainQueue.runUntilIdle();
    EXPECT_EQ(remade, 1) << "her last change made again";
    EXPECT_EQ(server, "know herself");
    EXPECT_FALSE(writes.view(thing).unsettled) << "settled once no try can land";
}

// Every write's failure, as its service maps it from the network, tells the rule the same: after a
// lost answer, cut, 503, 429 or not connected leave it unknown; 400 and 409 are refusals; a first
// try's 503 is a failure.
template <class Failure>
struct Mapped {
    static Failure of(const kestrova::NetworkError& error);
};
template <>
kestrova::UserProfileServiceError Mapped<kestrova::UserProfileServiceError>::of(const kestrova::NetworkError& error) {
    return kestrova::UserProfileServiceError::of(error);
}
template <>
kestrova::SetTalentStatusError Mapped<kestrova::SetTalentStatusError>::of(const kestrova::NetworkError& error) {
    return kestrova::SetTalentStatusError::of(error);
}
template <>
kestrova::AccountServiceError Mapped<kestrova::AccountServiceError>::of(const kestrova::NetworkError& error) {
    return kestrova::AccountServiceError::ofChange(error);
}
template <>
kestrova::SignUpError Mapped<kestrova::SignUpError>::of(const kestrova::NetworkError& error) {
    return kestrova::SignUpError(error);
}
template <>
kestrova::SendConfirmationEmailError Mapped<kestrova::SendConfirmationEmailError>::of(const kestrova::NetworkError& error) {
    return kestrova::SendConfirmationEmailError(error);
}
template <>
kestrova::UpdateSessionError Mapped<kestrova::UpdateSessionError>::of(const kestrova::NetworkError& error) {
    return kestrova::UpdateSessionError(error);
}

template <class Failure>
class KeptRequestFailureTest : public KeptRequestTest {};
using WriteFailures = ::testing::Types<kestrova::UserProfileServiceError, kestrova::SetTalentStatusError,
                                       kestrova::AccountServiceError, kestrova::SignUpError,
                                       kestrova::SendConfirmationEmailError, kestrova::UpdateSessionError>;
TYPED_TEST_SUITE(KeptRequestFailureTest, WriteFailures);

TYPED_TEST(KeptRequestFailureTest, AfterALostAnswerItsServiceSaysWhatTheServerSaidNothingAbout) {
    using Failure = TypeParam;
    using Kind = http::Error::Kind;
    const auto cut = transport(Kind::connectionLost);
    struct Case {
        const char* name;
        std::vector<kestrova::NetworkError> tries;
        std::string heard;
    };
    const std::vector<Case> cases{
        {"cut, then 503", {cut, status(503), status(503), status(503)}, "unknown"},
        {"cut, then 429", {cut, status(429), status(429), status(429)}, "unknown"},
        {"cut, then not connected", {cut, transport(Kind::cannotConnect), transport(Kind::cannotConnect),
                                     transport(Kind::cannotConnect)}, "unknown"},
        {"cut, then 400", {cut, status(400)}, "failed"},
        {"cut, then 409", {cut, status(409)}, "failed"},
        {"503 on the first try", {status(503)}, "failed"},
    };
    auto& writes = kestrova::WritesOnTheirWay::shared();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto tries = std::make_shared<std::deque<kestrova::NetworkError>>(c.tries.begin(), c.tries.end());
        std::vector<std::string> heard;
        kestrova::keepUntilDone(
            reactive::Deferred([tries]() -> reactive::AnyPublisher<std::string, Failure> {
                const auto next = tries->front();
                if (tries->size() > 1) tries->pop_front();
                return reactive::Fail<std::string, Failure>(Mapped<Failure>::of(next));
            }).eraseToAnyPublisher(),
            nullptr,
            [&heard](kestrova::KeptEnd end) { heard.push_back(end.outcomeUnknown ? "unknown" : end.failed ? "failed" : "ended"); },
            kestrova::KeptAs::write(kestrova::WriteKind::change));
        this->mainQueue.runUntilIdle();
        this->mainQueue.advance(10);
        EXPECT_EQ(heard, std::vector<std::string>{c.heard});
        for (const auto& write : writes.unanswered(kestrova::currentSession())) writes.dropped(write.id);
    }
}

TEST_F(KeptRequestTest, AWriteIsNeverSentAgainUnderAnotherSession) {
    ScriptedWrite write{{Heard::lost, Heard::lost}};
    std::vector<std::string> heard;
    kestrova::keepUntilDone(
        write.publisher(), [&heard](const std::string& answer) { heard.push_back(answer); },
        [&heard](bool failed) { heard.push_back(failed ? "failed" : "ended"); },
        kestrova::KeptAs::write(kestrova::WriteKind::change));
    mainQueue.runUntilIdle();
    manager->sessionSubject.send({Session::State::loggedOut(), Session::Event::logout});
    mainQueue.advance(10);
    EXPECT_EQ(write.tries, 1) << "her write went out under the next session";
    EXPECT_TRUE(heard.empty());
}

}  // namespace
