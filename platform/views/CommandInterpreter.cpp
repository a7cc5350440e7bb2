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
#include "platform/dispatch/MainQueueMarks.h"
#include "platform/foundation/URLOpener.h"
#include "platform/ui/OutsideLinks.h"
#include "platform/ui/SystemTexts.h"
#include "platform/ui/TerminationSignals.h"
#include "platform/ui/UIApplication.h"
#include "platform/views/Style.h"

namespace views {

namespace {
// The stream buffer that prints through CommandInterpreter::printable. A character of several bytes
// is held until it is whole, so it is never escaped for being cut between two writes.
class PrintableBuffer : public std::streambuf {
public:
    explicit PrintableBuffer(std::ostream& target) : target_(target) {}
    ~PrintableBuffer() override { emit(pending_.size()); }

    // How many bytes were written through it.
    std::size_t taken() const { return taken_; }

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        ++taken_;
        pending_ += traits_type::to_char_type(c);
        emit(wholeLength());
        return c;
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override {
        taken_ += static_cast<std::size_t>(count);
        pending_.append(text, static_cast<std::size_t>(count));
        emit(wholeLength());
        return count;
    }
    int sync() override {
        emit(wholeLength());
        target_.flush();
        return target_ ? 0 : -1;
    }

private:
    // The length of what is pending without a last character still waiting for its other bytes.
    std::size_t wholeLength() const {
        for (std::size_t back = 1; back <= 3 && back <= pending_.size(); ++back) {
            const auto c = static_cast<unsigned char>(pending_[pending_.size() - back]);
            if ((c & 0xC0) == 0x80) continue;
            const std::size_t length = c >= 0xF0 && c <= 0xF4  ? 4
                                       : c >= 0xE0 && c < 0xF0 ? 3
                                       : c >= 0xC2 && c < 0xE0 ? 2
                                                               : 1;
            return length > back ? pending_.size() - back : pending_.size();
        }
        return pending_.size();
    }
    void emit(std::size_t length) {
        if (length == 0) return;
        target_ << CommandInterpreter::printable(std::string_view(pending_).substr(0, length));
        pending_.erase(0, length);
    }

