#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/ui/UITextField.h"
#include "tests/support/ScreenFixture.h"
#include "tests/platform/views/SampleScreens.h"

using ::testing::ElementsAre;
using namespace views;
using namespace samples;

namespace {

using ViewHostTest = ScreenTest;

TEST_F(ViewHostTest, ModifiersAreRecordedAsGiven) {
    Node n = Text("title")
                 .font(Font{"headingMedium", 2, 22})
                 .padding(Edge::leading, 16)
                 .padding(Edge::vertical, 8)
                 .frame(Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity(), .alignment = Alignment::leading})
                 .opacity(0.5)
                 .transition(Transition::move(Edge::bottom).combined(Transition::opacity()))
                 .animation(Animation::easeInOut(0.3), "expanded");
    auto paddings = n.modifiersNamed("padding");
    ASSERT_EQ(paddings.size(), 2u);
    EXPECT_EQ(paddings[0]->arg("edges"), "leading");
    EXPECT_EQ(paddings[0]->number("length"), 16);
    EXPECT_EQ(paddings[1]->arg("edges"), "vertical");
    EXPECT_EQ(n.modifier("font")->arg("style"), "headingMedium");
    EXPECT_EQ(n.modifier("font")->number("weight"), 2);
    EXPECT_EQ(n.modifier("frame")->arg("maxWidth"), "infinity");
    EXPECT_EQ(n.modifier("frame")->arg("alignment"), "leading");
    EXPECT_EQ(n.modifier("opacity")->number("value"), 0.5);
    EXPECT_EQ(n.modifier("transition")->arg("transition"), "move(bottom)+opacity");
    EXPECT_EQ(n.modifier("animation")->number("duration"), 0.3);
    EXPECT_EQ(n.modifier("shadow"), nullptr);
}

TEST_F(ViewHostTest, OverlayAndBackgroundKeepTheWrappedViewsRecords) {
    Node n = Text("badge").padding(Edge::trailing, 8).overlay(Circle(), Alignment::topTrailing).background(ColorView(Color::red()));
    EXPECT_EQ(n.modifier("padding")->arg("edges"), "trailing");
    EXPECT_EQ(n.modifier("overlay")->arg("alignment"), "topTrailing");
    EXPECT_EQ(n.modifier("background")->arg("content"), "Color");
}

TEST_F(ViewHostTest, ModifiersDoNotChangeTheNodeTheyStartFrom) {
    Node base = Text("a");
    Node padded = base.padding(4);
    EXPECT_TRUE(base.modifiers().empty());
    EXPECT_EQ(padded.modifiers().size(), 1u);
}

TEST_F(ViewHostTest, StateSurvivesParentRendersAndResetsWhenTheViewLeaves) {
    auto events = makeEvents();
    show(Node(CounterParent{true, 0, events}));
    EXPECT_THAT(*events, ElementsAre("counter appear"));
    driver.tap(driver.get("increment"));
    driver.tap(driver.get("increment"));
    EXPECT_EQ(driver.get("count_text").text(), "Taps#0 2");

    driver.tap(driver.get("rename"));
    EXPECT_EQ(driver.get("count_text").text(), "Taps#1 2") << "new properties from the parent, same state";

    driver.toggle(driver.get("show_toggle"));
    EXPECT_FALSE(driver.exists("count_text"));
    driver.toggle(driver.get("show_toggle"));
    EXPECT_EQ(driver.get("count_text").text(), "Taps#1 0") << "a view that left the tree starts afresh";
    EXPECT_THAT(*events, ElementsAre("counter appear", "counter disappear", "counter appear"));
}

TEST_F(ViewHostTest, PublishedChangeRendersAgainOnTheMainQueue) {
    auto model = std::make_shared<FormViewModel>();
    auto hosting = show(Node(FormScreen{model}));
    EXPECT_FALSE(driver.get("save_button").isEnabled());

    model->email = "ada@example.org";
    model->password = "secret99";
    model->acceptsTerms = true;
    EXPECT_FALSE(driver.get("save_button").isEnabled()) << "nothing renders before the main queue runs";
    EXPECT_EQ(mainQueue.runUntilIdle(), 1u) << "three changes, one render";
    EXPECT_TRUE(driver.get("save_button").isEnabled());
    EXPECT_EQ(hosting->navigationItem().title, "form_navigation_title");
}

TEST_F(ViewHostTest, ObservedObjectNoLongerReadIsNoLongerWatched) {
    auto watched = std::make_shared<FormViewModel>();
    auto host = Host::make(Node(FormScreen{watched}));
    host->render();
    host->setRoot(Text("plain"));
    host->render();
    watched->email = "x";
    EXPECT_FALSE(host->needsRender());
}

