/*
 * Builds the hold on a name that the server counts arrivals for: the armed fault waits on that
 * name, and release() or the destructor counts an arrival under it to let calls go.
 */
#include "tests/support/HeldAnswer.h"

#include <atomic>
#include <utility>

namespace testsupport {

namespace {

// Not a path any route answers, so no request of the app ever counts towards a release.
std::string newReleaseName() {
    // Atomic, so two holds made on different threads never share a name; the first is
    // "held-answer-release-1".
    static std::atomic<std::size_t> next{0};
    return "held-answer-release-" + std::to_string(++next);
}

}  // namespace

HeldAnswer::HeldAnswer(platformserver::PlatformServer& server, platformserver::Fault fault)
    : server_(server), path_(fault.path), releaseName_(newReleaseName()) {
    fault.holdUntil = platformserver::Fault::Hold{releaseName_, 1};
    server_.injectFault(std::move(fault));
}

// Does not wait for a call first. The server is kept by reference and must outlive this object.
HeldAnswer::~HeldAnswer() { server_.countArrival(releaseName_); }

bool HeldAnswer::isHeld() const { return server_.waitForHeld(releaseName_, released_ + 1, std::chrono::milliseconds(0)); }

::testing::AssertionResult HeldAnswer::waitUntilHeld(std::chrono::milliseconds timeout) {
    if (server_.waitForHeld(releaseName_, released_ + 1, timeout)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no call to " << path_ << " arrived to be held within "
                                         << timeout.count() << " ms";
}

::testing::AssertionResult HeldAnswer::release(std::chrono::milliseconds timeout) {
    auto arrived = waitUntilHeld(timeout);
    // Moves on even after a timeout, so the next wait asks for one held call more: 1 at first,
    // then 2.
    ++released_;
    server_.countArrival(releaseName_);
    return arrived;
}

}  // namespace testsupport
