// How the screen reads as text for a person at a terminal: a loading list is one line, text is
// never marked disabled, dividers and loading lines read once, a control reads by its own label,
// else its words, else its identifier, an image with nothing to say is left out, a selected
// control says so, and a toggle says its state.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/foundation/Locale.h"
#include "platform/views/Binding.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"
#include "tests/support/ScreenFixture.h"

using ::testing::HasSubstr;
using ::testing::Not;
using namespace views;

namespace {

// Both closures hold their own copy of the shared pointer, so the value lives as long as the
// binding does. Passing the same pointer to two toggles ties them together: a change through one
// shows in the other.
Binding<bool> flag(const std::shared_ptr<bool>& value) {
    return Binding<bool>([value] { return *value; }, [value](bool on) { *value = on; });
}

// The caller adds the redaction, the disabling and the label, so one builder serves the lists with
// and without a label. The row index is its key, which keeps the keys distinct for any row count.
Node loadingList(std::size_t rows) {
    return ScrollView(LazyVStack({ForEach(
        rows, [](std::size_t i) { return std::to_string(i); },
        [](std::size_t) {
            // A row holds the things a loading line must swallow: a control with an identifier, a
            // text and a divider. If a row leaked, "save button" or "---" would turn up in the
            // screen's text.
            return VStack({Button(Image("job_ad_save"), [] {}).accessibilityIdentifier("save_button"),
                           TextVerbatim("Placeholder title"), Divider()});
        })}));
}

// One row of the table: a screen and the strings its text must and must not contain. The screen is
// a function, so its nodes are built only when the loop reaches the rule.
struct Rule {
    const char* name;
    std::function<Node()> screen;
    // Each string is looked for on its own, so the order of two entries is not checked. Where
    // order or adjacency matters, the lines go into one string joined by "\n".
    std::vector<std::string> shown;
    std::vector<std::string> notShown;
};

class ScreenTextRulesTest : public ScreenTest {
protected:
    // The toggle wording is set through a free function, not held by the fixture, so it has to be
    // cleared here or it would reach the tests that follow. TearDown also runs after a failed
    // assertion, which a reset at the end of a test body would not.
    void TearDown() override {
        setToggleStateText(nullptr);
        ScreenTest::TearDown();
    }
};

TEST_F(ScreenTextRulesTest, EachRuleAsAPersonReadsIt) {
    const std::vector<Rule> rules = {
        {"a loading list is one line naming what comes, in its label's words and count",
         [] {
             // The label already holds the count, so "8 8" catches a row count put in front of it.
             // The newline right after the closing bracket in the expected line also rules out a
             // [disabled] mark, although the list is disabled.
             return VStack({TextVerbatim("Jobs"),
                            loadingList(8).disabled(true).redacted(true).accessibilityLabel("8 job offers")});
         },
         {"Jobs\n(loading 8 job offers…)\n"},
         {"*", "[redacted]", "save button", "---", "8 8"}},
        {"a label names even a single row",
         [] { return VStack({loadingList(1).redacted(true).accessibilityLabel("1 job offer")}); },
         {"(loading 1 job offer…)\n"},
         {"*"}},
        {"a loading list without a label counts rows",
         [] { return VStack({loadingList(3).redacted(true)}); },
         {"(loading 3 rows…)\n"},
         {"*"}},
        {"a label on a wrapper names the placeholder and its count",
         [] {
             // The label sits on the scroll view while the redaction sits on the stack inside it,
             // so the name has to carry across that level. Its own "3" stands for the count, and
             // none is added.
             return ScrollView(VStack({TextVerbatim("one"), TextVerbatim("two"), TextVerbatim("three")}).redacted(true))
                 .accessibilityLabel("3 saved offers");
         },
         {"(loading 3 saved offers…)\n"},
         {"*"}},
        {"text in a disabled control is not marked disabled; the control is",
         [] {
             // The text has a tap and is disabled too, which makes it the hard case. Its expected
             // string ends in a newline straight after the words, so a mark behind them would fail
             // it.
             return VStack({TextVerbatim("Read the offer").onTapGesture([] {}).disabled(true),
                            Button(Verbatim{"Apply"}, [] {}).disabled(true)});
         },
         {"Read the offer\n", "(Apply) [disabled]\n"},
         {"Read the offer [disabled]"}},
        {"dividers in a row read once",
         [] {
             // Three dividers between two texts give a single "---" line. The forbidden "---\n---"
             // fails as soon as two of them are printed in a row.
             return VStack({TextVerbatim("About"), Divider(), Divider(), Divider(), TextVerbatim("Company")});
         },
         {"About\n---\nCompany\n"},
         {"---\n---"}},
        {"an image-only button reads its accessibility label first",
         [] {
             // This button has three possible names: its label, its identifier and its image's
             // name. The next two rules take them away one at a time to show the order in which
             // they are used.
             return Button(Image("avatar_uncomplete"), [] {}).accessibilityIdentifier("profile_button").accessibilityLabel(
                 "Profile");
         },
         {"[1] (Profile)\n"},
         {"avatar"}},
        {"without a label, its identifier in words",
         [] { return Button(Image("avatar_uncomplete"), [] {}).accessibilityIdentifier("home_profile_button"); },
         {"[1] (home profile button)\n"},
         {"avatar_uncomplete"}},
        {"without either, its image's name in words",
         [] { return Button(Image("avatar_uncomplete"), [] {}); },
         {"[1] (avatar uncomplete)\n"},
         {"avatar_uncomplete"}},
        {"a control's own label is what it reads, over the words it shows",
         [] {
             // The label brings its own brackets, so the line reads "(Filters (7))". Reading the
             // shown words instead would give "[1] (7)", which is forbidden for that reason.
             return Button(ZStack({Image("lumaform.48"), TextVerbatim("7")}), [] {})
                 .accessibilityIdentifier("filter_button")
                 .accessibilityLabel("Filters (7)");
         },
         {"[1] (Filters (7))\n"},
         {"[1] (7)", "filter button"}},
        {"an image with nothing to say is not printed; a labelled one says its label",
         [] {
             // The two images differ only in the label. The first leaves no line at all, not even
             // an empty one, so the expected text runs straight from the logo to "End".
             return VStack(
                 {Image("lumaform.48"), Image("logo_1").accessibilityLabel("Company logo"), TextVerbatim("End")});
         },
         {"[image Company logo]\nEnd\n"},
         {"lumaform.48", "logo_1"}},
        {"a selected control says so, the trait set on it or on its look",
         [] {
             auto checked = [](const ButtonStyleConfiguration& c) {
                 // The trait goes on the stack that the style returns, not on the button, so it
                 // has to be picked up from inside the button's look.
                 return HStack({c.label, Image("lumaform.24")}).accessibilityAddTraits("isSelected");
             };
             // The first button gets the trait through its style and the third directly. The plain
             // one between them shows that the mark does not spread to a neighbour.
             return VStack({Button(Verbatim{"Internship"}, [] {}).apply(buttonStyle("checked", checked)),
                            Button(Verbatim{"Freelance"}, [] {}),
                            Button(Verbatim{"Graduate"}, [] {}).accessibilityAddTraits("isSelected")});
         },
         {"[1] (Internship) [selected]\n[2] (Freelance)\n[3] (Graduate) [selected]\n"},
         {"lumaform.24"}},
        {"a selected control inside a tappable card does not make the card selected",
         [] {
             // The trait belongs to the inner button, and the card around it is a control of its
             // own. The card takes number 1 and the button, indented by two spaces, number 2, so
             // each line can carry its own mark.
             return VStack({Button(Verbatim{"Inner"}, [] {}).accessibilityAddTraits("isSelected")})
                 .onTapGesture([] {})
                 .accessibilityLabel("Card");
         },
         {"[1] (Card)\n  [2] (Inner) [selected]\n"},
         {"(Card) [selected]"}},
        {"a card that opens on a tap reads as its title, once; a row that is swiped reads as a swipe",
         [] {
             // With both a tap and a drag on it, the card is named by its first text and not by
             // "(swipe)". That text is then left out of the indented lines, which the last
             // forbidden string checks.
             return VStack({TextVerbatim("Nurse, Lyon"), TextVerbatim("Clinique du Parc")}).onTapGesture([] {}).onDrag(
                 [](const DragValue&) {}, [](const DragValue&) {}, 10);
         },
         {"[1] (Nurse, Lyon)\n  Clinique du Parc\n"},
         {"{", "}", "Nurse, Lyon\n  Nurse, Lyon"}},
        {"a button drawn as a card reads as a card that opens on a tap does: its heading, the rest indented",
         [] {
             // The header trait decides the first card's name: "Career fair" is taken although
             // "16" and "DEC" come before it, and those follow indented in their order. The second
             // card has no header, so its first text leads. The third is a plain row of words and
             // stays on one line.
             return VStack({Button(HStack({VStack({TextVerbatim("16"), TextVerbatim("DEC")}),
                                           VStack({TextVerbatim("Career fair").accessibilityAddTraits("isHeader"),
                                                   TextVerbatim("Lyon")})}),
                                   [] {}),
                            Button(VStack({TextVerbatim("Data analyst"), TextVerbatim("Iris Partners")}), [] {}),
                            Button(HStack({Image("lumaform.12"), TextVerbatim("Sort"), TextVerbatim("v")}), [] {})});
         },
         {"[1] (Career fair)\n  16\n  DEC\n  Lyon\n[2] (Data analyst)\n  Iris Partners\n[3] (Sort v)\n"},
         {"16 DEC", "Data analyst Iris", "  Career fair"}},
        {"a sheet's grabber says it is pulled down, with what it holds",
         [] {
             // The closing gesture is applied on top of a drag, and its wording replaces
             // "(swipe)". The content keeps its own lines below, and the button inside still gets
             // a number.
             return VStack({TextVerbatim("Contract type"), Button(Verbatim{"Reset"}, [] {})})
                 .onDrag([](const DragValue&) {}, [](const DragValue&) {})
                 .apply(pullsDownToClose());
         },
         {"[1] (pull down to close)\n  Contract type\n  [2] (Reset)\n"},
         {"(swipe)"}},
        {"a row that is only swiped says so, its content below",
         [] {
             // Unlike a card with a tap, a row that is only dragged does not take its first text
             // as its name. The text stays below as content.
             return VStack({TextVerbatim("Data analyst")}).onDrag([](const DragValue&) {}, [](const DragValue&) {}, 10);
         },
         {"[1] (swipe)\n  Data analyst\n"},
         {"{drag}"}},
        {"an area in a border still shows its number",
         [] {
             // The border is laid over the stack and the tap is put on the result, so the words
             // are two levels below the tap. The disabled button still counts and takes number 2.
             return VStack({TextVerbatim("Where?"),
                            HStack({Image("lumaform.73"), TextVerbatim("Add a city, a region or a country")})
                                .overlay(RoundedRectangle(8).apply(stroke(Color::secondary())))
                                .onTapGesture([] {}),
                            Button(Verbatim{"Confirm"}, [] {}).disabled(true)});
         },
         {"Where?\n[1] (Add a city, a region or a country)\n[2] (Confirm) [disabled]\n"},
         {"{tap}"}},
        {"the background of a form, which only ends the typing, gets no number",
         [] {
             // The tap sits on the container of the whole form. If that counted as a control it
             // would take number 1 and push the field in by two spaces, hence the forbidden "
             // [1]".
             return VStack({TextField(Verbatim{"E-mail address"}, Binding<std::string>::constant("")),
                            Button(Verbatim{"Next"}, [] {})})
                 .onTapGesture([] {})
                 .accessibilityIdentifier("keyboard_dismiss_area");
         },
         {"[1] E-mail address: \"\"\n[2] (Next)\n"},
         {"keyboard", "{tap}", "  [1]"}},
        {"a choice shows its options, the chosen one in <>",
         [] {
             // The binding holds an option's tag, not its position or its words: "1" marks
             // "Applied" in the first picker and "a" marks "Most relevant" in the second.
             return VStack({Picker("", Binding<std::string>::constant("1"), {{"0", "Saved"}, {"1", "Applied"}}),
                            Picker("Sort", Binding<std::string>::constant("a"), {{"a", "Most relevant"}, {"b", "Most recent"}})});
         },
         {"[1] Saved | <Applied>\n[2] Sort: <Most relevant> | Most recent\n"},
         {"[1] : <", "[1] <Saved>"}},
        {"a menu reads as its label and marks the entry in use",
         [] {
             // The "v" after the label comes from the menu itself, as the label is only "Sort".
             // The entries are numbered after the menu and indented under it.
             return Menu(Image("sort_enabled"), {Button(Verbatim{"Most relevant"}, [] {}),
                                                 Button(Verbatim{"Most recent"}, [] {}).accessibilityAddTraits("isSelected")})
                 .accessibilityLabel("Sort");
         },
         {"[1] (Sort v)\n  [2] (Most relevant)\n  [3] (Most recent) [selected]\n"},
         {"sort_enabled", "sort enabled"}},
        {"an image-only toggle reads its identifier and its state",
         [] { return Toggle(Node(), flag(std::make_shared<bool>(false))).accessibilityIdentifier("save_toggle"); },
         {"[1] save toggle: [ ]\n"},
         {"[1] : [ ]"}},
    };
    for (const auto& rule : rules) {
        // Each screen takes the place of the one before, so the numbers in the expected strings
        // start again at 1 for every rule.
        show(rule.screen());
        // The text is read once, so the wanted and the unwanted strings are checked against the
        // same reading.
        const std::string text = driver.screenText();
        // These checks do not stop the test, so one run reports every broken rule, each under its
        // name.
        for (const auto& expected : rule.shown) EXPECT_THAT(text, HasSubstr(expected)) << rule.name;
        for (const auto& unexpected : rule.notShown) EXPECT_THAT(text, Not(HasSubstr(unexpected))) << rule.name;
    }
}

TEST_F(ScreenTextRulesTest, PlaceholdersAreNotNumberedAndControlsAreFoundByTheirNameInWords) {
    // The two buttons have images for looks, so they can only be found through an identifier or a
    // label. The four loading rows hold a save button each: counting those would give six controls
    // instead of two.
    show(VStack({Button(Image("avatar_uncomplete"), [] {}).accessibilityIdentifier("home_profile_button"),
                 Button(Image("lumaform.99"), [] {}).accessibilityIdentifier("settings_button").accessibilityLabel("Settings"),
                 loadingList(4).redacted(true)}));
    EXPECT_EQ(driver.interactiveElements().size(), 2u) << "a placeholder cannot be used: it gets no number";
    EXPECT_EQ(driver.get("home profile button").identifier(), "home_profile_button");
    // A bare number finds the element printed with that number, here the same button as the line
    // above finds by name.
    EXPECT_EQ(driver.get("1").identifier(), "home_profile_button");
    EXPECT_EQ(driver.get("Settings").identifier(), "settings_button");
    EXPECT_EQ(driver.get("settings button").identifier(), "settings_button") << "the identifier in words, though it reads its label";
}

// One naming rule: an exact name (a text inside a card names the card), else the one numbered
// element whose name begins with it, else an error that lists the candidates with their numbers;
// a tap that does nothing says why in words.
TEST_F(ScreenTextRulesTest, ANameIsExactElseTheOneItBeginsElseTheCandidatesAreListed) {
    // Filled by the tap handlers below, which hold a reference to it, so they may only run while
    // this test body does.
    std::vector<std::string> taps;
    // Makes a handler that records a given word. The word is copied into the inner function
    // because the parameter is gone once the outer one returns.
    auto tap = [&taps](std::string what) { return [&taps, what] { taps.push_back(what); }; };
    // A card records its title when tapped, whichever of its texts it was found by. Cards 5 and 15
    // have the same title and so leave the same record.
    auto card = [&](const char* title, const char* company) {
        return VStack({TextVerbatim(title), TextVerbatim(company)}).onTapGesture(tap(title));
    };
    // The trailing numbers follow reading order, and the plain texts "Log in" and "Save" take
    // none. Adding or moving a control shifts the later numbers, and the cases below that quote
    // them, such as [5], 10, 13 and [15], must change with it.
    show(VStack(
        {TextVerbatim("Log in"), Button(TextVerbatim("Privacy policy"), tap("policy")),  // 1
         Button(TextVerbatim("Privacy settings"), tap("settings")),                      // 2
         Button(Image("avatar"), tap("profile")).accessibilityLabel("My profile"),       // 3
         Button(TextVerbatim("My jobs"), tap("jobs")),                                   // 4
         card("Shortlist: Brand management", "Falcon Systems"),                          // 5
         card("Shortlist: Data engineering", "Orbit Partners"),                          // 6
         Button(VStack({TextVerbatim("Complete your profile so employers can offer you shortlists."),
                        TextVerbatim("Complete my profile")}),
                tap("complete")),  // 7
         Button(HStack({VStack({TextVerbatim("Fri"), TextVerbatim("01 Jan")}),
                        VStack({TextVerbatim("Conference: Consulting with Orchidée Conseil"),
                                TextVerbatim("Starts in 15 days")})}),
                tap("event")),  // 8
         Button(HStack({Image("goal"), TextVerbatim("No goal chosen yet")}), tap("goal"))
             .accessibilityLabel("Choose a goal"),  // 9
         TextVerbatim("Save"),
         VStack({TextVerbatim("Graduate Finance")}).onDrag([](const DragValue&) {}, [](const DragValue&) {}),      // 10
         Button(HStack({Image("sort"), TextVerbatim("date")}), tap("date")).accessibilityLabel("Sort by date"),    // 11
         Button(HStack({Image("filters"), TextVerbatim("1")}), tap("filters")).accessibilityLabel("Filters (1)"),  // 12
         // A feed's card inside the row that is swiped: the row 13, the card 14.
         VStack({VStack({TextVerbatim("Data analyst"), TextVerbatim("Iris Analytics"),
                         Label(TextVerbatim("Matches 2 of your criteria"), Image("check"))})
                     .onTapGesture(tap("analyst"))})
             .onDrag([](const DragValue&) {}, [](const DragValue&) {}),
         card("Shortlist: Brand management", "Nova Labs"),      // 15, the same title as 5
         Button(TextVerbatim("Événements"), tap("events"))}));  // 16
    // A null in the second field means the tap must fail, and the third field is then part of the
    // message. For a tap that works, the third field is not looked at.
    struct Case {
        const char* typed;
        const char* tapped;  // what the tap did, or nothing when it fails
        const char* error;   // a part of its error
    };
    // "privacy s" fits only control 2, while "Privacy" begins both 1 and 2 and is refused. "Fri 01
    // Jan Conference" runs across three texts of card 8, joined by spaces. "15 days" and "Systems"
    // start at a later word of a text and still find its card.
    const std::vector<Case> cases = {
        {"Privacy settings", "settings", ""},
        {"privacy s", "settings", ""},
        {"Privacy", nullptr,
         "Several elements on screen are named \"Privacy\": [1] \"Privacy policy\" [2] \"Privacy settings\""},
        {"My", nullptr, "[3] \"My profile\" [4] \"My jobs\""},
        {"Shortlist: ", nullptr, "[5] \"Shortlist: Brand management\" [6] \"Shortlist: Data engineering\""},
        {"Shortlist: Data", "Shortlist: Data engineering", ""},
        {"Falcon Systems", "Shortlist: Brand management", ""},
        {"Complete", "complete", ""},
        {"Fri 01 Jan Conference", "event", ""},
        {"Starts in 15 days", "event", ""},
        {"Consulting", "event", ""},
        {"No goal chosen yet", "goal", ""},
        {"Choose", "goal", ""},
        {"Filters", "filters", ""},
        {"Lo", nullptr, "\"Log in\" is text on the screen: tapping it does nothing"},
        {"Save", nullptr, "\"Save\" is text on the screen: tapping it does nothing"},
        {"10", nullptr, "[10] (swipe) is swiped, not tapped (swipe 10 left or right)"},
        {"Graduate", nullptr, "[10] (swipe) is swiped, not tapped"},
        {"15 days", "event", ""},
        {"Systems", "Shortlist: Brand management", ""},
        {"Partners", "Shortlist: Data engineering", ""},
        {"Nothing like it", nullptr, "Nothing on screen is named \"Nothing like it\""},
        // A text inside a card inside a swiped row: the card, which opens on a tap.
        {"Iris Analytics", "analyst", ""},
        {"Matches 2 of your criteria", "analyst", ""},
        {"Iris", "analyst", ""},
        {"13", nullptr, "[13] (swipe) is swiped, not tapped"},
        // Two that read the same are listed, not the first taken.
        {"Shortlist: Brand management", nullptr,
         "Several elements on screen are named \"Shortlist: Brand management\": [5] \"Shortlist: Brand management\" "
         "[15] \"Shortlist: Brand management\"; name one by its number"},
        {"Nova Labs", "Shortlist: Brand management", ""},
        // Case set aside beyond A to Z, accents kept.
        {"événements", "events", ""},
        // Every text of a card by one rule: what it begins with, whatever the case, as for its title.
        {"iris analytics", "analyst", ""},
        {"falcon systems", "Shortlist: Brand management", ""},
        {"matches 2", "analyst", ""},
        {"starts in", "event", ""},
        {"ÉVÉN", "events", ""},
        {"evenements", nullptr, "Nothing on screen is named"},
    };
    for (const auto& c : cases) {
        // Without this, a tap from an earlier case would still be in the list and break the
        // comparison with a single entry.
        taps.clear();
        try {
            // Finding and tapping share one try block because either may refuse: a name can fit
            // nothing or several things, or fit something that a tap does not work on.
            driver.tap(driver.get(c.typed));
            // This has to be an ASSERT: the next line builds a string from the pointer, which must
            // not be null. It leaves the test at once, so the remaining cases are not run.
            ASSERT_NE(c.tapped, nullptr) << c.typed << ": tapped " << (taps.empty() ? "nothing" : taps.front());
            // The whole list is compared, so a second handler firing, such as that of an enclosing
            // element, would fail the case as well.
            EXPECT_EQ(taps, std::vector<std::string>{c.tapped}) << c.typed;
        } catch (const DriverError& e) {
            // Reached with a word in the second field, this reports a tap that should have worked,
            // along with the driver's message.
            EXPECT_EQ(c.tapped, nullptr) << c.typed << ": " << e.what();
            EXPECT_THAT(std::string(e.what()), HasSubstr(c.error)) << c.typed;
            EXPECT_THAT(std::string(e.what()), Not(HasSubstr("(Text)"))) << "no type name: " << c.typed;
        }
    }
    // Asking whether a name exists is looser than getting it: "Privacy" fits two buttons, so get
    // refuses it, yet exists says yes.
    EXPECT_TRUE(driver.exists("Privacy")) << "something is named so, though not one thing";
    EXPECT_FALSE(driver.exists("Nothing like it"));
    // A swipe named by what the row's card shows moves the row.
    EXPECT_EQ(driver.get("Iris Analytics").name(), "Data analyst");
    // The name finds the inner card, as the line above shows, and the card itself has only a tap.
    // The swipe therefore goes to the row around it, which has the drag.
    EXPECT_NO_THROW(driver.swipe(driver.get("Iris Analytics"), "right"));
    // Card 15 has a tap but neither a drag of its own nor a swiped row around it, so there is
    // nothing for the swipe to move.
    EXPECT_THROW(driver.swipe(driver.get("Nova Labs"), "right"), DriverError) << "a card in no row is not swiped";
}

TEST_F(ScreenTextRulesTest, ASpinnerInTheBarReadsAsLoadingNotAsTheButtonsIdentifier) {
    // The spinner is the button's whole content, leaving the identifier as the only other name.
    // The spinner has to win, or the button would not look busy.
    show(TextVerbatim("Edit experience")
             .toolbar(ToolbarPlacement::trailing,
                      Button(ProgressView(), [] {}).accessibilityIdentifier("done_button_title")));
    // A spinner's line ends in three full stops, while a redacted list ends in the single
    // character "…". The two are not interchangeable in these strings.
    EXPECT_THAT(driver.screenText(), HasSubstr("(loading...)"));
    EXPECT_THAT(driver.screenText(), Not(HasSubstr("done button title")));
}

// The loading lines are the system's words: in French for a French person, folded all the same.
TEST_F(ScreenTextRulesTest, LoadingLinesReadInThePersonsLanguage) {
    // The override is set on the class and not on this screen, so it lasts until it is cleared
    // below.
    foundation::Locale::setPreferredLanguagesOverride(std::vector<std::string>{"fr-FR", "en"});
    // The two unlabelled lists of three rows follow each other and give the same line, which is
    // expected only once. The redacted stack that is no list reads without a count, and the button
    // with a spinner is the only child with a number.
    show(VStack({loadingList(8).redacted(true).accessibilityLabel("8 offres d'emploi"), loadingList(3).redacted(true),
                 loadingList(3).redacted(true), VStack({TextVerbatim("x")}).redacted(true), ProgressView(),
                 Button(ProgressView(), [] {})}));
    // Read while French is still in force. The override is then cleared before the checks, so that
    // later tests start from the usual languages.
    const std::string text = driver.screenText();
    foundation::Locale::setPreferredLanguagesOverride(std::nullopt);
    EXPECT_THAT(text, HasSubstr("(chargement de 8 offres d'emploi…)\n(chargement de 3 lignes…)\n(chargement…)\n"
                                "(chargement...)\n[1] (chargement...)\n"));
    EXPECT_THAT(text, Not(HasSubstr("loading")));
}

TEST_F(ScreenTextRulesTest, AProgramWordsItsTogglesStates) {
    // Both toggles are bound to this one value, so switching the first also turns "Alerts" from [
    // ] to [x] further down.
    auto saved = std::make_shared<bool>(false);
    // The function is asked about a toggle and its state. Returning nothing leaves the usual box,
    // which is why "Alerts" keeps "[ ]" while the other toggle reads in words.
    setToggleStateText([](const Element& toggle, bool isOn) -> std::optional<std::string> {
        if (toggle.identifier() != "save_toggle") return std::nullopt;
        return std::string(isOn ? "saved" : "not saved");
    });
    show(VStack({Toggle(Node(), flag(saved)).accessibilityIdentifier("save_toggle"),
                 Toggle(TextVerbatim("Alerts"), flag(saved)).accessibilityIdentifier("alerts_toggle")}));
    EXPECT_THAT(driver.screenText(), HasSubstr("[1] save toggle: not saved\n[2] Alerts: [ ]\n"));
    // Found by the state it reads, as a script waits for it: whole words of it, from their start.
    EXPECT_EQ(driver.get("not saved").identifier(), "save_toggle");
    // The typed words may run from the end of the name into the state: this is the tail of "save
    // toggle: not saved", starting at a whole word.
    EXPECT_EQ(driver.get("toggle: not saved").identifier(), "save_toggle");
    // "saved" is the second word of the state. Were it enough, a script waiting for "saved" would
    // go on before anything had been saved.
    EXPECT_FALSE(driver.exists("saved")) << "\"saved\" is not what \"not saved\" says";
    // The toggle writes through its binding into the shared value, and the screen text read next
    // already shows the new state of both.
    driver.toggle(driver.get("save toggle"));
    EXPECT_THAT(driver.screenText(), HasSubstr("[1] save toggle: saved\n[2] Alerts: [x]\n"));
    // Names follow the state now shown: "saved" finds the toggle after the switch, and "not saved"
    // no longer finds anything.
    EXPECT_EQ(driver.get("saved").identifier(), "save_toggle");
    EXPECT_FALSE(driver.exists("not saved"));
}

}  // namespace
