// What a person types at the terminal and what the terminal prints back: the text of "type" is taken
// as typed, echoed input cannot drive the terminal, and a command's screen is printed once, after
// the work it started.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/ui/UIView.h"
#include "platform/views/CommandInterpreter.h"
#include "tests/platform/views/SampleScreens.h"
#include "tests/support/ScreenFixture.h"

using ::testing::HasSubstr;
using ::testing::Not;
using namespace views;
using namespace samples;

namespace {

class TerminalInputTest : public ScreenTest {
protected:
    // Declared before the interpreter because members are built in order and the interpreter is
    // given this stream, which the tests then read for what it printed.
    std::ostringstream out;
    CommandInterpreter interpreter{driver, out};
};

TEST_F(TerminalInputTest, TypeTakesTheRestOfTheLineAsTyped) {
    struct Row {
        std::string line;
        std::string stored;
    };
    // One blank after the field's name ends the command part, and everything after it is text, so
    // a second space is kept, as in the leading space row. One pair of quotes around the whole
    // text is taken off, which turns a doubled pair into a single one, while quotes inside the
    // text or without a partner stay.
    const std::vector<Row> rows = {
        {"type email_field He said \"double\" twice", "He said \"double\" twice"},
        {"type email_field a\tb", "a\tb"},
        {"type email_field two  spaces and trailing  ", "two  spaces and trailing  "},
        {"type email_field  leading space", " leading space"},
        {"type email_field \"  padded  \"", "  padded  "},
        {"type email_field \"\"quoted\"\"", "\"quoted\""},
        {"type email_field \"unbalanced", "\"unbalanced"},
        {"type\temail_field\tafter a tab", "after a tab"},
        {"type \"email_field\" élan 東京 مرحبا 👋 e\xcc\x81", "élan 東京 مرحبا 👋 e\xcc\x81"},
        {"type email_placeholder #not a comment", "#not a comment"},
    };
    auto model = std::make_shared<FormViewModel>();
    show(Node(FormScreen{model}));
    for (const auto& row : rows) {
        // All rows write to one field and each is compared whole, so typing must replace what the
        // row before left.
        interpreter.execute(row.line);
        EXPECT_EQ(model->email.get(), row.stored) << row.line;
    }
    // The first space separates, the second is text. Because the text then begins with a space and
    // not a quote, the quotes in it stay, and so does the tab at the end.
    interpreter.execute("append email_field  \"and\"\t");
    EXPECT_EQ(model->email.get(), "#not a comment \"and\"\t");
    interpreter.execute("type email_field \"\"");
    EXPECT_EQ(model->email.get(), "") << "an empty pair of quotes empties the field";

    // Refused are a command with no text, one with a separator but nothing behind it, and a field
    // name whose quote is never closed. Emptying a field takes the explicit pair of quotes above.
    for (const char* refused :
         {"type email_field", "type email_field ", "append email_field", "type \"email_field x"}) {
        EXPECT_THROW(interpreter.execute(refused), DriverError) << refused;
    }
    // A script written with CRLF line ends types no carriage return.
    std::istringstream script("type email_field ada@example.org\r\n");
    EXPECT_EQ(interpreter.runScript(script), 0);
    EXPECT_EQ(model->email.get(), "ada@example.org");
}

TEST_F(TerminalInputTest, ControlBytesAreEscapedInEverythingPrinted) {
    struct Row {
        std::string text;
        std::string printed;
    };
    // Of the control characters tried here, newline alone stays. The bytes c2 9b are valid UTF-8
    // but encode a C1 control, so they are escaped, whereas c2 a0, just past that range, is kept.
    // Stray bytes, an overlong form, a surrogate and a cut-off sequence are escaped byte by byte.
    // The C1 literal is split because the 2 after it would otherwise be read as part of the hex
    // escape.
    const std::vector<Row> rows = {
        {"tap \x1b[A\x07", "tap \\x1b[A\\x07"},
        {"a\tb\rc\x7f\n", "a\\tb\\rc\\x7f\n"},
        {"C1 \xc2\x9b"
         "2J",
         "C1 \\xc2\\x9b2J"},
        {"not UTF-8 \xff \xc0\xaf \xed\xa0\x80 \xe6\x9d", "not UTF-8 \\xff \\xc0\\xaf \\xed\\xa0\\x80 \\xe6\\x9d"},
        {"élan 東京 مرحبا 👋 e\xcc\x81 \xc2\xa0", "élan 東京 مرحبا 👋 e\xcc\x81 \xc2\xa0"},
    };
    for (const auto& row : rows) EXPECT_EQ(CommandInterpreter::printable(row.text), row.printed) << row.printed;

    show(Text("home"));
    // The failure of a command typed with escape sequences, in a script and at the terminal.
    std::istringstream script("tap \x1b[A\x07\n");
    EXPECT_EQ(interpreter.runScript(script), 1);
    std::istringstream typed("\x1b[2Jnope\n");
    interpreter.runInteractive(typed, false);
    const std::string text = out.str();
    EXPECT_EQ(text.find_first_of("\x1b\x07"), std::string::npos) << text;
    EXPECT_THAT(text, HasSubstr("> tap \\x1b[A\\x07\n"));
    EXPECT_THAT(text, HasSubstr("! line 1: tap \\x1b[A\\x07: "));
    EXPECT_THAT(text, HasSubstr("! Unknown command \"\\x1b[2Jnope\""));
}

TEST_F(TerminalInputTest, ACharacterWrittenInPiecesIsPrintedWhole) {
    // Commands are registered through a static call, so this one is removed again below and does
    // not reach later tests.
    CommandInterpreter::addCommand("terminal-input-pieces", [](const std::string&, Driver&, std::ostream& printed) {
        // 東 is the three bytes e6 9d b1, split here over two writes; 京 is e4 ba ac, split with a
        // flush between. Escaping each write by itself would print both as broken bytes, so an
        // unfinished character has to be held back, even over a flush.
        printed << "\xe6";
        printed << "\x9d\xb1";
        printed << "\xe4\xba" << std::flush;
        printed << "\xac\n";
    });
    show(Text("home"));
    interpreter.execute("terminal-input-pieces");
    CommandInterpreter::removeCommand("terminal-input-pieces");
    EXPECT_THAT(out.str(), HasSubstr("東京\n"));
}

TEST_F(TerminalInputTest, WhatIsNotMeantForAPersonDoesNotReachTheScreen) {
    // A sheet's dimmed background that closes it, an animation with nothing to read, a bar with a
    // button and no title.
    show(ZStack({ColorView(Color(ui::UIColor{"design 7", 0, 0, 0, 1})).opacity(0.2).onTapGesture([] {}),
                 VStack({ViewRepresentable("InternalAnimationView", [] { return std::make_shared<ui::UIView>(); }),
                         TextVerbatim("Sheet content")})})
             .toolbar(ToolbarPlacement::trailing, Button(Verbatim{"Close"}, [] {})));
    const std::string text = driver.screenText();
    EXPECT_THAT(text, HasSubstr("[1] (Close)\nSheet content\n"));
    for (const char* internal : {"== ==", "colour", "design 7", "opacity", "InternalAnimationView", "{tap}", "background"}) {
        EXPECT_THAT(text, Not(HasSubstr(internal))) << internal;
    }
    EXPECT_EQ(driver.interactiveElements().size(), 1u) << "the sheet's Close does what the background does";
}

// A command whose change comes back a while later: a card that explains the swipe, then leaves its list.
class LaterModel : public reactive::ObservableObject {
public:
    reactive::Published<std::string> status{*this, "a card"};
};
struct LaterScreen {
    ObservedObject<LaterModel> model;
    double seconds;
    Node body() const {
        // The closures hold the model and the delay by value, so the delayed change still finds
        // its model if this screen value has been replaced meanwhile.
        auto shown = model.get();
        const double after = seconds;
        return VStack({TextVerbatim(shown->status.get()), Button(Verbatim{"Go"}, [shown, after] {
                           shown->status.set("Saved! (for a moment)");
                           dispatch::DispatchQueue::main().asyncAfter(after, [shown] { shown->status.set("gone"); });
                       })});
    }
};

TEST_F(TerminalInputTest, ALiveCommandsScreenWaitsForWhatItStartedButNotForASnackbarsDuration) {
    struct Row {
        double seconds;
        bool momentPrinted;
    };
    // A change due after 3 seconds is waited for, so the passing message is not printed; one due
    // after 4 is not, so the message is printed first and the change when it arrives.
    for (const Row row : {Row{3.0, false}, Row{4.0, true}}) {
        out.str("");
        auto model = std::make_shared<LaterModel>();
        show(Node(LaterScreen{model, row.seconds}));
        int fds[2];
        // The pipe stands in for the keyboard. Its write end stays open until the run is over,
        // since the quit line is written only after the change has come.
        ASSERT_EQ(::pipe(fds), 0);
        ASSERT_EQ(::write(fds[1], "tap Go\n", 7), 7);
        // The person quits a while after the change, far enough that nothing is due meanwhile.
        auto quit = model->status.publisher()
                        .filter([](const std::string& status) { return status == "gone"; })
                        .sink([&](const std::string&) {
                            dispatch::DispatchQueue::main().asyncAfter(
                                2.5, [&] { [[maybe_unused]] auto written = ::write(fds[1], "quit\n", 5); });
                        });
        EXPECT_EQ(interpreter.runLive(fds[0], true), 0);
        ::close(fds[0]);
        ::close(fds[1]);
        const std::string text = out.str();
        // Equal first and last positions mean at most one occurrence, but they also hold when
        // there is none; the next check rules that out.
        EXPECT_EQ(text.find("gone"), text.rfind("gone")) << "printed once\n" << text;
        EXPECT_NE(text.find("gone"), std::string::npos) << text;
        EXPECT_EQ(text.find("Saved! (for a moment)") != std::string::npos, row.momentPrinted) << row.seconds << "\n"
                                                                                              << text;
    }
}

}  // namespace
