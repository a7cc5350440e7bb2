/*
 * Tests what opens over or inside a screen: sheets and alerts made from an optional item, a
 * full-screen cover, a typed picker, an embedded controller, window gestures and the document
 * picker. Typically the driver taps a button that sets a State, and the test reads through the
 * driver what opened. Closing must clear the item or flag, so some tests open the same thing a
 * second time. What the screen text does not show, such as a sheet's closing callback, is noted in
 * a log or recorder that the test still holds.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/views/CommandInterpreter.h"
#include "tests/support/ScreenFixture.h"
#include "tests/platform/views/SampleScreens.h"
#include "tests/support/TempFolder.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace views;
using namespace samples;

namespace {

using PresentationByItemTest = ScreenTest;

struct Offer {
    std::string id;
    std::string title;
};

// A list whose rows open a sheet for their item, plus an alert and a cover made from items.
struct Offers {
    // An empty value means no sheet. A row's button sets it to that row's offer, the sheet is
    // built from the offer, and dismissal empties it again through the binding.
    State<std::optional<Offer>> selected{std::nullopt};
    State<std::optional<std::string>> failure{std::nullopt};
    State<bool> cover{false};
    State<int> level{1};
    // Must be filled before the screen is shown: the sheet's closing callback writes through this
    // pointer, which is null unless a log is passed in.
    Events events;
    // The buttons' closures take copies of the State handles, not the view itself, because they
    // run after body has returned. Setting a copy changes the same state that the bindings below
    // read.
    Node body() const {
        auto s = selected;
        auto f = failure;
        auto c = cover;
        auto e = events;
        std::vector<Offer> offers{{"o1", "Data analyst"}, {"o2", "Designer"}};
        return VStack({ForEach(offers, [](const Offer& o) { return o.id; },
                               [s](const Offer& o) {
                                   return Button(TextVerbatim(o.title), [s, o] { s.set(o); }).accessibilityIdentifier("offer_" + o.id);
                               }),
                       Button("fail", [f] { f.set("network_error_message"); }).accessibilityIdentifier("fail"),
                       Button("cover", [c] { c.set(true); }).accessibilityIdentifier("cover"),
                       Picker<int>("level", level.binding(), {{1, "Bachelor"}, {2, "Master"}},
                                   [](const int& v) { return std::to_string(v); })
                           .accessibilityIdentifier("level")})
            .sheet<Offer>(selected.binding(), [](const Offer& o) { return TextVerbatim("Offer " + o.title); },
                          [e] { e->push_back("offer closed"); })
            .alert<std::string>(failure.binding(),
                                [](const std::string& key) { return AlertContent{"error_title", key, {}}; })
            .fullScreenCover(cover.binding(), [c] {
                return Button("close_cover", [c] { c.set(false); }).accessibilityIdentifier("close_cover");
            });
    }
};

TEST_F(PresentationByItemTest, ItemSheetShowsTheChosenItemAndClearsItOnDismissal) {
    auto events = makeEvents();
    show(Node(Offers{.events = events}));
    driver.tap(driver.get("offer_o2"));
    EXPECT_TRUE(driver.exists("Offer Designer"));
    driver.dismissSheet();
    EXPECT_THAT(*events, ElementsAre("offer closed"));
    driver.tap(driver.get("offer_o1"));
    EXPECT_TRUE(driver.exists("Offer Data analyst")) << "the item was cleared, so another one opens";
}

TEST_F(PresentationByItemTest, ItemAlertWithoutButtonsOffersOK) {
    show(Node(Offers{.events = makeEvents()}));
    driver.tap(driver.get("fail"));
    // The alert is built with an empty button list, so the OK found here is supplied by the view
    // layer. The failure key itself serves as the message.
    EXPECT_THAT(driver.screenText(), HasSubstr("=== alert: error_title ===\nnetwork_error_message\n[1] (OK)"));
    driver.answerAlert("OK");
    driver.tap(driver.get("fail"));
    EXPECT_NO_THROW(driver.answerAlert("OK")) << "answering cleared the item, so the alert shows again";
}

TEST_F(PresentationByItemTest, FullScreenCoverCannotBeSwipedButClosesThroughItsFlag) {
    show(Node(Offers{.events = makeEvents()}));
    driver.tap(driver.get("cover"));
    EXPECT_THAT(driver.screenText(), HasSubstr("=== full screen ==="));
    // The refused swipe must also leave the cover up, as the next step taps the button drawn
    // inside it.
    EXPECT_THROW(driver.dismissSheet(), DriverError);
    driver.tap(driver.get("close_cover"));
    EXPECT_TRUE(driver.exists("cover"));
}

TEST_F(PresentationByItemTest, TypedPickerWritesTheChosenValue) {
    show(Node(Offers{.events = makeEvents()}));
    // The state starts at 1, "Bachelor". Picking by title writes the tagged value 2 through the
    // binding, and the control then reads back as that option's title, not as "2".
    driver.pick(driver.get("level"), "Master");
    EXPECT_EQ(driver.get("level").value(), "Master");
}

TEST_F(PresentationByItemTest, RepresentedControllerJoinsTheScreen) {
    auto inner = UIHostingController::make(Button("inner_button", [] {}).accessibilityIdentifier("inner"));
    show(VStack({Text("outer"), ControllerRepresentable("wheel", [inner] { return inner; })}));
    EXPECT_TRUE(driver.exists("inner"));
    // The button belongs to another hosting controller, yet it is found by its identifier and
    // numbered as item 1 of the outer screen, as if both were one tree.
    EXPECT_THAT(driver.screenText(), HasSubstr("outer\n[1] (inner_button)"));
}

TEST_F(PresentationByItemTest, WindowGesturesAndDocumentPickerAreDrivenLikeAUser) {
    show(Text("home"));
    int presses = 0;
    auto press = std::make_shared<ui::UIGestureRecognizer>(ui::UIGestureRecognizer::Kind::longPress,
                                                           [&](ui::UIGestureRecognizer& r) {
                                                               // Only the began state is counted, so a handler call
                                                               // for another state of the same gesture does not add
                                                               // a second press.
                                                               if (r.state() == ui::UIGestureRecognizer::State::began) ++presses;
                                                           });
    press->numberOfTouchesRequired = 2;
    window->addGestureRecognizer(press);
    driver.performWindowGesture(ui::UIGestureRecognizer::Kind::longPress, 2);
    EXPECT_EQ(presses, 1);
    // The recogniser asks for two touches, so a press with one finger matches nothing, and the
    // driver throws instead of quietly doing nothing.
    EXPECT_THROW(driver.performWindowGesture(ui::UIGestureRecognizer::Kind::longPress, 1), DriverError);

    struct Picked : ui::UIDocumentPickerDelegate {
        std::vector<std::string> files;
        void documentPickerDidPickDocumentsAt(ui::UIDocumentPickerViewController&, const std::vector<foundation::URL>& urls) override {
            for (auto& u : urls) files.push_back(u.path());
        }
    };
    auto delegate = std::make_shared<Picked>();
    auto picker = std::make_shared<ui::UIDocumentPickerViewController>(std::vector<std::string>{"com.adobe.pdf"}, true);
    picker->delegate = delegate;
    nav->present(picker, true);
    EXPECT_THAT(driver.screenText(), HasSubstr("=== document picker ===\nTypes: PDF document (.pdf)\n"
                                               "document <path> picks a file of these types; done closes the picker\n[1] (Cancel)"));
    // This test creates no such file; the delegate is simply expected to get the path as given.
    // Picking also closes the picker, so the home screen is reachable again.
    driver.pickDocuments({foundation::URL::fileURLWithPath("/tmp/cv.pdf")});
    EXPECT_THAT(delegate->files, ElementsAre("/tmp/cv.pdf"));
    EXPECT_TRUE(driver.exists("home"));
}

}  // namespace

namespace {

// A picker the app shows as the content of its own sheet; the delegate closes the sheet through
// its presentation mode, as an app's picker view does.
struct PickerRecorder : ui::UIDocumentPickerDelegate {
    std::vector<std::string> seen;
    // Filled in by PickerSheet::body before the picker is made. Both callbacks close the sheet
    // through it, so they depend on that body having run first.
    PresentationMode mode;
    void documentPickerDidPickDocumentsAt(ui::UIDocumentPickerViewController&, const std::vector<foundation::URL>& urls) override {
        for (const auto& url : urls) seen.push_back("picked " + url.path());
        mode.dismiss();
    }
    void documentPickerWasCancelled(ui::UIDocumentPickerViewController&) override {
        seen.push_back("cancelled");
        mode.dismiss();
    }
};

struct PickerSheet {
    std::shared_ptr<PickerRecorder> recorder;
    Environment<PresentationMode> presentationMode{&EnvironmentValues::presentationMode};
    Node body() const {
        // The recorder outlives a single showing of the sheet, so each render hands it the current
        // presentation mode. Without this line its dismiss calls would not be tied to the sheet
        // that is open.
        recorder->mode = presentationMode.get();
        auto keep = recorder;
        return ControllerRepresentable("DocumentPicker", [keep]() -> std::shared_ptr<ui::UIViewController> {
            auto picker = std::make_shared<ui::UIDocumentPickerViewController>(std::vector<std::string>{"com.adobe.pdf"}, true);
            picker->delegate = keep;
            return picker;
        });
    }
};

struct Uploader {
    State<bool> picking{false};
    std::shared_ptr<PickerRecorder> recorder;
    Node body() const {
        auto p = picking;
        auto r = recorder;
        return Button("upload", [p] { p.set(true); })
            .accessibilityIdentifier("upload")
            .sheet(p.binding(), [r] { return Node(PickerSheet{r}); });
    }
};

}  // namespace

TEST_F(PresentationByItemTest, APickerInsideASheetIsPickedFromAndClosedByCommands) {
    auto recorder = std::make_shared<PickerRecorder>();
    show(Node(Uploader{.recorder = recorder}));
    std::ostringstream out;
    CommandInterpreter interpreter{driver, out};
    const testsupport::TempFolder own;
    const auto& folder = own.path();
    // Each stream is a temporary, closed at the end of its statement, so the contents are written
    // out before a command looks at the file. The space in this name makes the quotes in the
    // command below necessary.
    std::ofstream(folder / "my cv.pdf") << "%PDF-1.4";
    std::ofstream(folder / "notes.txt") << "notes";
    // No extension, and bytes that show no type: a file of none.
    std::ofstream(folder / "cv") << "notes";
    ::setenv("KESTROVA_PICKER_TEST_DIR", folder.c_str(), 1);

    driver.tap(driver.get("upload"));
    ASSERT_TRUE(driver.documentPicker());
    // The picker is the content of the sheet and not the top controller, so documentPicker() has
    // to find it inside what is presented.
    EXPECT_FALSE(std::dynamic_pointer_cast<ui::UIDocumentPickerViewController>(driver.topController())) << "inside the sheet";
    EXPECT_THAT(driver.screenText(), HasSubstr("Types: PDF document (.pdf)\ndocument <path> picks a file of these types"))
        << "the sheet says what it takes and how to pick";
    // Two ways for a path to lead nowhere: here the folder is real but the file is missing, while
    // the next line has a real file name behind a variable that this test never sets.
    EXPECT_THROW(interpreter.execute("document \"$KESTROVA_PICKER_TEST_DIR/missing.pdf\""), DriverError);
    EXPECT_THROW(interpreter.execute("document \"$KESTROVA_PICKER_UNSET_DIR/my cv.pdf\""), DriverError);
    EXPECT_TRUE(recorder->seen.empty()) << "a file that is not there cannot be picked";
    // The picker was opened for PDFs: a file of another type, or of none, is not among its files.
    for (const char* other : {"notes.txt", "cv"}) {
        // Caught by hand rather than with EXPECT_THROW because the message is checked too;
        // reaching ADD_FAILURE means that no error was thrown.
        try {
            interpreter.execute(std::string("document \"$KESTROVA_PICKER_TEST_DIR/") + other + "\"");
            ADD_FAILURE() << other << " was picked";
        } catch (const DriverError& e) {
            EXPECT_THAT(e.what(), HasSubstr("takes only: PDF document (.pdf)")) << other;
        }
    }
    EXPECT_TRUE(recorder->seen.empty());
    EXPECT_TRUE(driver.documentPicker()) << "the picker stays open for another file";
    interpreter.execute("document \"${KESTROVA_PICKER_TEST_DIR}/my cv.pdf\"");
    EXPECT_THAT(recorder->seen, ElementsAre("picked " + (folder / "my cv.pdf").string()));
    EXPECT_FALSE(driver.documentPicker());
    EXPECT_TRUE(driver.exists("upload")) << "the sheet closed";

    driver.tap(driver.get("upload"));
    // The done command reaches the delegate as a cancellation. One recorder serves both openings,
    // so its list grows from one entry to two.
    interpreter.execute("done");
    EXPECT_THAT(recorder->seen, ElementsAre("picked " + (folder / "my cv.pdf").string(), "cancelled"));
    EXPECT_FALSE(driver.documentPicker());
    // The file exists and has the right type, so it is the closed picker that makes this throw.
    EXPECT_THROW(driver.pickDocuments({foundation::URL::fileURLWithPath((folder / "my cv.pdf").string())}), DriverError);
    ::unsetenv("KESTROVA_PICKER_TEST_DIR");
    std::filesystem::remove_all(folder);
}

namespace {

// A bar item that presents by itself, as a help button in a navigation bar does.
struct BarHelp {
    State<bool> sheet{false};
    State<std::optional<std::string>> failure{std::nullopt};
    Node body() const {
        auto s = sheet;
        auto f = failure;
        // The sheet and the alert hang on the bar item itself, not on the screen's content, so
        // they open only if modifiers inside a toolbar item are presented too.
        Node item = HStack({Button("help", [s] { s.set(true); }).accessibilityIdentifier("help"),
                            Button("offline", [f] { f.set("network_error_message"); }).accessibilityIdentifier("offline")})
                        .sheet(s.binding(), [] { return TextVerbatim("How can we help?"); })
                        .alert<std::string>(f.binding(), [](const std::string& key) { return AlertContent{"error_title", key, {}}; });
        return TextVerbatim("Content").navigationTitle("Screen").toolbar(ToolbarPlacement::trailing, item);
    }
};

}  // namespace

TEST_F(PresentationByItemTest, ABarItemPresentsItsOwnSheetAndAlert) {
    // The screen is put up by hand instead of through show(): it becomes the navigation
    // controller's only screen, that controller becomes the window's root, and the driver settles
    // before the first tap.
    auto hosting = UIHostingController::make(Node(BarHelp{}));
    nav->setViewControllers({hosting}, false);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    driver.settle();
    driver.tap(driver.get("help"));
    EXPECT_TRUE(driver.exists("How can we help?")) << driver.dump();
    driver.dismissSheet();
    EXPECT_FALSE(driver.exists("How can we help?"));
    driver.tap(driver.get("offline"));
    EXPECT_TRUE(driver.topLayer().heading == "alert") << driver.screenText();
    driver.answerAlert("OK");
    EXPECT_TRUE(driver.exists("Content"));
}
