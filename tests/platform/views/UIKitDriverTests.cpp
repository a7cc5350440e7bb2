/*
 * Checks that a screen built from UIKit-style controllers and views can be read and operated
 * through the same driver as a declarative one. A test builds its views, puts them up through the
 * fixture's showController or, for declarative screens that wrap a UIKit view, through show, and
 * then finds elements by identifier, by shown text or by number. Small views and delegates defined
 * beside the tests record what reached them, so a test can compare what the driver prints with
 * what the view was told. What a view refuses has to come back as a DriverError.
 */
#include <gmock/gmock.h>

#include "platform/foundation/URLOpener.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIControl.h"
#include "platform/ui/UIPickerView.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UITextField.h"
#include "platform/views/DriverSupport.h"
#include "platform/views/Primitives.h"
#include "platform/views/State.h"
#include "tests/support/ScreenFixture.h"

using ::testing::HasSubstr;
using ::testing::Not;
using namespace views;

namespace {

class UIKitDriverTest : public ScreenTest {
protected:
    // The controller becomes the only one on the stack, so no back button takes number 1 and the
    // numbers in the expected texts start with the test's own views. Settling comes last, before
    // the first read.
    void showController(const std::shared_ptr<ui::UIViewController>& controller) {
        nav->setViewControllers({controller}, false);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        driver.settle();
    }
};

// A container like the app's tab screen: one child screen embedded, and a banner whose hosting
// controller's view is only added as a subview (the controller is not made a child).
class BannerContainer : public ui::UIViewController {
public:
    // The container holds both hosting controllers. For the banner this matters most: it is not a
    // child of the container, so this pointer is what the class itself keeps it by, before its
    // view is placed and after it is removed.
    std::shared_ptr<UIHostingController> screen;
    std::shared_ptr<UIHostingController> banner;
    int retries = 0;

