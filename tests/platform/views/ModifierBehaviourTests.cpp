// Modifiers the last screens use: those with behaviour (a scroll that ends editing, content
// kept plain inside a placeholder, the toolbar's cancellation place), those read by the views
// below through the environment, and those only recorded; and the app sent away and back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "platform/ui/UIApplication.h"
#include "platform/views/CommandInterpreter.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"
#include "tests/support/ScreenFixture.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace views;

namespace {

// A form above a scrolling list; the modifiers under test go on the list or on the whole.
struct SearchForm {
    State<std::string> query{""};
    NodeModifier onWhole;
    NodeModifier onList;
    // The two modifiers go on at different depths: onList on the scroll view itself, onWhole on
    // the stack that holds both the field and the list, so onWhole can reach the list only from
    // outside. An empty NodeModifier is skipped, which lets a case ask for nothing.
    Node body() const {
        std::vector<Node> rows;
        for (int i = 0; i < 30; ++i) rows.push_back(TextVerbatim("Country " + std::to_string(i)));
        Node list = ScrollView(VStack(rows)).accessibilityIdentifier("results");
        if (onList) list = list.apply(onList);
        Node whole = VStack({TextField(Verbatim{"Search"}, query.binding()).accessibilityIdentifier("search_field"), list});
        return onWhole ? whole.apply(onWhole) : whole;
    }
};

// What a row reads from the list it sits in.
struct RowProbe {
    // The three values are read when body runs, so they tell where in the tree the probe sits.
    // Inside a plain list with a minimum row height of 56 it reads "plain 56 labelled".
    Environment<ListStyle> style{EnvironmentKey<ListStyleKey>{}};
    Environment<double> minHeight{EnvironmentKey<DefaultMinListRowHeightKey>{}};
    Environment<bool> labelsHidden{EnvironmentKey<LabelsHiddenKey>{}};
    Node body() const {
        return TextVerbatim(std::string(*style == ListStyle::plain ? "plain" : "other") + " " + formatNumber(*minHeight) +
                            (*labelsHidden ? " bare" : " labelled"));
    }
};

using ModifierTest = ScreenTest;

}  // namespace

TEST_F(ModifierTest, ScrollingEndsEditingWhereTheContentAsksSo) {
    struct Case {
        const char* name;
        NodeModifier onWhole;
        NodeModifier onList;
        bool ends;
    };
    // The last row gives opposite answers, immediately on the container and never on the list, and
    // expects editing to go on: the answer nearest the scrolled content decides.
    const Case cases[] = {
        {"nothing asked", nullptr, nullptr, false},
        {"on the list", nullptr, scrollDismissesKeyboard(ScrollDismissesKeyboardMode::immediately), true},
        {"on a container", scrollDismissesKeyboard(ScrollDismissesKeyboardMode::interactively), nullptr, true},
        {"the list's own answer wins", scrollDismissesKeyboard(ScrollDismissesKeyboardMode::immediately),
         scrollDismissesKeyboard(ScrollDismissesKeyboardMode::never), false},
    };
    for (const auto& c : cases) {
        show(Node(SearchForm{std::string(), c.onWhole, c.onList}));
        driver.type(driver.get("search_field"), "fra");
        // Without this check, the cases that expect editing to end would pass even if typing had
        // never focused the field.
        ASSERT_TRUE(driver.get("search_field").isFocused()) << c.name;
        driver.scroll("down");
        EXPECT_EQ(!driver.get("search_field").isFocused(), c.ends) << c.name;
        EXPECT_EQ(!ui::Keyboard::shared().isVisible(), c.ends) << c.name;
        EXPECT_EQ(driver.get("search_field").value(), "fra") << "the text stays";
        // The keyboard is one shared object, and the cases with ends false leave it up, so it is
        // reset before the next form is shown.
        ui::Keyboard::shared().reset();
    }
}

