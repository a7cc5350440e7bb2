// What the last screens ask of the UIKit layer: a field whose keyboard is a picker, the search
// field's magnifier, the pager's dots and their appearance, fonts that follow the text size,
// and text measured at the width it is laid out in.
#include <gtest/gtest.h>

#include "platform/foundation/Locale.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIFontMetrics.h"
#include "platform/ui/UIPageControl.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIWindow.h"
#include "tests/support/VirtualMainQueue.h"

namespace {

// A view that counts the times it is put somewhere and taken out.
struct ShownView : ui::UIView {
    int shown = 0;
    int hidden = 0;
    // The superview is already updated when this runs, so a present one means the view was put
    // somewhere and a missing one means it was taken out.
    void didMoveToSuperview() override { ++(superview() ? shown : hidden); }
};

class ControlsTest : public ::testing::Test {
protected:
    dispatch::VirtualMainQueue mainQueue;
    std::shared_ptr<ui::UIWindow> window = ui::UIWindow::make();

    void SetUp() override { window->makeKeyAndVisible(); }
    // The keyboard, the page control appearance and the text size category are shared by the whole
    // process. Without this reset, a test that changes them would alter the starting point of the
    // tests after it.
    void TearDown() override {
        ui::Keyboard::shared().reset();
        ui::UIPageControl::appearance() = {};
        ui::UIApplication::shared().preferredContentSizeCategory = "UICTContentSizeCategoryL";
    }
};

}  // namespace

TEST_F(ControlsTest, InputViewsComeUpWithEditingAndTheFieldTakesNoTyping) {
    auto field = std::make_shared<ui::UITextField>();
    auto wheel = std::make_shared<ShownView>();
    auto toolbar = std::make_shared<ShownView>();
    field->inputView = wheel;
    field->inputAccessoryView = toolbar;
    field->tintColor = ui::UIColor::clear();
    window->addSubview(field);

    EXPECT_EQ(wheel->shown, 0) << "nothing shows before editing";
    // The refusal already holds before the field is first responder, so it comes from having an
    // input view and not from the editing state.
    EXPECT_FALSE(field->userType("2024")) << "the picker replaces the keyboard";
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_EQ(wheel->shown, 1);
    EXPECT_EQ(toolbar->shown, 1);
    ASSERT_TRUE(field->inputArea());
    // The picker is hosted in the field's own input area, which exists only while the field is
    // editing; after resigning, both the area and the picker's superview are gone.
    EXPECT_EQ(wheel->superview(), field->inputArea());
    EXPECT_FALSE(field->userType("2024"));
    // Checked after both typing attempts, so neither of them left anything behind.
    EXPECT_EQ(field->text, "");

    field->resignFirstResponder();
    EXPECT_EQ(wheel->hidden, 1);
    EXPECT_EQ(toolbar->hidden, 1);
    EXPECT_FALSE(wheel->superview());
    EXPECT_FALSE(field->inputArea());
    ASSERT_TRUE(field->becomeFirstResponder());
    // The counter runs on from the first opening, so 2 means the same view was put back exactly
    // once more.
    EXPECT_EQ(wheel->shown, 2) << "each opening shows the picker again";
    EXPECT_EQ(field->tintColor, ui::UIColor::clear());

    // A field without input views types as before.
    auto plain = std::make_shared<ui::UITextField>();
    window->addSubview(plain);
    EXPECT_TRUE(plain->userType("Lyon"));
    EXPECT_EQ(plain->text, "Lyon");
    EXPECT_FALSE(plain->inputArea());
}

TEST_F(ControlsTest, SearchFieldShowsAMagnifierThatTakesATint) {
    auto bar = ui::UISearchBar::make();
    auto field = bar->searchTextField();
    auto magnifier = std::dynamic_pointer_cast<ui::UIImageView>(field->leftView);
    // Stops the test here if the left view is missing or is not an image view, since the lines
    // below dereference it.
    ASSERT_TRUE(magnifier);
    EXPECT_EQ(magnifier->imageName, "magnifyingglass");
    EXPECT_TRUE(field->showsLeftView());
    magnifier->tintColor = ui::UIColor{"design 0", 0, 0.4, 1, 1};
    // Goes through the bar again instead of using the local pointer, which shows that the bar
    // hands out the same field and keeps the tint set on it.
    EXPECT_EQ(bar->searchTextField()->leftView->tintColor->name, "design 0");

    ui::UITextField other;
    other.leftView = std::make_shared<ui::UIView>();
    EXPECT_FALSE(other.showsLeftView()) << "a left view shows only in the mode set for it";
    other.leftViewMode = ui::UITextField::ViewMode::unlessEditing;
    EXPECT_TRUE(other.showsLeftView());
}

