/*
 * Checks the driver that acts on screens as a person would: it finds elements by number,
 * identifier or text, works controls, turns pages, answers alerts and waits on a virtual clock. A
 * test shows a screen, acts, then reads the model, the events or the printed text. What a person
 * could not do, such as tapping a disabled button or going back from the first screen, must throw
 * DriverError and leave the state as it was. The clock tests cover two ways of waiting: jumping to
 * the next timer when nothing else is under way, or following real time. That setting and the
 * localizer outlast a screen, so tests that change them put them back.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/MainQueueMarks.h"

#include "platform/views/Localizer.h"
#include "platform/views/Modifiers.h"
#include "tests/platform/views/SampleScreens.h"
#include "tests/support/ScreenFixture.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace views;
using namespace samples;

namespace {

using DriverTest = ScreenTest;

TEST_F(DriverTest, FormIsFilledThroughTheDriverAndTheButtonFollowsTheModel) {
    auto model = std::make_shared<FormViewModel>();
    show(Node(FormScreen{model}));
    auto save = driver.get("save_button");
    EXPECT_FALSE(save.isEnabled());
    // The refusal has to come before the action: the tap throws and the model still counts no
    // saves.
    EXPECT_THROW(driver.tap(save), DriverError);
    EXPECT_EQ(model->saves, 0);

    driver.type(driver.get("email_field"), "ada@example.org");
    EXPECT_TRUE(driver.get("email_field").isFocused());
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());
    driver.submit(driver.get("email_field"));
    EXPECT_EQ(model->commits, 1);
    EXPECT_FALSE(ui::Keyboard::shared().isVisible()) << "the return key ends editing";
    // True came when typing gave the field focus and false when the return key ended it, so submit
    // is what closes editing here.
    EXPECT_THAT(model->editing, ElementsAre(true, false));

    driver.type(driver.get("password_field"), "secret99");
    driver.toggle(driver.get("terms_toggle"));
    EXPECT_EQ(driver.get("terms_toggle").value(), "on");
    EXPECT_EQ(model->email.get(), "ada@example.org");
    // Enabled now that the address, the password and the terms are all given; clearing the address
    // alone, further down, disables it again.
    ASSERT_TRUE(driver.get("save_button").isEnabled());
    driver.tap(driver.get("save_button"));
    EXPECT_EQ(model->saves, 1);
    EXPECT_EQ(driver.findKind("ProgressView").size(), 1u);

    driver.clear(driver.get("email_field"));
    EXPECT_EQ(model->email.get(), "");
    EXPECT_FALSE(driver.get("save_button").isEnabled());
}

TEST_F(DriverTest, ScreenTextShowsBarContentAndNumbersInReadingOrder) {
    // Three keys are translated and the others come back unchanged, which is why form_title,
    // password_placeholder and terms_toggle appear as keys in the expected text.
    setLocalizer([](const std::string& key) {
        if (key == "form_navigation_title") return std::string("Create account");
        if (key == "email_placeholder") return std::string("E-mail");
        if (key == "save_button_title") return std::string("Save");
        return key;
    });
    auto model = std::make_shared<FormViewModel>();
    // Three characters, so the secure field below prints three stars and not its content.
    model->password = "abc";
    auto hosting = show(Node(FormScreen{model}).toolbar(ToolbarPlacement::trailing,
                                                         Button("help", [] {}).accessibilityIdentifier("help_button")));
    // A screen is placed under the form so that the bar has a Back button. It takes number 1,
    // before the trailing help button and the fields of the body.
    nav->setViewControllers({views::UIHostingController::make(Text("home")), hosting}, false);
    driver.settle();
    EXPECT_EQ(driver.screenText(),
              "== Create account ==\n"
              "[1] < Back   [2] (help)\n"
              "form_title\n"
              "[3] E-mail: \"\"\n"
              "[4] password_placeholder: \"***\"\n"
              "[5] terms_toggle: [ ]\n"
              "[6] (Save) [disabled]\n");
    // The numbers printed by screenText are targets in themselves: 2 is the help button in the
    // text above.
    EXPECT_EQ(driver.get("2").identifier(), "help_button");
    // The dump carries modifiers and identifiers that the screen text leaves out.
    EXPECT_THAT(driver.dump(), HasSubstr(".padding(edges: leading, length: 16)"));
    EXPECT_THAT(driver.dump(), HasSubstr("#save_button [disabled]"));
    setLocalizer(nullptr);
}

TEST_F(DriverTest, SheetIsSwipedAwayAndItsFlagGoesBack) {
    auto events = makeEvents();
    show(Node(ShelfScreen{false, false, events}));
    driver.tap(driver.get("open_sheet"));
    EXPECT_TRUE(driver.exists("close")) << "the sheet is the screen on top";
    EXPECT_FALSE(driver.exists("open_sheet")) << "what lies under a sheet cannot be reached";
    EXPECT_THAT(driver.screenText(), HasSubstr("=== sheet ===\nsheet_title\n[1] (close_sheet)"));

    driver.dismissSheet();
    // The callback runs although no button was tapped: swiping the sheet away goes through the
    // same closing path as its close button, which adds the second entry below.
    EXPECT_THAT(*events, ElementsAre("sheet dismissed"));
    EXPECT_TRUE(driver.exists("open_sheet"));

    driver.tap(driver.get("open_sheet"));
    ASSERT_TRUE(driver.exists("close")) << "the flag was reset, so the sheet can show again";
    driver.tap(driver.get("close"));
    EXPECT_THAT(*events, ElementsAre("sheet dismissed", "sheet dismissed"));
    EXPECT_TRUE(driver.exists("open_sheet"));
}

TEST_F(DriverTest, AlertIsAnsweredAndItsActionRuns) {
    auto events = makeEvents();
    show(Node(ShelfScreen{false, false, events}));
    driver.tap(driver.get("delete"));
    EXPECT_THAT(driver.screenText(), HasSubstr("=== alert: delete_title ===\ndelete_message\n[1] (delete_confirm)  [2] (cancel)"));
    // An answer the alert does not offer throws and leaves the alert up, so the next line can
    // still answer it.
    EXPECT_THROW(driver.answerAlert("Maybe"), DriverError);
    driver.answerAlert("cancel");
    EXPECT_THAT(*events, ElementsAre("kept"));
    driver.tap(driver.get("delete"));
    // An alert's button can also be tapped like any other element; answerAlert is not the one way
    // to it.
    driver.tap(driver.get("delete_confirm"));
    EXPECT_THAT(*events, ElementsAre("kept", "deleted"));
    EXPECT_THROW(driver.answerAlert("cancel"), DriverError) << "no alert is left";
}

// What an alert says is on screen as much as its buttons: found by a part, waited for, never numbered.
TEST_F(DriverTest, AnAlertsTitleAndMessageAreTextsToFindAndWaitFor) {
    auto events = makeEvents();
    show(Node(ShelfScreen{false, false, events}));
    driver.tap(driver.get("delete"));
    EXPECT_TRUE(driver.exists("message")) << "a part of the message";
    EXPECT_EQ(driver.get("delete_title").text(), "delete_title");
    ASSERT_TRUE(driver.findText("delete_message"));
    // The title and message are found as labels, so they can be read and waited for, but a tap on
    // them is refused.
    EXPECT_EQ(driver.findText("delete_message")->source, Element::Source::label);
    EXPECT_EQ(driver.interactiveElements().size(), 2u) << "the alert's two buttons, and no number for its texts";
    EXPECT_THROW(driver.tap(driver.get("delete_message")), DriverError);
    EXPECT_THAT(driver.screenText(),
                HasSubstr("=== alert: delete_title ===\ndelete_message\n[1] (delete_confirm)  [2] (cancel)\n"))
        << "printed once each, as before";
    driver.answerAlert("cancel");
    EXPECT_FALSE(driver.exists("delete_message"));
}

// A sheet drawn inside the screen closes when its grabber is pulled down, by a swipe or by
// "dismiss"; what lies under its backdrop is named in one line, and printed whole by "screen".
TEST_F(DriverTest, ASheetDrawnInTheScreenIsPulledDownByItsGrabberAndHidesWhatItCovers) {
    // A sheet made from plain views, with no presented controller: one flag decides whether the
    // backdrop and the grabber exist at all.
    struct Drawer {
        State<bool> open{true};
        Node body() const {
            auto screen = VStack({TextVerbatim("Filters"), Button(Verbatim{"See the results"}, [] {})});
            // Closed, the body is the bare screen, so its button can be reached and takes number
            // 1.
            if (!*open) return screen;
            auto o = open;
            auto grabber = VStack({TextVerbatim("Contract type")})
                               .onDrag([](const DragValue&) {},
                                       [o](const DragValue& v) {
                                           // A pull has to end more than 90 points down to close
                                           // the sheet. The backdrop's tap writes the same flag.
                                           if (v.translation.height > 90) o.set(false);
                                       })
                               .apply(pullsDownToClose());
            // Later children lie on top: the screen at the bottom, the backdrop over it, the
            // grabber over both.
            return ZStack({screen, ColorView(Color::black()).onTapGesture([o] { o.set(false); }), grabber});
        }
    };
    show(Node(Drawer{}));
    // The covered screen shrinks to one line named by its first text, while screenText still
    // prints it whole, its button without a number.
    EXPECT_EQ(driver.topScreenText(),
              "(over \"Filters\": \"screen\" prints it)\n[1] (pull down to close)\n  Contract type\n");
    EXPECT_THAT(driver.screenText(), HasSubstr("Filters\n(See the results)\n"));
    // The number and the text inside the grabber must lead to the same refusal, which names the
    // element and what to do instead. ADD_FAILURE does not end the test, so the second target is
    // tried even if the first was wrongly tapped.
    for (const char* named : {"1", "Contract type"}) {
        try {
            driver.tap(driver.get(named));
            ADD_FAILURE() << "a grabber was tapped: " << named;
        } catch (const DriverError& e) {
            EXPECT_STREQ(
                e.what(),
                "[1] (pull down to close) is pulled down to close the sheet, not tapped (swipe 1 down, or dismiss)");
        }
    }
    // The driver's pull has to pass the 90 points of onDrag above, as that is what closes this
    // sheet.
    driver.dismissSheet();
    EXPECT_EQ(driver.topScreenText(), "Filters\n[1] (See the results)\n");
    EXPECT_THROW(driver.dismissSheet(), DriverError) << "no sheet is left";
}

TEST_F(DriverTest, DragReportsTranslationAndItsEnd) {
    auto events = makeEvents();
    show(Node(SwipeCard{0, events}));
    driver.drag(driver.get("job_card"), 60, 0);
    driver.swipe(driver.get("job_card"), "right");
    driver.swipe(driver.get("job_card"), "left");
    // 60 points to the right falls short and the card returns, while a full swipe decides: right
    // saves, left dismisses.
    EXPECT_THAT(*events, ElementsAre("back to centre", "saved", "dismissed"));
    EXPECT_EQ(driver.get("job_card").node.modifier("offset")->number("x"), 0);
    EXPECT_THROW(driver.swipe(driver.get("job_card"), "sideways"), DriverError);
}

TEST_F(DriverTest, PageStyleTabViewTurnsPagesBySwiping) {
    struct Pages {
        State<std::string> page{"intro"};
        Node body() const {
            // Each page's tag is a value the bound state can take, so turning from the first page
            // to the second writes "details" over "intro".
            return TabView(page.binding(), {Text("page_intro").tag("intro"), Text("page_details").tag("details")})
                .accessibilityIdentifier("pages");
        }
    };
    show(Node(Pages{}));
    EXPECT_TRUE(driver.exists("page_intro"));
    driver.swipe(driver.get("pages"), "left");
    EXPECT_TRUE(driver.exists("page_details"));
    EXPECT_FALSE(driver.exists("page_intro"));
    // There is no page after the second one: the swipe throws instead of wrapping round to the
    // first.
    EXPECT_THROW(driver.swipe(driver.get("pages"), "left"), DriverError);
}

// A coordinator-like flow: pushes hosted screens and notices when the user has left it.
class DetailsFlow : public ui::UINavigationControllerDelegate {
public:
    // The depth is taken here, so the flow has to be created before start pushes its first screen.
    explicit DetailsFlow(std::shared_ptr<ui::UINavigationController> nav)
        : nav_(std::move(nav)), initialCount_(nav_->viewControllers().size()) {}
    int ended = 0;
    void start() {
        // The button's closure holds a bare this, so the flow must live as long as its screens can
        // be tapped; the test keeps it in a local.
        nav_->pushViewController(UIHostingController::make(VStack({Text("details"), Button("more", [this] { pushMore(); })
                                                                                       .accessibilityIdentifier("more")})),
                                 true);
    }
    void pushMore() { nav_->pushViewController(UIHostingController::make(Text("company")), true); }
    void navigationControllerDidShow(ui::UINavigationController& nav, const std::shared_ptr<ui::UIViewController>&,
                                     bool) override {
        auto transition = nav.transitionCoordinator();
        // Without a transition there is no screen being left, so there is nothing to judge.
        if (!transition) return;
        auto from = transition->viewController(ui::UIViewControllerTransitionCoordinator::Key::from);
        if (!from) return;
        auto stack = nav.viewControllers();
        // A screen that was left but is still on the stack was covered by a push, not popped.
        if (std::find(stack.begin(), stack.end(), from) != stack.end()) return;
        // With one screen before the flow, its two pushes make the depth 2 and then 3. Going back
        // from 3 to 2 leaves the flow's first screen and is ignored; going from 2 to 1 matches the
        // starting depth and ends the flow.
        if (stack.size() != initialCount_) return;
        ++ended;
    }

private:
    std::shared_ptr<ui::UINavigationController> nav_;
    size_t initialCount_;
};

TEST_F(DriverTest, PushedFlowEndsWhenTheUserGoesBackPastItsFirstScreen) {
    auto appearances = makeEvents();
    show(Text("feed").onAppear([appearances] { appearances->push_back("feed appear"); })
             .onDisappear([appearances] { appearances->push_back("feed disappear"); }));
    auto flow = std::make_shared<DetailsFlow>(nav);
    // Set before start, so the delegate is in place for the flow's first push.
    nav->delegate = flow;
    flow->start();
    driver.settle();
    driver.tap(driver.get("more"));
    EXPECT_TRUE(driver.exists("company"));
    driver.back();
    EXPECT_EQ(flow->ended, 0);
    // The edge swipe must be heard like the Back button: this is the step that brings the stack to
    // its starting depth.
    driver.swipeBack();
    EXPECT_EQ(flow->ended, 1);
    EXPECT_TRUE(driver.exists("feed"));
    EXPECT_THROW(driver.back(), DriverError);
    // The feed disappears once, at the first push; the second push and the first step back happen
    // above it and add nothing.
    EXPECT_THAT(*appearances, ElementsAre("feed appear", "feed disappear", "feed appear"));
}

TEST_F(DriverTest, NavigationLinkPushesAndItsFlagFollowsTheStack) {
    struct Master {
        State<bool> showDetail{false};
        Node body() const {
            // The link takes its flag as a binding, and the text beside it prints that flag, so
            // the test can read on screen what the navigation wrote.
            return VStack({NavigationLink(Text("open_detail"), showDetail.binding(), [] { return Text("detail_screen"); })
                               .accessibilityIdentifier("link"),
                           TextVerbatim(*showDetail ? "active" : "inactive").accessibilityIdentifier("flag")});
        }
    };
    show(Node(Master{}));
    driver.tap(driver.get("link"));
    EXPECT_TRUE(driver.exists("detail_screen"));
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    driver.back();
    // Nothing in the screen resets the flag; the pop itself must write false through the link's
    // binding.
    EXPECT_EQ(driver.get("flag").text(), "inactive");
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(DriverTest, PickerAndMenuAreUsedByLabel) {
    struct Choices {
        State<std::string> level{"bachelor"};
        State<std::string> picked{""};
        Node body() const {
            auto p = picked;
            // The first of each pair is the value stored in the state, the second what the person
            // reads: the driver picks "Master" while the state holds "master".
            return VStack({Picker("study_level", level.binding(), {{"bachelor", "Bachelor"}, {"master", "Master"}})
                               .accessibilityIdentifier("level"),
                           Menu(Text("sort"), {Button("newest", [p] { p.set("newest"); })}),
                           TextVerbatim("picked:" + *picked).accessibilityIdentifier("picked")});
        }
    };
    show(Node(Choices{}));
    EXPECT_EQ(driver.get("level").value(), "Bachelor");
    driver.pick(driver.get("level"), "Master");
    EXPECT_EQ(driver.get("level").value(), "Master");
    try {
        driver.pick(driver.get("level"), "PhD");
        ADD_FAILURE() << "an unknown option was picked";
    } catch (const DriverError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("(options: Bachelor, Master)")) << "the refusal says what can be picked";
    }
    // The menu's item is tapped straight by its text, with no step to open the menu first.
    driver.tap(driver.get("newest"));
    EXPECT_EQ(driver.get("picked").text(), "picked:newest");
    // An option the choice shows names the choice, chosen or not: a wait for it sees it.
    EXPECT_EQ(driver.get("Bachelor").identifier(), "level");
    EXPECT_EQ(driver.get("Master").identifier(), "level");
    EXPECT_TRUE(driver.exists("Bachelor"));
}

// What is hidden from accessibility, itself or with what holds it, is neither printed nor numbered.
TEST_F(DriverTest, WhatIsHiddenFromAccessibilityIsNotOnTheScreen) {
    show(VStack({Text("Welcome"),
                 Button("Let's go", [] {}).disabled(true).opacity(0).accessibilityHidden(true),
                 VStack({Text("decoration"), Button("inside", [] {})}).accessibilityHidden(true),
                 Button("Sign in", [] {}).accessibilityHidden(false)}));
    // The button that stays visible gets 1, so the hidden ones before it used up no number,
    // including the one hidden through its container.
    EXPECT_EQ(driver.screenText(), "Welcome\n[1] (Sign in)\n");
    EXPECT_FALSE(driver.exists("Let's go"));
    EXPECT_FALSE(driver.exists("inside"));
}

TEST_F(DriverTest, TargetsAreFoundByNumberIdentifierOrTextAndUnknownOnesFail) {
    show(VStack({Text("Welcome"), Button("Sign in", [] {}).accessibilityIdentifier("signin_button")}));
    EXPECT_EQ(driver.get("1").identifier(), "signin_button");
    EXPECT_EQ(driver.get("signin_button").text(), "Sign in");
    // The button is found by its text although it also has an identifier; a plain text is found
    // the same way but takes no number, so 2 does not exist.
    EXPECT_EQ(driver.get("Sign in").kind(), "Button");
    EXPECT_EQ(driver.get("Welcome").kind(), "Text");
    EXPECT_THROW(driver.get("2"), DriverError);
    EXPECT_THROW(driver.get("nothing_here"), DriverError);
    EXPECT_THROW(driver.tap(driver.get("Welcome")), DriverError) << "plain text does nothing when tapped";
}

// A part of the screen that takes no touches (a form while its request runs) holds controls a person
// sees but cannot use: each answers as a disabled one, however deep it lies, and the rest stays usable.
TEST_F(DriverTest, AControlInsideAPartThatTakesNoTouchesAnswersAsADisabledOne) {
    struct Busy {
        State<bool> busy{true};
        // Held by pointer so the test's copy and the shown copy count the same taps.
        std::shared_ptr<int> deletes = std::make_shared<int>(0);
        Node body() const {
            auto count = deletes;
            auto b = busy;
            // The refusal is set on the outer stack, with Delete inside a second one, so it must
            // reach past the direct children. Stop lies outside the form and stays usable.
            auto form = VStack({Text("form"), VStack({Button("Delete", [count] { ++*count; }).accessibilityIdentifier("delete")})
                                                  .padding(Edge::top, 8)})
                            .allowsHitTesting(!*busy);
            return VStack({std::move(form), Button("Stop", [b] { b.set(false); }).accessibilityIdentifier("stop")});
        }
    };
    Busy screen;
    show(Node(screen));
    EXPECT_FALSE(driver.get("delete").isEnabled());
    EXPECT_THAT(driver.screenText(), HasSubstr("(Delete) [disabled]"));
    try {
        driver.tap(driver.get("delete"));
        ADD_FAILURE() << "a control under a part that takes no touches was tapped";
    } catch (const DriverError& e) {
        EXPECT_THAT(e.what(), HasSubstr("is disabled"));
    }
    // The refused tap must not have run the action.
    EXPECT_EQ(*screen.deletes, 0);

    driver.tap(driver.get("stop"));
    ASSERT_TRUE(driver.get("delete").isEnabled()) << "the part takes touches again";
    driver.tap(driver.get("delete"));
    EXPECT_EQ(*screen.deletes, 1);
}

TEST_F(DriverTest, TimeMovesOnlyWhenAdvanced) {
    struct Delayed {
        State<bool> shown{false};
        Node body() const {
            auto s = shown;
            // The empty node keeps the banner off the screen until the timer, started when the
            // stack appears, sets the flag two seconds of clock time later.
            return VStack({*shown ? Text("banner") : Node()}).onAppear([s] {
                dispatch::DispatchQueue::main().asyncAfter(2, [s] { s.set(true); });
            });
        }
    };
    show(Node(Delayed{}));
    EXPECT_FALSE(driver.exists("banner"));
    driver.advance(1.9);
    EXPECT_FALSE(driver.exists("banner"));
    // 1.9 and 0.1 make exactly 2: a timer runs when the clock reaches its time, not some time past
    // it.
    driver.advance(0.1);
    EXPECT_TRUE(driver.exists("banner"));
}

// A script's clock moved before an answer came in; the timer the answer starts runs once nothing
// else can change the screen, and not while work off the main queue or a request is under way.
TEST_F(DriverTest, AWaitRunsTheClockToTheNextTimerOnlyWhenNothingElseIsUnderWay) {
    auto banner = std::make_shared<bool>(false);
    auto later = std::make_shared<bool>(false);
    show(Node(Text("screen")));
    // A timer further off than the wait needs. It is there to show that the clock goes no further
    // than the nearest timer.
    dispatch::DispatchQueue::main().asyncAfter(10, [later] { *later = true; });
    std::promise<void> answer;
    auto answered = answer.get_future().share();
    auto network = dispatch::DispatchQueue("driver.test.network");
    network.async([answered, banner] {
        // Blocks the queue's worker until the test gives the answer, which keeps work off the main
        // queue under way during the first wait.
        answered.wait();
        dispatch::DispatchQueue::main().async(
            [banner] { dispatch::DispatchQueue::main().asyncAfter(2, [banner] { *banner = true; }); });
    });
    driver.advance(3);  // the script's wait, made before the answer
    const auto before = dispatch::MainQueue::now();
    EXPECT_FALSE(driver.waitUntil([&] { return *banner; }, 0.2));
    EXPECT_EQ(dispatch::MainQueue::now(), before) << "the clock ran while an answer was on its way";
    EXPECT_FALSE(*later);
    {
        // Marks a request as under way until the end of this block, taking over from the queue's
        // work once the answer is out.
        dispatch::OffMainWork request;
        answer.set_value();
        // Two pending means the 10-second timer and the new 2-second one, so the next wait has a
        // timer it could run to and must hold back because of the request alone.
        ASSERT_TRUE(driver.waitUntil([&] { return dispatch::MainQueue::pendingCount() >= 2; }, 30));
        EXPECT_FALSE(driver.waitUntil([&] { return *banner; }, 0.2));
        EXPECT_EQ(dispatch::MainQueue::now(), before) << "the clock ran while a request was on its way";
    }
    EXPECT_TRUE(driver.waitUntil([&] { return *banner; }, 30));
    // The answer's timer was set while the clock stood at before, 3 seconds in, so it fires at 5.
    // The other is due at 10, which the clock has not reached.
    EXPECT_EQ(dispatch::MainQueue::now(), before + 2);
    EXPECT_FALSE(*later) << "only the timer the wait needed ran";
}

// A script's waits for the test's length, then the screen tests' again.
struct RealTimeWaits {
    RealTimeWaits() { Driver::setVirtualClockWaits(Driver::VirtualClockWaits::asRealTimePasses); }
    // Done in a destructor so that the other way of waiting returns even when a fatal check leaves
    // the test early.
    ~RealTimeWaits() { Driver::setVirtualClockWaits(Driver::VirtualClockWaits::toTheNextTimerWhenIdle); }
    // A copy would switch the setting back when it went, while the first guard was still in use.
    RealTimeWaits(const RealTimeWaits&) = delete;
    RealTimeWaits& operator=(const RealTimeWaits&) = delete;
};

// A script's waits in the person's timing: while a request is on its way, a timer half a second
// ahead fires once half a second has passed, not sooner; one past the wait's deadline does not, and
// the clock ends the wait no further on than the deadline.
TEST_F(DriverTest, AWaitAsRealTimePassesRunsTheTimersDueMeanwhileWhateverIsOnItsWay) {
    const RealTimeWaits waits;
    show(Node(Text("screen")));
    // Empty until the timer fires, then the real time at which it did, so one value serves both
    // the wait and the measurement.
    auto sentAgain = std::make_shared<std::optional<std::chrono::steady_clock::time_point>>();
    auto later = std::make_shared<bool>(false);
    // Under way for the whole test: in the other way of waiting this would hold the clock, but
    // here timers must still run.
    dispatch::OffMainWork request;
    const auto start = std::chrono::steady_clock::now();
    const auto before = dispatch::MainQueue::now();
    dispatch::DispatchQueue::main().asyncAfter(0.5, [sentAgain] { *sentAgain = std::chrono::steady_clock::now(); });
    dispatch::DispatchQueue::main().asyncAfter(5, [later] { *later = true; });
    ASSERT_TRUE(driver.waitUntil([&] { return sentAgain->has_value(); }, 30));
    EXPECT_GE(std::chrono::duration<double>(**sentAgain - start).count(), 0.5) << "it fired before its time";
    // The wait gives up after 0.3 seconds, long before the timer due at 5, and must not run the
    // clock ahead to it.
    EXPECT_FALSE(driver.waitUntil([&] { return *later; }, 0.3));
    EXPECT_FALSE(*later);
    EXPECT_LE(dispatch::MainQueue::now() - before, 5.0);
}

// On a busy machine the clock has a second to catch up at once, past two timers: what showed
// between them (a feed's tabs, before the sheet that a moment later covers them) showed for a while
// at a terminal, and the wait sees it.
TEST_F(DriverTest, AWaitAsRealTimePassesSeesWhatShowedBetweenTwoTimersOnABusyMachine) {
    const RealTimeWaits waits;
    show(Node(Text("screen")));
    auto shown = std::make_shared<std::string>("placeholders");
    // The machine is held for a second of real time by work of the app's own (a slow render).
    dispatch::DispatchQueue::main().asyncAfter(0.05, [] {
        // Spins on the main queue on purpose. Begun at about 0.05, it ends past 1.05, when the
        // timers for 0.2 and 0.4 are both overdue.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (std::chrono::steady_clock::now() < until) {
        }
    });
    dispatch::DispatchQueue::main().asyncAfter(0.2, [shown] { *shown = "tabs"; });
    dispatch::DispatchQueue::main().asyncAfter(0.4, [shown] { *shown = "sheet over the tabs"; });
    // The condition has to be checked between the two overdue timers: running both in one go would
    // put "sheet over the tabs" there before the wait looked.
    EXPECT_TRUE(driver.waitUntil([&] { return *shown == "tabs"; }, 5));
    EXPECT_TRUE(driver.waitUntil([&] { return *shown == "sheet over the tabs"; }, 5)) << "the next timer still runs";
}

TEST_F(DriverTest, TabBarItemsOfAPlatformControllerAreTappable) {
    struct TabDelegate : ui::UITabBarDelegate {
        std::vector<int> tags;
        void tabBarDidSelectItem(ui::UITabBar&, const std::shared_ptr<ui::UITabBarItem>& item) override {
            tags.push_back(item->tag);
        }
    };
    auto container = std::make_shared<ui::UIViewController>();
    auto tabBar = std::make_shared<ui::UITabBar>();
    auto home = std::make_shared<ui::UITabBarItem>("Home", "icon_home", "icon_home_selected", 0);
    auto saved = std::make_shared<ui::UITabBarItem>("Saved", "icon_saved", "icon_saved_selected", 1);
    saved->accessibilityIdentifier = "tab_saved";
    saved->badgeValue = "";
    // The order here is the order of the numbers on screen, and the selected item is the one
    // marked with a star.
    tabBar->items = {home, saved};
    tabBar->selectedItem = home;
    auto delegate = std::make_shared<TabDelegate>();
    tabBar->delegate = delegate;
    container->view()->addSubview(tabBar);
    auto feed = UIHostingController::make(Text("feed_content"));
    container->addChild(feed);
    // The tab bar belongs to a plain platform controller and not to a hosted Node, so the stack
    // and the window are set up by hand instead of through show.
    nav->setViewControllers({container}, false);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    // Completes the addChild above, as a container has to tell its child once it is in place.
    feed->didMoveToParent(container);
    EXPECT_EQ(driver.screenText(), "feed_content\nTabs:  [1] Home*  [2] Saved(•)\n");
    driver.tap(driver.get("tab_saved"));
    // The delegate hears of the tap once, with the tag of the saved item, and the selection moves
    // to it as well.
    EXPECT_THAT(delegate->tags, ElementsAre(1));
    EXPECT_TRUE(driver.get("tab_saved").isSelected());
}

}  // namespace
