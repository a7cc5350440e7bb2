#pragma once
// The one notice a write whose every try lost its answer gets: answered, it must not come back (a
// screen telling the same thing over it, or the registry telling it twice, would).
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/views/Driver.h"
#include "tests/support/VirtualMainQueue.h"

namespace testsupport {

// Where she is when no try has been answered: on the screen that sent the write, or elsewhere.
struct Whereabouts {
    const char* name;
    bool leaveDuringTheTries;
};
inline constexpr Whereabouts kStillUpOrLeft[] = {{"the screen still up", false}, {"the screen left during the tries", true}};

// `notice` is the top layer now; answers it and checks that it is then gone.
inline ::testing::AssertionResult answerTheNoticeOnce(views::Driver& driver, dispatch::VirtualMainQueue& mainQueue,
                                                      const std::string& notice) {
    if (driver.topLayer().message != notice) {
        return ::testing::AssertionFailure() << "not shown: \"" << notice << "\" over " << driver.screenText();
    }
    driver.answerAlert("OK");
    mainQueue.runUntilIdle();
    driver.settle();
    if (driver.topLayer().message == notice) return ::testing::AssertionFailure() << "told twice: \"" << notice << "\"";
    return ::testing::AssertionSuccess();
}

// Moves through the tries of a write none of which was answered, with the fixture's own
// `runThroughTries` (which moves the main queue's clock over each wait), until `notice` is up; then
// answers it once as answerTheNoticeOnce does.
inline ::testing::AssertionResult toldOnceThroughTheTries(
    const std::function<bool(const std::function<bool()>&)>& runThroughTries, views::Driver& driver,
    dispatch::VirtualMainQueue& mainQueue, const std::string& notice) {
    const bool shown = runThroughTries([&] {
        driver.settle();
        return driver.topLayer().message == notice;
    });
    if (!shown)
        return ::testing::AssertionFailure()
               << "never shown through the tries: \"" << notice << "\" over " << driver.screenText();
    return answerTheNoticeOnce(driver, mainQueue, notice);
}

}  // namespace testsupport