    void viewDidLoad() override {
        screen = UIHostingController::make(TextVerbatim("Jobs for you"));
        addChild(screen);
        view()->addSubview(screen->view());
        screen->didMoveToParent(shared_from_this());
        banner = UIHostingController::make(VStack({TextVerbatim("No network"),
                                                   Button(TextVerbatim("Retry"), [this] { ++retries; })
                                                       .accessibilityIdentifier("banner_retry")}));
    }
    void showBanner() { view()->addSubview(banner->view()); }
};

TEST_F(UIKitDriverTest, HostedContentPlacedAsAPlainSubviewIsFoundReadAndOperated) {
    auto container = std::make_shared<BannerContainer>();
    showController(container);
    EXPECT_FALSE(driver.exists("banner_retry"));
    container->showBanner();
    EXPECT_TRUE(container->banner->isVisible()) << "a hosted view placed on screen appears with its controller";
    driver.tap(driver.get("banner_retry"));
    EXPECT_EQ(container->retries, 1);
    auto text = driver.screenText();
    EXPECT_THAT(text, HasSubstr("Jobs for you\nNo network\n[1] (Retry)")) << text;

    // Taking the view away must undo all that placing it did: the controller no longer counts as
    // visible, its button is not found and its text is not printed.
    container->banner->view()->removeFromSuperview();
    EXPECT_FALSE(container->banner->isVisible());
    EXPECT_FALSE(driver.exists("banner_retry"));
    EXPECT_THAT(driver.screenText(), Not(HasSubstr("No network")));
    EXPECT_THAT(driver.screenText(), HasSubstr("Jobs for you")) << "the child is listed once, in place";
}

// A view that draws its own content, as a web page does.
class PageView : public ui::UIView {
public:
    std::vector<std::string> log;
    std::string query;
    // The position in this list is the index that activateItem and typeIntoItem receive: 0 the
    // heading, 1 the link, 2 the field, 3 the button. The list is built at each call, so the field
    // shows the query as typed so far. A change of order here changes the indexes the tests
    // compare.
    std::vector<ui::AccessibleItem> accessibleItems() const override {
        return {{"heading", "Results", "", "", false, true, 1},
                {"link", "Next page", "next_link", "https://example.org/2", true, true, 0},
                {"field", "Query", "query", query, true, true, 0},
                {"button", "Broken", "", "", true, true, 0}};
    }
    // Writes to the log before it answers, so refused activations are logged too. Index 3 is
    // refused, which makes that button one that can be seen but not used.
    bool activateItem(size_t index) override {
        log.push_back("activate " + std::to_string(index));
        return index != 3;
    }
    bool typeIntoItem(size_t index, const std::string& text) override {
        if (index != 2) return false;
        query += text;
        return true;
    }
};

TEST_F(UIKitDriverTest, ViewItemsAreListedNumberedTappedAndTypedInto) {
    // The page is the controller's root view, as a browser screen has it.
    auto controller = std::make_shared<ui::UIViewController>();
    auto page = std::make_shared<PageView>();
    page->accessibilityIdentifier = "page";
    controller->setView(page);
    showController(controller);

    auto text = driver.screenText();
    // The heading is printed but gets no number. As it sits at index 0 and numbering starts at 1,
    // number and index happen to agree here: tapping 1 logs activate 1.
    EXPECT_THAT(text, HasSubstr("  # Results\n[1] (Next page ->)\n[2] Query: \"\"\n[3] (Broken)")) << text;
    driver.tap(driver.get("1"));
    driver.type(driver.get("query"), "nurse");
    EXPECT_EQ(driver.get("query").value(), "nurse");
    EXPECT_EQ(driver.get("next_link").kind(), "link");
    EXPECT_THROW(driver.tap(driver.get("Broken")), DriverError);
    EXPECT_THROW(driver.type(driver.get("next_link"), "x"), DriverError);
    // The tap on Broken threw, yet it is in the log, since the page was asked and said no. Typing
    // leaves no entry.
    EXPECT_THAT(page->log, ::testing::ElementsAre("activate 1", "activate 3"));
}

TEST_F(UIKitDriverTest, ItemsOfAViewThatTakesNoTouchesCannotBeUsed) {
    auto controller = std::make_shared<ui::UIViewController>();
    auto page = std::make_shared<PageView>();
    controller->setView(page);
    // The switch on the view reaches its items: they are still found, but as disabled. The single
    // log entry at the end shows that the refused tap did not get to the page.
    page->isUserInteractionEnabled = false;
    showController(controller);
    EXPECT_FALSE(driver.get("Next page").isEnabled());
    EXPECT_THROW(driver.tap(driver.get("Next page")), DriverError);
    page->isUserInteractionEnabled = true;
    driver.tap(driver.get("Next page"));
    EXPECT_THAT(page->log, ::testing::ElementsAre("activate 1"));
}

struct YearPicker : ui::UIPickerView, ui::UIPickerViewDataSource, ui::UIPickerViewDelegate {
    std::weak_ptr<ui::UITextField> field;  // the field keeps the picker as its input view
    int numberOfComponents(ui::UIPickerView&) override { return 1; }
    int numberOfRows(ui::UIPickerView&, int) override { return 5; }
    // Rows 0 to 4 stand for 2022 to 2026, so 2025 is row 3 and 1999 has no row.
    std::optional<std::string> titleForRow(ui::UIPickerView&, int row, int) override { return std::to_string(2022 + row); }
    // Puts the chosen title into the field, which is how the pick shows up there; a field that is
    // gone is passed over.
    void didSelectRow(ui::UIPickerView& p, int row, int c) override {
        if (auto f = field.lock()) f->text = p.title(row, c);
    }
};

TEST_F(UIKitDriverTest, PickerShownAsAFieldsInputViewIsPickedAndClosedWithItsToolbar) {
    auto controller = std::make_shared<ui::UIViewController>();
    auto field = std::make_shared<ui::UITextField>();
    field->placeholder = "Graduation year";
    field->accessibilityIdentifier = "year_field";
    auto picker = std::make_shared<YearPicker>();
    picker->field = field;
    picker->dataSource = picker;
    picker->delegate = picker;
    picker->accessibilityIdentifier = "year_picker";
    auto toolbar = std::make_shared<ui::UIToolbar>();
    // Asks the application to end the editing, so the closure needs no pointer to the field.
    auto done = ui::UIBarButtonItem::system(ui::UIBarButtonItem::SystemItem::done,
                                            [] { ui::UIApplication::shared().resignFirstResponder(); });
    done->accessibilityIdentifier = "picker_done";
    toolbar->setItems({ui::UIBarButtonItem::system(ui::UIBarButtonItem::SystemItem::flexibleSpace, nullptr), done}, false);
    field->inputView = picker;
    field->inputAccessoryView = toolbar;
    controller->view()->addSubview(field);
    showController(controller);

    EXPECT_FALSE(driver.exists("year_picker")) << "the picker shows only while the field edits";
    driver.tap(driver.get("year_field"));
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_TRUE(driver.get("year_field").isFocused());
    driver.pick(driver.get("year_picker"), "2025");
    EXPECT_EQ(driver.get("year_field").value(), "2025");
    EXPECT_EQ(driver.get("year_picker").value(), "2025");
    EXPECT_THROW(driver.pick(driver.get("year_picker"), "1999"), DriverError);
    // The field is 1, and the toolbar's Done is listed before the picker. The flexible space ahead
    // of Done takes no number.
    EXPECT_THAT(driver.screenText(), HasSubstr("Graduation year: \"2025\" [editing]\n[2] (Done)\n[3] picker: <2025>"));
    driver.tap(driver.get("picker_done"));
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(driver.exists("year_picker"));
}

// A month wheel and a year wheel, as a start date is picked.
struct MonthYearPicker : ui::UIPickerView, ui::UIPickerViewDataSource, ui::UIPickerViewDelegate {
    std::vector<std::string> picked;
    int numberOfComponents(ui::UIPickerView&) override { return 2; }
    // The first wheel's row is used as an index into the table of months in titleForRow, so the 12
    // must match its length. The second wheel's 30 rows are the years 2000 to 2029.
    int numberOfRows(ui::UIPickerView&, int c) override { return c == 0 ? 12 : 30; }
    std::optional<std::string> titleForRow(ui::UIPickerView&, int row, int c) override {
        static const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
        return c == 0 ? std::string(months[row]) : std::to_string(2000 + row);
    }
    void didSelectRow(ui::UIPickerView& p, int row, int c) override { picked.push_back(p.title(row, c)); }
};

TEST_F(UIKitDriverTest, APickerOfTwoWheelsTakesOneOptionOfEachAndItsErrorListsEveryWheel) {
    auto controller = std::make_shared<ui::UIViewController>();
    auto picker = std::make_shared<MonthYearPicker>();
    picker->dataSource = picker;
    picker->delegate = picker;
    picker->accessibilityIdentifier = "start_picker";
    controller->view()->addSubview(picker);
    showController(controller);

    // The text is divided among the wheels: March is row 2 of the first and 2025 is row 25 of the
    // second.
    driver.pick(driver.get("start_picker"), "March 2025");
    EXPECT_THAT(picker->picked, ::testing::ElementsAre("March", "2025")) << "one pick, both wheels, in order";
    driver.pick(driver.get("start_picker"), "2027");
    EXPECT_EQ(driver.get("start_picker").value(), "March 2027") << "one wheel alone still turns";
    // Caught by hand and not with EXPECT_THROW because the message is examined; the failure after
    // the pick covers the case that nothing was thrown.
    try {
        driver.pick(driver.get("start_picker"), "Spring 2025");
        ADD_FAILURE() << "an unknown option was picked";
    } catch (const DriverError& e) {
        const std::string message = e.what();
        EXPECT_THAT(message, HasSubstr("it has 2 wheels"));
        EXPECT_THAT(message, HasSubstr("(\"March 2027\")")) << "an example of a pick of both, from what is chosen";
        EXPECT_THAT(message, HasSubstr("wheel 1: January, February, March, April, May, June, July, August, September, "
                                       "October, November, December;"));
        // Thirty years are cut to the first six and the last six, with an ellipsis for the middle,
        // while the twelve months above are given in full.
        EXPECT_THAT(message, HasSubstr("wheel 2: 2000, 2001, 2002, 2003, 2004, 2005, …, 2024, 2025, 2026, 2027, 2028, 2029"))
            << "a long wheel by its ends";
    }
    // March, 2025 and then 2027 make three. The year in Spring 2025 is a valid option, yet its
    // wheel must not turn when the month is refused.
    EXPECT_EQ(picker->picked.size(), 3u) << "a refused pick turns no wheel";
    EXPECT_THROW(driver.pick(driver.get("start_picker"), "March 2025 extra"), DriverError);
}

struct TermsDelegate : ui::UITextViewDelegate {
    std::vector<std::string> urls;
    bool textViewShouldInteractWithURL(ui::UITextView&, const foundation::URL& url, ui::NSRange,
                                       ui::UITextItemInteraction) override {
        urls.push_back(url.absoluteString());
        // False tells the text view not to follow the link itself, which is why the test finds no
        // opened URL.
        return false;
    }
};

TEST_F(UIKitDriverTest, TextViewLinkInADeclarativeScreenReachesItsDelegate) {
    auto delegate = std::make_shared<TermsDelegate>();
    show(VStack({TextVerbatim("Sign up"),
                 ViewRepresentable("terms", [delegate] {
                     auto view = std::make_shared<ui::UITextView>();
                     view->isEditable = false;
                     ui::NSAttributedString s("I accept the terms of use");
                     // The range is a start and a length: the words before the link, with their
                     // last space, take 13 characters, and the link's own words the next 12, up to
                     // the end of the string.
                     s.addAttribute(ui::NSLinkAttributeName, "https://example.org/terms", {13, 12});
                     view->setAttributedText(s);
                     view->delegate = delegate;
                     return view;
                 })}));
    auto text = driver.screenText();
    EXPECT_THAT(text, HasSubstr("Sign up\nI accept the terms of use\n[1] (terms of use ->)")) << text;
    driver.tap(driver.get("terms of use"));
    EXPECT_THAT(delegate->urls, ::testing::ElementsAre("https://example.org/terms"));
    EXPECT_TRUE(foundation::URLOpener::shared().openedURLs().empty());
}

// A search bar wrapped for a declarative screen, its delegate the representable's coordinator.
struct SearchCoordinator : ui::UISearchBarDelegate {
    Binding<std::string> text;
    explicit SearchCoordinator(Binding<std::string> t) : text(std::move(t)) {}
    // Typing goes into the screen's state; the screen is then rendered again, and the update
    // closure writes the same text back to the bar.
    void searchBarTextDidChange(ui::UISearchBar&, const std::string& t) override { text.set(t); }
    void searchBarSearchButtonClicked(ui::UISearchBar& bar) override { bar.resignFirstResponder(); }
};

struct SearchScreen {
    State<std::string> query{""};
    // Shared pointers, so that the count and the log outlive each render and stay readable in the
    // test.
    std::shared_ptr<int> makes;
    std::shared_ptr<std::vector<std::string>> taps;
    Node body() const {
        auto binding = query.binding();
        auto count = makes;
        auto log = taps;
        auto q = query.get();
        return VStack(
            {TextVerbatim("Query: " + q),
             ViewRepresentable<ui::UISearchBar, SearchCoordinator>(
                 "search", [binding] { return std::make_shared<SearchCoordinator>(binding); },
                 [count](const std::shared_ptr<SearchCoordinator>& c) {
                     ++*count;
                     auto bar = ui::UISearchBar::make();
                     bar->placeholder = "Job title";
                     bar->accessibilityIdentifier = "search_bar";
                     bar->delegate = c;
                     return bar;
                 },
                 [binding](ui::UISearchBar& bar, SearchCoordinator&) { bar.setText(binding.get()); }),
             ViewRepresentable("share", [log, q] {
                 auto button = ui::UIButton::make();
                 button->setTitle("Share", ui::UIControlState::normal);
                 button->accessibilityIdentifier = "share_button";
                 // q is copied when the button is made, and this representable has no update
                 // closure. The button was made while the query was empty, so it logs share with
                 // nothing behind it even after nurse has been typed.
                 button->addAction([log, q](ui::UIControl&) { log->push_back("share " + q); },
                                   ui::UIControlEvents::touchUpInside);
                 return button;
             })});
    }
};

TEST_F(UIKitDriverTest, RepresentedUIKitViewsAreMadeOnceUpdatedAndOperated) {
    auto makes = std::make_shared<int>(0);
    auto taps = std::make_shared<std::vector<std::string>>();
    show(Node(SearchScreen{std::string(), makes, taps}));
    driver.type(driver.get("search_bar"), "nurse");
    EXPECT_EQ(driver.get("search_bar").value(), "nurse");
    EXPECT_THAT(driver.screenText(), HasSubstr("Query: nurse\n[1] Job title: \"nurse\" [editing]\n[2] (Share)"));
    EXPECT_EQ(*makes, 1) << "the bar is made once and updated on every render";
    driver.submit(driver.get("search_bar"));
    EXPECT_FALSE(driver.get("search_bar").isFocused());
    driver.tap(driver.get("share_button"));
    EXPECT_THAT(*taps, ::testing::ElementsAre("share ")) << "the button keeps the closure it was made with";
    driver.clear(driver.get("search_bar"));
    EXPECT_THAT(driver.screenText(), HasSubstr("Query: \n"));
}

TEST_F(UIKitDriverTest, UIKitControlsReadTheirStateAndRefuseWhatTheyCannotDo) {
    auto controller = std::make_shared<ui::UIViewController>();
    auto progress = std::make_shared<ui::UIProgressView>(ui::UIProgressView::Style::bar);
    progress->setProgress(0.25);
    progress->accessibilityIdentifier = "step_progress";
    auto label = std::make_shared<ui::UILabel>();
    label->text = "Step 1 of 4";
    auto button = ui::UIButton::make();
    button->setTitle("Next", ui::UIControlState::normal);
    button->isEnabled = false;
    auto hidden = ui::UIButton::make();
    hidden->setTitle("Secret", ui::UIControlState::normal);
    hidden->isHidden = true;
    auto card = std::make_shared<ui::UIView>();
    auto cardTitle = std::make_shared<ui::UILabel>();
    cardTitle->text = "Nurse, Lyon";
    card->addSubview(cardTitle);
    int cardTaps = 0;
    // A tap recognizer makes a plain view something to tap: the card is numbered and takes its
    // name from the label inside, which is then printed as a line of its own too.
    card->addGestureRecognizer(std::make_shared<ui::UIGestureRecognizer>(
        ui::UIGestureRecognizer::Kind::tap, [&](ui::UIGestureRecognizer&) { ++cardTaps; }));
    for (auto v : std::vector<std::shared_ptr<ui::UIView>>{label, progress, button, hidden, card})
        controller->view()->addSubview(v);
    showController(controller);

    EXPECT_EQ(driver.get("step_progress").value(), "0.25");
    // The whole screen is compared, so the hidden button's text is known to be absent. A disabled
    // button still takes a number, which makes the card 2.
    EXPECT_EQ(driver.screenText(),
              "Step 1 of 4\n(progress 25%)\n[1] (Next) [disabled]\n[2] (Nurse, Lyon)\nNurse, Lyon\n");
    driver.tap(driver.get("2"));
    EXPECT_EQ(cardTaps, 1);
    // The dump shows the tree of views and not what a person reads: the hidden button is in it,
    // marked as such, although the driver does not find it below.
    EXPECT_THAT(driver.dump(), HasSubstr("    UIProgressView #step_progress (0,0 0x0)\n    UIButton (0,0 0x0)\n    UIButton [hidden]"));
    EXPECT_THROW(driver.tap(driver.get("Next")), DriverError);
    EXPECT_FALSE(driver.exists("Secret"));
    EXPECT_THROW(driver.type(driver.get("step_progress"), "x"), DriverError);
}

TEST_F(UIKitDriverTest, AnImageOnlyControlReadsByItsIdentifierInWords) {
    auto controller = std::make_shared<ui::UIViewController>();
    auto close = ui::UIButton::make();
    // With no title set, the identifier is all the button has to be read by; its underscores are
    // turned into spaces.
    close->accessibilityIdentifier = "close_sheet_button";
    controller->view()->addSubview(close);
    showController(controller);
    EXPECT_EQ(driver.screenText(), "[1] (close sheet button)\n");
}

}  // namespace

namespace {

// A password of accented letters shows one asterisk a character, in a declared form and in a
// UIKit field alike, never one a byte of its UTF-8.
TEST_F(UIKitDriverTest, APasswordsMaskCountsItsCharactersNotItsBytes) {
    auto controller = std::make_shared<ui::UIViewController>();
    auto field = std::make_shared<ui::UITextField>();
    field->placeholder = "Password";
    field->isSecureTextEntry = true;
    field->text = "ééééééééééé1A";
    controller->view()->addSubview(field);
    showController(controller);
    EXPECT_THAT(driver.screenText(), HasSubstr("Password: \"*************\"\n"));
    EXPECT_EQ(views::detail::masked("ééé1A"), "*****");
    // This word mixes widths: Ω takes two bytes, mega four and € three, which is nine bytes for
    // six characters and so six asterisks.
    EXPECT_EQ(views::detail::masked("Ωmega€"), "******");
}

}  // namespace
