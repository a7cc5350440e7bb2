// kestrova: the app, on the UI platform, driven from the terminal.
//
//   kestrova [--script FILE] [--debug-menu] [--environment staging|production] [--url URL]
//
// The screen is printed as text and a person types commands (tap, type, back, ...; "help" and the
// README list them). At the terminal the app runs on the real clock and prints the screen again
// when it changes by itself. --script runs the commands of a file instead, on a test clock that
// "wait" moves and that the waits move as the real time passes, printing to standard output, and
// ends with a non-zero status at the first command that fails; the program's end runs on the real
// clock. --debug-menu (or KESTROVA_DEBUG_MENU=1) lets a two-finger long press ("gesture long-press
// 2") open the debug menu. --environment talks to that environment's real hosts; without it the app
// talks to the local platform server named by KESTROVA_PLATFORM_URL, or to one started inside this
// program when that is not set. --url opens the app with a link (a deep link or a web link), as the
// system would.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "NavigationRouter/DeepLinkResolver.h"
#include "NetworkKit/NetworkConfiguration.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/AppEnvironmentLive.h"
#include "app/shell/DebugMenuSetting.h"
#include "app/shell/SceneDelegate.h"
#include "clients/Configuration/NetworkEnvironment.h"
#include "clients/Localization/Localization.h"
#include "monitoring/Monitoring.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/TextCase.h"
#include "platform/foundation/URLComponents.h"
#include "platform/foundation/ShownAddress.h"
#include "platform/foundation/URLOpener.h"
#include "platform/notifications/NotificationCommands.h"
#include "platform/notifications/RemoteNotifications.h"
#include "platform/system/SystemCommands.h"
#include "platform/system/UIPasteboard.h"
#include "platform/ui/OutsideLinks.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/TerminationSignals.h"
#include "platform/views/CommandInterpreter.h"
#include "platform/views/Driver.h"
#include "platform/views/Localizer.h"
#include "platform/views/ScreenWaits.h"
#include "platform/webkit/InAppBrowser.h"
#include "tools/platform-server/AdminClient.h"
#include "tools/platform-server/PlatformServer.h"

namespace {

struct Options {
    std::vector<std::string> runLoopArguments;  // what the command run loop reads (--script FILE)
    bool debugMenu = false;
    std::optional<kestrova::NetworkEnvironment> environment;
    std::vector<foundation::URL> launchURLs;
};

int usage(const std::string& problem) {
    std::cerr << "kestrova: " << problem << "\n"
              << "usage: kestrova [--script FILE] [--debug-menu] [--environment staging|production] [--url URL]\n";
    return 2;
}

// Parses the command line; a message when it cannot be used.
std::optional<std::string> parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        if (argument == "--debug-menu") {
            options.debugMenu = true;
        } else if (argument == "--script") {
            auto file = value();
            if (!file) return "--script needs a file";
            options.runLoopArguments = {"--script", *file};
        } else if (argument == "--environment") {
            auto name = value();
            if (!name) return "--environment needs staging or production";
            options.environment = kestrova::network_environment::fromRawValue(*name);
            if (!options.environment) return "unknown environment \"" + *name + "\" (staging or production)";
        } else if (argument == "--url") {
            auto text = value();
            auto url = text ? foundation::URL::fromString(*text) : std::nullopt;
            if (!url) return "--url needs a URL";
            options.launchURLs.push_back(*url);
        } else {
            return "unknown argument \"" + argument + "\"";
        }
    }
    return std::nullopt;
}

// The environment the live builder fixes is staging; a run started for another one switches the
// network configuration right after launch, as the debug menu would.
class ProgramAppDelegate : public kestrova::AppDelegate {
public:
    explicit ProgramAppDelegate(std::optional<kestrova::NetworkEnvironment> environment) : environment_(environment) {}
    bool applicationDidFinishLaunching(ui::UIApplication& application, const ui::LaunchOptions& options) override {
        const bool launched = AppDelegate::applicationDidFinishLaunching(application, options);
        if (environment_) kestrova::NetworkKit::setEnvironment(*environment_);
        return launched;
    }

private:
    std::optional<kestrova::NetworkEnvironment> environment_;
};

