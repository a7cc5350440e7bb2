// The controls the system draws itself read in the person's language, whatever the app's tables
// say, and a person finds them by the text they show.
#include <gmock/gmock.h>

#include "platform/foundation/Locale.h"
#include "platform/ui/SystemControllers.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UITextField.h"
#include "platform/views/Primitives.h"
#include "platform/views/State.h"
#include "tests/support/ScreenFixture.h"

using ::testing::HasSubstr;
using ::testing::Not;
using namespace views;

namespace {

// Runs each test under a language list of its own. The override that speak sets is static state of
// Locale and not of the fixture, so it outlives a test unless it is cleared.
class SystemTextsTest : public ScreenTest {
protected:
    void speak(const std::vector<std::string>& languages) { foundation::Locale::setPreferredLanguagesOverride(languages); }
    void TearDown() override {
        // An empty optional lifts the override; without this the last language of one test would
        // still hold in the next test of the same process.
        foundation::Locale::setPreferredLanguagesOverride(std::nullopt);
        ScreenTest::TearDown();
    }
};

// Tells a Cancel button that works from one that is merely drawn: the count rises through the
// search bar's delegate call and in no other way.
struct CancelCounter : ui::UISearchBarDelegate {
    int cancels = 0;
    void searchBarCancelButtonClicked(ui::UISearchBar&) override { ++cancels; }
};

// A pushed screen of plain views: a search bar showing its Cancel button, and a bar's Done.
struct SearchBarScreen : ui::UIViewController {
    std::shared_ptr<ui::UISearchBar> bar = ui::UISearchBar::make();
    std::shared_ptr<CancelCounter> counter = std::make_shared<CancelCounter>();
    int dones = 0;
    void viewDidLoad() override {
        bar->delegate = counter;
        bar->setShowsCancelButton(true);
        view()->addSubview(bar);
        // The action captures the bare this. That holds because the button belongs to this
        // screen's own navigation item, and the test keeps the screen in a shared pointer until
        // its last check.
        navigationItem().setRightBarButtonItem(
            ui::UIBarButtonItem::system(ui::UIBarButtonItem::SystemItem::done, [this] { ++dones; }));
    }
};

// Each row is a fresh pass: set the languages, show the home screen, push a screen with a bar
// button and a search bar, compare the printed text, then operate the controls by the words of the
// same row. A label drawn in one language but looked up in another therefore fails at the tap.
TEST_F(SystemTextsTest, BarControlsReadInTheFirstLanguageTheSystemSpeaksAndAreTappedByWhatTheyShow) {
    struct Case {
        std::vector<std::string> languages;
        const char* back;
        const char* done;
        const char* cancel;
        const char* search;
    };
    // The first entry that has a translation wins, whatever follows it: the de-DE row reads German
    // although French and English come after. Japanese has no words here, so ja-JP passes the
    // choice on to Polish, and ja-JP alone ends in English. The fil row is read as fi and gives
    // Finnish; in the last but one row FR is skipped and sv_SE gives Swedish.
    const Case cases[] = {
        {{"en"}, "Back", "Done", "Cancel", "Search"},
        {{"fr-FR"}, "Retour", "OK", "Annuler", "Rechercher"},
        {{"fr-CA", "en"}, "Retour", "OK", "Annuler", "Rechercher"},
        {{"en-GB", "fr-FR"}, "Back", "Done", "Cancel", "Search"},
        {{"de-DE", "fr-FR", "en"}, "Zurück", "Fertig", "Abbrechen", "Suchen"},
        {{"ja-JP", "pl-PL"}, "Wróć", "Gotowe", "Anuluj", "Szukaj"},
        {{"zh-Hans-CN", "ca-ES"}, "Enrere", "Fet", "Cancel·la", "Cerca"},
        // Only the first two characters are read, as the app reads them; a capital matches nothing.
        {{"fil"}, "Takaisin", "Valmis", "Kumoa", "Etsi"},
        {{"FR", "sv_SE"}, "Tillbaka", "Klar", "Avbryt", "Sök"},
        {{"ja-JP"}, "Back", "Done", "Cancel", "Search"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.languages.front() + " first");
        speak(c.languages);
        auto screen = std::make_shared<SearchBarScreen>();
        show(TextVerbatim("Home"));
        nav->pushViewController(screen, false);
        driver.settle();

        // Taken once, before any tap changes the screen. The numbers follow reading order: the
        // navigation bar's back and right buttons are 1 and 2, then the search field is 3 and its
        // Cancel button 4.
        const std::string text = driver.screenText();
        EXPECT_THAT(text, HasSubstr(std::string("[1] < ") + c.back + "   [2] (" + c.done + ")\n")) << text;
        EXPECT_THAT(text, HasSubstr(std::string("[3] ") + c.search + ": \"\"\n[4] (" + c.cancel + ")\n")) << text;

        // Done and Cancel are tapped before Back, since Back pops the screen that holds them. The
        // counts stay at 1 in every pass because each pass makes a new screen.
        driver.tap(driver.get(c.done));
        driver.tap(driver.get(c.cancel));
        EXPECT_EQ(screen->dones, 1);
        EXPECT_EQ(screen->counter->cancels, 1);
        driver.tap(driver.get(c.back));
        // The push made two controllers; one left means that the back button, found by its
        // translated word, really popped the screen.
        EXPECT_EQ(nav->viewControllers().size(), 1u);
    }
}

TEST_F(SystemTextsTest, SystemSheetsAndAnAlertsOwnButtonsReadInThePersonsLanguage) {
    struct Case {
        std::vector<std::string> languages;
        const char* close;
        const char* done;
        const char* cancel;
        const char* send;
        const char* to;
        const char* subject;
        const char* ok;
    };
    const Case cases[] = {
        {{"en"}, "Close", "Done", "Cancel", "Send", "To:", "Subject:", "OK"},
        {{"fr-FR"}, "Fermer", "OK", "Annuler", "Envoyer", "À :", "Objet :", "OK"},
        {{"de-AT"}, "Schließen", "Fertig", "Abbrechen", "Senden", "An:", "Betreff:", "OK"},
        {{"pl-PL"}, "Zamknij", "Gotowe", "Anuluj", "Wyślij", "Do:", "Temat:", "OK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.languages.front());
        speak(c.languages);
        auto home = show(TextVerbatim("Home"));
        // Reads the screen anew at every call, so it has to be called before the tap that closes
        // the sheet in question.
        auto expectButtons = [&](const std::string& line) {
            const std::string text = driver.screenText();
            EXPECT_THAT(text, HasSubstr(line)) << text;
        };

        // Starts as true so that the check below passes only if the handler ran and was told
        // false.
        bool shareCompleted = true;
        auto share = std::make_shared<ui::UIActivityViewController>(std::vector<std::any>{std::string("offer")});
        share->completionWithItemsHandler = [&](std::optional<std::string>, bool completed) { shareCompleted = completed; };
        home->present(share, false);
        driver.settle();
        expectButtons(std::string("[1] (") + c.close + ")  [2] (copy)");
        driver.tap(driver.get(c.close));
        EXPECT_FALSE(shareCompleted) << "closing shares nothing";

        auto browser = std::make_shared<ui::SFSafariViewController>(*foundation::URL::fromString("https://example.org/"));
        home->present(browser, false);
        driver.settle();
        expectButtons(std::string("[1] (") + c.done + ")");
        driver.tap(driver.get(c.done));
        driver.settle();
        EXPECT_FALSE(home->presentedViewController());

        struct MailDelegate : ui::MFMailComposeViewControllerDelegate {
            // Stays empty until the delegate is called, so a Send button that did nothing would
            // fail the comparison with sent.
            std::optional<ui::MFMailComposeResult> result;
            void mailComposeControllerDidFinish(ui::MFMailComposeViewController& mail, ui::MFMailComposeResult r,
                                                const std::optional<std::string>&) override {
                result = r;
                // In MessageUI it is the delegate, not the composer, that closes the sheet.
                mail.dismiss(false);
            }
        };
        auto mailDelegate = std::make_shared<MailDelegate>();
        auto mail = std::make_shared<ui::MFMailComposeViewController>();
        mail->mailComposeDelegate = mailDelegate;
        mail->setToRecipients({"jobs@example.org"});
        mail->setSubject("CV");
        home->present(mail, false);
        driver.settle();
        expectButtons(std::string(c.to) + " jobs@example.org\n" + c.subject + " CV\n");
        expectButtons(std::string("[1] (") + c.cancel + ")  [2] (" + c.send + ")");
        driver.tap(driver.get(c.send));
        EXPECT_EQ(mailDelegate->result, ui::MFMailComposeResult::sent);

        State<bool> shown{true};
        show(TextVerbatim("Home").alert(shown.binding(), AlertContent{"Saved", "", {}, true}));
        expectButtons(std::string("[1] (") + c.ok + ")");
        driver.answerAlert(c.ok);
        // Raised again so that the second alert is up whatever the first answer left in the state.
        // Its cancel button is made without a title, which leaves the word to the system, just as
        // the empty button list did for OK.
        shown.set(true);
        show(TextVerbatim("Home").alert(shown.binding(), AlertContent{"Leave?", "", {AlertButton::cancel()}, true}));
        expectButtons(std::string("[1] (") + c.cancel + ")");
        driver.answerAlert(c.cancel);
        EXPECT_THAT(driver.screenText(), Not(HasSubstr("=== alert")));
    }
}

// Placeholder rows read as one loading line in every language, however the language words it: a
// second list still loading below the first folds into it, as it does in English.
TEST_F(SystemTextsTest, LoadingLinesReadInThePersonsLanguageAndFoldWhenRepeated) {
    const auto rows = [] {
        return ScrollView(LazyVStack({ForEach(
                   3, [](std::size_t i) { return std::to_string(i); },
                   [](std::size_t) { return VStack({TextVerbatim("Placeholder title")}); })}))
            .redacted(true);
    };
    struct Case {
        const char* language;
        const char* line;
    };
    const Case cases[] = {
        {"en", "(loading 3 rows…)"},           {"fr", "(chargement de 3 lignes…)"},
        {"de", "(wird geladen: 3 Zeilen…)"},   {"pl", "(wczytywanie wierszy: 3…)"},
        {"fi", "(ladataan rivejä: 3…)"},       {"pt-PT", "(a carregar 3 linhas…)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        speak({c.language});
        show(VStack({TextVerbatim("Jobs"), rows(), rows()}));
        // Equality and not a substring: two lists of three rows must give a single line that says
        // 3, neither the line twice nor a sum of 6.
        EXPECT_EQ(driver.screenText(), std::string("Jobs\n") + c.line + "\n");
    }
}

// A pager reads which page shows in the person's language, as the system reads its dots out.
TEST_F(SystemTextsTest, APagerSaysItsPageInThePersonsLanguage) {
    struct Pages {
        // The details tag belongs to the second of three pages, which gives the 2 and the 3 in
        // every expected line.
        State<std::string> page{"details"};
        Node body() const {
            return TabView(page.binding(), {TextVerbatim("Intro").tag("intro"), TextVerbatim("Details").tag("details"),
                                            TextVerbatim("End").tag("end")});
        }
    };
    struct Case {
        const char* language;
        const char* line;
    };
    const Case cases[] = {
        {"de-DE", "(Seite 2 von 3)"}, {"pl-PL", "(strona 2 z 3)"}, {"es", "(página 2 de 3)"}, {"en", "(page 2 of 3)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        speak({c.language});
        show(Node(Pages{}));
        EXPECT_THAT(driver.screenText(), HasSubstr(std::string(c.line) + "\nDetails\n"));
    }
}

// A progress bar reads how far it has come in the person's language, its percent as she writes it.
TEST_F(SystemTextsTest, AProgressBarSaysHowFarItCameInThePersonsLanguage) {
    struct Case {
        const char* language;
        const char* line;
    };
    // 0.25 is printed as 25 in every row. What differs is the word and the spacing, with a space
    // before the percent sign in German and French and none in Polish and English.
    const Case cases[] = {{"de-DE", "(Fortschritt: 25 %)"}, {"pl-PL", "(postęp: 25%)"}, {"fr-FR", "(progression : 25 %)"},
                          {"en", "(progress 25%)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        speak({c.language});
        show(VStack({ProgressView(0.25)}));
        EXPECT_THAT(driver.screenText(), HasSubstr(c.line));
    }
}

// A step bar in a navigation item's title view: its caption, then its bar.
struct SteppedScreen : ui::UIViewController {
    void viewDidLoad() override {
        // Set in order to be displaced: the test checks that this title is not printed once a
        // title view is there.
        navigationItem().title = "Criteria";
        auto bar = std::make_shared<ui::UIView>();
        auto caption = std::make_shared<ui::UILabel>();
        caption->text = "Step 2 of 4";
        bar->addSubview(caption);
        auto progress = std::make_shared<ui::UIProgressView>(ui::UIProgressView::Style::bar);
        progress->setProgress(0.5);
        bar->addSubview(progress);
        navigationItem().titleView = bar;
    }
};

// What a title view shows is read in the title's place, its bar in the person's language, and is
// found as the screen's other texts are.
TEST_F(SystemTextsTest, ATitleViewReadsInTheTitlesPlaceItsBarInThePersonsLanguage) {
    struct Case {
        const char* language;
        const char* title;
    };
    // The caption is the app's own text and stays as written; the progress part, 50 from 0.5, is
    // what follows the language.
    const Case cases[] = {{"en", "== Step 2 of 4  (progress 50%) ==\n"}, {"de-DE", "== Step 2 of 4  (Fortschritt: 50 %) ==\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        speak({c.language});
        show(TextVerbatim("Home"));
        nav->pushViewController(std::make_shared<SteppedScreen>(), false);
        driver.settle();
        const std::string text = driver.screenText();
        EXPECT_THAT(text, HasSubstr(c.title)) << text;
        EXPECT_THAT(text, Not(HasSubstr("Criteria"))) << text;
        EXPECT_TRUE(driver.exists("Step 2 of 4")) << text;
    }
}

// A document picker names the types it takes as a person names them, in her language.
TEST_F(SystemTextsTest, APickerNamesItsTypesInThePersonsLanguage) {
    const std::pair<const char*, const char*> cases[] = {
        {"en", "Types: PDF document (.pdf)\n"}, {"fr-FR", "Types: document PDF (.pdf)\n"}, {"fi-FI", "Types: PDF-dokumentti (.pdf)\n"}};
    for (const auto& [language, types] : cases) {
        SCOPED_TRACE(language);
        speak({language});
        show(TextVerbatim("Home"));
        nav->present(std::make_shared<ui::UIDocumentPickerViewController>(std::vector<std::string>{"com.adobe.pdf"}, true), false);
        driver.settle();
        EXPECT_THAT(driver.screenText(), HasSubstr(types));
        // The identifier given to the picker must not leak into what a person reads.
        EXPECT_THAT(driver.screenText(), Not(HasSubstr("com.adobe.pdf")));
    }
}

}  // namespace
