#include "platform/views/CommandInterpreter.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <iostream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "platform/dispatch/MainQueue.h"
#include "platform/ui/UIApplication.h"
#include "platform/views/Style.h"

namespace views {

CommandInterpreter::CommandInterpreter(Driver& driver, std::ostream& out) : driver_(driver), out_(out) {
    openURL = [](const std::string& text) {
        auto url = foundation::URL::fromString(text);
        if (!url) throw DriverError("Not a URL: " + text);
        ui::UIApplication::shared().open(*url);
    };
}

std::vector<std::string> CommandInterpreter::split(const std::string& line) {
    std::vector<std::string> words;
    std::string current;
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (any) words.push_back(current);
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (quoted) throw DriverError("Unclosed quote");
    if (any) words.push_back(current);
    return words;
}

namespace {
std::string rest(const std::vector<std::string>& words, size_t from) {
    std::string out;
    for (size_t i = from; i < words.size(); ++i) out += (i > from ? " " : "") + words[i];
    return out;
}
double number(const std::string& text) {
    try {
        size_t used = 0;
        double value = std::stod(text, &used);
        if (used != text.size()) throw DriverError("Not a number: " + text);
        return value;
    } catch (const std::logic_error&) {
        throw DriverError("Not a number: " + text);
    }
}
void need(const std::vector<std::string>& words, size_t count, const char* usage) {
    if (words.size() < count) throw DriverError(std::string("Usage: ") + usage);
}
// The file a person names for the document picker, as a shell would read it: a leading "~/" is
// the home folder, "$NAME" and "${NAME}" are environment variables. Only an existing file can
// be picked, as in the system picker.
std::string pickedFilePath(const std::string& typed) {
    auto variable = [](const std::string& name) {
        const char* value = std::getenv(name.c_str());
        if (!value) throw DriverError("$" + name + " is not set");
        return std::string(value);
    };
    std::string path;
    size_t i = 0;
    if (typed.rfind("~/", 0) == 0) {
        path = variable("HOME");
        i = 1;
    }
    while (i < typed.size()) {
        if (typed[i] != '$') {
            path += typed[i++];
            continue;
        }
        size_t start = i + 1;
        size_t end = start;
        if (start < typed.size() && typed[start] == '{') {
            end = typed.find('}', start);
            if (end == std::string::npos) throw DriverError("Unclosed ${ in " + typed);
            path += variable(typed.substr(start + 1, end - start - 1));
            i = end + 1;
            continue;
        }
        while (end < typed.size() && (std::isalnum(static_cast<unsigned char>(typed[end])) || typed[end] == '_')) ++end;
        if (end == start) throw DriverError("A $ without a variable name in " + typed);
        path += variable(typed.substr(start, end - start));
        i = end;
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) throw DriverError("No such file: " + path);
    return path;
}
}  // namespace

namespace {
// The built-in commands with their forms, for "help" (and the README, which lists the same).
struct BuiltIn {
    const char* name;
    const char* form;
    const char* what;
};
const std::vector<BuiltIn>& builtIns() {
    static const std::vector<BuiltIn> list = {
        {"tap", "tap <target>", "taps a button, link, row, tab or card (by number, label, identifier or text)"},
        {"long-press", "long-press <target>", "presses and holds an element"},
        {"hold", "hold <target>", "puts a finger on a button and keeps it there"},
        {"release", "release <target>", "lifts the finger from a held button: the button acts"},
        {"type", "type <field> <text>", "replaces the text of a field with the text"},
        {"append", "append <field> <text>", "adds the text at the end of a field"},
        {"clear", "clear <field>", "empties a field"},
        {"submit", "submit <field>", "presses return in a field"},
        {"toggle", "toggle <target>", "turns a switch on or off"},
        {"pick", "pick <target> <option>",
         "chooses an option of a picker; of several wheels, one wheel's or one of each in order (pick 4 \"March 2025\")"},
        {"swipe", "swipe <target> left|right|up|down", "swipes a card or a row (swipe back: as swipe-back)"},
        {"swipe-back", "swipe-back", "swipes from the screen's edge to go back"},
        {"drag", "drag <target> <dx> <dy>", "drags an element by that many points"},
        {"back", "back", "goes back (the navigation bar's back button)"},
        {"dismiss", "dismiss", "pulls down the sheet on top"},
        {"alert", "alert <button>", "answers the alert on screen with one of its buttons"},
        {"scroll", "scroll up|down [target]", "scrolls the screen, or the list named"},
        {"refresh", "refresh", "pulls the list on screen down to refresh it"},
        {"open", "open <url>", "opens a link, as the system would"},
        {"wait", "wait <seconds>",
         "lets that much time pass (an hour at most); in a script it moves the clock for timers, and waits for no "
         "answer"},
        {"done", "done", "closes a browser, a share sheet or a document picker"},
        {"share", "share <activity>", "completes the share sheet with an activity (share copy)"},
        {"mail", "mail sent|saved|cancelled|failed", "ends the mail composer so"},
        {"document", "document <path>", "picks that file in the document picker (~/ and $NAME are read)"},
        {"background", "background", "sends the app to the background"},
        {"foreground", "foreground", "brings the app back to the foreground"},
        {"screen", "screen", "prints the screen again"},
        {"dump", "dump", "prints the whole tree of views, for a developer"},
        {"help", "help", "lists the commands"},
        {"quit", "quit", "ends the program (also exit)"},
        {"exit", "", ""},
    };
    return list;
}
bool isBuiltIn(const std::string& name) {
    const auto& list = builtIns();
    return std::any_of(list.begin(), list.end(), [&](const BuiltIn& b) { return name == b.name; });
}
struct AddedCommand {
    CommandInterpreter::CommandHandler handler;
    std::string help;
};
std::mutex commandsMutex;
std::map<std::string, AddedCommand>& addedCommands() {
    static std::map<std::string, AddedCommand> commands;
    return commands;
}
}  // namespace

void CommandInterpreter::addCommand(const std::string& name, CommandHandler handler, const std::string& help) {
    if (name.empty() || name.find_first_of(" \t\"#") != std::string::npos || isBuiltIn(name)) {
        throw std::invalid_argument("Cannot add the command \"" + name + "\"");
    }
    std::lock_guard lock(commandsMutex);
    addedCommands()[name] = {std::move(handler), help};
}

void CommandInterpreter::removeCommand(const std::string& name) {
    std::lock_guard lock(commandsMutex);
    addedCommands().erase(name);
}

std::string CommandInterpreter::helpText() {
    // The forms line up in one column; a long form takes its own width.
    constexpr std::size_t column = 36;
    std::ostringstream out;
    auto line = [&](const std::string& form, const std::string& what) {
        out << "  " << form;
        if (form.size() + 2 < column) out << std::string(column - form.size(), ' ');
        else out << "  ";
        out << what << "\n";
    };
    out << "Commands (a <target> is a number on screen, a label, an identifier or a text):\n";
    for (const auto& b : builtIns()) {
        if (*b.form) line(b.form, b.what);
    }
    std::lock_guard lock(commandsMutex);
    for (const auto& [name, command] : addedCommands()) {
        const auto bar = command.help.find(" | ");
        if (command.help.empty()) line(name, "");
        else if (bar == std::string::npos) line(name, command.help);
        else line(command.help.substr(0, bar), command.help.substr(bar + 3));
    }
    return out.str();
}

bool CommandInterpreter::execute(const std::string& line) {
    // Added commands see their argument text as typed (JSON keeps its quotes).
    const auto nameStart = line.find_first_not_of(" \t");
    if (nameStart != std::string::npos && line[nameStart] != '#') {
        const auto nameEnd = std::min(line.find_first_of(" \t", nameStart), line.size());
        CommandHandler added;
        {
            std::lock_guard lock(commandsMutex);
            auto it = addedCommands().find(line.substr(nameStart, nameEnd - nameStart));
            if (it != addedCommands().end()) added = it->second.handler;
        }
        if (added) {
            const auto argStart = line.find_first_not_of(" \t", nameEnd);
            std::string arguments = argStart == std::string::npos ? "" : line.substr(argStart);
            while (!arguments.empty() && (arguments.back() == ' ' || arguments.back() == '\t' || arguments.back() == '\r'))
                arguments.pop_back();
            added(arguments, driver_, out_);
            driver_.settle();
            showScreen();
            return true;
        }
    }
    auto words = split(line);
    if (words.empty() || words[0][0] == '#') return true;
    const std::string& command = words[0];
    if (command == "quit" || command == "exit") return false;
    if (command == "tap") {
        need(words, 2, "tap <target>");
        driver_.tap(driver_.get(rest(words, 1)));
    } else if (command == "hold") {
        need(words, 2, "hold <target>");
        driver_.touchDown(driver_.get(rest(words, 1)));
    } else if (command == "release") {
        need(words, 2, "release <target>");
        driver_.touchUp(driver_.get(rest(words, 1)));
    } else if (command == "long-press") {
        need(words, 2, "long-press <target>");
        driver_.longPress(driver_.get(rest(words, 1)));
    } else if (command == "type") {
        need(words, 3, "type <field> <text>");
        // A person typing into a filled field means its new text: the old one goes first.
        const auto field = driver_.get(words[1]);
        if (!field.value().empty()) driver_.clear(field);
        driver_.type(driver_.get(words[1]), rest(words, 2));
    } else if (command == "append") {
        need(words, 3, "append <field> <text>");
        driver_.type(driver_.get(words[1]), rest(words, 2));
    } else if (command == "clear") {
        need(words, 2, "clear <target>");
        driver_.clear(driver_.get(rest(words, 1)));
    } else if (command == "submit") {
        need(words, 2, "submit <target>");
        driver_.submit(driver_.get(rest(words, 1)));
    } else if (command == "toggle") {
        need(words, 2, "toggle <target>");
        driver_.toggle(driver_.get(rest(words, 1)));
    } else if (command == "pick") {
        need(words, 3, "pick <target> <option>");
        driver_.pick(driver_.get(words[1]), rest(words, 2));
    } else if (command == "swipe") {
        need(words, 2, "swipe <target> <direction> | swipe back");
        if (words.size() == 2 && words[1] == "back") driver_.swipeBack();
        else {
            need(words, 3, "swipe <target> <direction>");
            driver_.swipe(driver_.get(words[1]), words[2]);
        }
    } else if (command == "swipe-back") {
        driver_.swipeBack();
    } else if (command == "drag") {
        need(words, 4, "drag <target> <dx> <dy>");
        driver_.drag(driver_.get(words[1]), number(words[2]), number(words[3]));
    } else if (command == "back") {
        driver_.back();
    } else if (command == "dismiss") {
        driver_.dismissSheet();
    } else if (command == "alert") {
        need(words, 2, "alert <button>");
        driver_.answerAlert(rest(words, 1));
    } else if (command == "scroll") {
        need(words, 2, "scroll <up|down> [target]");
        std::optional<Element> within;
        if (words.size() > 2) within = driver_.get(rest(words, 2));
        driver_.scroll(words[1], within);
    } else if (command == "refresh") {
        driver_.pullToRefresh();
    } else if (command == "open") {
        need(words, 2, "open <url>");
        openURL(words[1]);
        driver_.settle();
    } else if (command == "wait") {
        need(words, 2, "wait <seconds>");
        const double seconds = number(words[1]);
        if (!(seconds <= kLongestWait)) {
            throw DriverError("wait " + words[1] + ": at most " + formatNumber(kLongestWait) + " seconds at a time");
        }
        driver_.advance(seconds);
    } else if (command == "done") {
        auto top = driver_.topController();
        if (std::dynamic_pointer_cast<ui::SFSafariViewController>(top)) driver_.finishBrowser();
        else if (std::dynamic_pointer_cast<ui::UIActivityViewController>(top)) driver_.completeShare(std::nullopt, false);
        else if (driver_.documentPicker()) driver_.cancelDocumentPicker();
        else throw DriverError("Nothing on screen to close with done");
    } else if (command == "share") {
        need(words, 2, "share <activity>");
        driver_.completeShare(words[1], true);
    } else if (command == "mail") {
        need(words, 2, "mail sent|saved|cancelled|failed");
        const auto& r = words[1];
        auto result = r == "sent"    ? ui::MFMailComposeResult::sent
                      : r == "saved" ? ui::MFMailComposeResult::saved
                      : r == "failed" ? ui::MFMailComposeResult::failed
                                      : ui::MFMailComposeResult::cancelled;
        driver_.finishMail(result);
    } else if (command == "document") {
        need(words, 2, "document <path>");
        driver_.pickDocuments({foundation::URL::fileURLWithPath(pickedFilePath(rest(words, 1)))});
    } else if (command == "background") {
        driver_.sendToBackground();
    } else if (command == "foreground") {
        driver_.bringToForeground();
    } else if (command == "help") {
        out_ << helpText();
        return true;
    } else if (command == "dump") {
        out_ << driver_.dump();
        return true;
    } else if (command == "screen") {
        // printed below
    } else {
        throw DriverError("Unknown command \"" + command + "\"");
    }
    showScreen();
    return true;
}

void CommandInterpreter::showScreen() {
    if (deferScreen_) screenOwed_ = true;
    else out_ << driver_.screenText();
}

int CommandInterpreter::runInteractive(std::istream& in, bool showPrompt) {
    driver_.settle();
    out_ << driver_.screenText();
    std::string line;
    while (true) {
        if (showPrompt) out_ << "> " << std::flush;
        if (!std::getline(in, line)) break;
        try {
            if (!execute(line)) break;
        } catch (const std::exception& e) {
            out_ << "! " << e.what() << "\n";
        }
    }
    return 0;
}

namespace {
// What has come in on the descriptor so far, read without blocking.
struct LiveInput {
    int fd;
    std::string pending;
    bool ended = false;