// The window's gestures, which no element on screen stands for: "gesture long-press 2".
void registerGestureCommand() {
    views::CommandInterpreter::addCommand(
        "gesture", [](const std::string& arguments, views::Driver& driver, std::ostream&) {
            const auto words = views::CommandInterpreter::split(arguments);
            if (words.size() != 2 || words[0] != "long-press")
                throw views::DriverError("Usage: gesture long-press <touches>");
            int touches = 0;
            try {
                touches = std::stoi(words[1]);
            } catch (const std::exception&) {
                throw views::DriverError("Not a number of touches: " + words[1]);
            }
            driver.performWindowGesture(ui::UIGestureRecognizer::Kind::longPress, touches);
        },
        "gesture long-press <touches> | a long press with that many fingers on the window (2 opens the debug menu)");
}

// Scrolls down like a person at the end of a list who waits for more rows: "scroll-more
// [seconds]" (30 by default). At the bottom it pumps the main queue until rows come in (a next
// page asked by the loader row) and the list moves, and fails when it does not move in time.
void registerScrollMoreCommand() {
    views::CommandInterpreter::addCommand(
        "scroll-more", [](const std::string& arguments, views::Driver& driver, std::ostream&) {
            const auto words = views::CommandInterpreter::split(arguments);
            if (words.size() > 1) throw views::DriverError("Usage: scroll-more [seconds]");
            double seconds = 30;
            if (words.size() == 1) {
                try {
                    seconds = std::stod(words[0]);
                } catch (const std::exception&) {
                    throw views::DriverError("Not a number of seconds: " + words[0]);
                }
            }
            std::string refusal;
            // The driver's wait: the app's timers run as the time passes, as they would for a person.
            const bool moved = driver.waitUntil(
                [&] {
                    try {
                        driver.scroll("down");
                        return true;
                    } catch (const views::DriverError& e) {
                        refusal = e.what();
                        return false;
                    }
                },
                seconds);
            if (!moved) {
                std::ostringstream message;
                message << "the list did not move within " << seconds << " seconds (" << refusal << ")";
                throw views::DriverError(message.str());
            }
        },
        "scroll-more [seconds] | scrolls down, waiting at the end of a list for more rows");
}

// Scrolls the list on screen up or down, a screen at a time, until something shows, and waits there
// for it when the list can go no further: "scroll-to up "The job offers could not be loaded."
// [seconds]" (30 by default). What a screen puts at the top of a long list is looked for as a person
// would, scrolling back to it however far the list went, not with a count of scrolls that holds only
// while the list keeps its length.
void registerScrollToCommand() {
    views::CommandInterpreter::addCommand(
        "scroll-to",
        [](const std::string& arguments, views::Driver& driver, std::ostream&) {
            const auto words = views::CommandInterpreter::split(arguments);
            if (words.size() < 2 || words.size() > 3 || (words[0] != "up" && words[0] != "down"))
                throw views::DriverError("Usage: scroll-to up|down <target> [seconds]");
            double seconds = 30;
            if (words.size() == 3) {
                try {
                    seconds = std::stod(words[2]);
                } catch (const std::exception&) {
                    throw views::DriverError("Not a number of seconds: " + words[2]);
                }
            }
            const std::string& target = words[1];
            const bool shown = driver.waitUntil(
                [&] {
                    if (views::showsForAWait(driver, target)) return true;
                    try {
                        driver.scroll(words[0]);
                    } catch (const views::DriverError&) {
                        return false;  // at the end: wait there
                    }
                    return views::showsForAWait(driver, target);
                },
                seconds);
            if (!shown) {
                std::ostringstream message;
                message << "\"" << target << "\" did not show within " << seconds << " seconds of scrolling "
                        << words[0];
                throw views::DriverError(message.str());
            }
        },
        "scroll-to up|down <target> [seconds] | scrolls the list until something shows, waiting at its end (30 seconds "
        "at most by default)");
}