// The whole stack is redacted, so a text reads as a placeholder unless unredacted() stops it. For
// "plain" and "own" the two calls are the same but in opposite order, and the one applied first,
// nearer the text, wins.
TEST_F(ModifierTest, UnredactedContentReadsPlainInsideAPlaceholder) {
    show(VStack({TextVerbatim("Study level").apply(unredacted()).accessibilityIdentifier("title"),
                 TextVerbatim("Fake data for loading").accessibilityIdentifier("row"),
                 VStack({TextVerbatim("Inner").accessibilityIdentifier("inner")}).apply(unredacted()),
                 // Made plain, then redacted: the outer redaction does not reach it.
                 TextVerbatim("Plain").apply(unredacted()).redacted(true).accessibilityIdentifier("plain"),
                 // Redacted, then made plain: its own redaction stays.
                 TextVerbatim("Own").redacted(true).apply(unredacted()).accessibilityIdentifier("own")})
             .redacted(true));
    EXPECT_FALSE(driver.get("title").isRedacted());
    EXPECT_TRUE(driver.get("row").isRedacted());
    EXPECT_FALSE(driver.get("inner").isRedacted()) << "what the plain view holds is plain too";
    EXPECT_FALSE(driver.get("plain").isRedacted());
    EXPECT_TRUE(driver.get("own").isRedacted());
    EXPECT_THAT(driver.screenText(), HasSubstr("Study level\n"));
}

// RowProbe stands once in the list and once beside it: the first shows that the list's style and
// row height flow down to its rows, the second that they do not reach its siblings.
TEST_F(ModifierTest, ListStylingReachesTheRowsAndEveryModifierIsReadBack) {
    State<bool> on{false};
    show(VStack({List({Node(RowProbe{}).accessibilityIdentifier("row"),
                       TextVerbatim("Spain").apply(listRowInsets(EdgeInsets{0, 16, 0, 16})).accessibilityIdentifier("spain")})
                     .apply(listStyle(ListStyle::plain))
                     .apply(defaultMinListRowHeight(56))
                     .accessibilityIdentifier("list"),
                 Node(RowProbe{}).accessibilityIdentifier("outside"),
                 Toggle(TextVerbatim("Job alerts"), on.binding()).apply(labelsHidden()).accessibilityIdentifier("alerts"),
                 Button(Verbatim{"Go"}, [] {}).apply(accentColor(Color::red())).accessibilityIdentifier("go")}));
    EXPECT_EQ(driver.get("row").text(), "plain 56 labelled");
    EXPECT_EQ(driver.get("outside").text(), "other 44 labelled") << "outside the list, the defaults";

    const auto list = driver.get("list").node;
    EXPECT_EQ(list.modifier("listStyle")->arg("style"), "plain");
    EXPECT_EQ(list.modifier("defaultMinListRowHeight")->number("height"), 56);
    const auto insets = driver.get("spain").node.modifier("listRowInsets");
    ASSERT_TRUE(insets);
    // EdgeInsets{0, 16, 0, 16} puts 16 at the two sides. The arguments are compared as an ordered
    // list, so the same pairs in another order would fail.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"top", "0"}, {"leading", "16"}, {"bottom", "0"}, {"trailing", "16"}};
    EXPECT_EQ(insets->args, expected);
    // Passing no insets is still recorded, as the word "default", so it can be told from a row
    // that never had the modifier.
    EXPECT_EQ(Text("x").apply(listRowInsets(std::nullopt)).modifier("listRowInsets")->arg("insets"), "default");

    // A toggle without its label drawn is still named and read by it.
    auto alerts = driver.get("Job alerts");
    // The toggle was looked up by its label text, not by its identifier "alerts", so this also
    // shows that hiding the label does not take it out of the name.
    EXPECT_TRUE(alerts.node.modifier("labelsHidden"));
    driver.toggle(alerts);
    EXPECT_TRUE(on.get());
    // The accent colour is the tint under its older name.
    const auto go = driver.get("go").node;
    EXPECT_EQ(go.modifier("tint")->arg("color"), Color::red().name);
    EXPECT_EQ(go.modifier("accentColor")->arg("color"), Color::red().name);

    EXPECT_EQ(NavigationView(Text("x")).apply(navigationViewStyle(NavigationViewStyle::stack)).modifier("navigationViewStyle")->arg("style"),
              "stack");
}

