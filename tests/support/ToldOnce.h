#pragma once
// The one notice a write whose every try lost its answer gets: answered, it must not come back (a
// screen telling the same thing over it, or the registry telling it twice, would).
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

}  // namespace testsupport