    void readAvailable() {
        while (!ended) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) return;
            char buffer[4096];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) pending.append(buffer, static_cast<std::size_t>(n));
            else if (n == 0 || (errno != EINTR && errno != EAGAIN)) ended = true;
            if (n < static_cast<ssize_t>(sizeof buffer)) return;
        }
    }
    std::optional<std::string> nextLine() {
        const auto end = pending.find('\n');
        if (end == std::string::npos) {
            if (!ended || pending.empty()) return std::nullopt;
            std::string last;
            last.swap(pending);
            return last;
        }
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
    }
};
}  // namespace

int CommandInterpreter::runLive(int inputFd, bool showPrompt) {
    using Clock = std::chrono::steady_clock;
    // How often the screen is looked at; how long a change must hold before it is printed; how
    // near main-queue work must be due to count as the change still going on (an animation's
    // next step, a search waiting for the typing to settle: each well under a second); and how
    // long a screen that keeps changing goes without being printed.
    constexpr auto kLook = std::chrono::milliseconds(50);
    constexpr auto kSettled = std::chrono::milliseconds(250);
    constexpr double kSoonSeconds = 1.0;
    constexpr auto kLongest = std::chrono::seconds(2);

    dispatch::MainQueue::useRealClock();
    driver_.settle();
    std::string shown = driver_.screenText();
    out_ << shown;
    if (showPrompt) out_ << "> ";
    out_ << std::flush;

    // Until the run ends: a script or an interactive run after it prints after every command.
    struct Deferred {
        bool& flag;
        explicit Deferred(bool& f) : flag(f) { flag = true; }
        ~Deferred() { flag = false; }
    } deferred{deferScreen_};
    LiveInput input{inputFd, {}, false};
    std::string seen = shown;
    auto seenSince = Clock::now();
    // Since when a screen is due (a command's answer, or a change not printed yet), while one is.
    bool due = false;
    auto dueSince = Clock::now();
    bool owed = false;  // a command's answer, printed even when the screen did not change
    auto lookedAt = Clock::now();
    while (true) {
        while (auto line = input.nextLine()) {
            screenOwed_ = false;
            try {
                if (!execute(*line)) return 0;
            } catch (const std::exception& e) {
                out_ << "! " << e.what() << "\n";
            }
            if (screenOwed_) {
                // The prompt comes with the screen, once the command's changes have settled.
                owed = due = true;
                dueSince = Clock::now();
                seen = driver_.screenText();
                seenSince = Clock::now();
            } else {
                if (showPrompt) out_ << "> ";
            }
            out_ << std::flush;
        }
        if (input.ended) return 0;
        dispatch::MainQueue::runUntil(
            [&] {
                input.readAvailable();
                return input.ended || input.pending.find('\n') != std::string::npos || Clock::now() - lookedAt >= kLook;
            },
            1.0);
        const auto now = Clock::now();
        if (now - lookedAt < kLook) continue;
        lookedAt = now;
        driver_.settle();
        const std::string text = driver_.screenText();
        if (text != seen) {
            seen = text;
            seenSince = now;
        }
        if (!owed && seen == shown) {
            due = false;
            continue;
        }
        if (!due) {
            due = true;
            dueSince = now;
        }
        const auto next = dispatch::MainQueue::nextItemDueIn();
        const bool settled = now - seenSince >= kSettled && !(next && *next < kSoonSeconds);
        if (!settled && now - dueSince < kLongest) continue;
        // A change that came by itself starts on a fresh line: the person may be typing a command.
        if (!owed) out_ << "\n";
        shown = seen;
        owed = due = false;
        out_ << shown;
        if (showPrompt) out_ << "> ";
        out_ << std::flush;
    }
}

