/*
 * Sample screens and two view models for tests to drive. Values live in State members or in an
 * observable model; body builds the tree from them, and closures in that tree write back through
 * captured handles, which leads to another render. What cannot be read off the screen, such as a
 * view appearing, a sheet closing or a drag ending, is pushed to an Events log that the test
 * shares with the screen. A screen with an events member needs it set before it is shown, since
 * the callbacks write through the pointer unchecked.
 */
#pragma once
// Small screens that exercise the view layer the way the app's screens do.
#include <memory>
#include <string>
#include <vector>

#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"
#include "platform/views/State.h"

namespace samples {

using namespace views;
using Events = std::shared_ptr<std::vector<std::string>>;
// Copying a screen copies the pointer and not the list, so its copies write to the one log that
// the test reads.
inline Events makeEvents() { return std::make_shared<std::vector<std::string>>(); }

// A sign-up form: two fields, a toggle and a button enabled only when the form is valid.
class FormViewModel : public reactive::ObservableObject {
public:
    reactive::Published<std::string> email{*this, ""};
    reactive::Published<std::string> password{*this, ""};
    reactive::Published<bool> acceptsTerms{*this, false};
    reactive::Published<bool> isSaving{*this, false};
    int saves = 0;
    int commits = 0;
    std::vector<bool> editing;

