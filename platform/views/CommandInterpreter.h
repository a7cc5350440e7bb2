#pragma once
// Commands over the driver, one per line, for a person at a terminal or a script file:
//
//   tap 3 | tap save_button | tap "Sign in"      type 2 hello world (replaces the text)
//   append 2 more (adds to it)      clear 2      submit 2
//   (the text of type and append is the rest of the line after one space, as typed; a text
//   wholly in double quotes loses them: type 2 "  leading and trailing spaces  ")
//   toggle 5      pick 4 <option>      swipe 4 right      drag 4 <dx> <dy>      long-press 4
//   hold 3 (a finger stays on a button)      release 3 (lifted: the button acts)
//   back      swipe-back      dismiss      alert OK      scroll down [target]      refresh
//   open <url>      wait 2      done (closes a browser, share sheet or picker)      mail sent|cancelled
//   document <path>      background      foreground (the system sends the app away and back)
//   screen      dump      help      quit
//   and the commands other layers add (addCommand).
//
// The screen on top is printed after each command that changed it (what lies under it as one line;
// "screen" prints everything); a command that changed nothing prints only its answer. In script mode the first command that fails (for
// example one naming nothing on screen) stops the run with a message and a non-zero status.
// A live run (runLive, a person at a terminal) keeps the main queue running in real time while it
// waits for input and prints the screen once each change has settled; scripts keep the virtual
// clock, which "wait" moves, and the waits as the program chooses (Driver::setVirtualClockWaits).
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "platform/views/Driver.h"

namespace views {

class CommandInterpreter {
public:
    CommandInterpreter(Driver& driver, std::ostream& out);
    ~CommandInterpreter();

    // Runs one command; false when it asks to quit. Throws DriverError when it cannot be done.
    bool execute(const std::string& line);
    // Reads commands until the end or quit; failures are printed and the session goes on.
    int runInteractive(std::istream& in, bool showPrompt = true);
    // A person's run: the main queue runs on the real clock while the program waits for a line from
    // the file descriptor. A screen is printed once per settled change: a command's screen, once
    // the work it started that comes due within a few seconds has run (a card that explains the
    // swipe, then leaves its list), and one that changes by itself (an answer from the network, a
    // timer); each once it has stayed the same for a moment with no main-queue work due within a
    // second (the rest of an animation, a search waiting for the typing to settle), and at least
    // every couple of seconds while it keeps changing. A command typed before the previous one's screen settled replaces that
    // screen with its own. Failures are printed and the session goes on.
    int runLive(int inputFd, bool showPrompt = true);
    // Reads commands until the end or quit; stops at the first failure with status 1.
    int runScript(std::istream& in);
    // The same for a file. A script whose opening comments hold "# needs: <what>" lines (what only
    // its test sets up: a seeded file, a link given with --url, an armed fault) is not run, with
    // status 2 and a message naming each need, unless the environment variable kScriptNeedsMet is
    // "1" (the tests set it; so may a person who prepared the same).
    int runScriptFile(const std::string& path);
    static constexpr const char* kScriptNeedsMet = "KESTROVA_SCRIPT_NEEDS_MET";

    // Where "open <url>" goes; by default the application opens it.
    std::function<void(const std::string&)> openURL;

    static std::vector<std::string> split(const std::string& line);

    // Text as the terminal may print it: control bytes (but the line break), C1 controls and bytes
    // that are not UTF-8 read as escapes (\t, \r, \x1b), so what a person or a server sent can
    // neither move the cursor nor ring the bell. Everything the interpreter prints goes through it.
    static std::string printable(std::string_view text);

    // One line a command for "help": the built-in commands, then those added.
    static std::string helpText();
    // "wait" moves the clock by an hour at most: a longer wait is an error, not a hang.
    static constexpr double kLongestWait = 3600;

    // Commands that other layers add for the whole process (for example "notify <json>").
    // The handler gets the raw text after the name, untouched by quote splitting, and may throw
    // DriverError. A later registration under the same name replaces the earlier one; the
    // built-in commands cannot be replaced (std::invalid_argument).
    using CommandHandler = std::function<void(const std::string& arguments, Driver&, std::ostream&)>;
    // `help` is its line in "help": the command's form and what it does.
    static void addCommand(const std::string& name, CommandHandler handler, const std::string& help = "");
    static void removeCommand(const std::string& name);

    // What the program makes of a link "open" hands the system: a message for the person when it
    // opens nothing (a link of the app's own that the app does not know), printed before the
    // screen; none by default.
    using OpenedLinkCheck = std::function<std::optional<std::string>(const foundation::URL&)>;
    static void setOpenedLinkCheck(OpenedLinkCheck check);

    // What follows a command that changed nothing on screen and said nothing of its own.
    static constexpr const char* kUnchanged = "(the screen did not change)\n";

private:
    // The screen after a command: printed at once, or in a live run owed until it has settled.
    // `whole` prints every layer ("screen"); otherwise the layer on top, and only when it changed
    // since it was last printed (`answered`: the command printed its own answer).
    void showScreen(bool whole, bool answered);
    // What to print for the screen now, as showScreen says.
    std::string screenAfterCommand(bool whole, bool answered);
    std::size_t printedSoFar() const;
    int runLines(const std::function<bool(std::string&)>& nextLine);
    // The Close button of the sheet on top, when it has exactly one ("done" taps it).
    std::optional<Element> closeButton() const;
    // A signal asked the program to end (ui::terminationSignal): says so; the run's status.
    int endedBy(int signal);

    Driver& driver_;
    // The given stream, seen through printable().
    std::unique_ptr<std::streambuf> printableBuffer_;
    std::unique_ptr<std::ostream> printableOut_;
    std::ostream& out_;
    bool deferScreen_ = false;
    bool screenOwed_ = false;
    bool wholeOwed_ = false;
    bool answeredOwed_ = false;
    // The layer on top as last printed.
    std::string shown_;
};

// The run loop of a program driven by commands: `--script <file>` runs the file, otherwise the
// terminal is read live (runLive on the standard input). Made for UIApplicationMainArguments::runLoop; the status lands in `status`.
std::function<void()> commandRunLoop(const std::vector<std::string>& arguments, int& status);

}  // namespace views