// Waits, pumping the main queue, until the local platform server has answered a number of requests
// to a path in all: "wait-for-request /kestrova.mobile.v1/MobileService/GetAdFeed 2 [seconds]"
// (30 by default). A script that checks what reached the server waits for that, not for the screen:
// a refreshed list shows the same rows before its request has even left, and a run that ends then
// takes the request with it. Only a local platform server (KESTROVA_PLATFORM_URL) keeps the log. It
// pumps the main queue without moving its clock: a request the app sends a moment later (the save at
// the end of a swipe) needs a "wait" first.
void registerWaitForRequestCommand() {
    views::CommandInterpreter::addCommand(
        "wait-for-request", [](const std::string& arguments, views::Driver& driver, std::ostream&) {
            const auto words = views::CommandInterpreter::split(arguments);
            if (words.size() < 2 || words.size() > 3)
                throw views::DriverError("Usage: wait-for-request <path> <count> [seconds]");
            std::size_t count = 0;
            double seconds = 30;
            try {
                count = std::stoul(words[1]);
                if (words.size() == 3) seconds = std::stod(words[2]);
            } catch (const std::exception&) {
                throw views::DriverError("Not a count and a number of seconds: " + arguments);
            }
            const auto server = kestrova::network_environment::platformOverride();
            if (!server) throw views::DriverError("wait-for-request needs a local platform server");
            std::string base = server->absoluteString();
            while (!base.empty() && base.back() == '/') base.pop_back();
            const std::string& path = words[0];
            std::optional<std::size_t> seen;
            // The main queue wakes every few milliseconds while idle: the log is asked at most every 50.
            // The driver's wait lets the app's timers run meanwhile (a card's report of its swipe, a
            // write sent again), as a person's wait at the terminal does.
            std::chrono::steady_clock::time_point asked{};
            const bool answered = driver.waitUntil(
                [&] {
                    const auto now = std::chrono::steady_clock::now();
                    if (now - asked >= std::chrono::milliseconds(50)) {
                        asked = now;
                        seen = platformserver::answeredRequestCount(base, path);
                    }
                    return seen && *seen >= count;
                },
                seconds);
            if (!answered) {
                std::ostringstream message;
                message << "the server answered " << (seen ? std::to_string(*seen) : std::string("an unknown number of"))
                        << " requests to " << path << ", not " << count << ", within " << seconds << " seconds";
                throw views::DriverError(message.str());
            }
        },
        "wait-for-request <path> <count> [seconds] | waits until the local server has answered that many requests to the path");
}

// Waits, pumping the main queue, until the local platform server's log holds a request to a path
// whose body contains a text: "wait-for-request-body /kestrova.mobile.v1/MobileService/SearchJobAd
// page_token [seconds]" (30 by default). For a request whose place among its path's requests depends
// on timing (a search sent once or twice by the same tap), where a count cannot say it has come.
void registerWaitForRequestBodyCommand() {
    views::CommandInterpreter::addCommand(
        "wait-for-request-body", [](const std::string& arguments, views::Driver& driver, std::ostream&) {
            const auto words = views::CommandInterpreter::split(arguments);
            if (words.size() < 2 || words.size() > 3)
                throw views::DriverError("Usage: wait-for-request-body <path> <text> [seconds]");
            double seconds = 30;
            try {
                if (words.size() == 3) seconds = std::stod(words[2]);
            } catch (const std::exception&) {
                throw views::DriverError("Not a number of seconds: " + words[2]);
            }
            const auto server = kestrova::network_environment::platformOverride();
            if (!server) throw views::DriverError("wait-for-request-body needs a local platform server");
            std::string base = server->absoluteString();
            while (!base.empty() && base.back() == '/') base.pop_back();
            std::optional<bool> found;
            std::chrono::steady_clock::time_point asked{};
            const bool seen = driver.waitUntil(
                [&] {
                    const auto now = std::chrono::steady_clock::now();
                    if (now - asked >= std::chrono::milliseconds(50)) {
                        asked = now;
                        found = platformserver::loggedRequestWithBody(base, words[0], words[1]);
                    }
                    return found.value_or(false);
                },
                seconds);
            if (!seen) {
                const std::string within = words.size() == 3 ? words[2] : std::string("30");
                throw views::DriverError("no request to " + words[0] + " with \"" + words[1] + "\" in its body within " +
                                         within + " seconds");
            }
        },
        "wait-for-request-body <path> <text> [seconds] | waits until the local server has logged a request to the path whose body holds the text");
}

