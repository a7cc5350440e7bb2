// A kept request hands its screen the answer and the end together: the answer reaches the main queue
// a moment before the end, and a screen looked at in between (a script's wait for the next step)
// must not show the answer while the control that sent the request still waits for it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/core/AppEnvironment.h"
#include "app/core/KeptRequest.h"
#include "app/core/SessionManager.h"
#include "monitoring/Monitoring.h"
#include "platform/dispatch/QueueScheduler.h"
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

}  // namespace