int CommandInterpreter::runScript(std::istream& in) {
    return runLines([&in](std::string& line) { return static_cast<bool>(std::getline(in, line)); });
}

int CommandInterpreter::runLines(const std::function<bool(std::string&)>& nextLine) {
    driver_.settle();
    std::string line;
    int number = 0;
    while (nextLine(line)) {
        ++number;
        try {
            // Echoed without splitting: an added command's argument may hold an odd number of quotes.
            const auto first = line.find_first_not_of(" \t\r");
            if (first != std::string::npos && line[first] != '#') out_ << "> " << line << "\n";
            if (!execute(line)) break;
        } catch (const std::exception& e) {
            out_ << "! line " << number << ": " << line << ": " << e.what() << "\n";
            std::cerr << "line " << number << ": " << line << ": " << e.what() << "\n";
            return 1;
        }
    }
    return 0;
}

namespace {
// The "# needs:" lines of a script's opening comments (the lines before its first command), in
// order, without the prefix.
std::vector<std::string> scriptNeeds(const std::vector<std::string>& lines) {
    std::vector<std::string> needs;
    for (const auto& line : lines) {
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) continue;
        if (line[first] != '#') break;  // the opening comments are over
        auto text = line.substr(first + 1);
        const auto start = text.find_first_not_of(" \t");
        if (start == std::string::npos || text.compare(start, 6, "needs:") != 0) continue;
        text = text.substr(start + 6);
        const auto from = text.find_first_not_of(" \t");
        const auto to = text.find_last_not_of(" \t\r");
        if (from != std::string::npos) needs.push_back(text.substr(from, to - from + 1));
    }
    return needs;
}
}  // namespace