// A whole word read as a number: "3x", "" and "1e999" are none.
std::optional<int> wholeNumber(const std::string& word) {
    try {
        std::size_t used = 0;
        const int number = std::stoi(word, &used);
        if (used == word.size()) return number;
    } catch (const std::exception&) {}
    return std::nullopt;
}

std::optional<double> secondsIn(const std::string& word) {
    try {
        std::size_t used = 0;
        const double number = std::stod(word, &used);
        if (used == word.size() && std::isfinite(number)) return number;
    } catch (const std::exception&) {}
    return std::nullopt;
}

// Arms a fault on the local platform server at this point of a script:
//   fault <path> <status> [count]                 the next calls answer that status
//   fault <path> cut [count]                      their connection is cut, the server never acting
//   fault <path> act-after-cut [seconds [count]]  cut at once, and carried out that much later
// (one call by default). A fault armed before the run would be taken by whichever call comes first;
// armed here, after the script has waited for the state it needs, it hits the call the script makes
// next. Only a local platform server (KESTROVA_PLATFORM_URL) takes it. A status no answer can have
// (999, 0, 42) is refused here: the server would send it as given, and the app would be tried on an
// answer no server gives.
constexpr const char* kFaultUsage =
    "Usage: fault <path|method> <status> [count], fault <path|method> cut [count] or fault <path|method> act-after-cut "
    "[seconds] [count]";
constexpr const char* kWhereThePathsAre =
    "\"routes\" lists the paths the local server serves; tools/platform-server/README.md describes them";