TEST_F(ViewHostTest, LazyListMaterialisesAWindowAndPagesWhenTheLastRowAppears) {
    auto model = std::make_shared<FeedModel>();
    auto events = makeEvents();
    show(Node(FeedScreen{model, events}));
    EXPECT_EQ(events->size(), 10u) << "only the first window of rows exists";
    EXPECT_EQ(events->front(), "appear job 0");
    EXPECT_TRUE(driver.exists("job 9"));
    EXPECT_FALSE(driver.exists("job 10"));
    EXPECT_EQ(model->pagesLoaded, 1);

    events->clear();
    driver.scroll("down");
    EXPECT_EQ(model->pagesLoaded, 2) << "the last row of the first page appeared";
    EXPECT_EQ(events->front(), "appear job 10");
    EXPECT_EQ(events->back(), "appear job 14");
    EXPECT_TRUE(driver.exists("job 14"));

    driver.scroll("down");
    EXPECT_EQ(model->pagesLoaded, 2);
    driver.scroll("down");
    EXPECT_EQ(model->pagesLoaded, 3);

    driver.scroll("up");
    driver.scroll("up");
    EXPECT_TRUE(driver.exists("job 0"));
    EXPECT_THROW(driver.scroll("up"), DriverError);
}

TEST_F(ViewHostTest, ScrollMovesTheListInsideAScrollViewsOwnLazyStack) {
    // A pull-to-refresh scroll view stacks its content lazily: one row, the list, which holds the rows.
    struct WrappedFeed {
        ObservedObject<FeedModel> model;
        Node body() const {
            auto m = model.get();
            auto items = m->items.get();
            std::string last = items.back();
            return ScrollView(LazyVStack({LazyVStack({ForEach(items, [](const std::string& s) { return s; },
                                                                [m, last](const std::string& item) {
                                                                    return TextVerbatim(item).onAppear([m, last, item] {
                                                                        if (item == last) m->loadNextPage();
                                                                    });
                                                                })})}),
                              true, true);
        }
    };
    auto model = std::make_shared<FeedModel>();
    show(Node(WrappedFeed{model}));
    EXPECT_FALSE(driver.exists("job 14"));
    driver.scroll("down");
    EXPECT_TRUE(driver.exists("job 14"));
    EXPECT_EQ(model->pagesLoaded, 2) << "the list's last row came on screen";
    driver.scroll("up");
    EXPECT_TRUE(driver.exists("job 0"));
    EXPECT_THROW(driver.scroll("up"), DriverError);
}

TEST_F(ViewHostTest, PullToRefreshRunsTheRefreshAction) {
    auto model = std::make_shared<FeedModel>();
    show(Node(FeedScreen{model, makeEvents()}));
    driver.scroll("down");
    ASSERT_EQ(model->pagesLoaded, 2);
    driver.pullToRefresh();
    EXPECT_EQ(model->refreshes, 1);
    EXPECT_EQ(model->items.get().size(), 15u);
}

TEST_F(ViewHostTest, EnvironmentObjectsReachDescendantsAndAMissingOneIsAnError) {
    struct Reader {
        EnvironmentObject<FormViewModel> model;
        Node body() const { return TextVerbatim(model->email.get()).accessibilityIdentifier("email_text"); }
    };
    auto model = std::make_shared<FormViewModel>();
    model->email = "grace@example.org";
    show(VStack({Node(Reader{})}).environmentObject(model));
    EXPECT_EQ(driver.get("email_text").text(), "grace@example.org");
    model->email = "hopper@example.org";
    driver.settle();
    EXPECT_EQ(driver.get("email_text").text(), "hopper@example.org") << "environment objects are observed too";

    auto bare = Host::make(Node(Reader{}));
    EXPECT_THROW(bare->render(), std::logic_error);
}

TEST_F(ViewHostTest, EnvironmentValuesAndCustomKeysFlowDown) {
    struct AccentKey {
        using Value = std::string;
        static Value defaultValue() { return "none"; }
    };
    struct Reader {
        Environment<ColorScheme> scheme{&EnvironmentValues::colorScheme};
        Environment<std::string> accent{EnvironmentKey<AccentKey>{}};
        Node body() const {
            return TextVerbatim(std::string(*scheme == ColorScheme::dark ? "dark" : "light") + "/" + *accent)
                .accessibilityIdentifier("reader");
        }
    };
    show(VStack({Node(Reader{}),
                 Node(Reader{}).environment([](EnvironmentValues& env) { env.colorScheme = ColorScheme::dark; }).environmentValue<AccentKey>("blue")}));
    auto readers = driver.findKind("Text");
    ASSERT_EQ(readers.size(), 2u);
    EXPECT_EQ(readers[0].text(), "light/none");
    EXPECT_EQ(readers[1].text(), "dark/blue");
}

