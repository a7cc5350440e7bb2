// The waits every program's scripts share: met by what a timer brings on the script's clock; not
// met, a failure that names what was awaited, at the deadline or at once when the program says its
// screen went away.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLOpener.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"
#include "platform/views/CommandInterpreter.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"
#include "platform/views/ScreenWaits.h"
#include "tests/support/ScreenFixture.h"

using ::testing::HasSubstr;
using ::testing::Not;
using namespace views;

namespace {

// A line of text that the program changes by itself.
class Status : public reactive::ObservableObject {
public:
    reactive::Published<std::string> text{*this, "Sending"};
};
struct StatusScreen {
    ObservedObject<Status> model;
    Node body() const { return TextVerbatim(model.get()->text.get()); }
};

class ScreenWaitsTest : public ScreenTest {
protected:
    ScreenWaitsTest() { registerScreenWaitCommands(); }

    std::ostringstream out;
    CommandInterpreter interpreter{driver, out};
};

TEST_F(ScreenWaitsTest, AWaitIsMetByWhatATimerBringsAndFailsAtItsDeadlineNamingWhatItAwaited) {
    auto status = std::make_shared<Status>();
    show(Node(StatusScreen{status}));
    dispatch::DispatchQueue::main().asyncAfter(5, [status] { status->text = "Sent"; });
    std::istringstream script("wait-for Sent 10\nwait-gone Sending 10\nwait-for Saved 0.2\nscreen\n");
    EXPECT_EQ(interpreter.runScript(script), 1);
    EXPECT_THAT(out.str(), HasSubstr("! line 3: wait-for Saved 0.2: \"Saved\" did not show within 0.2 seconds"));
    EXPECT_THAT(out.str(), Not(HasSubstr("> screen")));
}

// A button at work shows a spinner in place of its text and takes no second tap, though nothing
// disabled it: a wait for it to be usable lasts until its text is back.
TEST_F(ScreenWaitsTest, AWaitForAUsableControlLastsWhileItShowsASpinner) {
    struct SendScreen {
        ObservedObject<Status> model;
        Node body() const {
            const bool sending = model.get()->text.get() == "Sending";
            return Button(sending ? ProgressView() : TextVerbatim("Send"), [] {})
                .accessibilityIdentifier("send_button");
        }
    };
    auto status = std::make_shared<Status>();
    show(Node(SendScreen{status}));
    dispatch::DispatchQueue::main().asyncAfter(2, [status] { status->text = "Sent"; });
    std::istringstream script("wait-enabled send_button 10\nscreen\n");
    EXPECT_EQ(interpreter.runScript(script), 0) << out.str();
    const std::string shown = out.str().substr(out.str().find("> screen"));
    EXPECT_THAT(shown, HasSubstr("(Send)"));
    EXPECT_THAT(shown, Not(HasSubstr("loading")));
}

// A link the app hands on a while later (once an answer says it does not show it) leaves nothing
// on screen: the wait is met by the hand-off, whenever it comes, and fails at its deadline naming
// the link.
TEST_F(ScreenWaitsTest, AWaitForALinkIsMetWhenTheAppOpensItAndFailsNamingIt) {
    auto& opener = foundation::URLOpener::shared();
    std::vector<std::string> handed;
    opener.registerHandler("elsewhere", [&handed](const foundation::URL& url) { handed.push_back(url.absoluteString()); });
    show(TextVerbatim("Event"));
    dispatch::DispatchQueue::main().asyncAfter(
        5, [&opener] { opener.open(*foundation::URL::fromString("elsewhere://events/forum-1")); });
    std::istringstream script(
        "wait-opened elsewhere://events/forum-1 10\nwait-opened elsewhere://events/forum-2 0.2\nscreen\n");
    EXPECT_EQ(interpreter.runScript(script), 1);
    EXPECT_EQ(handed, std::vector<std::string>{"elsewhere://events/forum-1"});
    EXPECT_THAT(out.str(), Not(HasSubstr("line 1")));
    EXPECT_THAT(out.str(), HasSubstr("! line 2: wait-opened elsewhere://events/forum-2 0.2: the link "
                                     "elsewhere://events/forum-2 was not opened within 0.2 seconds"));
    EXPECT_THAT(out.str(), Not(HasSubstr("> screen")));
    opener.unregisterHandler("elsewhere");
}

// The program ends the wait under way (an extension whose request ended): each wait fails at once,
// naming what it awaited and why, and the script stops there; outside a wait nothing is ended, and
// the next wait starts afresh.
TEST_F(ScreenWaitsTest, AWaitThatTheProgramEndsFailsNamingWhatItAwaited) {
    show(VStack({TextVerbatim("Preview"), Button("Send", [] {}).disabled(true)}));
    const struct {
        const char* command;
        const char* failure;
    } waits[] = {
        {"wait-for Saved 60", "\"Saved\" did not show: the request ended first"},
        {"wait-gone Preview 60", "\"Preview\" was still on screen: the request ended first"},
        {"wait-enabled Send 60", "\"Send\" could not be used: the request ended first"},
    };
    for (const auto& wait : waits) {
        SCOPED_TRACE(wait.command);
        EXPECT_FALSE(endScreenWaitUnderWay("nothing waits"));
        bool ended = false;
        dispatch::DispatchQueue::main().asyncAfter(
            1, [&ended] { ended = endScreenWaitUnderWay("the request ended first"); });
        out.str("");
        std::istringstream script(std::string(wait.command) + "\nscreen\n");
        EXPECT_EQ(interpreter.runScript(script), 1);
        EXPECT_TRUE(ended);
        EXPECT_THAT(out.str(), HasSubstr(std::string("! line 1: ") + wait.command + ": " + wait.failure));
        EXPECT_THAT(out.str(), Not(HasSubstr("> screen")));
    }
    std::istringstream script("wait-for Preview 1\n");
    EXPECT_EQ(interpreter.runScript(script), 0) << out.str();
}

}  // namespace