// The local platform server's address, without a trailing slash, for a command that needs it.
std::string localServerBase(const char* command) {
    const auto server = kestrova::network_environment::platformOverride();
    if (!server) throw views::DriverError(std::string(command) + " needs a local platform server");
    std::string base = server->absoluteString();
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

std::vector<platformserver::ServedRoute> routesOf(const std::string& base) {
    auto routes = platformserver::servedRoutes(base);
    if (!routes) throw views::DriverError("the local platform server did not list its routes (" + base + ")");
    return *routes;
}

// "GetAdFeed" is the mobile service's method of that name: the path its calls go to.
std::string pathOfMethod(const std::string& base, const std::string& method) {
    const std::string ending = "/MobileService/" + method;
    std::vector<std::string> found;
    for (const auto& route : routesOf(base)) {
        const auto& p = route.pattern;
        if (p.size() > ending.size() && p.compare(p.size() - ending.size(), ending.size(), ending) == 0)
            found.push_back(p);
    }
    if (found.size() == 1) return found.front();
    if (found.empty())
        throw views::DriverError("No method of the mobile service is named " + method +
                                 " (\"routes MobileService\" lists them)");
    std::string all;
    for (const auto& p : found) all += (all.empty() ? "" : ", ") + p;
    throw views::DriverError("Several versions of the mobile service have " + method + ": name its path (" + all + ")");
}

void registerFaultCommand() {
    views::CommandInterpreter::addCommand(
        "fault",
        [](const std::string& arguments, views::Driver& driver, std::ostream& out) {
            const auto words = views::CommandInterpreter::split(arguments);
            if (words.size() < 2) throw views::DriverError(kFaultUsage);
            platformserver::FaultToArm fault;
            std::size_t countAt = 2;
            if (words[1] == "cut") {
                fault.kind = platformserver::FaultToArm::Kind::cut;
            } else if (words[1] == "act-after-cut") {
                fault.kind = platformserver::FaultToArm::Kind::actAfterCut;
                if (words.size() > 2) {
                    const auto delay = secondsIn(words[2]);
                    if (!delay || *delay < 0 || *delay > views::CommandInterpreter::kLongestWait)
                        throw views::DriverError(
                            "Not a number of seconds from 0 to 3600 the server waits before it acts: " + words[2]);
                    fault.delaySeconds = *delay;
                    countAt = 3;
                }
            } else {
                const auto status = wholeNumber(words[1]);
                if (!status)
                    throw views::DriverError("Not a status, cut or act-after-cut: " + words[1] + " (" + kFaultUsage +
                                             ")");
                if (*status < 200 || *status > 599)
                    throw views::DriverError(
                        "Not an HTTP status an answer can have: " + words[1] +
                        " (a fault answers with a status from 200 to 599, or cuts the connection)");
                fault.status = *status;
            }
            if (words.size() > countAt + 1) throw views::DriverError(kFaultUsage);
            if (words.size() == countAt + 1) {
                const auto count = wholeNumber(words[countAt]);
                if (!count || *count < 1)
                    throw views::DriverError("Not a count of calls (1 or more): " + words[countAt]);
                fault.count = *count;
            }
            const std::string base = localServerBase("fault");
            const std::string path = words[0].rfind('/', 0) == 0 ? words[0] : pathOfMethod(base, words[0]);
            driver.settle();
            const auto armed = platformserver::armFault(base, path, fault);
            using Outcome = platformserver::AdminOutcome::Kind;
            if (armed.kind == Outcome::refused) {
                // The server's refusal of a path it does not serve says where its own list is; the
                // terminal's is at hand.
                const bool unserved = armed.detail.rfind("404 no route serves ", 0) == 0;
                throw views::DriverError(
                    "the server refused the fault: " +
                    (unserved ? "no route serves " + path + " (" + kWhereThePathsAre + ")" : armed.detail));
            }
            if (armed.kind == Outcome::unanswered)
                throw views::DriverError("the server did not answer the fault: " + armed.detail);
            out << "fault armed: the next "
                << (fault.count == 1 ? std::string("call") : std::to_string(fault.count) + " calls") << " to "
                << path;
            switch (fault.kind) {
                case platformserver::FaultToArm::Kind::status: out << " will answer " << fault.status; break;
                case platformserver::FaultToArm::Kind::cut:
                    out << " will have " << (fault.count == 1 ? "its" : "their")
                        << " connection cut, the server not acting on " << (fault.count == 1 ? "it" : "them");
                    break;
                case platformserver::FaultToArm::Kind::actAfterCut:
                    out << " will have " << (fault.count == 1 ? "its" : "their")
                        << " connection cut, the server acting on " << (fault.count == 1 ? "it " : "them ");
                    if (fault.delaySeconds > 0)
                        out << fault.delaySeconds << " seconds later";
                    else
                        out << "all the same";
                    break;
            }
            out << std::endl;
        },
        "fault <path|method> <status>|cut|act-after-cut [seconds] [count] | makes the local server answer the next "
        "calls to the path (or to the mobile service's method, GetAdFeed) with that HTTP status (200 to 599), cut their "
        "connection, or cut it and act on them (that many seconds later); \"routes\" lists the paths");
}

// The paths the local platform server serves, for a fault: "routes MobileService" lists the
// mobile service's methods. A route whose paths have parts (an id) is listed as its pattern.
void registerRoutesCommand() {
    views::CommandInterpreter::addCommand(
        "routes",
        [](const std::string& arguments, views::Driver&, std::ostream& out) {
            const auto words = views::CommandInterpreter::split(arguments);
            if (words.size() > 1) throw views::DriverError("Usage: routes [text]");
            const std::string part = words.empty() ? "" : words[0];
            std::size_t listed = 0;
            for (const auto& route : routesOf(localServerBase("routes"))) {
                if (route.pattern.find(part) == std::string::npos) continue;
                out << route.method << " " << route.pattern << "\n";
                ++listed;
            }
            if (listed == 0) out << "no path the local server serves holds \"" << part << "\"\n";
            out << std::flush;
        },
        "routes [text] | lists the paths the local platform server serves (those that hold the text), for fault");
}

// Prints a checkpoint with the process's resident memory and flushes at once, so a watcher of the
// output can time it: "report feed" prints "report feed: rss 81234 kB".
void registerReportCommand() {
    views::CommandInterpreter::addCommand(
        "report", [](const std::string& arguments, views::Driver& driver, std::ostream& out) {
            const auto words = views::CommandInterpreter::split(arguments);
            if (words.size() != 1) throw views::DriverError("Usage: report <label>");
            driver.settle();
            std::ifstream status("/proc/self/status");
            std::string line;
            std::string rss = "unknown";
            while (std::getline(status, line)) {
                if (line.rfind("VmRSS:", 0) == 0) {
                    std::istringstream fields(line.substr(6));
                    fields >> rss;
                }
            }
            out << "report " << words[0] << ": rss " << rss << " kB" << std::endl;
        },
        "report <label> | prints the memory in use, for timing scripts");
}

// The address of the platform server the app talks to, for a second terminal (curl, ./share):
// ./run prints it once, before the first screen, where later screens soon push it out of sight.
// A server this program started inside itself is said to be so: it ends with the program, and
// no ./run keeps its address for ./share.
void registerServerCommand(bool embedded) {
    views::CommandInterpreter::addCommand(
        "server", [embedded](const std::string&, views::Driver&, std::ostream& out) {
            const char* url = std::getenv("KESTROVA_PLATFORM_URL");
            if (!url || !*url) throw views::DriverError("No local platform server: the app talks to the environment's own hosts");
            out << "local platform server on " << url;
            if (embedded)
                out << " (started inside this program, as KESTROVA_PLATFORM_URL was not set; it stops when the program ends:"
                    << " in another terminal, export KESTROVA_PLATFORM_URL=" << url << ")";
            else
                out << " (KESTROVA_PLATFORM_URL)";
            out << std::endl;
        },
        "server | prints the address of the local platform server, for curl and ./share in another terminal");
}

// What became of a link given to the system ("open") or at launch ("--url"), for the person who
// gave it: the app's own links open in the app (one of its own scheme that the router has no
// action for opens nothing); other web pages go to the browser; a link no program opens is refused.
// At launch the system starts the app only with its own links: another one is not given to it.
std::string linkOutcome(const foundation::URL& url, bool atLaunch) {
    const std::string link = url.absoluteString();
    const std::string scheme = foundation::lowercased(url.scheme().value_or(""));
    if (scheme == "kestrova") {
        const auto components = foundation::URLComponents::fromString(link);
        kestrova::DeepLinkResolver reading(kestrova::Monitoring::disabled());
        bool understood = false;
        auto cancellable = reading.action.sink([&understood](const kestrova::NavigationAction&) { understood = true; });
        if (components) reading.resolve(*components);
        if (!understood) return "The app does not know the link " + link + ": it opened nothing.";
        return "The link " + link + " opened in the app.";
    }
    // The app looks a page of its web site up before it shows it: one it does not show (an event
    // the site no longer has) goes on to the browser, and that is said when it happens.
    if (scheme == "https" && kestrova::SceneDelegate::claimsWebLink(url))
        return "The link " + link + " went to the app, which opens its page or hands it to the browser.";
    if (atLaunch) return "The link " + link + " is not the app's: the app starts without it.";
    if (scheme == "http" || scheme == "https")
        return "The link " + link + " is not the app's: it was handed to the browser.";
    if (foundation::URLOpener::shared().canOpen(url))
        return "The link " + link + " was handed to the program that opens it.";
    return "The link " + link + " was refused: no program opens " + (scheme.empty() ? "it" : scheme + ": links") + ".";
}

// Whether the system would start the app with the link: one of its own.
bool opensTheApp(const foundation::URL& url) {
    const std::string scheme = foundation::lowercased(url.scheme().value_or(""));
    return scheme == "kestrova" || (scheme == "https" && kestrova::SceneDelegate::claimsWebLink(url));
}

// The save buttons are toggles that show only an icon: the screen says whether the offer is saved,
// in the app's language like the button's label before it.
void describeSaveToggles() {
    views::setToggleStateText([](const views::Element& toggle, bool isOn) -> std::optional<std::string> {
        if (toggle.identifier().find("save") == std::string::npos) return std::nullopt;
        return kestrova::localized(isOn ? "save_job_toggle_state_saved" : "save_job_toggle_state_not_saved");
    });
}

}  // namespace