    std::ostream& target_;
    std::string pending_;
    std::size_t taken_ = 0;
};
}  // namespace

std::string CommandInterpreter::printable(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    auto escape = [&](unsigned char c) {
        if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else
            out += {'\\', 'x', kHex[c >> 4], kHex[c & 0xF]};
    };
    auto continuation = [&](std::size_t at, unsigned char low = 0x80, unsigned char high = 0xBF) {
        if (at >= text.size()) return false;
        const auto c = static_cast<unsigned char>(text[at]);
        return c >= low && c <= high;
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n' || (c >= 0x20 && c < 0x7F)) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // A well-formed UTF-8 character: its length, else 0 (RFC 3629: no overlong forms, no surrogates).
        std::size_t length = 0;
        if (c >= 0xC2 && c <= 0xDF && continuation(i + 1))
            length = 2;
        else if (c >= 0xE0 && c <= 0xEF && continuation(i + 1, c == 0xE0 ? 0xA0 : 0x80, c == 0xED ? 0x9F : 0xBF) &&
                 continuation(i + 2))
            length = 3;
        else if (c >= 0xF0 && c <= 0xF4 && continuation(i + 1, c == 0xF0 ? 0x90 : 0x80, c == 0xF4 ? 0x8F : 0xBF) &&
                 continuation(i + 2) && continuation(i + 3))
            length = 4;
        // U+0080 to U+009F are the C1 controls, which some terminals obey as escape sequences.
        const bool c1 = length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (length == 0 || c1) {
            for (std::size_t k = 0; k < std::max<std::size_t>(length, 1); ++k)
                escape(static_cast<unsigned char>(text[i + k]));
            i += std::max<std::size_t>(length, 1);
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

CommandInterpreter::~CommandInterpreter() = default;

CommandInterpreter::CommandInterpreter(Driver& driver, std::ostream& out)
    : driver_(driver),
      printableBuffer_(std::make_unique<PrintableBuffer>(out)),
      printableOut_(std::make_unique<std::ostream>(printableBuffer_.get())),
      out_(*printableOut_) {
    openURL = [](const std::string& text) {
        auto url = foundation::URL::fromString(text);
        if (!url) throw DriverError("Not a URL: " + text);
        // As another app would open it: the app's own links come back to it, the rest to the browser.
        ui::openFromOutside(*url);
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
// The field and the text of "type" and "append". The field is one word, quotes grouping as in any
// command; the text is the rest of the line after one space or tab, as typed: its quotes, tabs and
// runs of spaces are the person's. A text wholly inside a pair of double quotes loses that pair,
// so "  padded  " keeps its outer spaces visible and ""quoted"" types "quoted".
struct FieldAndText {
    std::string field;
    std::optional<std::string> text;
};
FieldAndText fieldAndText(const std::string& line) {
    auto separator = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t i = 0;
    while (i < line.size() && separator(line[i])) ++i;
    while (i < line.size() && !separator(line[i])) ++i;  // the command's name
    while (i < line.size() && separator(line[i])) ++i;
    FieldAndText out;
    bool quoted = false;
    for (; i < line.size() && (quoted || !separator(line[i])); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else
            out.field += line[i];
    }
    if (quoted) throw DriverError("Unclosed quote");
    if (i + 1 >= line.size()) return out;
    std::string text = line.substr(i + 1);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
    out.text = std::move(text);
    return out;
}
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
        {"type", "type <field> <text>",
         "replaces the text of a field with the rest of the line, as typed (quotes, tabs and spaces kept; "
         "\"...\" around the whole text is taken off: type 2 \"  spaced  \")"},
        {"append", "append <field> <text>", "adds the rest of the line, as typed, at the end of a field"},
        {"clear", "clear <field>", "empties a field"},
        {"submit", "submit <field>", "presses return in a field"},
        {"toggle", "toggle <target>", "turns a switch on or off"},
        {"pick", "pick <target> <option>",
         "chooses an option of a picker; of several wheels, one wheel's or one of each in order (pick 4 \"March "
         "2025\")"},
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
         "lets that much time pass (an hour at most); in a script it moves the clock for timers, and takes in the "
         "answers that come meanwhile"},
        {"done", "done", "closes a browser, a share sheet, a document picker, or a sheet by its Close button"},
        {"share", "share <activity>", "completes the share sheet with an activity (share copy)"},
        {"mail", "mail sent|saved|cancelled|failed", "ends the mail composer so"},
        {"document", "document <path>", "picks that file in the document picker (~/ and $NAME are read)"},
        {"background", "background", "sends the app to the background"},
        {"foreground", "foreground", "brings the app back to the foreground"},
        {"screen", "screen", "prints the screen again"},
        {"dump", "dump", "prints the whole tree of views, for a developer"},
        {"help", "help", "lists the commands"},
        {"quit", "quit",
         "ends the program (also exit; as do Ctrl-D, Ctrl-C and SIGTERM, each sending what you did first)"},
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

namespace {
CommandInterpreter::OpenedLinkCheck& openedLinkCheck() {
    static CommandInterpreter::OpenedLinkCheck check;
    return check;
}
}  // namespace

void CommandInterpreter::setOpenedLinkCheck(OpenedLinkCheck check) {
    std::lock_guard lock(commandsMutex);
    openedLinkCheck() = std::move(check);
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
    const auto nameStart = line.find_first_not_of(" \t");
    if (nameStart == std::string::npos || line[nameStart] == '#') return true;
    const auto nameEnd = std::min(line.find_first_of(" \t", nameStart), line.size());
    const std::string name = line.substr(nameStart, nameEnd - nameStart);
    // Added commands see their argument text as typed (JSON keeps its quotes).
    CommandHandler added;
    {
        std::lock_guard lock(commandsMutex);
        auto it = addedCommands().find(name);
        if (it != addedCommands().end()) added = it->second.handler;
    }
    if (added) {
        const auto argStart = line.find_first_not_of(" \t", nameEnd);
        std::string arguments = argStart == std::string::npos ? "" : line.substr(argStart);
        while (!arguments.empty() && (arguments.back() == ' ' || arguments.back() == '\t' || arguments.back() == '\r'))
            arguments.pop_back();
        const auto before = printedSoFar();
        added(arguments, driver_, out_);
        driver_.settle();
        showScreen(false, printedSoFar() > before);
        return true;
    }
    // The text that "type" and "append" type is the person's own, quotes and all: only the field
    // is read as a word (fieldAndText), so the rest of the line is not split here.
    auto words = name == "type" || name == "append" ? std::vector<std::string>{name} : split(line);
    if (words.empty()) return true;
    const std::string& command = words[0];
    if (command == "quit" || command == "exit") return false;
    const auto before = printedSoFar();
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
        const auto typed = fieldAndText(line);
        if (!typed.text) throw DriverError("Usage: type <field> <text>");
        // A person typing into a filled field means its new text: the old one goes first.
        const auto field = driver_.get(typed.field);
        if (!field.value().empty()) driver_.clear(field);
        if (!typed.text->empty()) driver_.type(driver_.get(typed.field), *typed.text);
    } else if (command == "append") {
        const auto typed = fieldAndText(line);
        if (!typed.text || typed.text->empty()) throw DriverError("Usage: append <field> <text>");
        driver_.type(driver_.get(typed.field), *typed.text);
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
        OpenedLinkCheck check;
        {
            std::lock_guard lock(commandsMutex);
            check = openedLinkCheck();
        }
        {
            // The program's own line says where the link went: the browser's hand-off is not
            // named a second time before it. Only the opening itself: a page the app hands on
            // once an answer comes, in the settle or later, is told by its own notice.
            std::optional<foundation::URLOpener::NamedByCaller> named;
            if (check) named.emplace();
            openURL(words[1]);
        }
        driver_.settle();
        if (auto url = foundation::URL::fromString(words[1]); url && check) {
            if (auto message = check(*url)) out_ << *message << "\n";
        }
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
        else if (auto close = closeButton()) driver_.tap(*close);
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
    showScreen(command == "screen", printedSoFar() > before);
    return true;
}

std::size_t CommandInterpreter::printedSoFar() const {
    return static_cast<const PrintableBuffer&>(*printableBuffer_).taken();
}

void CommandInterpreter::showScreen(bool whole, bool answered) {
    if (deferScreen_) {
        screenOwed_ = true;
        wholeOwed_ = whole;
        answeredOwed_ = answered;
    } else {
        out_ << screenAfterCommand(whole, answered);
    }
}

std::string CommandInterpreter::screenAfterCommand(bool whole, bool answered) {
    auto top = driver_.topScreenText();
    const bool changed = top != shown_;
    shown_ = std::move(top);
    if (whole) return driver_.screenText();
    if (changed) return shown_;
    return answered ? "" : kUnchanged;
}

int CommandInterpreter::runInteractive(std::istream& in, bool showPrompt) {
    driver_.settle();
    shown_ = driver_.topScreenText();
    out_ << shown_;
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
    // Work a command starts that comes due within this is still the command's (a card that
    // explains the swipe for three seconds, then leaves its list): its screen waits for it. A
    // snackbar that goes after four seconds or more is printed while it shows.
    constexpr double kCommandWorkSeconds = 3.5;

    dispatch::MainQueue::useRealClock();
    driver_.settle();
    shown_ = driver_.topScreenText();
    out_ << shown_;
    if (showPrompt) out_ << "> ";
    out_ << std::flush;

    // Until the run ends: a script or an interactive run after it prints after every command.
    struct Deferred {
        bool& flag;
        explicit Deferred(bool& f) : flag(f) { flag = true; }
        ~Deferred() { flag = false; }
    } deferred{deferScreen_};
    LiveInput input{inputFd, {}, false};
    std::string seen = shown_;
    auto seenSince = Clock::now();
    // Since when a screen is due (a command's answer, or a change not printed yet), while one is.
    bool due = false;
    auto dueSince = Clock::now();
    bool owed = false;                    // a command's screen, printed or said unchanged once it has settled
    auto commandWorkEnds = Clock::now();  // when the last work the command started comes due
    auto lookedAt = Clock::now();
    while (true) {
        if (const int signal = ui::terminationSignal()) return endedBy(signal);
        while (auto line = input.nextLine()) {
            if (const int signal = ui::terminationSignal()) return endedBy(signal);
            screenOwed_ = false;
            const auto mark = dispatch::mainQueueEnqueueMark();
            try {
                if (!execute(*line)) return 0;
            } catch (const std::exception& e) {
                if (const int signal = ui::terminationSignal()) return endedBy(signal);
                out_ << "! " << e.what() << "\n";
            }
            const auto started = dispatch::mainQueueLastDueWithin(mark, kCommandWorkSeconds);
            commandWorkEnds = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(started.value_or(0)));
            if (screenOwed_) {
                // The prompt comes with the screen, once the command's changes have settled.
                owed = due = true;
                dueSince = Clock::now();
                seen = driver_.topScreenText();
                seenSince = Clock::now();
            } else {
                if (showPrompt) out_ << "> ";
            }
            out_ << std::flush;
        }
        if (input.ended) {
            // A closed terminal ends the input and sends its SIGHUP at once: the end is the signal's.
            if (const int signal = ui::terminationSignal()) return endedBy(signal);
            return 0;
        }
        dispatch::MainQueue::runUntil(
            [&] {
                input.readAvailable();
                return input.ended || input.pending.find('\n') != std::string::npos || Clock::now() - lookedAt >= kLook ||
                       ui::terminationSignal() != 0;
            },
            1.0);
        const auto now = Clock::now();
        if (now - lookedAt < kLook) continue;
        lookedAt = now;
        driver_.settle();
        const std::string text = driver_.topScreenText();
        if (text != seen) {
            seen = text;
            seenSince = now;
        }
        if (!owed && seen == shown_) {
            due = false;
            continue;
        }
        if (!due) {
            due = true;
            dueSince = now;
        }
        if (owed && now < commandWorkEnds) continue;
        const auto next = dispatch::MainQueue::nextItemDueIn();
        const bool settled = now - seenSince >= kSettled && !(next && *next < kSoonSeconds);
        if (!settled && now - std::max(dueSince, owed ? commandWorkEnds : dueSince) < kLongest) continue;
        // A change that came by itself starts on a fresh line: the person may be typing a command.
        if (!owed) out_ << "\n";
        if (owed) {
            out_ << screenAfterCommand(wholeOwed_, answeredOwed_);
        } else {
            shown_ = seen;
            out_ << shown_;
        }
        owed = due = false;
        if (showPrompt) out_ << "> ";
        out_ << std::flush;
    }
}

std::optional<Element> CommandInterpreter::closeButton() const {
    // A sheet of the app's closes by its own Close button, as a browser does by its Done: the one
    // button on top that reads so or is identified as one.
    if (!driver_.topController() || !driver_.topController()->presentingViewController()) return std::nullopt;
    const std::string close = ui::systemText("Close");
    std::vector<Element> found;
    for (const auto& e : driver_.interactiveElements()) {
        if (e.name() == close || e.identifier().find("close") != std::string::npos) found.push_back(e);
    }
    if (found.size() != 1) return std::nullopt;
    return found.front();
}

int CommandInterpreter::endedBy(int signal) {
    out_ << "\n(signal " << signal
         << ": the program ends as after quit; what you did is sent first, a few seconds at most;"
            " Ctrl-C again ends at once, keeping what has no answer yet)\n"
         << std::flush;
    return ui::terminationStatus(signal);
}

int CommandInterpreter::runScript(std::istream& in) {
    return runLines([&in](std::string& line) { return static_cast<bool>(std::getline(in, line)); });
}

int CommandInterpreter::runLines(const std::function<bool(std::string&)>& nextLine) {
    driver_.settle();
    std::string line;
    int number = 0;
    while (true) {
        if (const int signal = ui::terminationSignal()) return endedBy(signal);
        if (!nextLine(line)) break;
        ++number;
        // A script written with CRLF line ends types no carriage return.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        try {
            // Echoed without splitting: an added command's argument may hold an odd number of quotes.
            const auto first = line.find_first_not_of(" \t\r");
            if (first != std::string::npos && line[first] != '#') out_ << "> " << line << "\n";
            if (!execute(line)) break;
        } catch (const std::exception& e) {
            if (const int signal = ui::terminationSignal()) return endedBy(signal);
            out_ << "! line " << number << ": " << line << ": " << e.what() << "\n";
            std::cerr << printable("line " + std::to_string(number) + ": " + line + ": " + e.what()) << "\n";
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
