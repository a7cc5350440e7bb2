/*
 * Runs text commands against sample screens and checks what is printed, what the models receive
 * and which status comes back. CommandInterpreterTest shows a screen, and its interpreter acts on
 * the fixture's driver and writes to a string stream the tests read. Commands enter singly through
 * execute(), which throws on a failed command, or in bulk through runScript, runInteractive and
 * runLive, which print the failure. ProgramRunTest instead launches an application with a script
 * file. Added commands and the link check belong to the class, not to one interpreter, so a test
 * that sets them also takes them back.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/dispatch/DispatchQueue.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/foundation/URLOpener.h"
#include "platform/ui/UIApplication.h"

#include "platform/views/CommandInterpreter.h"
#include "tests/support/ScreenFixture.h"
#include "tests/platform/views/SampleScreens.h"
#include "tests/support/TempFolder.h"

using ::testing::HasSubstr;
using ::testing::Not;
using namespace views;
using namespace samples;

namespace {

class CommandInterpreterTest : public ScreenTest {
protected:
    std::ostringstream out;
    // Built from the base fixture's driver and from out, so out has to be declared before it.
    CommandInterpreter interpreter{driver, out};
};

TEST_F(CommandInterpreterTest, ScriptFillsTheFormAndPrintsTheScreenAfterEachCommand) {
    auto model = std::make_shared<FormViewModel>();
    show(Node(FormScreen{model}));
    // The script covers a comment line, a target given by identifier and by number, and a quoted
    // text with a space. The line after quit must not run.
    std::istringstream script(
        "# sign up\n"
        "type email_field ada@example.org\n"
        "type 2 \"secret 99\"\n"
        "toggle terms_toggle\n"
        "tap save_button\n"
        "quit\n"
        "tap never_reached\n");
    EXPECT_EQ(interpreter.runScript(script), 0);
    EXPECT_EQ(model->saves, 1);
    EXPECT_EQ(model->password.get(), "secret 99");
    auto text = out.str();
    EXPECT_THAT(text, HasSubstr("> type email_field ada@example.org\n== form_navigation_title ==\nform_title\n"
                                "[1] email_placeholder: \"ada@example.org\" [editing]\n"));
    // The password prints as nine asterisks, one for each character of "secret 99". The editing
    // mark stays on that field, since a toggle does not take the focus from it.
    EXPECT_THAT(text, HasSubstr("> toggle terms_toggle\n== form_navigation_title ==\nform_title\n"
                                "[1] email_placeholder: \"ada@example.org\"\n"
                                "[2] password_placeholder: \"*********\" [editing]\n"
                                "[3] terms_toggle: [x]\n"
                                "[4] (save_button_title)\n"));
    EXPECT_THAT(text, HasSubstr("> tap save_button\n== form_navigation_title ==\n"));
    EXPECT_THAT(text, HasSubstr("(loading...)\n"));
    EXPECT_THAT(text, ::testing::Not(HasSubstr("never_reached")));
}

TEST_F(CommandInterpreterTest, ScriptStopsWithAClearMessageWhenACommandNamesNothing) {
    show(Node(FormScreen{std::make_shared<FormViewModel>()}));
    std::istringstream script("toggle terms_toggle\ntap missing_button\ntoggle terms_toggle\n");
    // A script ends at its first failing command with status 1, and the message gives that
    // command's line in the script.
    EXPECT_EQ(interpreter.runScript(script), 1);
    EXPECT_THAT(out.str(), HasSubstr("! line 2: tap missing_button: Nothing on screen is named \"missing_button\""));
    // The first toggle turned it on. Had the third line run, it would be off again.
    EXPECT_EQ(driver.get("terms_toggle").value(), "on") << "the run stopped at the failure";
}

TEST_F(CommandInterpreterTest, InteractiveSessionReportsFailuresAndGoesOn) {
    auto events = makeEvents();
    show(Node(ShelfScreen{false, false, events}));
    std::istringstream input("tap 9\ntap delete\nalert delete_confirm\nfly away\n");
    // The same kind of failure that ends a script is only reported here, and the session still
    // returns 0. The deletion in the middle proves that commands after a failed one are carried
    // out.
    EXPECT_EQ(interpreter.runInteractive(input, false), 0);
    EXPECT_THAT(out.str(), HasSubstr("! No element numbered 9 on screen (2 numbered)\n"));
    EXPECT_THAT(out.str(), HasSubstr("! Unknown command \"fly\""));
    EXPECT_EQ(*events, std::vector<std::string>{"deleted"});
}

TEST_F(CommandInterpreterTest, WaitAdvancesTheMainClockAndOpenHandsTheURLOn) {
    show(Text("home"));
    std::vector<std::string> opened;
    // Replaces what "open" does with the link, so the test receives the text and nothing leaves
    // the program.
    interpreter.openURL = [&](const std::string& url) { opened.push_back(url); };
    bool fired = false;
    dispatch::DispatchQueue::main().asyncAfter(2, [&] { fired = true; });
    // The callback is due at 2. The first wait brings the clock to 1 and the second to 2, so the
    // waits add up. execute() returns true to go on and false once the command is quit.
    EXPECT_TRUE(interpreter.execute("wait 1"));
    EXPECT_FALSE(fired);
    EXPECT_TRUE(interpreter.execute("wait 1"));
    EXPECT_TRUE(fired);
    EXPECT_TRUE(interpreter.execute("open kestrova://action?target=feed"));
    EXPECT_EQ(opened, std::vector<std::string>{"kestrova://action?target=feed"});
    EXPECT_THROW(interpreter.execute("wait soon"), DriverError);
    EXPECT_FALSE(interpreter.execute("quit"));
}

// A web page given to "open" goes to the browser; the program says so in its own words, and the
// browser's hand-off is not named a second time before them. Without those words, it is named.
TEST_F(CommandInterpreterTest, AnOutsideLinkIsNamedOnceInTheProgramsWords) {
    // An optional keeps a variable that was not set apart from one set to an empty text, so the
    // environment can be put back exactly.
    std::optional<std::string> browsers[2];
    const char* names[] = {"KESTROVA_BROWSER", "BROWSER"};
    for (int i = 0; i < 2; ++i) {
        // The value is copied into a string before unsetenv, because the pointer getenv returns
        // may not stay valid once the environment changes.
        if (const char* value = std::getenv(names[i])) browsers[i] = value;
        ::unsetenv(names[i]);
    }
    show(Text("home"));
    CommandInterpreter::setOpenedLinkCheck([](const foundation::URL& url) -> std::optional<std::string> {
        return "The link " + url.absoluteString() + " is not the app's: it was handed to the browser.";
    });
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(interpreter.execute("open https://example.org/page"));
    const std::string named = ::testing::internal::GetCapturedStderr();
    // Clearing the check makes the second open take the other path, where the hand-off is named on
    // the error stream. It also keeps the check from reaching later tests.
    CommandInterpreter::setOpenedLinkCheck(nullptr);
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(interpreter.execute("open https://example.org/other"));
    const std::string unnamed = ::testing::internal::GetCapturedStderr();
    for (int i = 0; i < 2; ++i) {
        if (browsers[i]) ::setenv(names[i], browsers[i]->c_str(), 1);
    }
    // The opener is a shared object, so the links recorded here would otherwise still be there for
    // later tests.
    foundation::URLOpener::shared().clearOpenedURLs();
    EXPECT_THAT(out.str(), HasSubstr("The link https://example.org/page is not the app's: it was handed to the browser.\n"));
    EXPECT_THAT(named, Not(HasSubstr("https://example.org/page")));
    EXPECT_THAT(unnamed, HasSubstr("kestrova: open https://example.org/other\n"));
}

// "done" closes a sheet by its own Close button, as it closes a browser; with nothing to close it
// says so.
TEST_F(CommandInterpreterTest, DoneClosesASheetByItsCloseButton) {
    auto events = makeEvents();
    show(Node(ShelfScreen{false, false, events}).navigationTitle("Shelf"));
    std::istringstream script("tap open_sheet\ndone\n");
    EXPECT_EQ(interpreter.runScript(script), 0) << out.str();
    EXPECT_THAT(out.str(), HasSubstr("> done\n== Shelf ==\n[1] (open_sheet)\n")) << out.str();
    // The same interpreter goes on with the screen the first script left. The sheet is already
    // closed, so "done" finds nothing and the script fails with 1.
    std::istringstream again("done\n");
    EXPECT_EQ(interpreter.runScript(again), 1);
    EXPECT_THAT(out.str(), HasSubstr("Nothing on screen to close with done"));
}

// What a command prints: the layer on top, what lies under it as one line; "screen" prints all.
// A command that changed nothing prints only its answer, or says that nothing changed.
TEST_F(CommandInterpreterTest, UnderASheetOnlyTheSheetIsPrintedAndAnUnchangedScreenIsNotPrintedAgain) {
    // This command answers without touching the screen, which makes it possible to see that only
    // its answer is printed.
    CommandInterpreter::addCommand("where", [](const std::string&, Driver&, std::ostream& out) { out << "here\n"; });
    auto events = makeEvents();
    show(Node(ShelfScreen{false, false, events}).navigationTitle("Shelf"));
    std::istringstream script("tap open_sheet\nwhere\nwait 1\nscreen\ntap close\nwhere\n");
    EXPECT_EQ(interpreter.runScript(script), 0);
    CommandInterpreter::removeCommand("where");
    const auto text = out.str();
    // Numbers go only to what can be reached. Under the sheet, open_sheet and delete print without
    // numbers and the sheet's button is 1; once the sheet is closed they become 1 and 2.
    EXPECT_THAT(text, HasSubstr("> tap open_sheet\n(over \"Shelf\": \"screen\" prints it)\n=== sheet ===\nsheet_title\n"
                                "[1] (close_sheet)\n> where\nhere\n> wait 1\n(the screen did not change)\n> screen\n"
                                "== Shelf ==\n(open_sheet)\n(delete)\n=== sheet ===\nsheet_title\n[1] (close_sheet)\n"
                                "> tap close\n== Shelf ==\n[1] (open_sheet)\n[2] (delete)\n> where\nhere\n"))
        << text;
}

// Gives the launched application one window with the shelf screen. It shares events with the test,
// which reads them after the run has ended.
struct ShelfSceneDelegate : ui::UISceneDelegate {
    Events events;
    std::shared_ptr<ui::UIWindow> window;
    explicit ShelfSceneDelegate(Events e) : events(std::move(e)) {}
    void sceneWillConnectTo(ui::UIScene& scene, const ui::UISceneSession&, const ui::UISceneConnectionOptions&) override {
        // The cast is not checked at run time, so the delegate may only be connected to a scene
        // that really is a window scene.
        window = ui::UIWindow::make(std::static_pointer_cast<ui::UIWindowScene>(scene.shared_from_this()));
        window->setRootViewController(UIHostingController::make(Node(ShelfScreen{false, false, events})));
        window->makeKeyAndVisible();
    }
};

class ProgramRunTest : public ::testing::Test {
protected:
    dispatch::VirtualMainQueue mainQueue;
    Events events = makeEvents();
    testsupport::TempFolder folder;
    std::filesystem::path script = folder.path() / "script.txt";

    // Writes the commands to a file, launches the application with a run loop that plays the file,
    // and returns the script's status. UIApplicationMain's own result is 0 even when the script
    // fails, so the two are checked separately.
    int run(const std::string& commands) {
        // The stream is a temporary that closes at the end of this statement, so the whole script
        // is on disk before the application reads it.
        std::ofstream(script) << commands;
        // Neither 0 nor 1, so a run loop that never sets the status cannot pass for a finished
        // script.
        int status = -1;
        ui::UIApplicationMainArguments args;
        args.sceneDelegates["Default Configuration"] = [this] { return std::make_shared<ShelfSceneDelegate>(events); };
        args.runLoop = commandRunLoop({"kestrova", "--script", script.string()}, status);
        char name[] = "kestrova";
        char* argv[] = {name, nullptr};
        EXPECT_EQ(ui::UIApplicationMain(1, argv, args), 0);
        return status;
    }
    void TearDown() override {
        std::filesystem::remove(script);
        // The application is a shared object. Without the reset, the next test would launch on top
        // of this one's state.
        ui::UIApplication::shared().reset();
    }
};

TEST_F(ProgramRunTest, ScriptDrivesTheLaunchedAppThroughItsKeyWindow) {
    EXPECT_EQ(run("tap delete\nalert delete_confirm\n"), 0);
    EXPECT_EQ(*events, std::vector<std::string>{"deleted"});
}

TEST_F(ProgramRunTest, FailingScriptEndsTheRunWithAFailureStatus) {
    // The alert has no "Maybe" button, so the script ends there. The empty events show that
    // opening the alert deletes nothing by itself.
    EXPECT_EQ(run("tap delete\nalert Maybe\ntap open_sheet\n"), 1);
    EXPECT_TRUE(events->empty());
}

TEST_F(CommandInterpreterTest, HoldAndReleaseShowThePressedLook) {
    int taps = 0;
    // The pressed state swaps the label's text, so holding the button becomes visible in the
    // printed screen.
    auto style = [](const ButtonStyleConfiguration& c) { return c.isPressed ? TextVerbatim("Apply (held)") : c.label; };
    show(Button(Verbatim{"Apply"}, [&] { ++taps; }).apply(buttonStyle("held", style)));
    interpreter.execute("hold 1");
    EXPECT_THAT(out.str(), HasSubstr("[1] (Apply (held))"));
    EXPECT_EQ(taps, 0);
    // The tap counts on release, not on hold. Releasing again is an error, as nothing is held any
    // more.
    interpreter.execute("release 1");
    EXPECT_EQ(taps, 1);
    EXPECT_THROW(interpreter.execute("release 1"), DriverError);
}

}  // namespace

namespace {

TEST_F(CommandInterpreterTest, TypeReplacesAFieldsTextAppendAddsToItAndTheFieldIsFoundByItsLabel) {
    auto model = std::make_shared<FormViewModel>();
    show(Node(FormScreen{model}));
    interpreter.execute("type email_field ada@example.org");
    // The first command found the field by its identifier, this one finds it by its label, and the
    // append below uses its number.
    interpreter.execute("type email_placeholder grace@example.org");
    EXPECT_EQ(model->email.get(), "grace@example.org") << "a filled field gets the new text, not both";
    interpreter.execute("append 1 .uk");
    EXPECT_EQ(model->email.get(), "grace@example.org.uk");
    EXPECT_THROW(interpreter.execute("append 1"), DriverError) << "append needs a text";
}

TEST_F(CommandInterpreterTest, WaitIsCappedAtAnHourWithAClearError) {
    show(Text("home"));
    bool fired = false;
    dispatch::DispatchQueue::main().asyncAfter(3600, [&] { fired = true; });
    // A plain "greater than 3600" test would let nan through, since comparisons with nan are
    // false. That is why it is tried beside the values that are simply too large.
    for (const char* tooLong : {"wait 3600.5", "wait 99999999999", "wait nan", "wait inf"}) {
        try {
            interpreter.execute(tooLong);
            ADD_FAILURE() << tooLong << " was accepted";
        } catch (const DriverError& e) {
            EXPECT_THAT(e.what(), HasSubstr("at most 3600 seconds")) << tooLong;
        }
    }
    EXPECT_FALSE(fired) << "a refused wait moves no time";
    // Exactly 3600 is still allowed, and it reaches the callback that is due at 3600.
    EXPECT_TRUE(interpreter.execute("wait 3600"));
    EXPECT_TRUE(fired);
}

TEST_F(CommandInterpreterTest, HelpListsEveryCommandWithItsForm) {
    CommandInterpreter::addCommand("probe-command", [](const std::string&, Driver&, std::ostream&) {},
                                   "probe-command <x> | does a probe");
    show(Text("home"));
    interpreter.execute("help");
    CommandInterpreter::removeCommand("probe-command");
    const std::string help = out.str();
    for (const char* form : {"tap <target>", "type <field> <text>", "append <field> <text>", "clear <field>",
                             "submit <field>", "swipe <target> left|right|up|down", "drag <target> <dx> <dy>",
                             "long-press <target>", "refresh", "share <activity>", "wait <seconds>", "help", "quit",
                             "probe-command <x>"}) {
        // The two spaces before and the space after tie the match to a whole form at the start of
        // an entry, so "help" or "quit" inside a description is less likely to count.
        EXPECT_THAT(help, HasSubstr("  " + std::string(form) + " ")) << form;
    }
    EXPECT_THAT(help, HasSubstr("does a probe\n"));
}

// A screen whose text changes by itself: an answer that comes a moment after it shows.
class AnswerModel : public reactive::ObservableObject {
public:
    // Tied to its owner, so setting it announces a change of the model and the screens observing
    // the model are built again.
    reactive::Published<std::string> status{*this, "waiting for the answer"};
};
struct AnswerScreen {
    ObservedObject<AnswerModel> model;
    Node body() const { return TextVerbatim(model.get()->status.get()).accessibilityIdentifier("status"); }
};

TEST_F(CommandInterpreterTest, ALiveRunKeepsTheClockRunningAndPrintsTheScreenWhenItChangesByItself) {
    auto model = std::make_shared<AnswerModel>();
    show(Node(AnswerScreen{model}));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Real time, as at a terminal: the answer comes 0.2 s in, with no command typed.
    dispatch::DispatchQueue::main().asyncAfter(0.2, [model] { model->status.set("the answer is in"); });
    // Once the new screen is printed (or well past any plausible time), the person quits.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Declared before it is assigned so that the function can schedule itself again. It is
    // captured by reference and must therefore live until runLive has returned.
    std::function<void()> watch;
    watch = [&] {
        // The text is looked for with its line ends, as a printed line of its own. If it never
        // appears, the deadline still sends quit, so the test fails instead of hanging.
        if (out.str().find("\nthe answer is in\n") != std::string::npos || std::chrono::steady_clock::now() > deadline) {
            [[maybe_unused]] auto written = ::write(fds[1], "quit\n", 5);
            return;
        }
        dispatch::DispatchQueue::main().asyncAfter(0.05, watch);
    };
    dispatch::DispatchQueue::main().asyncAfter(0.05, watch);
    EXPECT_EQ(interpreter.runLive(fds[0], true), 0);
    ::close(fds[0]);
    ::close(fds[1]);
    EXPECT_LT(std::chrono::steady_clock::now(), deadline);
    EXPECT_THAT(out.str(), HasSubstr("waiting for the answer\n> "));
    EXPECT_THAT(out.str(), HasSubstr("\nthe answer is in\n> ")) << "printed again, then the prompt";
}

// A change in steps a moment apart, as a card flies off and then leaves its list.
struct StepsScreen {
    ObservedObject<AnswerModel> model;
    Node body() const {
        auto shown = model.get();
        return VStack({TextVerbatim(shown->status.get()), Button(Verbatim{"Go"}, [shown] {
                           // The steps are set at 0, 0.4 and 0.8 seconds. The closures hold shown
                           // by copy, because body() has long returned when the delayed ones run.
                           shown->status.set("started");
                           dispatch::DispatchQueue::main().asyncAfter(0.4, [shown] {
                               shown->status.set("halfway");
                               dispatch::DispatchQueue::main().asyncAfter(0.4, [shown] { shown->status.set("arrived"); });
                           });
                       })});
    }
};

TEST_F(CommandInterpreterTest, ALiveRunPrintsACommandsScreenOnceItsChangeHasSettled) {
    auto model = std::make_shared<AnswerModel>();
    show(Node(StepsScreen{model}));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // The command waits in the pipe before the live run starts, so it is the first input read.
    ASSERT_EQ(::write(fds[1], "tap Go\n", 7), 7);
    // The person quits a while after the last step: far enough that nothing is due meanwhile.
    auto quit = model->status.publisher()
                    .filter([](const std::string& status) { return status == "arrived"; })
                    .sink([&](const std::string&) {
                        dispatch::DispatchQueue::main().asyncAfter(2.5, [&] {
                            [[maybe_unused]] auto written = ::write(fds[1], "quit\n", 5);
                        });
                    });
    EXPECT_EQ(interpreter.runLive(fds[0], true), 0);
    ::close(fds[0]);
    ::close(fds[1]);
    const std::string text = out.str();
    EXPECT_THAT(text, HasSubstr("waiting for the answer\n[1] (Go)\n> arrived\n[1] (Go)\n> "))
        << "the command's screen is the settled one, then the prompt";
    EXPECT_THAT(text, Not(HasSubstr("started"))) << text;
    EXPECT_THAT(text, Not(HasSubstr("halfway"))) << text;
    // The first and last positions are equal only if the word occurs once. The check above has
    // already ruled out that it is absent.
    EXPECT_EQ(text.find("arrived"), text.rfind("arrived")) << "printed once\n" << text;
}

TEST_F(CommandInterpreterTest, ALiveRunRunsTheCommandsItReadsAndEndsAtTheEndOfItsInput) {
    auto model = std::make_shared<FormViewModel>();
    show(Node(FormScreen{model}));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // The last command has no line end on purpose. The write end is closed before the run, so the
    // reader gets these bytes and then the end of input, with no quit needed.
    const std::string commands = "type email_field ada@example.org\nfly away\ntype 1 grace@example.org";
    ASSERT_EQ(::write(fds[1], commands.data(), commands.size()), static_cast<ssize_t>(commands.size()));
    ::close(fds[1]);
    // As in an interactive session, the unknown command is reported and the run still returns 0.
    EXPECT_EQ(interpreter.runLive(fds[0], false), 0);
    ::close(fds[0]);
    EXPECT_EQ(model->email.get(), "grace@example.org") << "the last line counts without its line end";
    EXPECT_THAT(out.str(), HasSubstr("! Unknown command \"fly\""));
}

}  // namespace