int CommandInterpreter::runScriptFile(const std::string& path) {
    std::ifstream file(path);
    if (!file) {
        std::cerr << "Cannot read the script " << path << "\n";
        return 2;
    }
    // The opening comments, up to the first command, are read before anything runs; the file may
    // be a pipe another program writes into as it goes, so they are kept, not read again.
    std::vector<std::string> opening;
    for (std::string line; std::getline(file, line);) {
        opening.push_back(line);
        const auto first = line.find_first_not_of(" \t\r");
        if (first != std::string::npos && line[first] != '#') break;
    }
    // What only the script's own test prepares (a seeded file, a link, an armed fault): without
    // it the run would wait for a screen that never comes and time out a minute later, so it
    // does not start.
    const auto needs = scriptNeeds(opening);
    const char* met = std::getenv(kScriptNeedsMet);
    if (!needs.empty() && !(met && std::string(met) == "1")) {
        std::ostringstream message;
        message << "The script " << path << " needs what its test sets up before it runs:\n";
        for (const auto& need : needs) message << "  - " << need << "\n";
        message << "Run it through its test, or set that up and run it again with " << kScriptNeedsMet << "=1.\n";
        out_ << "! " << message.str() << std::flush;
        std::cerr << "The script " << path << " was not run: it needs what its test sets up.\n";
        return 2;
    }
    std::size_t taken = 0;
    return runLines([&](std::string& line) {
        if (taken < opening.size()) {
            line = opening[taken++];
            return true;
        }
        return static_cast<bool>(std::getline(file, line));
    });
}

std::function<void()> commandRunLoop(const std::vector<std::string>& arguments, int& status) {
    std::optional<std::string> script;
    for (size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "--script") script = arguments[i + 1];
    }
    return [script, &status] {
        Driver driver;
        CommandInterpreter interpreter(driver, std::cout);
        status = script ? interpreter.runScriptFile(*script) : interpreter.runLive(STDIN_FILENO);
    };
}

}  // namespace views