// The buttons are added as Done, Help, Cancel, yet the bar must read Cancel, Help, Done: the
// placement sets the position, not the order of the calls.
TEST_F(ModifierTest, CancellationActionSitsAtTheBarsLeadingEndAndActs) {
    int cancels = 0;
    show(Text("Study level")
             .navigationTitle("Levels")
             .toolbar(ToolbarPlacement::confirmationAction, Button(Verbatim{"Done"}, [] {}))
             .toolbar(ToolbarPlacement::trailing, Button(Verbatim{"Help"}, [] {}))
             .toolbar(ToolbarPlacement::cancellationAction,
                      Button(Verbatim{"Cancel"}, [&] { ++cancels; }).accessibilityIdentifier("cancel_button")));
    std::vector<std::string> bar;
    for (const auto& e : driver.topLayer().bar) bar.push_back(e.text());
    EXPECT_THAT(bar, ElementsAre("Cancel", "Help", "Done"));
    driver.tap(driver.get("Cancel"));
    EXPECT_EQ(cancels, 1);
}

namespace {

class AppLifeTest : public ScreenTest {
protected:
    void TearDown() override {
        // The application object is shared between tests, so a launch made in one is undone here,
        // before the base fixture is torn down.
        ui::UIApplication::shared().reset();
        ScreenTest::TearDown();
    }
};

struct LifeLog : ui::UISceneDelegate {
    std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
    void sceneDidBecomeActive(ui::UIScene&) override { log->push_back("active"); }
    void sceneWillResignActive(ui::UIScene&) override { log->push_back("resign"); }
    void sceneWillEnterForeground(ui::UIScene&) override { log->push_back("foreground"); }
    void sceneDidEnterBackground(ui::UIScene&) override { log->push_back("background"); }
};

}  // namespace

TEST_F(AppLifeTest, CommandsSendTheAppToTheBackgroundAndBringItBack) {
    auto scene = std::make_shared<LifeLog>();
    ui::UIApplicationMainArguments arguments;
    // The factory hands back the object the test already holds instead of a new one, so the test
    // can read the log that the application's callbacks write to.
    arguments.sceneDelegates["Default Configuration"] = [scene] { return scene; };
    ui::UIApplication::shared().launch(arguments);
    show(Text("Home"));
    // Drops whatever launching and the first showing logged, so that the list checked below holds
    // just what the script caused.
    scene->log->clear();

    std::ostringstream out;
    CommandInterpreter interpreter(driver, out);
    std::istringstream script("background\nforeground\nbackground\nbackground\n");
    EXPECT_EQ(interpreter.runScript(script), 1);
    // Three commands add a pair each: going to the background gives resign then background, coming
    // back gives foreground then active. The fourth is sent while the app is already in the
    // background, so it is reported with its line number and adds nothing.
    EXPECT_THAT(*scene->log, ElementsAre("resign", "background", "foreground", "active", "resign", "background"));
    EXPECT_THAT(out.str(), HasSubstr("! line 4: background: The app is already in the background"));
    EXPECT_EQ(ui::UIApplication::shared().applicationState(), ui::UIApplicationState::background);
    // The script left the app in the background, so this call succeeds; the second one finds it
    // active and throws.
    driver.bringToForeground();
    EXPECT_EQ(ui::UIApplication::shared().applicationState(), ui::UIApplicationState::active);
    EXPECT_THROW(driver.bringToForeground(), DriverError);
}
