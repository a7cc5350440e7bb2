#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/ScreenFixture.h"
#include "tests/platform/views/SampleScreens.h"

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
    State<std::optional<Offer>> selected{std::nullopt};
    State<std::optional<std::string>> failure{std::nullopt};
    State<bool> cover{false};
    State<int> level{1};
    Events events;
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
    EXPECT_THAT(driver.screenText(), HasSubstr("=== alert: error_title ===\nnetwork_error_message\n[1] (OK)"));
    driver.answerAlert("OK");
    driver.tap(driver.get("fail"));
    EXPECT_NO_THROW(driver.answerAlert("OK")) << "answering cleared the item, so the alert shows again";
}

TEST_F(PresentationByItemTest, FullScreenCoverCannotBeSwipedButClosesThroughItsFlag) {
    show(Node(Offers{.events = makeEvents()}));
    driver.tap(driver.get("cover"));
    EXPECT_THAT(driver.screenText(), HasSubstr("=== full screen ==="));
    EXPECT_THROW(driver.dismissSheet(), DriverError);
    driver.tap(driver.get("close_cover"));
    EXPECT_TRUE(driver.exists("cover"));
}

TEST_F(PresentationByItemTest, TypedPickerWritesTheChosenValue) {
    show(Node(Offers{.events = makeEvents()}));
    driver.pick(driver.get("level"), "Master");
    EXPECT_EQ(driver.get("level").value(), "Master");
}

TEST_F(PresentationByItemTest, RepresentedControllerJoinsTheScreen) {
    auto inner = UIHostingController::make(Button("inner_button", [] {}).accessibilityIdentifier("inner"));
    show(VStack({Text("outer"), ControllerRepresentable("wheel", [inner] { return inner; })}));
    EXPECT_TRUE(driver.exists("inner"));
    EXPECT_THAT(driver.screenText(), HasSubstr("outer\n[1] (inner_button)"));
}

TEST_F(PresentationByItemTest, WindowGesturesAndDocumentPickerAreDrivenLikeAUser) {
    show(Text("home"));
    int presses = 0;
    auto press = std::make_shared<ui::UIGestureRecognizer>(ui::UIGestureRecognizer::Kind::longPress,
                                                           [&](ui::UIGestureRecognizer& r) {
                                                               if (r.state() == ui::UIGestureRecognizer::State::began) ++presses;
                                                           });
    press->numberOfTouchesRequired = 2;
    window->addGestureRecognizer(press);
    driver.performWindowGesture(ui::UIGestureRecognizer::Kind::longPress, 2);
    EXPECT_EQ(presses, 1);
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
    EXPECT_THAT(driver.screenText(), HasSubstr("=== document picker ===\nTypes: com.adobe.pdf\n[1] (Cancel)"));
    driver.pickDocuments({foundation::URL::fileURLWithPath("/tmp/cv.pdf")});
    EXPECT_THAT(delegate->files, ElementsAre("/tmp/cv.pdf"));
    EXPECT_TRUE(driver.exists("home"));
}

}  // namespace
