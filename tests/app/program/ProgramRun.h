// Runs the built program with a script and reads what it printed; shared by the end-to-end tests.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace platformserver {
class PlatformServer;
struct Fault;
}

namespace programtest {

// The demo student's saved offers as the platform lists them, read through her own session; a
// text saying which call failed otherwise.
std::string demoSavedList(platformserver::PlatformServer& server);

struct ProgramRun {
    int status = -1;  // the exit status; -1 when it did not end by itself within the deadline
    std::string output;
    bool killed = false;  // ended by the test's SIGKILL (`killWhen`)
};

// Starts the program with the arguments and reads its standard output to the end. The deadline is
// far above any plausible run; a program still running then is killed and reported. The program
// learns that what a script's "# needs:" lines ask for is in place, as these tests set it up;
// `needsMet` false starts it as a person would, without that.
// `onLine`, when given, hears each whole line as the program prints it, on the reading thread: a
// script's "report <label>" line (flushed at once) tells the test where the script is.
// `killWhen`, when given, is asked about each whole line as `onLine` hears it: true kills the
// program there and then (SIGKILL: no quit runs), as a closed phone or a crash would end it.
// `onStart`, when given, hears the program's process id once it started, before any line: a test
// that ends it with a signal, as a person or the system would.
ProgramRun runProgram(const std::vector<std::string>& arguments,
                      std::chrono::seconds deadline = std::chrono::seconds(240), bool needsMet = true,
                      const std::function<void(const std::string& line)>& onLine = {},
                      const std::function<bool(const std::string& line)>& killWhen = {},
                      const std::function<void(int pid)>& onStart = {});

// Runs the program as `runProgram` does while the server holds a call as `held` says (its
// `holdUntil` set); once it is held, the test asks the server for `signal`, which the script waits
// for (`wait-for-request <signal> 1`) before it goes on. Reports a failure of the current test when
// no call was held.
ProgramRun runWithHeld(platformserver::PlatformServer& server, const std::vector<std::string>& arguments,
                       platformserver::Fault held, const char* signal);
// The path of a script of this folder's scripts/.
std::string script(const char* name);
// A script of these lines written byte for byte (a tab, trailing spaces kept) as `name` in
// `folder`, for a run whose commands depend on the test (an offer's id, a typed text); its path.
std::string writeScript(const std::filesystem::path& folder, const std::string& name,
                        const std::vector<std::string>& lines);

// Sets the locale variables the programs start with (LANGUAGE, LC_ALL, LANG), and puts them back
// as they were when it ends.
class ProgramLocale {
public:
    ProgramLocale();
    ~ProgramLocale();
    ProgramLocale(const ProgramLocale&) = delete;
    ProgramLocale& operator=(const ProgramLocale&) = delete;
    // LANGUAGE and LANG as given, a null one unset; LC_ALL unset, so that they decide.
    void set(const char* language, const char* lang);

private:
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LANG"};
    std::optional<std::string> previous_[std::size(kNames)];
};

// A script that signs the demo student in, from the landing screen through the sign-in page to
// "submit", then goes on with `then` (which waits for whatever the test needs).
std::vector<std::string> afterDemoSignIn(const std::vector<std::string>& then);
// The same, once she has answered the notification pre-prompt the feed offers a moment after it
// shows ("not now"), whether or not its cards have come by then: for a test that arms it.
std::vector<std::string> afterDemoSignInAndThePrompt(const std::vector<std::string>& then);

// How many times `what` occurs in `text`, counting occurrences that do not overlap.
std::size_t occurrences(const std::string& text, const std::string& what);

// The text after the last printed screen, or "" when the run printed none.
std::string lastScreen(const ProgramRun& run);

// What a script's command printed: the text after its echoed line "> command" (the first one at
// or after `from`) up to the next command, or "" when the run has no such command.
std::string printedAfter(const ProgramRun& run, const std::string& command, std::size_t from = 0);

// The push pre-prompt's test splits students by user id, and a run that reads the flags before the
// student is known is split by its session: this sets the platform's flags so every student gets
// the feed's own pre-prompt, and every run takes the same road (the scripts answer it with "Skip").
// Reports a failure of the current test when the platform refuses them.
void promptFromTheFeedForEveryone(platformserver::PlatformServer& server);
// The same on a server of another process, by its loopback port.
void promptFromTheFeedForEveryone(int port);

// Reads `fd` until it is closed or `deadline` passes, adding what comes to `output` and handing
// `onLine` each whole line as it is complete. False when the deadline came first.
bool readLinesUntil(int fd, std::chrono::steady_clock::time_point deadline, std::string& output,
                    const std::function<void(const std::string& line)>& onLine);
// The same, with the pre-prompt offered once the first job details close instead of from the feed.
void promptAfterTheFirstJobDetailsForEveryone(platformserver::PlatformServer& server);

// For a script whose cut tries the platform holds until her later change is answered: the `onLine`
// that, at the script's "report <label>" and once `answered` has an answer, lets the tries held
// until an arrival at `acts` be carried out, waits until `tries` of them on `held` are logged (`acted`
// says whether they were), then calls `actedPath`, which the script waits for.
std::function<void(const std::string& line)> letHeldTriesActAt(platformserver::PlatformServer& server, const std::string& label,
                                                               const std::string& answered, const std::string& held,
                                                               std::size_t tries, const std::string& acts,
                                                               const std::string& actedPath, bool& acted);

}  // namespace programtest