TEST_F(ControlsTest, PageControlsStartFromTheAppearanceAndStepOnePageATap) {
    // Made before the appearance changes, to show that the appearance is taken over at
    // construction and does not reach controls that already exist.
    ui::UIPageControl before;
    ui::UIPageControl::appearance().currentPageIndicatorTintColor = ui::UIColor{"design 0", 0, 0.4, 1, 1};
    ui::UIPageControl::appearance().pageIndicatorTintColor = ui::UIColor{"design 10", 0.8, 0.8, 0.8, 1};
    ui::UIPageControl::appearance().backgroundStyle = ui::UIPageControl::BackgroundStyle::minimal;
    ui::UIPageControl dots;
    EXPECT_FALSE(before.currentPageIndicatorTintColor) << "only controls made afterwards";
    EXPECT_EQ(dots.currentPageIndicatorTintColor->name, "design 0");
    EXPECT_EQ(dots.pageIndicatorTintColor->name, "design 10");
    EXPECT_EQ(dots.backgroundStyle, ui::UIPageControl::BackgroundStyle::minimal);

    EXPECT_EQ(dots.pageText(), "no pages");
    dots.setNumberOfPages(4);
    dots.setCurrentPage(9);
    // Pages count from zero and are held to the range: with 4 pages, 9 becomes 3, and -2 below
    // becomes 0, which is read out as page 1.
    EXPECT_EQ(dots.currentPage(), 3);
    dots.setCurrentPage(-2);
    EXPECT_EQ(dots.pageText(), "page 1 of 4");
    int changes = 0;
    // Added only after the calls to `setCurrentPage`, so the counter starts with the user's steps.
    dots.addAction([&](ui::UIControl&) { ++changes; }, ui::UIControlEvents::valueChanged);
    // A step back from the first page has nowhere to go: it returns false and sends no change
    // event.
    EXPECT_FALSE(dots.userStep(false));
    EXPECT_TRUE(dots.userStep(true));
    EXPECT_EQ(dots.pageText(), "page 2 of 4");
    EXPECT_EQ(changes, 1);
    // The control stands on page index 1, so shrinking to one page pulls it to 0. The count of 1
    // at the end shows that this correction sends no change event, unlike a user's step.
    dots.setNumberOfPages(1);
    EXPECT_EQ(dots.currentPage(), 0) << "the page stays within the count";
    // With three pages there is room to step forward, so only the disabled state can explain the
    // refusal.
    dots.setNumberOfPages(3);
    dots.isEnabled = false;
    EXPECT_FALSE(dots.userStep(true));
    EXPECT_EQ(changes, 1);
}

