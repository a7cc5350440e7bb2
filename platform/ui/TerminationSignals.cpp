#include "platform/ui/TerminationSignals.h"

#include <signal.h>

#include <atomic>

namespace ui {
namespace {

// Lock-free, so the handler may touch them.
std::atomic<int> firstSignal{0};
std::atomic<int> interrupts{0};
// How many Ctrl-C had come when the program's end began; -1 while it has not.
std::atomic<int> interruptsAtTheEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void onTerminationSignal(int signal) {
    int none = 0;
    firstSignal.compare_exchange_strong(none, signal);
    // Only a person's own Ctrl-C hurries the end: a SIGTERM or SIGHUP that follows one (a
    // wrapper passing the end on, a terminal closed while the program ends) asks for what is
    // already under way.
    if (signal == SIGINT) interrupts.fetch_add(1);
}

}  // namespace

void installTerminationSignals() {
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    // While one of them is recorded the other two wait: one arriving at its very start would
    // otherwise run on top of it and be taken for the first.
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, signal);
    // A read or a wait another thread is in goes on: the main thread looks at the request.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

int terminationSignal() { return firstSignal.load(); }

void beginTermination() {
    // A Ctrl-C that began the end is the first one, whenever the second came.
    int notYet = -1;
    interruptsAtTheEnd.compare_exchange_strong(notYet, firstSignal.load() == SIGINT ? 1 : interrupts.load());
}

bool terminationHurried() {
    const int atTheEnd = interruptsAtTheEnd.load();
    return atTheEnd >= 0 ? interrupts.load() > atTheEnd : interrupts.load() >= 2;
}

}  // namespace ui
