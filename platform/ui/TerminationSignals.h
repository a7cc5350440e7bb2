#pragma once
// The ends of a program a person or the system asks for without a command: Ctrl-C (SIGINT),
// SIGTERM, and the SIGHUP of a closed terminal. Each asks the program to end as its quit does:
// the run loop that reads the commands looks at the request, returns, and the program's end runs
// as after a quit (what she did is sent first, the few seconds' wait, what is unanswered kept).
// A second Ctrl-C while it ends cuts that wait short; what is unanswered is kept all the same.
// The handler only counts: everything else runs on the main thread when the loop looks.
namespace ui {

// Installs the handlers for the three signals (a program does it once, before its run loop).
void installTerminationSignals();
// The first of the signals that asked the program to end; 0 while none did.
int terminationSignal();
// The program's end begins (its run loop returned, by a quit, the end of its input or a signal).
void beginTermination();
// Whether a Ctrl-C came once the program's end had begun (a second one, when a Ctrl-C began it):
// its waits end at once.
bool terminationHurried();

// What a signal's end returns as the program's status, as a shell reads it: 128 + the signal.
inline int terminationStatus(int signal) { return 128 + signal; }

}  // namespace ui
