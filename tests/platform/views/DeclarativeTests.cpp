/*
 * Shows small declarative screens and checks what a person would read and touch on them, what
 * their callbacks record, and what modifiers store on a node. Most tests hand a Node to the
 * fixture's show, act on it through the driver, then compare the printed screen text or a shared
 * list of events. That list is held through a handle copied into the screen, so the test sees what
 * callbacks push after the screen was handed over. The remaining tests put nothing on screen and
 * read nodes, animations or bindings directly. Elements are looked up again after each action,
 * because an action can render the screen anew.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "platform/views/Localizer.h"
#include "tests/support/ScreenFixture.h"
#include "tests/platform/views/SampleScreens.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using namespace views;
using namespace samples;

namespace {

using DeclarativeTest = ScreenTest;

TEST_F(DeclarativeTest, NavigationViewInASheetHasItsTitleToolbarAndLinks) {
    auto events = makeEvents();
    show(Node(WelcomeHost{false, events}));
    driver.tap(driver.get("start"));
    EXPECT_EQ(driver.topLayer().heading, "sheet");
    EXPECT_EQ(driver.topLayer().title, "Welcome");
    // The exact text pins the order of numbering: the bar's button comes right after the title and
    // takes 1, the body text takes no number, and the link takes 2.
    EXPECT_THAT(driver.screenText(), HasSubstr("== Welcome ==\n[1] (Skip)\nwelcome_body\n[2] (welcome_next >)\n"));

    // Following the link changes the title inside the same sheet, and going back returns to the
    // sheet's first page instead of closing the sheet.
    driver.tap(driver.get("next_link"));
    EXPECT_EQ(driver.topLayer().title, "Details");
    EXPECT_TRUE(driver.exists("second_page"));
    driver.back();
    EXPECT_EQ(driver.topLayer().title, "Welcome");

    driver.tap(driver.get("skip_button"));
    // One tap leaves two entries, the button's own first and the closing one after it; ElementsAre
    // fails on a different order or a third entry.
    EXPECT_THAT(*events, ElementsAre("skipped", "welcome closed"));
    EXPECT_EQ(driver.topLayer().heading, "") << "the sheet is gone and its flag went back";
    driver.tap(driver.get("start"));
    EXPECT_TRUE(driver.exists("skip_button")) << "it opens again";
}

TEST_F(DeclarativeTest, DragShorterThanTheMinimumDistanceReportsNothing) {
    auto events = makeEvents();
    show(Node(SwipeCard{0, events}));
    driver.drag(driver.get("job_card"), 6, 0);
    EXPECT_TRUE(events->empty());
    // The 6-point drag left the list empty, so "saved" can come from this 150-point drag alone.
    driver.drag(driver.get("job_card"), 150, 0);
    EXPECT_THAT(*events, ElementsAre("saved"));
}

TEST_F(DeclarativeTest, GestureStateFollowsTheDragAndSpringsBack) {
    auto events = makeEvents();
    show(Node(DragHandle{0, events}));
    // Whatever showing the screen recorded is dropped, so the lists below hold entries of the
    // drags alone.
    events->clear();
    driver.drag(driver.get("handle"), 0, 15);
    EXPECT_TRUE(events->empty()) << "15 points is under the gesture's 20";
    driver.drag(driver.get("handle"), 0, 90);
    // Steps of 30: each one renders the handle where the finger is; the end puts it back.
    EXPECT_THAT(*events, ElementsAre("offset 30", "offset 60", "offset 90", "ended at 90", "offset 0"));
    // The handle is looked up again after the drag: the rendered node itself must be back at 0,
    // not just the log.
    EXPECT_EQ(driver.get("handle").node.modifier("offset")->number("y"), 0);
}

TEST_F(DeclarativeTest, BackdropTakesTheTapsMeantForWhatLiesUnder) {
    auto events = makeEvents();
    show(Node(BottomSheetScreen{false, 0, events}));
    driver.tap(driver.get("behind"));
    EXPECT_THAT(*events, ElementsAre("behind tapped"));

    driver.tap(driver.get("open"));
    // A covered element can still be found, but it is not interactive, and a tap on it throws
    // instead of reaching through the backdrop.
    EXPECT_FALSE(driver.get("behind").isInteractive());
    EXPECT_THROW(driver.tap(driver.get("behind")), DriverError);
    // Still the one entry from before the sheet opened: the refused tap did not run the button's
    // action.
    EXPECT_EQ(events->size(), 1u);
    // Covered buttons keep their parentheses but lose their numbers, so numbering starts at 1 with
    // the sheet's own button and the backdrop takes 2.
    EXPECT_EQ(driver.screenText(),
              "(open_sheet)\n(behind)\n(rename)\nrenamed 0\n"
              "[1] (confirm)\n"
              "opened 1\n"
              "[2] (backdrop)\n");
    EXPECT_TRUE(driver.get("confirm").isInteractive());

    driver.tap(driver.get("backdrop"));
    EXPECT_FALSE(driver.exists("confirm"));
    driver.tap(driver.get("behind"));
    EXPECT_THAT(*events, ElementsAre("behind tapped", "behind tapped"));
}

TEST_F(DeclarativeTest, StatefulModifierKeepsItsStateAcrossRendersOfItsContent) {
    auto events = makeEvents();
    show(Node(BottomSheetScreen{false, 0, events}));
    driver.tap(driver.get("open"));
    driver.tap(driver.get("confirm"));
    driver.tap(driver.get("rename"));
    driver.tap(driver.get("open"));
    // Opening gives 1, renaming renders the screen again, and opening once more gives 2. A count
    // created afresh by that render would read "opened 1" here.
    EXPECT_TRUE(driver.exists("opened 2")) << "the modifier's count survived the screen's own renders";
    EXPECT_TRUE(driver.exists("renamed 1"));
}

TEST_F(DeclarativeTest, HiddenHostIsNotRenderedForAnotherHostsChange) {
    auto events = makeEvents();
    auto under = show(Node(Bystander{0, events}));
    driver.tap(driver.get("tap_me"));
    auto top = views::UIHostingController::make(Node(Typist{}));
    nav->pushViewController(top, false);
    driver.settle();
    EXPECT_THAT(*events, ElementsAre("bystander appear", "bystander changed", "bystander disappear"));

    // Both counts are taken after the push has settled, so what they are compared with later
    // differs by the typing alone.
    size_t underRenders = under->host()->renderCount();
    size_t topRenders = top->host()->renderCount();
    driver.type(driver.get("typing_field"), "abc");
    EXPECT_TRUE(driver.exists("typed abc"));
    // The upper screen must render again, but how many renders three letters cost is left open;
    // the lower one must stay at exactly its old count.
    EXPECT_GT(top->host()->renderCount(), topRenders);
    EXPECT_EQ(under->host()->renderCount(), underRenders) << "the screen below does not read the field";

    driver.back();
    // Coming back adds a single "appear" and no second "changed", so the typing did not reach the
    // covered screen's state either.
    EXPECT_THAT(*events, ElementsAre("bystander appear", "bystander changed", "bystander disappear", "bystander appear"));
}

TEST_F(DeclarativeTest, ButtonStyleIsGivenThePressedState) {
    int taps = 0;
    auto style = [](const ButtonStyleConfiguration& c) {
        return c.label.opacity(c.isPressed ? 0.5 : 1).accessibilityValue(c.isPressed ? "pressed" : "idle");
    };
    // The style is applied to the stack around the button, not to the button, so this also checks
    // that a style reaches the buttons inside a container.
    show(VStack({Button("Apply", [&] { ++taps; }).accessibilityIdentifier("apply")}).apply(buttonStyle("dimming", style)));
    // A lambda and not a stored node: pressing and releasing render new labels, so the label is
    // fetched for each check. It is the first child of the button's node.
    auto label = [&] { return driver.get("apply").node.children().front(); };
    EXPECT_EQ(label().data().value, "idle");
    driver.touchDown(driver.get("apply"));
    EXPECT_EQ(label().data().value, "pressed");
    EXPECT_EQ(label().modifier("opacity")->number("value"), 0.5);
    // Pressing changes the look but does not count as a tap; the action runs when the touch is
    // lifted.
    EXPECT_EQ(taps, 0);
    driver.touchUp(driver.get("apply"));
    EXPECT_EQ(label().data().value, "idle");
    EXPECT_EQ(taps, 1);
    EXPECT_THROW(driver.touchUp(driver.get("apply")), DriverError) << "nothing held";
}

TEST_F(DeclarativeTest, ContextMenuOpensOnLongPressAndClosesWithItsChoice) {
    std::vector<std::string> copied;
    show(VStack({TextVerbatim("user 42")
                     .accessibilityIdentifier("identifier_row")
                     .apply(contextMenu({Button(Label("Copy", "doc.on.doc"), [&] { copied.push_back("42"); })
                                             .accessibilityIdentifier("copy")}))}));
    // The menu's choices are not on the screen until the long press opens the menu, and they leave
    // it again once one is chosen.
    EXPECT_FALSE(driver.exists("copy"));
    driver.longPress(driver.get("identifier_row"));
    EXPECT_EQ(driver.get("copy").text(), "Copy");
    driver.tap(driver.get("copy"));
    EXPECT_THAT(copied, ElementsAre("42"));
    EXPECT_FALSE(driver.exists("copy"));
}

TEST_F(DeclarativeTest, ImageButtonReadsAsItsAccessibilityLabel) {
    int closes = 0;
    show(HStack({Button(Image("lumaform.13").accessibilityLabel("close"), [&] { ++closes; }),
                 Image("lumaform.26").accessibilityLabel("company logo"), Image("lumaform.3")}));
    // A button made of an image reads as that image's label and takes a number, while a labelled
    // image alone is printed in brackets without one.
    EXPECT_EQ(driver.screenText(), "[1] (close)  [image company logo]\n") << "the unlabelled image has nothing to say";
    driver.tap(driver.get("close"));
    EXPECT_EQ(closes, 1);
}

TEST_F(DeclarativeTest, OverlaysSayWhatTheyCoverAndUntitledAlertsHaveNoEmptyTitle) {
    State<bool> alertShown{false};
    show(VStack({TextVerbatim("Inbox").overlay(TextVerbatim("3 new"), Alignment::topTrailing),
                 TextVerbatim("plain").overlay(Circle())})
             .alert(alertShown.binding(), AlertContent{"", "Saved", {}, true}));
    // An overlay's text is printed indented below a line naming what it covers. The circle has no
    // text, so "plain" gets no such line.
    EXPECT_EQ(driver.screenText(), "Inbox\n[overlay on Inbox]\n  3 new\nplain\n");
    alertShown.set(true);
    // The flag is set from the test and not through a driver action, so the change has to settle
    // before the screen is read.
    driver.settle();
    EXPECT_THAT(driver.screenText(), HasSubstr("=== alert ===\nSaved\n"));
}

TEST_F(DeclarativeTest, VerbatimTextsAreNeverLookedUp) {
    // The localizer wraps what it is asked for in angle brackets, so a looked-up text shows
    // itself: "key" becomes "<key>", and a verbatim one stays bare.
    setLocalizer([](const std::string& key) { return "<" + key + ">"; });
    State<bool> alertShown{true};
    std::string value;
    show(VStack({Text(Verbatim{"Déjà traduit"}), Text("key"),
                 TextField(Verbatim{"E-mail"}, Binding<std::string>::variable("")).accessibilityIdentifier("email")})
             .alert(alertShown.binding(), AlertContent{"Title already localized", "Message", {AlertButton::cancel("Fermer")}, true}));
    auto alert = std::dynamic_pointer_cast<ui::UIAlertController>(driver.topController());
    // A fatal check, since the next lines dereference the alert.
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, "Title already localized");
    EXPECT_EQ(alert->message, "Message");
    driver.answerAlert("Fermer");
    EXPECT_THAT(driver.screenText(), HasSubstr("Déjà traduit\n<key>\n[1] E-mail: \"\""));
    // The localizer is not tied to the screen shown here, so it is taken out before other tests
    // print their keys.
    setLocalizer(nullptr);
}

TEST_F(DeclarativeTest, NewModifiersAndViewsAreRecorded) {
    // Nothing is shown in this test: each modifier leaves a record on the node, found by its name,
    // with arguments read as text through arg or as numbers through number.
    Node title = Text("title").apply(minimumScaleFactor(0.5));
    EXPECT_EQ(title.modifier("minimumScaleFactor")->number("factor"), 0.5);
    Node avatar = Image("photo").apply(clipShape(RoundedRectangle(8))).apply(mask(Circle()));
    EXPECT_EQ(avatar.modifier("clipShape")->arg("shape"), "RoundedRectangle");
    EXPECT_EQ(avatar.modifier("clipShape")->arg("cornerRadius"), "8");
    EXPECT_EQ(avatar.modifier("mask")->arg("content"), "Circle");
    // The closure given to transaction clears the animation, and the record shows the result of
    // running it: "none".
    Node still = Button("more", [] {}).apply(transaction([](Transaction& t) { t.animation.reset(); }));
    EXPECT_EQ(still.modifier("transaction")->arg("animation"), "none");
    Node pulse = Rectangle().animation(Animation::easeInOut(1).repeatForever(), "loading");
    EXPECT_EQ(pulse.modifier("animation")->arg("animation"), "easeInOut 1s repeat forever autoreverses");
    // The false turns off reversing, so the description ends at "repeat 3", whereas the endless
    // one above also says "autoreverses".
    EXPECT_EQ(Animation::linear(0.5).repeatCount(3, false).description(), "linear 0.5s repeat 3");
    Node outline = RoundedRectangle(8).apply(stroke(Color::black(), 2)).animation(Animation::interactiveSpring(), "selected");
    EXPECT_EQ(outline.modifier("stroke")->number("lineWidth"), 2);
    EXPECT_EQ(outline.modifier("animation")->arg("animation"), "interactiveSpring 0.15s damping 0.86 blend 0.25s");
    Node fade = LinearGradient({Color::white(), Color::black()}, Alignment::top, Alignment::bottom);
    EXPECT_EQ(fade.modifier("gradient")->arg("colors"), "white, black");
    EXPECT_EQ(fade.modifier("gradient")->arg("endPoint"), "bottom");
}

TEST_F(DeclarativeTest, AnimatedBindingAndTransactionsCarryTheirAnimation) {
    auto flag = Binding<bool>::variable(false);
    std::optional<Animation> seen;
    // A binding around flag whose setter notes the animation in force at the moment of the write,
    // before passing the value on.
    Binding<bool> watching([flag] { return flag.get(); },
                           [flag, &seen](bool v) {
                               seen = currentTransaction().animation;
                               flag.set(v);
                           });
    watching.animation(Animation::spring(0.3)).set(true);
    EXPECT_TRUE(flag.get());
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->description(), "spring 0.3s");
    EXPECT_EQ(lastAnimation()->description(), "spring 0.3s");
    // The same setter runs again without an animated binding, so it overwrites the spring in seen
    // with an empty optional.
    watching.set(false);
    EXPECT_FALSE(seen) << "outside a transaction a change has no animation";
}

TEST_F(DeclarativeTest, GeometryReaderSeesAPhonesSafeArea) {
    EdgeInsets insets;
    show(GeometryReader([&](const GeometryProxy& proxy) {
        // Written while the reader's content is built, so the insets are filled in by the time
        // show returns.
        insets = proxy.safeAreaInsets;
        return Text("content");
    }));
    EXPECT_EQ(insets, (EdgeInsets{47, 0, 34, 0}));
}

TEST_F(DeclarativeTest, FormAndLabelReadAsTheirRows) {
    auto on = Binding<bool>::variable(true);
    show(Form({Section(Text("General"), {Label("Copy", "doc.on.doc"), Toggle("Push", on)})}));
    // The section's header and the label take no number, the label's icon name is not printed, and
    // the toggle shows the binding's true as [x].
    EXPECT_EQ(driver.screenText(), "General\nCopy\n[1] Push: [x]\n");
}

#ifndef NDEBUG
TEST(StateThreadDeathTest, WritingStateOffTheMainThreadStops) {
    // This style runs the death test in a freshly started copy of the test program instead of a
    // bare fork, which suits a statement that starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The whole block runs in the child process, so the stop ends that child and the test run goes
    // on to compare its message.
    EXPECT_DEATH(
        {
            State<int> count{0};
            std::thread writer([&] { count.set(1); });
            writer.join();
        },
        "State::set called off the main thread");
}
#endif

}  // namespace
