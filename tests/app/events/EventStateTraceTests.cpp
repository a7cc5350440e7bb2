// The registration page's trace of its state is a developer's: it goes to the app's log, never to
// the standard output the terminal prints the screen on.
#include <gtest/gtest.h>

#include <string>

#include "app/events/EventWebViewModel.h"
#include "tests/support/AppEnvironmentFixture.h"

namespace {

class EventStateTraceTest : public testsupport::AppEnvironmentTest {};

TEST_F(EventStateTraceTest, EachFinishedPageLogsTheStateAndPrintsNothing) {
    kestrova::EventWebViewModel page(*foundation::URL::fromString("http://127.0.0.1/fr/events/123-forum"));
    ::testing::internal::CaptureStdout();
    page.navigationDidFinish();
    page.analyse({webkit::URLRequest(*foundation::URL::fromString("http://127.0.0.1/fr/events/123-forum/subscribe"))});
    page.navigationDidFinish();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

    std::vector<std::string> traced;
    for (const auto& entry : probe.logs->entries(logging::Level::debug)) {
        if (entry.message.rfind("State ", 0) == 0) traced.push_back(entry.message);
    }
    EXPECT_EQ(traced, (std::vector<std::string>{"State waiting", "State register"}));
}

}  // namespace
