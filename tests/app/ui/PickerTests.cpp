// The search bar, the wheel picker, the picker-style button with an image and the "or" divider.
#include <gmock/gmock.h>

#include "app/ui/DatePickerView.h"
#include "app/ui/ORSeparatorView.h"
#include "app/ui/PickerWithImageButtonStyle.h"
#include "app/ui/SearchBar.h"
#include "platform/lumaform/Components.h"
#include "platform/ui/UIScrollView.h"
#include "platform/views/AsyncImage.h"
#include "platform/views/Primitives.h"
#include "tests/app/ui/ComponentFixture.h"
#include "tests/app/ui/TreeSearch.h"

namespace {

using namespace kestrova;
using ::testing::ElementsAre;

class PickerTest : public uitest::ComponentTest {
protected:
    // The image loader and the scroll view appearance are shared by the whole process. The loader
    // set below refers to a counter local to its test, and showing or removing a picker changes
    // the appearance, so both are put back before another test runs.
    ~PickerTest() override {
        views::setImageLoader(nullptr);
        ui::UIScrollView::appearance() = {};
    }
};

// The body is const and its closures outlive the call, so the counter and the list of editing
// changes are held by shared pointers that the closures copy. The test keeps the same pointers and
// reads the results from them.
struct SearchScreen {
    views::Binding<std::string> text;
    std::optional<std::string> placeholder;
    bool showsCancel;
    std::shared_ptr<std::vector<bool>> editing;
    std::shared_ptr<int> configured;
    views::Node body() const {
        auto e = editing;
        auto c = configured;
        return views::VStack({views::Node(SearchBar{placeholder, text, showsCancel,
                                                    [c](ui::UISearchBar& bar) {
                                                        ++*c;
                                                        bar.accessibilityIdentifier = "search_bar";
                                                    },
                                                    [e](bool isEditing) { e->push_back(isEditing); }})});
    }
};

TEST_F(PickerTest, SearchBarTypesIntoTheBindingAndCancelKeepsTheText) {
    auto text = views::Binding<std::string>::variable("");
    auto editing = std::make_shared<std::vector<bool>>();
    auto configured = std::make_shared<int>(0);
    show(views::Node(SearchScreen{text, "Search a job", true, editing, configured}));
    auto bar = driver.get("search_bar");
    // The node found by the driver carries the platform view behind it. Style, colours and text
    // attributes are checked on that view, as the bar's own typed text and placeholder live there.
    auto uiBar = std::dynamic_pointer_cast<ui::UISearchBar>(bar.view);
    ASSERT_TRUE(uiBar);
    EXPECT_EQ(uiBar->searchBarStyle, ui::UISearchBar::Style::minimal);
    EXPECT_EQ(uiBar->tintColor, lumaform::uiColor(7));
    const auto& placeholder = uiBar->searchTextField()->attributedPlaceholder;
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->string, "Search a job");
    EXPECT_EQ(placeholder->runs[0].attributes.at(ui::NSForegroundColorAttributeName), "design 8");
    // The placeholder sets a colour but no paragraph style, unlike the picker's row titles, which
    // are centred.
    EXPECT_FALSE(placeholder->runs[0].attributes.count(ui::NSParagraphStyleAttributeName));
    EXPECT_EQ(uiBar->searchTextField()->typingAttributes.at(ui::NSForegroundColorAttributeName), "design 7");

    driver.type(bar, "data");
    EXPECT_EQ(text.get(), "data");
    // The cancel button follows editing: it is there once typing has begun and gone after the tap
    // on Cancel, although showsCancel stays true throughout.
    EXPECT_TRUE(uiBar->showsCancelButton());
    driver.tap(driver.get("Cancel"));
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_FALSE(uiBar->showsCancelButton());
    EXPECT_EQ(text.get(), "data") << "cancel only closes the keyboard";
    // Editing is reported when it starts and when it ends. The four letters typed in between add
    // no further entries.
    EXPECT_EQ(*editing, (std::vector<bool>{true, false}));

    text.set("analyst");  // the owner's text reaches the bar
    driver.settle();
    EXPECT_EQ(uiBar->text(), "analyst");
    // The count stays at 1 although the binding has changed twice since the bar was made, so what
    // the configuration sets must not depend on later updates.
    EXPECT_EQ(*configured, 1) << "configured once, when the bar is made";
}

