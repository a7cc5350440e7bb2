#include "platform/views/ScreenWaits.h"

#include <algorithm>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <utility>

#include "platform/foundation/URL.h"
#include "platform/foundation/URLOpener.h"
#include "platform/views/CommandInterpreter.h"

namespace views {
namespace {

// The wait that runs now, and why the program ended it, once it did. Main thread only: commands
// run there, and a program ends a wait from work the wait itself pumps.
struct UnderWay {
    bool waiting = false;
    std::optional<std::string> endedBecause;
};
UnderWay underWay;

// "<target> [seconds]", the arguments of every wait.
std::pair<std::string, double> targetAndSeconds(const std::string& arguments, const char* usage) {
    const auto words = CommandInterpreter::split(arguments);
    if (words.empty() || words.size() > 2) throw DriverError(std::string("Usage: ") + usage);
    double seconds = 30;
    if (words.size() == 2) {
        try {
            seconds = std::stod(words[1]);
        } catch (const std::exception&) {
            throw DriverError("Not a number of seconds: " + words[1]);
        }
    }
    return {words[0], seconds};
}

// Waits until `met` holds. `unmet` is what the failure says of the target ("\"Saved\" did not
// show"); the deadline's failure adds `within` and the seconds.
void waitUntilMet(Driver& driver, const std::string& arguments, const char* usage,
                  const std::function<bool(const std::string& target)>& met,
                  const std::function<std::string(const std::string& target)>& unmet, const char* within) {
    const auto [target, seconds] = targetAndSeconds(arguments, usage);
    underWay = UnderWay{true, std::nullopt};
    struct Over {
        ~Over() { underWay = UnderWay{}; }
    } over;
    const bool done = driver.waitUntil([&] { return underWay.endedBecause.has_value() || met(target); }, seconds);
    // Whatever shows as the screen goes is not what was awaited: the screen that was waited on is gone.
    if (underWay.endedBecause) throw DriverError(unmet(target) + ": " + *underWay.endedBecause);
    if (!done) {
        std::ostringstream message;
        message << unmet(target) << " " << within << " " << seconds << " seconds";
        // What was there instead, to the error stream: the script's own output stays as the
        // screens it printed, and the one who reads why it stopped sees what the wait saw.
        std::cerr << "the screen as the wait ended:\n" << driver.screenText() << std::flush;
        throw DriverError(message.str());
    }
}

// A control at work shows a spinner in place of its text (a send button while its request is on
// its way, "(loading...)" on screen) and takes no second action, whatever its enabled flag says.
bool isSpinner(const Node& node) {
    const auto& d = node.data();
    return d.kind == "ActivityIndicator" || (d.kind == "ProgressView" && !d.progress);
}
bool showsASpinner(const Element& element) {
    if (element.source != Element::Source::node) return false;
    const auto& children = element.node.data().children;
    if (children.empty()) return false;
    const auto& label = children.front();
    if (isSpinner(label)) return true;
    const auto& parts = label.data().children;
    return std::any_of(parts.begin(), parts.end(), isSpinner);
}

}  // namespace

bool showsForAWait(Driver& driver, const std::string& target) {
    try {
        return !driver.get(target).isRedacted();
    } catch (const AmbiguousName&) {
        return true;  // several are named so: it shows
    } catch (const DriverError&) {
        return false;
    }
}

bool endScreenWaitUnderWay(const std::string& why) {
    if (!underWay.waiting || underWay.endedBecause) return false;
    underWay.endedBecause = why;
    return true;
}

void registerScreenWaitCommands() {
    // Screens that wait for the network show their answer when it comes; a script waits for that
    // instead of a fixed time, and fails when it does not come.
    CommandInterpreter::addCommand(
        "wait-for",
        [](const std::string& arguments, Driver& driver, std::ostream&) {
            waitUntilMet(
                driver, arguments, "wait-for <target> [seconds]",
                [&driver](const std::string& target) { return showsForAWait(driver, target); },
                [](const std::string& target) { return "\"" + target + "\" did not show"; }, "within");
        },
        "wait-for <target> [seconds] | waits until something shows (30 seconds at most by default; the app's timers "
        "run meanwhile)");
    // What a script checks has left waits for its leaving, not for a sign that comes before it: the
    // server logs its answer, and the rows around stay on screen, while the screen still shows what
    // the answer will take away. A loading placeholder counts as gone.
    CommandInterpreter::addCommand(
        "wait-gone",
        [](const std::string& arguments, Driver& driver, std::ostream&) {
            waitUntilMet(
                driver, arguments, "wait-gone <target> [seconds]",
                [&driver](const std::string& target) { return !showsForAWait(driver, target); },
                [](const std::string& target) { return "\"" + target + "\" was still on screen"; }, "after");
        },
        "wait-gone <target> [seconds] | waits until something has left the screen (30 seconds at most by default)");
    // A button that an answer enables (the sign-up's Next once the address is looked up) is waited
    // for itself, not for the server's log of that answer, which the program has not yet taken in.
    CommandInterpreter::addCommand(
        "wait-enabled",
        [](const std::string& arguments, Driver& driver, std::ostream&) {
            waitUntilMet(
                driver, arguments, "wait-enabled <target> [seconds]",
                [&driver](const std::string& target) {
                    if (!showsForAWait(driver, target)) return false;
                    const auto element = driver.get(target);
                    return element.isEnabled() && !element.isHidden() && !element.covered && !showsASpinner(element);
                },
                [](const std::string& target) { return "\"" + target + "\" could not be used"; }, "within");
        },
        "wait-enabled <target> [seconds] | waits until a control can be used, not disabled, covered or at work with "
        "a spinner (30 seconds at most by default)");
    // A page the app hands on only once an answer says it does not show it (to the browser, or to
    // the program of its scheme) leaves nothing on screen: a script waits for the hand-off itself,
    // however long the answer takes.
    CommandInterpreter::addCommand(
        "wait-opened",
        [](const std::string& arguments, Driver& driver, std::ostream&) {
            waitUntilMet(
                driver, arguments, "wait-opened <url> [seconds]",
                [](const std::string& target) {
                    const auto wanted = foundation::URL::fromString(target);
                    if (!wanted) throw DriverError("Not a URL: " + target);
                    const auto opened = foundation::URLOpener::shared().openedURLs();
                    return std::any_of(opened.begin(), opened.end(), [&](const foundation::URL& url) {
                        return url.absoluteString() == wanted->absoluteString();
                    });
                },
                [](const std::string& target) { return "the link " + target + " was not opened"; }, "within");
        },
        "wait-opened <url> [seconds] | waits until the app opens a link, in the browser or another program (30 "
        "seconds at most by default)");
}

}  // namespace views
