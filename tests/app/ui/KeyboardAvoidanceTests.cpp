// Keeping the focused field above the keyboard: the whole content moves up, or the field's
// scroll view scrolls; both go back when editing ends.
#include <gmock/gmock.h>

#include "app/ui/KeyboardManagerViewModifier.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/reactive/Cancellable.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UITextField.h"
#include "platform/views/Primitives.h"
#include "tests/app/ui/ComponentFixture.h"
#include "tests/app/ui/TreeSearch.h"

namespace {

using namespace kestrova;
using Infos = KeyboardListener::KeyboardInfos;

// The keyboard comes up to y 508 (844 - 336); grown by the 16-point padding its top is at 492.
constexpr double kGrownKeyboardTop = ui::kDefaultScreenSize.height - ui::Keyboard::kHeight - 16;

// The clear spacer and the zero spacing put the field's top exactly gapAboveField points below the
// top of the stack, so a test places the field with one number. The keyboard modifier wraps the
// whole stack, which is why spacer and field move together.
struct FormScreen {
    double gapAboveField;
    views::Binding<std::string> name;
    views::Node body() const {
        return views::VStack(views::Alignment::center, 0,
                             {views::ColorView(views::Color::clear()).frame(std::nullopt, gapAboveField),
                              views::TextField(views::Verbatim{"Name"}, name).accessibilityIdentifier("name_field")})
            .apply(keyboardManager());
    }
};

class KeyboardAvoidanceTest : public uitest::ComponentTest {
protected:
    // The fixture owns the binding, so text typed on a screen can be read back after that screen
    // is replaced by another showBare call.
    views::Binding<std::string> name = views::Binding<std::string>::variable("");

    // A screen without bars: the hosting controller is the window's root, the scene has no status
    // bar and the root view has no margins.
    std::shared_ptr<views::UIHostingController> showBare(double gapAboveField) {
        window->windowScene()->statusBarManager.reset();
        auto hosting = views::UIHostingController::make(views::Node(FormScreen{gapAboveField, name}));
        kestrova::setWindow(hosting->host()->environment(), window);
        window->setRootViewController(hosting);
        window->makeKeyAndVisible();
        // The root view's bottom margin counts towards the shift, as the scroll view test below
        // works out. With the margins at zero and the safe area kept out of them, the expected
        // offset is the field's plain overlap with the grown keyboard.
        hosting->view()->directionalLayoutMargins = {0, 0, 0, 0};
        hosting->view()->insetsLayoutMarginsFromSafeArea = false;
        driver.settle();
        return hosting;
    }
    // Reads the y offset on the single child of the dismiss area, which is where the moved content
    // sits. A tree of another shape gives nullopt instead of 0, so a test expecting 0.0 fails when
    // the offset is absent rather than passing by accident.
    std::optional<double> contentOffset(const std::shared_ptr<views::UIHostingController>& hosting) {
        auto area = uitest::nodesWhere(hosting->host()->tree(), [](const views::Node& n) {
            return n.identifier() == "keyboard_dismiss_area";
        });
        if (area.size() != 1 || area[0].children().size() != 1) return std::nullopt;
        auto offset = area[0].children()[0].modifier("offset");
        if (!offset) return std::nullopt;
        return offset->number("y");
    }
};

TEST_F(KeyboardAvoidanceTest, FieldBelowTheKeyboardMovesTheContentUpByItsOverlapThenBack) {
    // This first screen serves to measure the top safe area inset, which the gap of the second one
    // depends on.
    auto hosting = showBare(0);
    const double top = hosting->view()->safeAreaInsets().top;
    // The field is 34 points high, so its bottom lies at top + gap + 34 = 492 + 100 = 592. With an
    // inset of 47, for example, the gap is 511 and 47 + 511 + 34 is again 592.
    hosting = showBare(kGrownKeyboardTop + 100 - 34 - top);  // the field's bottom 100 points into the keyboard
    EXPECT_EQ(contentOffset(hosting), 0.0);

    driver.type(driver.get("name_field"), "Ada");
    // The field's bottom at 592 has to rise to the grown keyboard top at 492, hence 492 - 592 =
    // -100.
    EXPECT_EQ(contentOffset(hosting), -100.0);
    ASSERT_TRUE(views::lastAnimation());
    EXPECT_EQ(views::lastAnimation()->curve, "linear");
    EXPECT_EQ(views::lastAnimation()->duration, ui::Keyboard::kAnimationDuration);
    EXPECT_EQ(name.get(), "Ada");

    driver.endEditing();
    EXPECT_EQ(contentOffset(hosting), 0.0) << "the will-hide notification brings it back";
}

TEST_F(KeyboardAvoidanceTest, FieldAboveTheKeyboardStaysWhereItIs) {
    // The field ends 234 points below the top inset, well short of 492, so there is no overlap to
    // make up for.
    auto hosting = showBare(200);
    driver.type(driver.get("name_field"), "Ada");
    EXPECT_EQ(contentOffset(hosting), 0.0);
}

TEST_F(KeyboardAvoidanceTest, ATapOnTheContentEndsEditing) {
    // With a gap of 600 the field's bottom is at 634 or lower, past 492, so typing has moved the
    // content up. The 0.0 at the end therefore shows a return and not a screen that stayed put.
    auto hosting = showBare(600);
    driver.type(driver.get("name_field"), "Ada");
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    driver.tap(driver.get("keyboard_dismiss_area"));
    driver.settle();
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_FALSE(driver.get("name_field").isFocused());
    EXPECT_EQ(contentOffset(hosting), 0.0);
}

// Drives the listener without the modifier: notifications go in through the default center, and
// what comes out of the publisher is collected in order in published.
class KeyboardListenerTest : public uitest::ComponentTest {
protected:
    std::vector<Infos> published;
    // Held by the fixture so that the sink goes on receiving after listen() has returned.
    reactive::AnyCancellable subscription;

