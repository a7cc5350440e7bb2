#include "platform/views/CommandInterpreter.h"

#include <algorithm>
#include <cctype>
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

#include "platform/ui/UIApplication.h"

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
const std::set<std::string> builtInCommands = {
    "quit", "exit", "tap", "long-press", "type", "clear", "submit", "toggle", "pick", "swipe", "swipe-back",
    "drag", "back", "dismiss", "alert", "scroll", "refresh", "open", "wait", "done", "share", "mail",
    "document", "dump", "screen", "background", "foreground"};
std::mutex commandsMutex;
std::map<std::string, CommandInterpreter::CommandHandler>& addedCommands() {
    static std::map<std::string, CommandInterpreter::CommandHandler> commands;
    return commands;
}
}  // namespace

void CommandInterpreter::addCommand(const std::string& name, CommandHandler handler) {
    if (name.empty() || name.find_first_of(" \t\"#") != std::string::npos || builtInCommands.count(name)) {
        throw std::invalid_argument("Cannot add the command \"" + name + "\"");
    }
    std::lock_guard lock(commandsMutex);
    addedCommands()[name] = std::move(handler);
}

void CommandInterpreter::removeCommand(const std::string& name) {
    std::lock_guard lock(commandsMutex);
    addedCommands().erase(name);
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
            if (it != addedCommands().end()) added = it->second;
        }
        if (added) {
            const auto argStart = line.find_first_not_of(" \t", nameEnd);
            std::string arguments = argStart == std::string::npos ? "" : line.substr(argStart);
            while (!arguments.empty() && (arguments.back() == ' ' || arguments.back() == '\t' || arguments.back() == '\r'))
                arguments.pop_back();
            added(arguments, driver_, out_);
            driver_.settle();
            out_ << driver_.screenText();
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
        need(words, 3, "type <target> <text>");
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
        driver_.advance(number(words[1]));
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
    } else if (command == "dump") {
        out_ << driver_.dump();
        return true;
    } else if (command == "screen") {
        // printed below
    } else {
        throw DriverError("Unknown command \"" + command + "\"");
    }
    out_ << driver_.screenText();
    return true;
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

int CommandInterpreter::runScript(std::istream& in) {
    driver_.settle();
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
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

int CommandInterpreter::runScriptFile(const std::string& path) {
    std::ifstream file(path);
    if (!file) {
        std::cerr << "Cannot read the script " << path << "\n";
        return 2;
    }
    return runScript(file);
}

std::function<void()> commandRunLoop(const std::vector<std::string>& arguments, int& status) {
    std::optional<std::string> script;
    for (size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "--script") script = arguments[i + 1];
    }
    return [script, &status] {
        Driver driver;
        CommandInterpreter interpreter(driver, std::cout);
        status = script ? interpreter.runScriptFile(*script) : interpreter.runInteractive(std::cin);
    };
}

}  // namespace views
