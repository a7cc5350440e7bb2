/*
 * Exercises the Lumaform design library at two depths. Tokens, text styles and modifiers are read
 * straight from the values they produce, while controls are shown in a window and worked through
 * views::Driver by identifier or visible text. There the driver types, taps or picks, the control
 * writes to its binding or calls a callback, and the test reads the result back from both the
 * binding and the screen. A screen has to be shown before the driver looks anything up.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/lumaform/Lumaform.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIPickerView.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Driver.h"
#include "tests/support/VirtualMainQueue.h"

using ::testing::HasSubstr;
using namespace lumaform;
using views::Node;

namespace {

// Members are built in this order and destroyed in reverse: the queue exists before the window and
// outlives it, and the driver is given a window that is already made.
class LumaformTest : public ::testing::Test {
protected:
    dispatch::VirtualMainQueue mainQueue;
    std::shared_ptr<ui::UIWindow> window = ui::UIWindow::make();
    std::shared_ptr<ui::UINavigationController> nav = ui::UINavigationController::make();
    views::Driver driver{window};

    // Replaces the whole navigation stack with this one controller. The driver settles last, once
    // the window is visible, so that look-ups in the test come after the screen's pending work.
    void show(std::shared_ptr<ui::UIViewController> controller) {
        nav->setViewControllers({std::move(controller)}, false);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        driver.settle();
    }
    void show(Node root) { show(views::UIHostingController::make(std::move(root))); }
    // The keyboard is one shared object, not part of the fixture, so without this a field left in
    // editing could carry over into the next test.
    void TearDown() override { ui::Keyboard::shared().reset(); }
};

TEST_F(LumaformTest, TokensAreReadBackByNumber) {
    auto twelve = designColor(12);
    EXPECT_EQ(twelve.name, "design 12");
    EXPECT_NE(twelve.light, twelve.dark) << "each colour has a light and a dark value";
    EXPECT_EQ(uiColor(19).name, "design 19");
    EXPECT_EQ(designColor(99).name, "design 99") << "an unknown number still names itself";

    Node title = views::Text("title").apply(typography(Typography::headingBig, FontWeight(5)));
    EXPECT_EQ(title.modifier("font")->arg("style"), "headingBig");
    EXPECT_EQ(title.modifier("font")->number("weight"), 5);

    Node icon = image(LumaformImage(26), size24);
    EXPECT_EQ(icon.text(), "lumaform.26");
    EXPECT_EQ(icon.modifier("frame")->number("width"), 24);
    EXPECT_EQ(uiImage(LumaformImage(57)), "lumaform.57");

    auto insets = setPadding(16, 8);
    EXPECT_EQ(insets, (views::EdgeInsets{8, 16, 8, 16}));
    EXPECT_EQ(createNavigationBarAppearance().backgroundColor, uiColor(19));
}

TEST_F(LumaformTest, MainButtonShowsProgressAndIgnoresTapsWhileLoading) {
    auto loading = views::Binding<bool>::variable(false);
    int taps = 0;
    auto makeScreen = [&] {
        return MainButton("Next", font(Typography::body, FontWeight(2)), loading, LumaformColor(12), [&] { ++taps; })
            .apply(PrimaryButtonStyle(std::numeric_limits<double>::infinity()))
            .accessibilityIdentifier("next_step_button_title");
    };
    show(makeScreen());
    auto button = driver.get("next_step_button_title");
    EXPECT_EQ(button.node.modifier("buttonStyle")->arg("style"), "primary");
    EXPECT_EQ(button.node.modifier("buttonStyle")->arg("maxWidth"), "infinity");
    driver.tap(button);
    EXPECT_EQ(taps, 1);

    loading.set(true);
    // Hands the controller a tree built after the binding changed. The cast is unchecked and holds
    // because show(Node) put a UIHostingController on the stack.
    std::static_pointer_cast<views::UIHostingController>(nav->topViewController())->setRootView(makeScreen());
    driver.settle();
    auto loadingButton = driver.get("next_step_button_title");
    // While loading, the button's content is the progress view alone, tinted with the
    // LumaformColor(12) passed to the button; the tap that follows leaves taps at 1.
    ASSERT_EQ(loadingButton.node.children().size(), 1u);
    EXPECT_EQ(loadingButton.node.children()[0].kind(), "ProgressView");
    EXPECT_EQ(loadingButton.node.children()[0].modifier("tint")->arg("color"), "design 12");
    EXPECT_THAT(driver.screenText(), HasSubstr("[1] (loading...)"));
    driver.tap(driver.get("next_step_button_title"));
    EXPECT_EQ(taps, 1);
}

TEST_F(LumaformTest, TextFieldContainerShowsItsValidationAfterEditing) {
    auto text = views::Binding<std::string>::variable("");
    int commits = 0;
    TextFieldOptions options;
    // Returns nullopt for acceptable text and a message otherwise. Traced below: typing ada fails
    // the rule but shows nothing, submit brings up the message and still commits, and adding
    // @example.org clears it without another submit.
    options.validation = [](const std::string& value) -> std::optional<std::string> {
        if (value.find('@') != std::string::npos) return std::nullopt;
        return "text_input_format_error_message";
    };
    options.onCommit = [&] { ++commits; };
    options.configuration = [](TextFieldConfiguration& c) {
        c.tag = 1;
        c.returnKeyType = 9;
        c.keyboardType = 7;
        c.autocorrectionType = 1;
        c.textContentType = "username";
        c.autocapitalizationType = 0;
    };
    show(TextFieldContainer("email_placeholder", text, options).accessibilityIdentifier("signin_email_textfield_placeholder"));
    auto field = driver.get("signin_email_textfield_placeholder");
    ASSERT_EQ(field.kind(), "TextField");
    EXPECT_THAT(field.node.modifier("textFieldConfiguration")->arg("configuration"),
                HasSubstr("tag 1, returnKeyType 9, autocorrectionType 1, keyboardType 7, textContentType username, autocapitalizationType 0"));

    driver.type(field, "ada");
    EXPECT_FALSE(driver.exists("text_field_error_message")) << "no message while the user is still typing";
    driver.submit(driver.get("signin_email_textfield_placeholder"));
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(driver.get("text_field_error_message").text(), "text_input_format_error_message");

    driver.type(driver.get("signin_email_textfield_placeholder"), "@example.org");
    EXPECT_FALSE(driver.exists("text_field_error_message"));
    EXPECT_EQ(text.get(), "ada@example.org");
}

TEST_F(LumaformTest, HostingScreenControllerPaintsBeforeItsConfigurationRuns) {
    auto plain = HostingScreenController::make(views::Text("plain"));
    show(plain);
    EXPECT_EQ(plain->view()->backgroundColor, uiColor(19));

    // Runs after the controller has painted its default background, so the clear colour set here
    // is the one that stays. The other way round, uiColor(19) would cover it.
    auto configured = HostingScreenController::make(views::Text("configured"), [](HostingScreenController& c) {
        c.view()->backgroundColor = ui::UIColor::clear();
        c.navigationItem().title = "configured";
    });
    configured->disableKeyboardAvoidance();
    nav->pushViewController(configured, false);
    EXPECT_EQ(configured->view()->backgroundColor, ui::UIColor::clear());
    EXPECT_TRUE(configured->isKeyboardAvoidanceDisabled());
    EXPECT_FALSE(plain->isKeyboardAvoidanceDisabled());
    nav->popViewController(false);
    // White is set by hand so that the last check can tell a repaint from a background left over:
    // covering plain and uncovering it again has to bring uiColor(19) back.
    plain->view()->backgroundColor = ui::UIColor::white();
    nav->pushViewController(configured, false);
    nav->popViewController(false);
    EXPECT_EQ(plain->view()->backgroundColor, uiColor(19)) << "every appearance paints again";
}

TEST_F(LumaformTest, SmallComponentsAndModifiersKeepTheirRules) {
    Node noCount = views::Text("filters").apply(CounterSquareViewModifier(0));
    EXPECT_EQ(noCount.kind(), "Text") << "nothing is added for a count of 0";
    Node count = views::Text("filters").apply(CounterSquareViewModifier(3));
    EXPECT_EQ(count.kind(), "HStack");

    // The style replaces the button's label x: with no choice made it shows the placeholder,
    // otherwise the chosen value.
    Node emptyPicker = views::Button("x", [] {}).apply(PickerButtonStyle("choose_level", ""));
    Node chosenPicker = views::Button("x", [] {}).apply(PickerButtonStyle("choose_level", "Master"));
    show(views::VStack({emptyPicker.accessibilityIdentifier("empty"), chosenPicker.accessibilityIdentifier("chosen"),
                        AlertBannerView(AlertBannerViewModel("technical_error_message", 0)),
                        TitleComponentView("Welcome", TitleComponentStringType::plain("Sign in to go on")),
                        TagView("Remote", 1)}));
    EXPECT_EQ(driver.get("empty").text(), "choose_level");
    EXPECT_EQ(driver.get("chosen").text(), "Master");
    EXPECT_TRUE(driver.exists("technical_error_message"));
    EXPECT_TRUE(driver.exists("Sign in to go on"));
    EXPECT_EQ(moveAndFade(views::Edge::bottom).description, "move(bottom)+opacity");
}

TEST_F(LumaformTest, TypographyStylesAndSpinnerStylesAreReadBack) {
    EXPECT_EQ(font(Typography::label, FontWeight(5)).description(), "label weight 5");
    EXPECT_EQ(font(Typography::subhead, FontWeight(6)).style, "subhead");
    EXPECT_EQ(font(Typography::caption, FontWeight(2)).style, "caption");

    // Without a style argument this overload falls back to medium; the other overload, used for
    // white, takes the style first and a views::Color.
    Node medium = ActivityIndicator(true, LumaformColor(0));
    EXPECT_EQ(medium.modifier("activityIndicatorStyle")->arg("style"), "medium");
    EXPECT_EQ(medium.modifier("activityIndicatorStyle")->number("rawValue"), 100);
    EXPECT_EQ(medium.modifier("tint")->arg("color"), "design 0");
    Node large = ActivityIndicator(true, LumaformColor(0), ActivityIndicatorStyle::large);
    EXPECT_EQ(large.modifier("activityIndicatorStyle")->number("rawValue"), 101);
    Node white = ActivityIndicator(ActivityIndicatorStyle::medium, views::Color::white());
    EXPECT_EQ(white.modifier("tint")->arg("color"), "white");
}

// A text with the links of the terms, set over ranges counted in UTF-16 units.
class TermsText : public TextViewWithLinkViewModelType {
public:
    std::vector<std::string> opened;
    // Starts with one run over the whole text and lays two link styles over it, which cut it into
    // four runs: 0 to 14, 14 to 24, 24 to 34 and 34 to 43. The overlays leave the colour out, so
    // the base LumaformColor(7) shows through. Rewording the text means counting both ranges
    // again.
    AttributedText attributedText() const override {
        AttributedText text("J’accepte les conditions 📄 et la politique", {font(Typography::bodySmall, FontWeight(2)), LumaformColor(7), {}});
        // "conditions" starts after "J’accepte les " (14 units: the apostrophe is one unit).
        text.addAttributes({font(Typography::bodySmall, FontWeight(4)), {}, "https://example.test/terms"}, {14, 10});
        // "politique": after " 📄 et la " (the emoji is two units).
        text.addAttributes({font(Typography::bodySmall, FontWeight(4)), {}, "https://example.test/privacy"}, {34, 9});
        return text;
    }
    void open(const std::string& url) override { opened.push_back(url); }
};

TEST_F(LumaformTest, AttributedTextSetsAttributesOverUTF16Ranges) {
    auto model = std::make_shared<TermsText>();
    auto text = model->attributedText();
    ASSERT_EQ(text.runs.size(), 4u);
    EXPECT_EQ(text.runs[0].text, "J’accepte les ");
    EXPECT_EQ(text.runs[1].text, "conditions");
    EXPECT_EQ(text.runs[1].link, "https://example.test/terms");
    EXPECT_EQ(text.runs[1].font->weight, 4);
    EXPECT_EQ(text.runs[1].color, LumaformColor(7)) << "attributes not given stay";
    EXPECT_EQ(text.runs[2].text, " 📄 et la ");
    EXPECT_FALSE(text.runs[2].link);
    EXPECT_EQ(text.runs[3].text, "politique");
    EXPECT_EQ(text.plainText(), "J’accepte les conditions 📄 et la politique");
    EXPECT_EQ(text.length(), 43u);

    // The text is 43 units long, so a range from 40 of length 4 would end at 44. It is refused
    // rather than cut short, unlike in textRange, which clamps.
    EXPECT_THROW(text.addAttributes({{}, LumaformColor(2), {}}, {40, 4}), std::out_of_range);
    text.addAttributes({{}, LumaformColor(2), {}}, {0, 0});
    EXPECT_EQ(text.runs.size(), 4u) << "an empty range changes nothing";

    show(TextViewWithLinkView(model));
    // Tapped in the reverse of their order in the text, so the recorded links show that each tap
    // opened the link of the words it hit.
    driver.tap(driver.get("politique"));
    driver.tap(driver.get("conditions"));
    EXPECT_THAT(model->opened, ::testing::ElementsAre("https://example.test/privacy", "https://example.test/terms"));
}

// textRange takes a byte offset and byte length, as std::string::find gives them for UTF-8, and
// returns UTF-16 units. politique starts at byte 23; the apostrophe and the emoji each take 2 more
// bytes than units, so it starts at unit 19.
TEST(LumaformTextRangeTest, AFoundSubstringsBytesBecomeUTF16Units) {
    const std::string text = "J’accepte 📄 et la politique";  // ’ is 3 bytes and 1 unit, 📄 4 bytes and 2 units
    const struct {
        std::string find;
        TextRange expected;
    } cases[] = {{"J", {0, 1}}, {"accepte", {2, 7}}, {"📄", {10, 2}}, {"politique", {19, 9}}};
    for (const auto& c : cases) {
        const auto range = textRange(text, text.find(c.find), c.find.size());
        EXPECT_EQ(range.location, c.expected.location) << c.find;
        EXPECT_EQ(range.length, c.expected.length) << c.find;
    }
    // Starts at the last 3 bytes, which is unit 25 of 28, and asks for 100; the length is cut to
    // 3, so the range ends at 28.
    const auto clamped = textRange(text, text.size() - 3, 100);
    EXPECT_EQ(clamped.location + clamped.length, AttributedText(text, {}).length()) << "a range past the end stops there";
}

TEST(LumaformDesignTest, UIKitTextAttributesAndImagesOfTheCatalogue) {
    auto attributes = uiTextAttributes(Typography::caption1, FontWeight(5));
    EXPECT_EQ(attributes.at(ui::NSFontAttributeName), textAttributes(Typography::caption1, FontWeight(5)));
    EXPECT_EQ(attributes.at(ui::NSForegroundColorAttributeName), "design 0");
    EXPECT_TRUE(isMutableParagraphStyle(attributes.at(ui::NSParagraphStyleAttributeName)));
    EXPECT_FALSE(isMutableParagraphStyle(paragraphStyle(false, "center")));
    EXPECT_EQ(paragraphStyle(true, "center"), "mutable alignment=center");

    auto share = makeUIImage(LumaformImage(100));
    ASSERT_TRUE(share);
    EXPECT_EQ(share->name, "lumaform.100");
    // Valid numbers lie below kImageCatalogueSize, so the size itself is the first one past the
    // end; there and at -1 the result is null.
    EXPECT_FALSE(makeUIImage(LumaformImage(kImageCatalogueSize))) << "a number outside the catalogue has no image";
    EXPECT_FALSE(makeUIImage(LumaformImage(-1)));
}

}  // namespace

namespace {

// A year wheel standing in for a form's date picker: it writes the picked year to the form.
struct YearWheel : ui::UIPickerView, ui::UIPickerViewDataSource, ui::UIPickerViewDelegate {
    explicit YearWheel(views::Binding<std::string> y) : year(std::move(y)) {}
    views::Binding<std::string> year;
    int numberOfComponents(ui::UIPickerView&) override { return 1; }
    // Five rows counted from 2024 offer the years 2024 to 2028: row 2 is 2026, and 1999 is not
    // there to be picked.
    int numberOfRows(ui::UIPickerView&, int) override { return 5; }
    std::optional<std::string> titleForRow(ui::UIPickerView&, int row, int) override { return std::to_string(2024 + row); }
    // Writes the title the picker gives for the row, so the form receives the same text the wheel
    // shows and not a row number.
    void didSelectRow(ui::UIPickerView& picker, int row, int component) override { year.set(picker.title(row, component)); }
};

struct GraduationForm {
    views::State<std::string> year{""};
    // Held through a pointer so that the configuration closure, which outlives body, and the test
    // count in the same integer.
    std::shared_ptr<int> configurations = std::make_shared<int>(0);
    Node body() const {
        auto binding = year.binding();
        auto count = configurations;
        return PickerTextFieldContainer("graduation_year_placeholder", binding, false,
                                        [binding, count](ui::UITextField& field) {
                                            ++*count;
                                            auto wheel = std::make_shared<YearWheel>(binding);
                                            wheel->dataSource = wheel;
                                            wheel->delegate = wheel;
                                            wheel->accessibilityIdentifier = "year_wheel";
                                            auto toolbar = std::make_shared<ui::UIToolbar>();
                                            auto done = ui::UIBarButtonItem::system(
                                                ui::UIBarButtonItem::SystemItem::done,
                                                [] { ui::UIApplication::shared().resignFirstResponder(); });
                                            done->accessibilityIdentifier = "year_done";
                                            toolbar->setItems({done}, false);
                                            field.inputView = wheel;
                                            field.inputAccessoryView = toolbar;
                                            field.tintColor = ui::UIColor::clear();
                                        })
            .accessibilityIdentifier("graduation_year_field");
    }
};

}  // namespace

// Follows one pick from end to end: a tap brings up the wheel, choosing 2026 runs didSelectRow,
// that writes the binding, and the field shows the new text. The toolbar button then closes the
// wheel and ends editing.
TEST_F(LumaformTest, PickerFieldOpensItsWheelInPlaceOfTheKeyboardAndShowsThePick) {
    GraduationForm form;
    show(Node(form));
    auto field = driver.get("graduation_year_field");
    auto platformField = std::dynamic_pointer_cast<ui::UITextField>(field.view);
    ASSERT_TRUE(platformField) << "a platform field behind the library's picker field";
    EXPECT_EQ(platformField->tintColor, ui::UIColor::clear()) << "no caret";
    EXPECT_THAT(driver.screenText(), HasSubstr("graduation_year_placeholder: \"\""));
    EXPECT_FALSE(driver.exists("year_wheel")) << "closed until the field is tapped";
    EXPECT_THROW(driver.type(field, "2030"), views::DriverError) << "no keyboard to type on";

    driver.tap(field);
    ASSERT_TRUE(driver.exists("year_wheel"));
    EXPECT_TRUE(driver.exists("year_done"));
    driver.pick(driver.get("year_wheel"), "2026");
    EXPECT_EQ(form.year.get(), "2026");
    EXPECT_EQ(driver.get("graduation_year_field").value(), "2026") << "the field shows the bound text";
    driver.tap(driver.get("year_done"));
    EXPECT_FALSE(driver.exists("year_wheel"));
    EXPECT_FALSE(platformField->isFirstResponder());

    // Picking through the field opens it first.
    driver.pick(driver.get("graduation_year_field"), "2028");
    EXPECT_EQ(form.year.get(), "2028");
    EXPECT_THROW(driver.pick(driver.get("graduation_year_field"), "1999"), views::DriverError);
    // The text has changed twice since the field was made, to 2026 and to 2028, yet the closure
    // ran once; a second run would put a new wheel in the field.
    EXPECT_EQ(*form.configurations, 1) << "configured once, when made";
}

// No configuration closure means no input view, so this field takes typed text and writes it to
// the binding, where the field with the wheel refuses typing.
TEST_F(LumaformTest, PickerFieldWithoutAnInputViewTakesTyping) {
    views::State<std::string> text{""};
    show(PickerTextFieldContainer("city", text.binding(), true).accessibilityIdentifier("city_field"));
    driver.type(driver.get("city_field"), "Lyon");
    EXPECT_EQ(text.get(), "Lyon");
    EXPECT_THAT(driver.screenText(), HasSubstr("city: \"Lyon\""));
}