    std::shared_ptr<KeyboardListener> listen() {
        auto listener = std::make_shared<KeyboardListener>();
        subscription = listener->keyboardInfosPublisher.sink([this](Infos infos) { published.push_back(infos); });
        return listener;
    }
    // An absent duration or end frame leaves its key out of the user info, so the listener meets a
    // missing value and not a zero.
    static void post(const std::string& name, std::optional<double> duration, std::optional<ui::CGRect> end = std::nullopt) {
        foundation::NotificationUserInfo info;
        if (duration) info[ui::UIKeyboardAnimationDurationUserInfoKey] = *duration;
        if (end) ui::putFrame(info, ui::UIKeyboardFrameEndUserInfoKey, *end);
        foundation::NotificationCenter::defaultCenter().post(name, nullptr, info);
    }
    const ui::CGRect keyboard{{0, 508}, {390, 336}};
};

TEST_F(KeyboardListenerTest, NotificationsWithoutADurationAreIgnoredAndHidingAlwaysPublishesZero) {
    window->makeKeyAndVisible();
    auto listener = listen();
    post(ui::UIKeyboardWillHideNotification, std::nullopt, keyboard);
    post(ui::UIKeyboardWillChangeFrameNotification, std::nullopt, keyboard);
    EXPECT_TRUE(published.empty());
    // Hiding publishes 0 even though this end frame still has the full keyboard height of 336.
    post(ui::UIKeyboardWillHideNotification, 0.4, keyboard);
    post(ui::UIKeyboardWillChangeFrameNotification, 0.3, keyboard);  // no field is being edited
    post(ui::UIKeyboardWillChangeFrameNotification, 0.3);            // no end frame
    // Three of the posts carry a duration and two values come out: the 0.4 from hiding and a
    // single 0.3 from the two frame changes.
    EXPECT_EQ(published, (std::vector<Infos>{{0.4, 0}, {0.3, 0}}));
}

TEST_F(KeyboardListenerTest, AListenerMadeBeforeAnyWindowWasKeyNeverMovesItsScreen) {
    // The order is the point here: the listener must exist before the window becomes key, or its
    // window would not be empty in the next check.
    auto listener = listen();
    EXPECT_FALSE(listener->window);
    window->makeKeyAndVisible();
    post(ui::UIKeyboardWillChangeFrameNotification, 0.25, keyboard);
    EXPECT_EQ(published, (std::vector<Infos>{{0.25, 0}}));
}

TEST_F(KeyboardListenerTest, AReleasedListenerReceivesNothing) {
    window->makeKeyAndVisible();
    auto listener = listen();
    // The fixture still holds the subscription when the listener is released, so the expired
    // pointer also proves that subscribing does not keep the listener alive.
    std::weak_ptr<KeyboardListener> weak = listener;
    listener.reset();
    EXPECT_TRUE(weak.expired());
    post(ui::UIKeyboardWillHideNotification, 0.4, keyboard);
    EXPECT_TRUE(published.empty());
}

TEST_F(KeyboardListenerTest, FieldInAScrollViewScrollsItAndEndingTheEditResetsIt) {
    auto controller = std::make_shared<ui::UIViewController>();
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    auto root = controller->view();
    auto scroll = std::make_shared<ui::UIScrollView>();
    scroll->frame = {{0, 0}, ui::kDefaultScreenSize};
    root->addSubview(scroll);
    auto field = std::make_shared<ui::UITextField>();
    field->frame = {{16, 700}, {358, 34}};
    scroll->addSubview(field);
    // The starting offset of 30 puts the field's bottom at 700 + 34 - 30 = 704 in the window, and
    // lets the test tell an added shift from an offset that is simply overwritten.
    scroll->setContentOffset({0, 30}, false);  // scrolled before the keyboard came
    auto listener = listen();

    ASSERT_TRUE(field->becomeFirstResponder());
    // The root view's bottom margin, and the field's bottom at 704 in the window.
    const double shift = root->layoutMargins().bottom + 704 - kGrownKeyboardTop;
    // The shift is the bottom margin plus 704 - 492 = 212, added to the 30 already scrolled, which
    // makes 242 plus the margin.
    EXPECT_EQ(scroll->contentOffset.y, 30 + shift);
    // The grown keyboard covers 844 - 492 = 352 points. The scroll view's own bottom safe area is
    // taken off, since that part is already inset.
    EXPECT_EQ(scroll->contentInset.bottom, (ui::kDefaultScreenSize.height - kGrownKeyboardTop) - scroll->safeAreaInsets().bottom);
    EXPECT_TRUE(published.empty()) << "the screen content is not offset";

    field->resignFirstResponder();
    driver.settle();
    // The scroll view goes to the origin, not back to the 30 it had before editing began.
    EXPECT_EQ(scroll->contentOffset, (ui::CGPoint{0, 0}));
    EXPECT_EQ(scroll->contentInset, (ui::UIEdgeInsets{}));
    EXPECT_EQ(published, (std::vector<Infos>{{ui::Keyboard::kAnimationDuration, 0}}));
}

}  // namespace