TEST_F(PickerTest, SearchBarWithoutCancelOrPlaceholderStillReportsEditingAndSearchKeyCloses) {
    auto text = views::Binding<std::string>::variable("");
    auto editing = std::make_shared<std::vector<bool>>();
    show(views::Node(SearchScreen{text, std::nullopt, false, editing, std::make_shared<int>(0)}));
    auto bar = driver.get("search_bar");
    auto uiBar = std::dynamic_pointer_cast<ui::UISearchBar>(bar.view);
    EXPECT_FALSE(uiBar->searchTextField()->attributedPlaceholder);
    driver.type(bar, "x");
    EXPECT_FALSE(uiBar->showsCancelButton());
    // With no cancel button shown, the search key is the way this test ends editing. It closes the
    // keyboard, keeps the text and reports the end just as Cancel does.
    uiBar->userTapSearch();
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_EQ(text.get(), "x");
    EXPECT_EQ(*editing, (std::vector<bool>{true, false}));
}

// A small two-column model: rows 0 to 11 read "M1" to "M12" and rows 0 to 2 read "2025" to "2027".
// The preselected rows 8 and 1 are thus "M9" and "2026". Selections are stored as row first, then
// component, in the order they arrive.
class MonthYearModel : public DatePickerViewModelType {
public:
    std::vector<std::pair<int, int>> selections;
    AccessibilityIdentifier accessibilityIdentifier() const override {
        return AccessibilityIdentifier::beginningDatePicker(AccessibilityIdentifier::BeginningDatePickerIdentifier::monthPicker);
    }
    AccessibilityIdentifier okButtonAccessibilityIdentifier() const override {
        return AccessibilityIdentifier::beginningDatePicker(AccessibilityIdentifier::BeginningDatePickerIdentifier::doneButton);
    }
    int numberOfComponents() const override { return 2; }
    int numberOfRows(int component) const override { return component == 0 ? 12 : 3; }
    int selectedRow(int component) const override { return component == 0 ? 8 : 1; }
    std::string title(int row, int component) const override {
        return component == 0 ? "M" + std::to_string(row + 1) : std::to_string(2025 + row);
    }
    void didSelect(int row, int component) override { selections.emplace_back(row, component); }
};

TEST_F(PickerTest, PickerReportsItsPreselectionEachTimeItIsShownAndNothingWhenRemoved) {
    auto model = std::make_shared<MonthYearModel>();
    auto picker = DatePickerView::make(model);
    EXPECT_EQ(picker->accessibilityIdentifier, "beginning_date_picker");
    EXPECT_EQ(picker->selectedRow(0), 8);
    EXPECT_EQ(picker->selectedRow(1), 1);
    EXPECT_EQ(picker->backgroundColor, lumaform::uiColor(13));
    // Making the picker already places its wheels on the model's rows, but the model hears nothing
    // until the picker is put into a view.
    EXPECT_TRUE(model->selections.empty());

    auto container = std::make_shared<ui::UIView>();
    container->addSubview(picker);
    // Adding the picker reports both preselected rows, component 0 before component 1, so the
    // model learns a value the user accepts without turning a wheel.
    EXPECT_EQ(model->selections, (std::vector<std::pair<int, int>>{{8, 0}, {1, 1}}));
    // While the picker is shown, dragging a scroll view must not dismiss the keyboard. The setting
    // goes through the shared appearance, and removing the picker turns it to onDrag.
    EXPECT_EQ(ui::UIScrollView::appearance().keyboardDismissMode, ui::UIScrollViewKeyboardDismissMode::none);
    picker->removeFromSuperview();
    // The size is still 2, so removal reports no selection of its own.
    EXPECT_EQ(model->selections.size(), 2u);
    EXPECT_EQ(ui::UIScrollView::appearance().keyboardDismissMode, ui::UIScrollViewKeyboardDismissMode::onDrag);

    EXPECT_TRUE(picker->userSelect(2, 1));
    EXPECT_EQ(model->selections.back(), (std::pair<int, int>{2, 1}));
    // The row comes before the component here: row 0 of component 1 is "2025".
    auto title = picker->attributedTitleForRow(*picker, 0, 1);
    EXPECT_EQ(title->string, "2025");
    EXPECT_EQ(title->runs[0].attributes.at(ui::NSParagraphStyleAttributeName), "mutable alignment=center");
    EXPECT_EQ(title->runs[0].attributes.at(ui::NSForegroundColorAttributeName), "design 7");
}