    // Needs an "@" in the email, a password of six characters or more, and accepted terms: "a@b"
    // with "secret" and the toggle on passes, while "secre" does not.
    bool canSave() const {
        return email.get().find('@') != std::string::npos && password.get().size() >= 6 && acceptsTerms.get();
    }
    void save() {
        ++saves;
        isSaving = true;
    }
};

struct FormScreen {
    ObservedObject<FormViewModel> model;
    // canSave() is worked out while the tree is built, so the button shows the answer of the last
    // render. It follows the fields because a change to a Published value makes the form render
    // again.
    Node body() const {
        auto m = model.get();
        return VStack(Alignment::leading, 8,
                      {Text("form_title").font(Font{"headingBig", 3, 28}).padding(Edge::leading, 16),
                       TextField("email_placeholder", bind(m, &FormViewModel::email),
                                 [m](bool editing) { m->editing.push_back(editing); }, [m] { ++m->commits; })
                           .accessibilityIdentifier("email_field"),
                       SecureField("password_placeholder", bind(m, &FormViewModel::password))
                           .accessibilityIdentifier("password_field"),
                       Toggle("terms_toggle", bind(m, &FormViewModel::acceptsTerms)).accessibilityIdentifier("terms_toggle"),
                       Button("save_button_title", [m] { m->save(); })
                           .disabled(!m->canSave())
                           .accessibilityIdentifier("save_button"),
                       m->isSaving.get() ? ProgressView() : Node()})
            .navigationTitle("form_navigation_title");
    }
};

// A counter whose state must survive its parent's renders.
struct Counter {
    std::string caption;
    // Only a starting value. The parent builds a new Counter with 0 on each of its renders, so the
    // count lasts only if the view layer keeps the state for this place in the tree.
    State<int> count{0};
    Events events;
    Node body() const {
        auto c = count;
        return VStack({TextVerbatim(caption + " " + std::to_string(*count)).accessibilityIdentifier("count_text"),
                       Button("increment", [c] { c.set(*c + 1); }).accessibilityIdentifier("increment")})
            .onAppear([e = events] { e->push_back("counter appear"); })
            .onDisappear([e = events] { e->push_back("counter disappear"); });
    }
};

struct CounterParent {
    State<bool> showCounter{true};
    // Raised by the rename button, not by rendering. A tap turns the child's caption from "Taps#0"
    // to "Taps#1" while its own count should stay as it was.
    State<int> renders{0};
    Events events;
    // Turning the toggle off puts an empty Node in the counter's place, which takes the counter
    // off the screen and so leads to its disappear entry in the log.
    Node body() const {
        return VStack({Toggle("show_counter", showCounter.binding()).accessibilityIdentifier("show_toggle"),
                       Button("rename", [r = renders] { r.set(*r + 1); }).accessibilityIdentifier("rename"),
                       *showCounter ? Node(Counter{"Taps#" + std::to_string(*renders), 0, events}) : Node()});
    }
};

// A feed that loads the next page when its last row appears.
class FeedModel : public reactive::ObservableObject {
public:
    reactive::Published<std::vector<std::string>> items{*this, page(0)};
    int pagesLoaded = 1;
    int refreshes = 0;
    // Page 2 holds "job 30" to "job 44". Numbers do not repeat between pages, which matters
    // because the feed uses the text as the row's identity.
    static std::vector<std::string> page(int index) {
        std::vector<std::string> out;
        for (int i = 0; i < 15; ++i) out.push_back("job " + std::to_string(index * 15 + i));
        return out;
    }
    // With one page loaded, this appends page(1) and the counter becomes 2, so items keeps 15 rows
    // for each page counted. The list is extended as a copy and assigned once, so observers see
    // one change.
    void loadNextPage() {
        auto all = items.get();
        auto next = page(pagesLoaded++);
        all.insert(all.end(), next.begin(), next.end());
        items = all;
    }
    // The counter and the rows must go back together: with the old count, the next load would
    // leave a gap after "job 14".
    void refresh() {
        ++refreshes;
        pagesLoaded = 1;
        items = page(0);
    }
};

struct FeedScreen {
    ObservedObject<FeedModel> model;
    Events events;
    Node body() const {
        auto m = model.get();
        auto items = m->items.get();
        // Fixed for this render and captured by the rows. With one page it is "job 14"; when that
        // row appears page 1 is loaded, and the next render makes "job 29" the last row.
        std::string last = items.empty() ? "" : items.back();
        return List({ForEach(items, [](const std::string& s) { return s; },
                             [m, last, e = events](const std::string& item) {
                                 return TextVerbatim(item).onAppear([m, last, item, e] {
                                     e->push_back("appear " + item);
                                     if (item == last) m->loadNextPage();
                                 });
                             })})
            .refreshable([m] { m->refresh(); })
            .accessibilityIdentifier("feed_list");
    }
};

// A sheet and an alert driven by flags.
struct SheetContent {
    Environment<PresentationMode> presentation{&EnvironmentValues::presentationMode};
    Node body() const {
        // The mode comes from the environment of the sheet around this view, so the button can
        // close the sheet without knowing the flag that opened it.
        auto mode = *presentation;
        return VStack({Text("sheet_title"), Button("close_sheet", [mode] { mode.dismiss(); }).accessibilityIdentifier("close")});
    }
};

struct ShelfScreen {
    State<bool> showSheet{false};
    State<bool> confirmDelete{false};
    Events events;
    Node body() const {
        auto sheet = showSheet;
        auto confirm = confirmDelete;
        auto e = events;
        return VStack({Button("open_sheet", [sheet] { sheet.set(true); }).accessibilityIdentifier("open_sheet"),
                       Button("delete", [confirm] { confirm.set(true); }).accessibilityIdentifier("delete")})
            .sheet(showSheet.binding(), [] { return Node(SheetContent{}); }, [e] { e->push_back("sheet dismissed"); })
            .alert(confirmDelete.binding(),
                   AlertContent{"delete_title",
                                "delete_message",
                                {AlertButton::destructive("delete_confirm", [e] { e->push_back("deleted"); }),
                                 AlertButton::cancel("cancel", [e] { e->push_back("kept"); })}});
    }
};

// A card decided by dragging it far enough sideways.
struct SwipeCard {
    State<double> offset{0};
    Events events;
    Node body() const {
        auto o = offset;
        auto e = events;
        return VStack({TextVerbatim("Backend engineer")})
            .offset(*offset, 0)
            .onDrag([o](const DragValue& v) { o.set(v.translation.width); },
                    [o, e](const DragValue& v) {
                        // The limits are exclusive: a drag of 101 saves and one of -101 dismisses,
                        // while exactly 100 or -100 sends the card back.
                        if (v.translation.width > 100) e->push_back("saved");
                        else if (v.translation.width < -100) e->push_back("dismissed");
                        else e->push_back("back to centre");
                        // Runs after all three outcomes, so the card returns to the centre even
                        // when it was decided; only the log tells the outcomes apart.
                        o.set(0);
                    })
            .accessibilityIdentifier("job_card");
    }
};

// A first-run flow shown in a sheet: its own navigation view with a title, a Skip button in the
// toolbar that closes the sheet, and a link to a second page.
struct WelcomeFlow {
    Environment<PresentationMode> presentation{&EnvironmentValues::presentationMode};
    Events events;
    Node body() const {
        // Read here, outside the NavigationView built below, so Skip closes the sheet that holds
        // the whole flow and not a page within it.
        auto mode = *presentation;
        auto e = events;
        return NavigationView(
            VStack({Text("welcome_body"),
                    NavigationLink(Text("welcome_next"), [] { return Text("second_page").navigationTitle("Details"); })
                        .accessibilityIdentifier("next_link")})
                .navigationTitle("Welcome")
                .toolbar(ToolbarPlacement::trailing, Button("Skip", [mode, e] {
                                                         // Logged before the dismissal, so "skipped" stands
                                                         // ahead of the host's "welcome closed".
                                                         e->push_back("skipped");
                                                         mode.dismiss();
                                                     }).accessibilityIdentifier("skip_button")));
    }
};

struct WelcomeHost {
    State<bool> showWelcome{false};
    Events events;
    Node body() const {
        auto show = showWelcome;
        auto e = events;
        return VStack({Button("start", [show] { show.set(true); }).accessibilityIdentifier("start")})
            .sheet(showWelcome.binding(),
                   [e] {
                       WelcomeFlow flow;
                       flow.events = e;
                       return Node(flow);
                   },
                   [e] { e->push_back("welcome closed"); });
    }
};

// A bottom sheet written as a stateful modifier: a backdrop that closes it when tapped, the
// sheet's content, and a count of how often it was opened, kept by the modifier itself.
struct BottomSheetModifier {
    Binding<bool> isPresented;
    Node sheet;
    State<int> opens{0};
    // The content is the view this modifier was applied to. It stays in the tree whether the sheet
    // is open or not; only the sheet and its backdrop come and go.
    Node body(const Node& content) const {
        auto presented = isPresented;
        auto count = opens;
        bool open = isPresented.get();
        // The sheet is listed before its backdrop but lies above it.
        return ZStack({content,
                       open ? VStack({sheet, TextVerbatim("opened " + std::to_string(*opens))}).zIndex(3) : Node(),
                       open ? ColorView(Color::black().opacity(0.4))
                                  .onTapGesture([presented] { presented.set(false); })
                                  .accessibilityLabel("backdrop")
                                  .zIndex(2)
                            : Node()})
            .onChange(open ? "open" : "closed", [count, open] {
                // The callback runs when the key changes either way, and open tells the two apart:
                // opening adds one, closing adds nothing. The first opening therefore ends up
                // reading "opened 1".
                if (open) count.set(*count + 1);
            });
    }
};

struct BottomSheetScreen {
    State<bool> showSheet{false};
    // Changing this renders the screen again, and the modifier is then built anew with 0 opens,
    // which shows whether its own count survives.
    State<int> renamed{0};
    Events events;
    Node body() const {
        auto show = showSheet;
        auto e = events;
        auto r = renamed;
        return VStack({Button("open_sheet", [show] { show.set(true); }).accessibilityIdentifier("open"),
                       Button("behind", [e] { e->push_back("behind tapped"); }).accessibilityIdentifier("behind"),
                       Button("rename", [r] { r.set(*r + 1); }).accessibilityIdentifier("rename"),
                       TextVerbatim("renamed " + std::to_string(*renamed))})
            .apply(modifier(BottomSheetModifier{showSheet.binding(),
                                                Button("confirm", [e, show] {
                                                    // Confirming clears the same flag as a tap on the
                                                    // backdrop, but only this way leaves an entry in the
                                                    // log.
                                                    e->push_back("confirmed");
                                                    show.set(false);
                                                }).accessibilityIdentifier("confirm"),
                                                0}));
    }
};

// A handle dragged with a gesture state that follows the finger and springs back.
struct DragHandle {
    GestureState<double> dragOffset{0};
    Events events;
    Node body() const {
        auto e = events;
        // Written on each call of body, so the log lists the offsets that the renders saw. A
        // finger moved 30 down gives "offset 30", and the return to 0 after the drag shows as a
        // later entry.
        e->push_back("offset " + formatNumber(*dragOffset));
        return TextVerbatim("handle")
            .offset(0, *dragOffset)
            .apply(gesture(DragGesture{20, nullptr, nullptr, {}, {}}
                               .updating<double>(dragOffset, [](const DragValue& v, double& state) { state = v.translation.height; })
                               .onEnded([e](const DragValue& v) { e->push_back("ended at " + formatNumber(v.translation.height)); })))
            .accessibilityIdentifier("handle");
    }
};

// A field of one screen and a counter of another, to see which re-renders.
struct Typist {
    State<std::string> text{""};
    Node body() const {
        return VStack({TextField(Verbatim{"Type here"}, text.binding()).accessibilityIdentifier("typing_field"),
                       TextVerbatim("typed " + *text)});
    }
};

struct Bystander {
    State<int> taps{0};
    Events events;
    // The change callback is keyed on this view's own taps, so a render that leaves them alone
    // logs nothing. An appear or disappear entry while another screen is being typed in would mean
    // this one was rebuilt.
    Node body() const {
        auto t = taps;
        return VStack({Button("tap_me", [t] { t.set(*t + 1); }).accessibilityIdentifier("tap_me")})
            .onChange(std::to_string(*taps), [e = events] { e->push_back("bystander changed"); })
            .onAppear([e = events] { e->push_back("bystander appear"); })
            .onDisappear([e = events] { e->push_back("bystander disappear"); });
    }
};

}  // namespace samples