int main(int argc, char** argv) {
    // Ctrl-C, SIGTERM and a closed terminal end the program as its quit does (the run loop looks).
    ui::installTerminationSignals();
    kestrova::installLiveAppEnvironment();
    Options options;
    if (auto problem = parse(argc, argv, options)) return usage(*problem);

    std::unique_ptr<platformserver::PlatformServer> embeddedPlatform;
    if (options.environment) {
        // The real hosts of that environment, not the local server.
        ::unsetenv("KESTROVA_PLATFORM_URL");
    } else if (!kestrova::network_environment::platformOverride()) {
        try {
            // A few workers up front are plenty for one app (more start only while its connections
            // take them all), and each worker that ever answers keeps its own malloc arena: with the
            // server's 32, a long run's memory grows by an arena per worker that the polling
            // requests happen to reach.
            platformserver::ServerOptions embedded;
            embedded.workerThreads = 4;
            embeddedPlatform = std::make_unique<platformserver::PlatformServer>(embedded);
            embeddedPlatform->start();
        } catch (const std::exception& e) {
            std::cerr << "kestrova: cannot start the local platform server: " << e.what() << "\n";
            return 1;
        }
        ::setenv("KESTROVA_PLATFORM_URL", embeddedPlatform->baseURL().c_str(), 1);
    }
    if (options.debugMenu) kestrova::DebugMenuSetting::setEnabled(true);

    views::setLocalizer([](const std::string& key) { return kestrova::localized(key); });
    webkit::installInAppBrowser();
    sysui::installShareSheetActivities();
    notifications::registerDriverCommands();
    sysui::registerDriverCommands();
    registerGestureCommand();
    views::registerScreenWaitCommands();
    // A script shows what a person sees: while it waits, the app's timers (a write sent again after
    // a lost try, the logout's wait) run as the time passes, as at a terminal.
    views::Driver::setVirtualClockWaits(views::Driver::VirtualClockWaits::asRealTimePasses);
    registerScrollMoreCommand();
    registerScrollToCommand();
    registerWaitForRequestCommand();
    registerWaitForRequestBodyCommand();
    registerFaultCommand();
    registerRoutesCommand();
    registerReportCommand();
    registerServerCommand(embeddedPlatform != nullptr);
    describeSaveToggles();
    ui::setClaimedWebLinks(kestrova::SceneDelegate::claimsWebLink);
    // A page the app hands to the browser once it is known not to be one of its own (after a
    // lookup) is said to have gone there, in the program's words.
    foundation::URLOpener::setBrowserHandOffNotice([](const foundation::URL& url) {
        std::cout << views::CommandInterpreter::printable("The link " + foundation::shownAddress(url) +
                                                           " is not one the app shows: it was handed to the browser.")
                  << std::endl;
    });
    views::CommandInterpreter::setOpenedLinkCheck(
        [](const foundation::URL& url) -> std::optional<std::string> { return linkOutcome(url, false); });
    std::vector<foundation::URL> launchURLs;
    for (const auto& url : options.launchURLs) {
        std::cout << views::CommandInterpreter::printable(linkOutcome(url, true)) << "\n";
        if (opensTheApp(url)) launchURLs.push_back(url);
    }

    int status = 0;
    ui::UIApplicationMainArguments arguments;
    arguments.makeDelegate = [environment = options.environment] {
        return std::make_shared<ProgramAppDelegate>(environment);
    };
    arguments.sceneDelegates[kestrova::AppDelegate::kSceneConfigurationName] = [] {
        return std::make_shared<kestrova::SceneDelegate>();
    };
    arguments.launchURLs = launchURLs;
    auto commands = views::commandRunLoop(options.runLoopArguments, status);
    arguments.runLoop = [commands] {
        // Registrations answer the application delegate once the application has launched.
        notifications::RemoteNotifications::shared().installForApplication();
        commands();
        // From here a Ctrl-C cuts the end's wait short (a second one, when a Ctrl-C began it).
        ui::beginTermination();
        // The program's end waits a few seconds for what she sent, as a person's quit does: in the
        // real time, in which a write whose try was lost is sent again during that wait. A script's
        // clock would hold those tries back, and the quit would keep after one try what a person's
        // quit sends again.
        dispatch::MainQueue::useRealClock();
    };
    ui::UIApplicationMain(argc, argv, std::move(arguments));
    // A closed terminal's input may read as ended before its SIGHUP is handled, and the program
    // then ends as after the end of its input; a termination signal that came by the end of the
    // program's wait still names its status, as a shell expects of that signal.
    if (status == 0) {
        if (const int signal = ui::terminationSignal()) status = ui::terminationStatus(signal);
    }
    std::cout.flush();
    std::cerr.flush();
    if (embeddedPlatform) embeddedPlatform->stop();
    // The app's worker queues (analytics, monitoring, the network) run to the very end: tearing down
    // the process-wide objects under them would pull their state away mid-work, so the process ends
    // here, its output written, without running static destructors.
    std::_Exit(status);
}