TEST_F(ViewHostTest, DisabledAndRedactedReachEveryDescendant) {
    show(VStack({Button("inner", [] {}).accessibilityIdentifier("inner"), Text("secret").accessibilityIdentifier("secret")})
             .disabled(true)
             .redacted(true));
    EXPECT_FALSE(driver.get("inner").isEnabled());
    EXPECT_THROW(driver.tap(driver.get("inner")), DriverError);
    EXPECT_TRUE(driver.get("secret").isRedacted());
}

TEST_F(ViewHostTest, OnReceiveDeliversWhileTheViewIsInTheTree) {
    reactive::PassthroughSubject<int, reactive::Never> subject;
    auto received = std::make_shared<std::vector<int>>();
    auto flag = std::make_shared<bool>(true);
    struct Listener {
        reactive::PassthroughSubject<int, reactive::Never> subject;
        std::shared_ptr<std::vector<int>> received;
        Node body() const {
            auto r = received;
            return Text("listening").onReceive(subject, [r](int v) { r->push_back(v); });
        }
    };
    auto host = Host::make(Node(Listener{subject, received}));
    host->render();
    subject.send(1);
    subject.send(2);
    host->setRoot(Text("gone"));
    host->render();
    subject.send(3);
    EXPECT_THAT(*received, ElementsAre(1, 2));
}

TEST_F(ViewHostTest, GeometryReaderReportsTheScreenSize) {
    show(GeometryReader([](const GeometryProxy& g) {
        return TextVerbatim(formatNumber(g.size.width) + "x" + formatNumber(g.size.height)).accessibilityIdentifier("size");
    }));
    EXPECT_EQ(driver.get("size").text(), "390x844");
}

TEST_F(ViewHostTest, AnimationBlocksRunAtOnceAndRecordTheirDuration) {
    State<int> value{0};
    withAnimation(Animation::easeOut(0.25), [&] { value.set(5); });
    EXPECT_EQ(*value, 5);
    ASSERT_NE(lastAnimation(), nullptr);
    EXPECT_EQ(lastAnimation()->duration, 0.25);
}

TEST_F(ViewHostTest, FocusBindingDrivesTheKeyboard) {
    auto model = std::make_shared<FormViewModel>();
    struct Focused {
        std::shared_ptr<FormViewModel> model;
        State<bool> focused{false};
        Node body() const {
            auto f = focused;
            return VStack({TextField("email", bind(model, &FormViewModel::email)).focused(focused.binding()).accessibilityIdentifier("field"),
                           Button("focus", [f] { f.set(true); }).accessibilityIdentifier("focus"),
                           TextVerbatim(*focused ? "focused" : "blurred").accessibilityIdentifier("state")});
        }
    };
    show(Node(Focused{model}));
    driver.tap(driver.get("focus"));
    EXPECT_TRUE(ui::Keyboard::shared().isVisible());
    EXPECT_TRUE(driver.get("field").isFocused());
    driver.endEditing();
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_EQ(driver.get("state").text(), "blurred") << "resigning the field writes the focus binding back";
}

TEST_F(ViewHostTest, FocusedFieldPostsTheEditingNotificationsWithAUIKitStandInWhereTheLayoutPutsIt) {
    auto model = std::make_shared<FormViewModel>();
    auto hosting = show(VStack(Alignment::center, 0,
                               {Text("title").padding(Edge::top, 10),
                                ColorView(Color::clear()).frame(std::nullopt, 300),
                                HStack({Text("label"), Button("help", [] {})}),
                                TextField("email", bind(model, &FormViewModel::email)).accessibilityIdentifier("field")}));
    std::vector<std::pair<std::string, std::shared_ptr<ui::UITextField>>> posted;
    auto& center = foundation::NotificationCenter::defaultCenter();
    auto begin = center.addObserver(ui::UITextFieldTextDidBeginEditingNotification,
                                    [&](const foundation::Notification& n) { posted.emplace_back("begin", ui::textFieldOf(n)); });
    auto end = center.addObserver(ui::UITextFieldTextDidEndEditingNotification,
                                  [&](const foundation::Notification& n) { posted.emplace_back("end", ui::textFieldOf(n)); });
    auto keyboard = center.addObserver(ui::UIKeyboardWillShowNotification,
                                       [&](const foundation::Notification&) { posted.emplace_back("keyboard", nullptr); });

    const double top = hosting->view()->safeAreaInsets().top;
    // 10 + 20 (title), 300, 44 (the row's button): the field starts 374 points below the top.
    auto expected = ui::CGRect{{16, top + 374}, {ui::kDefaultScreenSize.width - 32, 34}};
    auto field = hosting->host()->find(driver.get("field").node.data().identity);
    ASSERT_TRUE(field);
    EXPECT_EQ(hosting->host()->estimatedFrame(field->data().identity), expected);

    driver.type(driver.get("field"), "a");
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].first, "begin") << "editing begins before the keyboard shows";
    EXPECT_EQ(posted[1].first, "keyboard");
    auto standIn = posted[0].second;
    ASSERT_TRUE(standIn);
    EXPECT_TRUE(standIn->isHidden) << "the screen text shows the declarative field, not its stand-in";
    EXPECT_EQ(standIn->superview(), hosting->view());
    EXPECT_EQ(standIn->nearestViewController(), hosting);
    EXPECT_EQ(standIn->frame, expected);
    EXPECT_EQ(driver.findKind("TextField").size(), 1u);

    driver.endEditing();
    ASSERT_EQ(posted.size(), 3u);
    EXPECT_EQ(posted[2].first, "end");
    EXPECT_EQ(posted[2].second, standIn);
    EXPECT_FALSE(standIn->superview());
}