// This picker is never shown and the focus is in an unrelated text field, so the done action has
// to work without knowing which view is being edited.
TEST_F(PickerTest, DoneButtonResignsWhateverHoldsTheFocus) {
    auto picker = DatePickerView::make(std::make_shared<MonthYearModel>());
    auto toolbar = picker->toolbar();
    EXPECT_EQ(toolbar->frame.size, (ui::CGSize{320, 44}));
    EXPECT_EQ(toolbar->tintColor, lumaform::uiColor(0));
    ASSERT_EQ(toolbar->items.size(), 2u);
    EXPECT_TRUE(toolbar->items[0]->isSpace());
    auto done = toolbar->items[1];
    EXPECT_EQ(done->systemItem, ui::UIBarButtonItem::SystemItem::done);
    EXPECT_EQ(done->accessibilityIdentifier, "beginning_date_picker_done_button");

    // Another field than the picker's holds the focus.
    auto name = views::Binding<std::string>::variable("");
    show(views::VStack({views::TextField(views::Verbatim{"Name"}, name).accessibilityIdentifier("name")}));
    driver.type(driver.get("name"), "Ada");
    ASSERT_TRUE(driver.get("name").isFocused());
    done->action();
    driver.settle();
    EXPECT_FALSE(driver.get("name").isFocused());
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
}

TEST_F(PickerTest, PickerButtonImageFallsBackToTheAssetWithoutAskingTheNetworkNeedlessly) {
    int loads = 0;
    // The loader fails at once, calling the completion before it returns, so a case that does load
    // also ends with the asset in place.
    views::setImageLoader([&](const std::string&, std::function<void(views::ImageLoadResult)> completion) -> std::shared_ptr<void> {
        ++loads;
        completion({false, "", 0, "not found"});
        return nullptr;
    });
    struct Case {
        std::string value;
        std::optional<std::string> url;
        bool assetShown;
        int loads;
    };
    // An empty value shows no image whatever else is set. With a value the asset appears in each
    // case, and the load count tells whether the address was tried first: the https one is, once,
    // while the file and javascript ones are not.
    for (auto c : {Case{"", std::nullopt, false, 0}, Case{"Acme", std::nullopt, true, 0},
                   Case{"Acme", "https://logos.example/acme.png", true, 1},
                   // A logo that is no web address is never loaded: the asset stands in.
                   Case{"Acme", "file:///etc/passwd", true, 0}, Case{"Acme", "javascript:alert(1)", true, 0}}) {
        // The loader holds this counter by reference, so it has to start from zero for each case.
        loads = 0;
        PickerWithImageButtonStyle style{"Organisation", c.value,
                                         c.url ? foundation::URL::fromString(*c.url) : std::nullopt, "company_placeholder"};
        auto hosting = show(lumaform::MainButton(c.value.empty() ? "Organisation" : c.value,
                                                 lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                                                 views::Binding<bool>::constant(false), lumaform::LumaformColor(0), [] {})
                                .apply(style.style()));
        // The asset is recognised by its name among the image nodes, so another image in the
        // button would not be counted.
        auto assets = uitest::nodesWhere(hosting->host()->tree(), [](const views::Node& n) {
            return n.kind() == "Image" && n.text() == "company_placeholder";
        });
        EXPECT_EQ(assets.size(), c.assetShown ? 1u : 0u) << c.value << " " << c.url.value_or("no url");
        EXPECT_EQ(loads, c.loads);
    }
}

TEST_F(PickerTest, DividerReadsOrInTheLanguageInUse) {
    auto hosting = show(views::Node(ORSeparatorView{}));
    EXPECT_TRUE(driver.findText("or"));
    // One line on each side of the word. Their height is fixed at 1 and their width is left open,
    // so they take the room the text leaves.
    auto lines = uitest::nodesOfKind(hosting->host()->tree(), "Rectangle");
    ASSERT_EQ(lines.size(), 2u);
    for (auto& line : lines) {
        EXPECT_THAT(uitest::records(line, "frame"), ElementsAre("frame(width: nil, height: 1, alignment: center)"));
        EXPECT_THAT(uitest::records(line, "foregroundColor"), ElementsAre("foregroundColor(color: design 10)"));
    }
    // The view is shown afresh after the change of language, so its text is looked up in the
    // French table.
    env().localization = uitest::shippedTexts("fr");
    show(views::Node(ORSeparatorView{}));
    EXPECT_TRUE(driver.findText("ou"));
}

}  // namespace
