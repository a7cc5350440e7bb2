#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include "platform/ui/TerminationSignals.h"

// What the handlers record is the program's for its whole life, so each case runs in a child of
// its own and says what was recorded through its exit status.
namespace {

void (*installedHandler)(int) = nullptr;
int arrivingDuringIt = 0;

// Stands where the program's handler starts: the second signal arrives at that very moment, and
// the program's handler then runs with the mask it asked for.
extern "C" void secondArrivesAsTheFirstIsHandled(int signal) {
    ::raise(arrivingDuringIt);
    installedHandler(signal);
}

struct TwoAtOnce {
    int first;
    int second;
};

std::string nameOf(int signal) {
    switch (signal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        default: return std::to_string(signal);
    }
}

void PrintTo(const TwoAtOnce& signals, std::ostream* out) { *out << nameOf(signals.first) << " then " << nameOf(signals.second); }

// The child's status: the first signal recorded, plus 64 when a Ctrl-C hurried the end.
int runInAChild(TwoAtOnce signals) {
    const pid_t child = ::fork();
    if (child == 0) {
        ui::installTerminationSignals();
        struct sigaction installed {};
        ::sigaction(signals.first, nullptr, &installed);
        installedHandler = installed.sa_handler;
        arrivingDuringIt = signals.second;
        struct sigaction wrapped = installed;
        wrapped.sa_handler = secondArrivesAsTheFirstIsHandled;
        ::sigaction(signals.first, &wrapped, nullptr);
        ::raise(signals.first);
        // Both handled by now: whatever was held back came as the first one's handler returned.
        ui::beginTermination();
        ::_exit(ui::terminationSignal() + (ui::terminationHurried() ? 64 : 0));
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

class TerminationSignalsTest : public ::testing::TestWithParam<TwoAtOnce> {};

// Two ends asked at one moment (a `kill -TERM` and a Ctrl-C): the one whose handler began first
// is the program's end and names its status, and a Ctrl-C that came before the end began does
// not hurry it.
TEST_P(TerminationSignalsTest, TheFirstOfTwoSignalsAtOnceIsTheOneRecorded) {
    const auto signals = GetParam();
    EXPECT_EQ(runInAChild(signals), signals.first)
        << nameOf(signals.second) << " arriving as " << nameOf(signals.first) << " is handled";
}

INSTANTIATE_TEST_SUITE_P(Pairs, TerminationSignalsTest,
                         ::testing::Values(TwoAtOnce{SIGTERM, SIGINT}, TwoAtOnce{SIGINT, SIGTERM},
                                           TwoAtOnce{SIGHUP, SIGINT}, TwoAtOnce{SIGINT, SIGHUP},
                                           TwoAtOnce{SIGTERM, SIGHUP}, TwoAtOnce{SIGHUP, SIGTERM}),
                         [](const auto& info) { return nameOf(info.param.first) + "Then" + nameOf(info.param.second); });

}  // namespace
