/*
 * Drives text fields, a search bar, a picker, a text view, a button, a scroll view and a progress
 * view through calls that stand for the user's typing and taps, then checks state and who was
 * told. The fixture puts a plain root view in a key window and turns editing and keyboard
 * notifications into strings in one list, so their relative order can be compared. The other tests
 * mostly read logs kept by small delegates, which record each call and in some cases steer the
 * control by their answer. The keyboard and the URL opener are shared by the whole process, so
 * they are put back after each test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URLOpener.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/UIControl.h"
#include "platform/ui/UIPickerView.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIWindow.h"
#include "tests/support/VirtualMainQueue.h"

using ::testing::ElementsAre;

namespace {

class TextInputTest : public ::testing::Test {
protected:
    // Declared first, so it is built before the window and views and destroyed after them.
    dispatch::VirtualMainQueue mainQueue;
    std::shared_ptr<ui::UIWindow> window = ui::UIWindow::make();
    std::shared_ptr<ui::UIView> root = std::make_shared<ui::UIView>();
    std::vector<std::string> events;
    // Kept in the fixture because the observers they stand for capture `this`.
    std::vector<foundation::NotificationObserverToken> tokens;

    void SetUp() override {
        window->addSubview(root);
        window->makeKeyAndVisible();
        for (auto name : {ui::UITextFieldTextDidBeginEditingNotification, ui::UITextFieldTextDidEndEditingNotification,
                          ui::UIKeyboardWillChangeFrameNotification, ui::UIKeyboardWillHideNotification}) {
            tokens.push_back(foundation::NotificationCenter::defaultCenter().addObserver(
                name, [this](const foundation::Notification& n) { record(n); }));
        }
    }
    // Both objects outlive the fixture: a keyboard left up would change the frames the next test
    // sees, and URLs left in the opener would break checks that none or exactly one was opened.
    void TearDown() override {
        ui::Keyboard::shared().reset();
        foundation::URLOpener::shared().clearOpenedURLs();
    }
    // Builds one line from whatever the notification carries: its name, the field's placeholder if
    // it has a field, and for a keyboard move the top edge before and after, the duration and the
    // curve. A keyboard sliding up gives "UIKeyboardWillChangeFrameNotification 844->508 0.250000
    // 7"; the six decimals come from std::to_string. A missing duration or curve shows as -1, so
    // it fails the comparison visibly.
    void record(const foundation::Notification& n) {
        std::string e = n.name;
        if (auto field = ui::textFieldOf(n)) e += " " + field->placeholder;
        if (auto end = ui::keyboardFrameEnd(n)) {
            auto begin = ui::keyboardFrameBegin(n);
            e += " " + std::to_string(int(begin->origin.y)) + "->" + std::to_string(int(end->origin.y));
            auto duration = n.value<double>(ui::UIKeyboardAnimationDurationUserInfoKey);
            auto curve = n.value<std::int64_t>(ui::UIKeyboardAnimationCurveUserInfoKey);
            e += " " + std::to_string(duration ? *duration : -1) + " " + std::to_string(curve ? *curve : -1);
        }
        events.push_back(e);
    }
    // The placeholder doubles as the field's name in the recorded events, so give each field in a
    // test a different one.
    std::shared_ptr<ui::UITextField> field(std::string placeholder) {
        auto f = std::make_shared<ui::UITextField>();
        f->placeholder = std::move(placeholder);
        root->addSubview(f);
        return f;
    }
};

TEST_F(TextInputTest, EditingBeginsBeforeTheKeyboardMovesAndEndsWithTheWindow) {
    auto email = field("email");
    auto password = field("password");
    ASSERT_TRUE(email->becomeFirstResponder());
    EXPECT_TRUE(email->isFirstResponder());
    // Focus moves straight from one field to the other with no resign in between, so the first
    // must end editing by itself.
    EXPECT_TRUE(password->becomeFirstResponder());
    EXPECT_FALSE(email->isFirstResponder());
    EXPECT_TRUE(window->endEditing(true));
    EXPECT_FALSE(password->isFirstResponder());
    EXPECT_FALSE(window->endEditing(true)) << "nothing left to end";
    // No keyboard line stands between the two fields: it is already up and stays put while focus
    // moves. It goes down only once the last field ends, and that posts both a frame change and a
    // hide, in that order.
    EXPECT_THAT(events, ElementsAre("UITextFieldTextDidBeginEditingNotification email",
                                    "UIKeyboardWillChangeFrameNotification 844->508 0.250000 7",
                                    "UITextFieldTextDidEndEditingNotification email",
                                    "UITextFieldTextDidBeginEditingNotification password",
                                    "UITextFieldTextDidEndEditingNotification password",
                                    "UIKeyboardWillChangeFrameNotification 508->844 0.250000 7",
                                    "UIKeyboardWillHideNotification 508->844 0.250000 7"));
}

TEST_F(TextInputTest, FocusEndsWhenTheFieldLeavesOrTheSubtreeEndsEditing) {
    auto email = field("email");
    email->isEnabled = false;
    EXPECT_FALSE(email->becomeFirstResponder()) << "a disabled field takes no focus";
    email->isEnabled = true;
    ASSERT_TRUE(email->becomeFirstResponder());
    auto other = std::make_shared<ui::UIView>();
    window->addSubview(other);
    EXPECT_FALSE(other->endEditing(true)) << "the focused field is not under it";
    EXPECT_TRUE(email->isFirstResponder());
    // Leaving the view tree has to drop focus without anyone asking, and the keyboard goes with it
    // since no other field is being edited.
    email->removeFromSuperview();
    EXPECT_FALSE(email->isFirstResponder());
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
}

// Refuses exactly the character "x" and accepts Return, logging each question even when the answer
// is no.
struct FieldDelegate : ui::UITextFieldDelegate {
    std::vector<std::string> calls;
    bool textFieldShouldChangeCharacters(ui::UITextField&, ui::NSRange, const std::string& s) override {
        calls.push_back("change " + s);
        return s != "x";
    }
    bool textFieldShouldReturn(ui::UITextField&) override {
        calls.push_back("return");
        return true;
    }
};

TEST_F(TextInputTest, TypingAsksTheDelegatePerCharacterAndReturnEndsEditing) {
    auto f = field("name");
    auto delegate = std::make_shared<FieldDelegate>();
    f->delegate = delegate;
    int changes = 0;
    f->addAction([&](ui::UIControl&) { ++changes; }, ui::UIControlEvents::editingChanged);
    // Three characters are asked about one at a time: "a" goes in, "x" is refused and "é" goes in.
    // That leaves two editingChanged events, because a refused character changes nothing, and one
    // delegate call for é although it takes two bytes in UTF-8.
    EXPECT_TRUE(f->userType("axé"));
    EXPECT_EQ(f->text, "aé") << "a refused character is dropped, a two-byte one kept whole";
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(f->userReturn());
    EXPECT_FALSE(f->isFirstResponder());
    EXPECT_THAT(delegate->calls, ElementsAre("change a", "change x", "change é", "return"));
}

// Shows the cancel button only while editing. Cancel does not hide it directly: it resigns focus,
// which brings the end callback, and that one hides the button. Hence "cancel" comes before "end"
// in the log.
struct SearchDelegate : ui::UISearchBarDelegate {
    std::vector<std::string> calls;
    void searchBarTextDidBeginEditing(ui::UISearchBar& bar) override {
        calls.push_back("begin");
        bar.setShowsCancelButton(true, true);
    }
    void searchBarTextDidEndEditing(ui::UISearchBar& bar) override {
        calls.push_back("end");
        bar.setShowsCancelButton(false, true);
    }
    void searchBarTextDidChange(ui::UISearchBar&, const std::string& text) override { calls.push_back("text " + text); }
    void searchBarCancelButtonClicked(ui::UISearchBar& bar) override {
        calls.push_back("cancel");
        bar.resignFirstResponder();
    }
};

TEST_F(TextInputTest, SearchBarTellsItsDelegateAndCancelsOnlyWhileShown) {
    auto bar = ui::UISearchBar::make();
    root->addSubview(bar);
    auto delegate = std::make_shared<SearchDelegate>();
    bar->delegate = delegate;
    // Editing has not begun, so the button is not showing and there is nothing to tap.
    EXPECT_FALSE(bar->userTapCancel());
    // Text set by code is not reported, while the user's clear is: the first logged entry is "text
    // " with nothing after it, and it comes without a "begin".
    bar->setText("set in code");
    bar->userClear();
    EXPECT_TRUE(bar->userType("go"));
    EXPECT_TRUE(bar->showsCancelButton());
    EXPECT_TRUE(bar->userTapCancel());
    EXPECT_FALSE(bar->showsCancelButton());
    EXPECT_EQ(bar->text(), "go") << "cancel keeps the text";
    EXPECT_THAT(delegate->calls, ElementsAre("text ", "begin", "text g", "text go", "cancel", "end"));
}

// Two columns of unequal length: component 0 has rows 0 to 11, titled "month 1" to "month 12", and
// component 1 has rows 0 to 2, titled "2024" to "2026". Selections are logged as component:row.
struct Years : ui::UIPickerViewDataSource, ui::UIPickerViewDelegate {
    std::vector<std::string> selected;
    int numberOfComponents(ui::UIPickerView&) override { return 2; }
    int numberOfRows(ui::UIPickerView&, int component) override { return component == 0 ? 12 : 3; }
    std::optional<std::string> titleForRow(ui::UIPickerView&, int row, int component) override {
        return component == 0 ? "month " + std::to_string(row + 1) : std::to_string(2024 + row);
    }
    void didSelectRow(ui::UIPickerView&, int row, int component) override {
        selected.push_back(std::to_string(component) + ":" + std::to_string(row));
    }
};

TEST_F(TextInputTest, PickerSelectsByRowOrTitleAndTellsItsDelegateOnlyForTheUser) {
    auto picker = std::make_shared<ui::UIPickerView>();
    auto years = std::make_shared<Years>();
    picker->dataSource = years;
    picker->delegate = years;
    EXPECT_EQ(picker->selectedRow(1), 0);
    // The arguments are row, then component. Row 2 is the last one in component 1, so the
    // following call with row 7 leaves it selected.
    picker->selectRow(2, 1, false);
    picker->selectRow(7, 1, false);
    EXPECT_EQ(picker->selectedRow(1), 2) << "a row out of range is ignored";
    // The title is looked up across the components: "month 4" is row 3 of component 0, logged as
    // "0:3". It is the only entry, since the selections made in code are not reported and the two
    // user selections after it match no row.
    EXPECT_TRUE(picker->userSelectTitle("month 4"));
    EXPECT_FALSE(picker->userSelectTitle("2030"));
    EXPECT_FALSE(picker->userSelect(3, 1));
    EXPECT_EQ(picker->selectedTitles(), "month 4 2026");
    EXPECT_THAT(years->selected, ElementsAre("0:3"));
    EXPECT_EQ(picker->selectedRow(5), -1) << "no such component";
}

// Refuses to open links until `allow` is set, and logs the URL with the start of its range either
// way, which shows that the delegate was asked even when nothing opened.
struct LinkDelegate : ui::UITextViewDelegate {
    bool allow = false;
    std::vector<std::string> urls;
    bool textViewShouldInteractWithURL(ui::UITextView&, const foundation::URL& url, ui::NSRange range,
                                       ui::UITextItemInteraction) override {
        urls.push_back(url.absoluteString() + " @" + std::to_string(range.location));
        return allow;
    }
};

TEST_F(TextInputTest, TextViewLinksGoThroughTheDelegateWhichDecidesWhetherTheyOpen) {
    auto text = std::make_shared<ui::UITextView>();
    text->isEditable = false;
    ui::NSAttributedString s("I accept the terms and the privacy policy");
    // Ranges are start and length: "terms" begins at 13 and takes 5, "privacy policy" begins at 27
    // and takes 14, up to the end of the 41 characters. Rewording the sentence means recounting
    // both.
    s.addAttribute(ui::NSLinkAttributeName, "https://example.org/terms", {13, 5});
    s.addAttribute(ui::NSLinkAttributeName, "https://example.org/privacy", {27, 14});
    text->setAttributedText(s);
    auto delegate = std::make_shared<LinkDelegate>();
    text->delegate = delegate;

    // Item 0 is the text itself and the links follow as items 1 and 2. userTapLink counts links
    // alone, from 0, so item 2 is link 1 and tapping link 2 finds nothing.
    auto items = text->accessibleItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_FALSE(items[0].interactive) << "a read-only text takes no typing";
    EXPECT_EQ(items[2].text, "privacy policy");
    EXPECT_TRUE(text->activateItem(2));
    EXPECT_TRUE(foundation::URLOpener::shared().openedURLs().empty()) << "the delegate said no";
    delegate->allow = true;
    EXPECT_TRUE(text->userTapLink(0));
    EXPECT_THAT(delegate->urls, ElementsAre("https://example.org/privacy @27", "https://example.org/terms @13"));
    EXPECT_EQ(foundation::URLOpener::shared().openedURLs().size(), 1u);
    EXPECT_FALSE(text->userTapLink(2)) << "no third link";
    // Text that cannot be selected turns the tap away before the delegate is asked, so its log
    // stays at two entries.
    text->isSelectable = false;
    EXPECT_FALSE(text->userTapLink(0));
    EXPECT_EQ(delegate->urls.size(), 2u);
}

TEST_F(TextInputTest, ButtonTargetsAreHeldWeaklyAndTitlesFallBackToNormal) {
    auto button = ui::UIButton::make();
    root->addSubview(button);
    button->setTitle("Share", ui::UIControlState::normal);
    button->setTitle("Sharing", ui::UIControlState::highlighted);
    std::vector<std::string> seen;
    // Serves only as a lifetime for the button to watch; the handler never uses its value.
    auto target = std::make_shared<int>(0);
    // Registered for both ends of a tap, so one tap runs the handler twice: on touch down, when
    // the button is highlighted, and on touch up, when it is back to normal.
    button->addTarget(target, [&](ui::UIControl& c) { seen.push_back(*static_cast<ui::UIButton&>(c).currentTitle()); },
                      ui::UIControlEvents::touchDown | ui::UIControlEvents::touchUpInside);
    EXPECT_TRUE(button->userTap());
    EXPECT_THAT(seen, ElementsAre("Sharing", "Share")) << "highlighted while down";
    target.reset();
    // The tap still succeeds because the button is enabled; only the handler is skipped.
    EXPECT_TRUE(button->userTap());
    EXPECT_EQ(seen.size(), 2u) << "a released target hears nothing";
    button->isEnabled = false;
    EXPECT_FALSE(button->userTap());
    // No title was set for the disabled state, so the normal one is used.
    EXPECT_EQ(button->currentTitle(), "Share");
}

TEST_F(TextInputTest, ScrollViewOffsetMovesBoundsAndProgressStaysInRange) {
    auto scroll = std::make_shared<ui::UIScrollView>();
    scroll->frame = {{0, 100}, {390, 400}};
    root->addSubview(scroll);
    auto inner = std::make_shared<ui::UIView>();
    inner->frame = {{0, 600}, {390, 40}};
    scroll->addSubview(inner);
    // The list of recorded animations is static, so earlier entries must go before the count of
    // one means anything.
    ui::UIView::clearRecordedAnimations();
    scroll->setContentOffset({0, 250}, true);
    EXPECT_EQ(ui::UIView::recordedAnimations().size(), 1u);
    // Scrolling moves the content up: the scroll view's 100 plus the inner view's 600, less the
    // offset of 250, puts it at 450. The inner view's own frame is untouched.
    EXPECT_EQ(inner->convert(ui::CGRect{{0, 0}, {1, 1}}, nullptr).origin.y, 100 + 600 - 250);

    ui::UIProgressView progress(ui::UIProgressView::Style::bar);
    progress.setProgress(1.5);
    EXPECT_EQ(progress.progress(), 1);
    // NaN compares false with everything, so limiting to the range by comparisons alone could let
    // it through; it has to end up as 0.
    progress.setProgress(std::nan(""));
    EXPECT_EQ(progress.progress(), 0);
}

}  // namespace
