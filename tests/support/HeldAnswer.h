#pragma once
// An answer that lands when the test says so. What a screen shows while its call is on the way
// (a placeholder, a spinner, a disabled button, a second tap ignored) is read while the call is
// held, however loaded the machine; then release() lets the answer go and the test waits for
// what it asserts next.
#include <chrono>
#include <cstddef>
#include <string>

#include <gtest/gtest.h>

#include "tools/platform-server/PlatformServer.h"

namespace testsupport {

class HeldAnswer {
public:
    // Arms `fault` held on a release name of its own: its calls answer as the fault says (only a
    // path: normally), each once it has been released.
    HeldAnswer(platformserver::PlatformServer& server, platformserver::Fault fault);
    // Lets go whatever is still held, so a test that fails early never leaves a server thread waiting.
    ~HeldAnswer();
    HeldAnswer(const HeldAnswer&) = delete;
    HeldAnswer& operator=(const HeldAnswer&) = delete;

    // Whether the next call has arrived and is held, without waiting: for a test that runs the
    // main queue until then, where sending the call needs it.
    bool isHeld() const;
    // Waits until the next call has arrived and is held; fails when the timeout passes first.
    ::testing::AssertionResult waitUntilHeld(std::chrono::milliseconds timeout = kDeadline);
    // Waits until the next call is held, then lets go of every call held so far. Fails, after
    // releasing anyway, when no call arrived before the timeout.
    ::testing::AssertionResult release(std::chrono::milliseconds timeout = kDeadline);

    static constexpr std::chrono::milliseconds kDeadline{30000};

private:
    platformserver::PlatformServer& server_;
    std::string path_;
    std::string releaseName_;
    std::size_t released_ = 0;
};

}  // namespace testsupport