// The dots are read out in the language the system speaks, as the rest of its own words are.
TEST_F(ControlsTest, PageControlsReadTheirPageInTheSystemsLanguage) {
    // `none` is the text before any pages are set, and `second` the text at page index 1 of 4.
    // Japanese expects the English words, which makes it the case for a language without its own
    // wording.
    struct Case {
        const char* language;
        const char* second;
        const char* none;
    };
    const Case cases[] = {
        {"de-DE", "Seite 2 von 4", "keine Seiten"}, {"pl-PL", "strona 2 z 4", "brak stron"},
        {"fi", "sivu 2/4", "ei sivuja"},            {"ja", "page 2 of 4", "no pages"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        foundation::Locale::setPreferredLanguagesOverride(std::vector<std::string>{c.language});
        ui::UIPageControl dots;
        const std::string none = dots.pageText();
        dots.setNumberOfPages(4);
        dots.setCurrentPage(1);
        const std::string second = dots.pageText();
        // The override is global and `TearDown` does not clear it. Both texts are read first and
        // the override is lifted before the checks, so no later case or test runs in this
        // language.
        foundation::Locale::setPreferredLanguagesOverride(std::nullopt);
        EXPECT_EQ(none, c.none);
        EXPECT_EQ(second, c.second);
    }
}

TEST_F(ControlsTest, ScaledFontsFollowThePreferredTextSize) {
    const ui::UIFontMetrics metrics;
    const ui::UIFont body = ui::UIFont::systemFont(17, 2);
    // The expected sizes are for a 17 point font, which the L category leaves as it is; an unknown
    // category gives the same 17.
    const std::pair<const char*, double> sizes[] = {
        {"UICTContentSizeCategoryXS", 14},  {"UICTContentSizeCategoryL", 17},
        {"UICTContentSizeCategoryXXXL", 23}, {"UICTContentSizeCategoryAccessibilityXXXL", 53},
        {"not a category", 17},
    };
    for (const auto& [category, size] : sizes) {
        EXPECT_DOUBLE_EQ(metrics.scaledFont(body, category).pointSize, size) << category;
    }
    // The factor is that of a 17 point font growing to 19: 34 × 19 / 17 = 38.
    EXPECT_DOUBLE_EQ(metrics.scaledValue(34, "UICTContentSizeCategoryXL"), 38) << "any value scales in proportion";
    // Changes the application's shared setting, which `TearDown` puts back to L.
    ui::UIApplication::shared().preferredContentSizeCategory = "UICTContentSizeCategoryXXL";
    EXPECT_DOUBLE_EQ(metrics.scaledFont(body).pointSize, 21) << "without a category, the application's";
    EXPECT_EQ(metrics.scaledFont(body).description(), "system 2 21pt");
}

TEST(TextLayoutTest, TextWrapsAtSpacesInTheWidthItIsLaidOutIn) {
    // 10 glyphs a line at 80 points.
    const std::tuple<const char*, double, size_t> cases[] = {
        {"", 80, 1},
        {"short", 80, 1},
        {"two words fit here", 80, 2},        // "two words " / "fit here"
        {"abcdefghijklmnopqrstuvwxy", 80, 3},  // a word longer than a line is cut
        {"one\ntwo\n\nfour", 80, 4},           // line breaks, an empty line included
        {"éèêëàâäôöûü", 80, 2},                // glyphs, not bytes
        {"the same text on a wide line", 800, 1},
    };
    for (const auto& [text, width, lines] : cases) {
        EXPECT_EQ(ui::wrappedLineCount(text, width), lines) << text << " at " << width;
    }
    // The longest line is "two words", 9 glyphs at 8 points, which is 72, so the space at the
    // break does not count. Two lines of 20 points give the height of 40.
    EXPECT_EQ(ui::textSize("two words fit here", 80), (ui::CGSize{72, 40})) << "as wide as its longest line";
}

TEST(TextLayoutTest, TextViewsAndLabelsMeasureAtTheirWidth) {
    ui::UITextView view;
    view.setText("I accept the terms of use and the privacy policy of the platform, which I have read.");
    // Inset and padding are set to zero so the full width goes to the text and the height is a
    // plain multiple of the 20 point line.
    view.textContainerInset = {0, 0, 0, 0};
    view.lineFragmentPadding = 0;
    const double wide = view.sizeThatFits({800, 0}).height;
    const double narrow = view.sizeThatFits({160, 0}).height;
    // The text has 84 glyphs, or 672 points, so it fits on one line at 800.
    EXPECT_EQ(wide, 20);
    EXPECT_GT(narrow, wide);
    EXPECT_EQ(narrow, 20 * ui::wrappedLineCount(view.text(), 160));
    view.frame = {{0, 0}, {160, 0}};
    EXPECT_EQ(view.sizeThatFits({0, 0}).height, narrow) << "without a width, the frame's";
    // An empty frame offers no width either, so measuring falls back one step further, to the
    // default screen's width.
    view.frame = {};
    EXPECT_EQ(view.sizeThatFits({0, 0}).height, view.sizeThatFits({ui::kDefaultScreenSize.width, 0}).height)
        << "not laid out yet: a screen's width";

    ui::UILabel label;
    label.text = "A long label that wraps over lines";
    EXPECT_EQ(label.sizeThatFits({80, 0}).height, 20) << "one line by default";
    // Zero lifts the limit on lines. At 10 glyphs a line the text breaks into "A long", "label
    // that", "wraps over" and "lines", so 4 × 20 = 80; a limit of 2 then cuts this to 40.
    label.numberOfLines = 0;
    EXPECT_EQ(label.sizeThatFits({80, 0}).height, 80);
    label.numberOfLines = 2;
    EXPECT_EQ(label.sizeThatFits({80, 0}).height, 40);
}