TEST_F(ViewHostTest, StateObjectIsMadeOncePerIdentityAndAgainForANewId) {
    auto made = std::make_shared<int>(0);
    struct Owner {
        StateObject<FeedModel> model;
        Node body() const { return TextVerbatim(std::to_string(model->items.get().size()) + " rows").accessibilityIdentifier("rows"); }
    };
    struct Parent {
        std::shared_ptr<int> made;
        State<std::string> key{"a"};
        State<int> ticks{0};
        Node body() const {
            auto m = made;
            auto k = key;
            auto t = ticks;
            return VStack({Node(Owner{StateObject<FeedModel>([m] {
                               ++*m;
                               return std::make_shared<FeedModel>();
                           })}).id(*key),
                           Button("tick", [t] { t.set(*t + 1); }).accessibilityIdentifier("tick"),
                           Button("rekey", [k] { k.set("b"); }).accessibilityIdentifier("rekey")});
        }
    };
    show(Node(Parent{made}));
    EXPECT_EQ(*made, 1);
    driver.tap(driver.get("tick"));
    driver.tap(driver.get("tick"));
    EXPECT_EQ(*made, 1) << "renders of the parent keep the object";
    EXPECT_EQ(driver.get("rows").text(), "15 rows");
    driver.tap(driver.get("rekey"));
    EXPECT_EQ(*made, 2) << "a new id is a new view with a new object";
}

struct FramesKey {
    using Value = std::map<std::string, CGRect>;
    static Value defaultValue() { return {}; }
    static void reduce(Value& value, const Value& next) {
        for (auto& [k, v] : next) value[k] = v;
    }
};

// A bottom bar that shows once the top button has scrolled above the scroll view.
struct DetailsScreen {
    State<bool> bottomIsVisible{false};
    Node body() const {
        auto visible = bottomIsVisible;
        return VStack({ScrollView(VStack({Button("apply_top", [] {})
                                              .background(GeometryReader([](const GeometryProxy& g) {
                                                  return ColorView(Color::clear()).preference<FramesKey>(
                                                      {{"topButton", g.frame("details_scrollview")}});
                                              })),
                                          Text("description")}))
                           .coordinateSpace("details_scrollview")
                           .onPreferenceChange<FramesKey>([visible](const FramesKey::Value& frames) {
                               auto it = frames.find("topButton");
                               if (it == frames.end()) return;
                               visible.set(it->second.origin.y + it->second.size.height < 0);
                           }),
                       *bottomIsVisible ? Button("apply_bottom", [] {}).accessibilityIdentifier("apply_bottom") : Node()});
    }
};

TEST_F(ViewHostTest, PreferencesReportFramesInANamedScrollSpace) {
    show(Node(DetailsScreen{}));
    EXPECT_FALSE(driver.exists("apply_bottom"));
    EXPECT_THAT(driver.screenText(), ::testing::Not(::testing::HasSubstr("Color")));
    driver.scroll("down");
    driver.scroll("down");
    EXPECT_FALSE(driver.exists("apply_bottom")) << "exactly one screen down: the frame's bottom is at 0, not above";
    driver.scroll("down");
    EXPECT_TRUE(driver.exists("apply_bottom"));
    driver.scroll("up");
    EXPECT_FALSE(driver.exists("apply_bottom"));
}

}  // namespace
