// The spoken languages: the level list, the language search, the add-or-edit rules against the
// local platform server, the cards, and the languages flow.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/criteria/AddLanguageView.h"
#include "app/criteria/CriteriaSupport.h"
#include "app/criteria/CriteriaFlows.h"
#include "app/criteria/LanguageLevelsView.h"
#include "app/criteria/SearchLanguageView.h"
#include "app/core/WritesOnTheirWay.h"
#include "platform/http/Request.h"
#include "platform/lumaform/HostingScreenController.h"
#include "platform/ui/Keyboard.h"
#include "tests/app/criteria/CriteriaTestSupport.h"
#include "tests/support/HeldAnswer.h"

using kestrova::SpeakLanguage;
using Level = kestrova::SpeakLanguage::Level;
using nlohmann::json;

namespace {

// Fixture for the language tests. Set-up goes straight through the service and the request log is
// emptied afterwards, so what a test later finds in the log comes from the code under test. Bodies
// are compared as parsed JSON, with wire building the expected side.
class LanguagesTest : public criteriatest::CriteriaTest {
protected:
    // The demo student speaks fr (native or bilingual), en (full professional), es (limited working).
    void resetLanguages(const std::vector<SpeakLanguage>& languages) {
        // Going through the service skips the add screen, its duplicate check and its tracking.
        // The call is awaited on the test's main queue, so the server holds the list before
        // anything else runs.
        const auto profile = testsupport::awaitOnMainQueue(env().services->userProfile.setLanguages(languages), mainQueue);
        // A fatal assertion in a helper returns from the helper alone. The test that called it
        // carries on, with the session and the logs left as they were.
        ASSERT_TRUE(profile.has_value());
        // The session takes the profile the server answered with, so server and session start from
        // the same list.
        publish(*profile);
        // Cleared last, because the set-up call is itself a SetLanguages request. Left in the log,
        // it would be the first body and throw off every count of one.
        platform.server().clearRequestLog();
        tracking->clear();
    }
    // The expected "languages" array of a SetLanguages body. JSON arrays compare in order, so a
    // test using this checks the position of each language as well as its content.
    json wire(const std::vector<SpeakLanguage>& languages) {
        json list = json::array();
        // The level travels as the enum's number written as a string. The quotes matter: in
        // nlohmann's JSON a string "3" and a number 3 are not equal, so dropping std::to_string
        // would fail every comparison.
        for (const auto& l : languages) list.push_back({{"code", l.code}, {"level", std::to_string(static_cast<int>(l.level))}});
        return list;
    }
};

// Types into the language search sheet on top, as its search bar would.
void typeInLanguageSearch(views::Driver& driver, const std::string& text) {
    // Looked up by kind, since the bar is found without relying on its text. The search sheet must
    // already be up; without a bar the assertion ends this helper but not the calling test.
    auto bar = driver.findKind("UISearchBar");
    ASSERT_FALSE(bar.empty());
    driver.type(bar[0], text);
}

// Counts how often a flow says it has ended, so a test can tell "not yet" from "once" and from
// "twice".
class LanguagesFlowDelegate {
public:
    void languagesCoordinatorDidFinish(kestrova::LanguagesCoordinator&) { ++finished; }
    int finished = 0;
};

// The demo student's list in its stored order. Tests pick entries by index, kDemo[1] being
// English, and expected bodies are built from these entries, so reordering it changes what they
// expect.
const std::vector<SpeakLanguage> kDemo{{"fr", Level::nativeOrBilingual}, {"en", Level::fullProfessional}, {"es", Level::limitedWorking}};

}  // namespace

TEST_F(LanguagesTest, TheLevelListMarksTheLastTapAndPublishesEveryTap) {
    // Built without a level, so no row starts out marked.
    kestrova::LanguageLevelsViewModel levels(std::nullopt);
    std::vector<Level> published;
    auto watch = levels.didSelectLevel.sink([&](Level level) { published.push_back(level); });
    // The shared_ptr has a deleter that does nothing, because the model lives on the stack. The
    // view and the test thus work on one object, and letting go of the pointer must not free it.
    show(views::UIHostingController::make(views::Node(kestrova::LanguageLevelsView{std::shared_ptr<kestrova::LanguageLevelsViewModel>(
        &levels, [](auto*) {})})));
    const std::vector<std::string> texts{"Elementary proficiency", "Limited working proficiency", "Professional working proficiency",
                                         "Full professional proficiency", "Native or bilingual proficiency"};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(levels.levelsCellsViewModels.get()[i]->displayValue, texts[i]);
        EXPECT_FALSE(levels.levelsCellsViewModels.get()[i]->isSelected.get());
    }
    // The same row is tapped twice on purpose. Both taps must be published, which a subject that
    // drops repeated values would not do, while the mark stays on that one row.
    driver.tap(driver.get(texts[2]));
    driver.tap(driver.get(texts[2]));
    EXPECT_EQ(published, (std::vector{Level::professionalWorking, Level::professionalWorking}));
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(levels.levelsCellsViewModels.get()[i]->isSelected.get(), i == 2);

    // A model given a level marks its row from the start. Native or bilingual is the last of the
    // five rows, hence index 4.
    kestrova::LanguageLevelsViewModel preselected(Level::nativeOrBilingual);
    EXPECT_TRUE(preselected.levelsCellsViewModels.get()[4]->isSelected.get());
}

TEST_F(LanguagesTest, TheSearchListFiltersByLowerCasedNamesKeepingAccents) {
    // Set before the model is built, as the names it lists are expected in French: "anglais", not
    // "English".
    env().locale = foundation::Locale("fr_FR");
    kestrova::SearchLanguageViewModel search;
    const auto all = search.searchResult.get();
    ASSERT_GT(all.size(), 100u);
    // This compares the names as they stand, byte by byte, not by dictionary rules. In UTF-8 "é"
    // starts with a byte above "z", so "népalais" is expected after "norvégien".
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.displayLanguageName < b.displayLanguageName; }));
    for (const auto& row : all) EXPECT_EQ(row.code.size(), 2u) << row.id;
    // Sets the text and reads the result straight away, so the filter has to run within the set.
    // Each call replaces the text of the one before on the same model.
    auto names = [&](const std::string& text) {
        search.searchText.set(text);
        std::vector<std::string> found;
        for (const auto& row : search.searchResult.get()) found.push_back(row.displayLanguageName);
        return found;
    };
    EXPECT_EQ(names("AN"), names("an"));
    const auto withAn = names("an");
    EXPECT_NE(std::find(withAn.begin(), withAn.end(), "anglais"), withAn.end());
    // "népalais" fits this check because it holds no plain "e" at all: n, é, p, a, l, a, i, s. A
    // filter that strips accents would find it here; one that keeps them finds it only under "é".
    const auto withE = names("e");
    EXPECT_EQ(std::find(withE.begin(), withE.end(), "népalais"), withE.end()) << "é is not e";
    const auto withAccent = names("é");
    EXPECT_NE(std::find(withAccent.begin(), withAccent.end(), "népalais"), withAccent.end());
    // A space is searched for like any other character. Were it trimmed away, the text would be
    // empty and names without a space would come back too.
    for (const auto& name : names(" ")) EXPECT_NE(name.find(' '), std::string::npos);
    EXPECT_TRUE(names("zzzz").empty());

    // The screen gets a model of its own, so the texts set on the one above leave no filter behind
    // here.
    show(lumaform::HostingScreenController::make(views::Node(kestrova::SearchLanguageViewContainer{})
                                                     .environmentObject(std::make_shared<kestrova::SearchLanguageViewModel>())));
    EXPECT_TRUE(driver.exists("button_cancel_title"));
    // Scrolling the list puts the keyboard away.
    typeInLanguageSearch(driver, "a");
    // Must hold before the scroll: with no keyboard up, the check after it would pass without
    // showing anything.
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    driver.scroll("down");
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
}

TEST_F(LanguagesTest, TheSearchListSetsLetterCaseAsideOutsideAsciiToo) {
    // Greek names start with a capital outside ASCII ("Αγγλικά"): typed in lower case they are found.
    env().locale = foundation::Locale("el_GR");
    kestrova::SearchLanguageViewModel search;
    auto names = [&](const std::string& text) {
        search.searchText.set(text);
        std::vector<std::string> found;
        for (const auto& row : search.searchResult.get()) found.push_back(row.displayLanguageName);
        return found;
    };
    // The listed name starts with a capital alpha. Lower-casing that handles ASCII alone would
    // leave that letter as it is, and the lower-case text would not match it.
    const auto english = names("αγγλ");
    EXPECT_NE(std::find(english.begin(), english.end(), "Αγγλικά"), english.end());
    EXPECT_EQ(english, names("Αγγλ"));
    EXPECT_EQ(english, names("ΑΓΓΛ"));
    // Greek has one capital sigma and two small ones, "σ" and, at the end of a word, "ς". Plain
    // lower-casing turns "Σ" into "σ", so without folding the two small forms together these
    // searches would give different lists.
    const auto sigma = names("ς");
    EXPECT_EQ(sigma, names("Σ")) << "the final and the medial sigma are one letter";
    // Two empty lists are equal as well, so the comparison above needs this to mean anything.
    EXPECT_FALSE(sigma.empty());
}

TEST_F(LanguagesTest, AddingChangingAndDeletingSendTheWholeList) {
    signInAs(testsupport::kDemoEmail);
    // One pass through the add-or-edit screen: "edited" is the language it opens on, none for
    // adding, and the remaining fields say what is done there and what must follow.
    struct Row {
        const char* name;
        std::optional<SpeakLanguage> edited;
        std::optional<SpeakLanguage> chosen;  // none: the delete button
        std::optional<std::vector<SpeakLanguage>> sent;  // none: the duplicate banner, nothing sent
        bool tracksAddition;
    };
    const SpeakLanguage en = kDemo[1];
    // The order in the expected lists is part of the rule. From fr, en, es, a new language goes to
    // the end; a changed one is taken out and put back at the end, giving fr, es, en; a deleted
    // one leaves fr, es.
    const std::vector<Row> rows{
        {"add German", std::nullopt, SpeakLanguage{"de", Level::professionalWorking},
         std::vector<SpeakLanguage>{kDemo[0], kDemo[1], kDemo[2], {"de", Level::professionalWorking}}, true},
        {"add English again", std::nullopt, SpeakLanguage{"en", Level::elementary}, std::nullopt, false},
        {"change English's level", en, SpeakLanguage{"en", Level::elementary},
         std::vector<SpeakLanguage>{kDemo[0], kDemo[2], {"en", Level::elementary}}, false},
        {"change English into French", en, SpeakLanguage{"fr", Level::elementary}, std::nullopt, false},
        {"delete English", en, std::nullopt, std::vector<SpeakLanguage>{kDemo[0], kDemo[2]}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts again from the three demo languages with empty logs. Otherwise the
        // German added by the first row would still be there for the next, and the counts would
        // add up.
        resetLanguages(kDemo);
        auto model = kestrova::AddLanguageViewModel::make(row.edited, kDemo);
        show(lumaform::HostingScreenController::make(views::Node(kestrova::AddLanguageViewContainer{}).environmentObject(model)));
        const auto state = model->state.get();
        if (row.chosen) {
            // The code stands in for the display name too. That is enough here, because the body
            // is compared on code and level.
            state->selectedLanguage.set(kestrova::LocalizedLanguage{row.chosen->code, row.chosen->code});
            state->selectedLanguageLevel.set(row.chosen->level);
            model->submit();
        } else {
            // Deleting is driven through the button, while the other rows call submit on the model
            // directly.
            driver.tap(driver.get("delete_language_button_title"));
        }
        if (row.sent) {
            // Two conditions, because the server having answered does not mean the app has taken
            // the answer in. The session is read below, so the model must have finished loading
            // first.
            ASSERT_TRUE(waitUntil([&] { return answered("SetLanguages") == 1 && !model->isLoading.get(); }));
            EXPECT_EQ(bodies("SetLanguages")[0]["languages"], wire(*row.sent));
            EXPECT_EQ(sessionProfile().languages, *row.sent);
        } else {
            // A duplicate sends no request, so there is no answer to wait for. Settling lets the
            // screen finish its work before the banner and the empty log are checked.
            driver.settle();
            ASSERT_TRUE(model->alertBannerViewModel.get().has_value());
            EXPECT_EQ(model->alertBannerViewModel.get()->message, "You have already added this language.");
            EXPECT_TRUE(bodies("SetLanguages").empty());
        }
        // The count is for this row alone, since the reset clears the tracked events. Changes,
        // deletions and refused duplicates must not be reported as additions.
        EXPECT_EQ(tracking->named("new_language_successfully_added").size(), row.tracksAddition ? 1u : 0u);
    }
}

TEST_F(LanguagesTest, TheEditScreenOffersDoneOnlyWhileTheChoiceDiffers) {
    signInAs(testsupport::kDemoEmail);
    auto model = kestrova::AddLanguageViewModel::make(kDemo[1], kDemo);
    show(lumaform::HostingScreenController::make(views::Node(kestrova::AddLanguageViewContainer{}).environmentObject(model)));
    EXPECT_EQ(driver.get("language_placeholder").text(), "English");
    EXPECT_EQ(driver.get("language_level_placeholder").text(), "Full professional proficiency");
    EXPECT_FALSE(driver.exists("update_lanaguge_button_title"));
    EXPECT_FALSE(driver.exists("next_step_button_title"));
    // The level sheet starts without a mark even though the form already shows a level for
    // English.
    for (const auto& row : model->languageLevelsViewModel.get()->levelsCellsViewModels.get()) EXPECT_FALSE(row->isSelected.get());

    driver.tap(driver.get("language_level_placeholder"));
    driver.tap(driver.get("Elementary proficiency"));
    EXPECT_FALSE(model->bottomSheetIsVisbile.get());
    EXPECT_TRUE(driver.exists("update_lanaguge_button_title"));
    // Going back to the original level takes the button away again. The offer thus depends on
    // comparing the choice with the edited language, not on whether something was touched.
    driver.tap(driver.get("language_level_placeholder"));
    driver.tap(driver.get("Full professional proficiency"));
    EXPECT_FALSE(driver.exists("update_lanaguge_button_title"));
    // Opening the level sheet twice adds no screen event: the whole visit counts as one view of
    // the edit screen.
    EXPECT_EQ(eventNames("screen_viewed", "screen_name"), std::vector<std::string>{"edit_existing_language"});

    // Adding: next stays disabled until both are chosen; no bar title.
    auto adding = kestrova::AddLanguageViewModel::make(std::nullopt, kDemo);
    show(lumaform::HostingScreenController::make(views::Node(kestrova::AddLanguageViewContainer{}).environmentObject(adding)));
    EXPECT_FALSE(driver.get("next_step_button_title").isEnabled());
    // Set on the state directly rather than through the sheet. A level without a language must not
    // be enough to go on.
    adding->state.get()->selectedLanguageLevel.set(Level::elementary);
    adding->bottomSheetIsVisbile.set(false);
    driver.settle();
    EXPECT_FALSE(driver.get("next_step_button_title").isEnabled());
    driver.tap(driver.get("language_placeholder"));
    ASSERT_TRUE(driver.exists("search_language_item"));
    // The text goes to the model behind the open sheet, so the settle is needed for the list to
    // show German before it is tapped.
    adding->searchLanguageViewModel.get()->searchText.set("germ");
    driver.settle();
    driver.tap(driver.get("German"));
    EXPECT_FALSE(driver.exists("search_language_item")) << "choosing closes the search";
    EXPECT_TRUE(driver.get("next_step_button_title").isEnabled());
    EXPECT_EQ(adding->navigationBarTitle, "");
}

TEST_F(LanguagesTest, CardsNameEachLanguageAndKeepRowsApart) {
    signInAs(testsupport::kDemoEmail);
    int edits = 0;
    // "qq" is a code without a display name. The profile card leaves it out, so three languages go
    // in and two come out, in the same order.
    auto card = std::make_shared<kestrova::ProfileLanguageCardViewModel>(
        std::vector<SpeakLanguage>{{"de", Level::nativeOrBilingual}, {"qq", Level::elementary}, {"en", Level::elementary}},
        [&] { ++edits; });
    EXPECT_EQ(card->languages, (std::vector<kestrova::ProfileLanguageCardViewModel::Language>{
                                   {"German", "Native or bilingual proficiency"}, {"English", "Elementary proficiency"}}));
    show(views::UIHostingController::make(views::Node(kestrova::ProfileLanguageCardView{card})));
    driver.tap(driver.get("update_language_edit_button_title"));
    EXPECT_EQ(edits, 1);

    // Two codes without a name at one level read alike; the rows stay two rows.
    reactive::PassthroughSubject<SpeakLanguage> taps;
    // Unlike the profile card, the flow's own cards keep a language without a name. Name and level
    // then read the same for "qq" and "qz", so the id has to tell the rows apart.
    const auto first = kestrova::LanguageCardViewModel::make({"qq", Level::elementary}, taps);
    const auto second = kestrova::LanguageCardViewModel::make({"qz", Level::elementary}, taps);
    EXPECT_EQ(first.name, "");
    EXPECT_EQ(first.name + first.level, second.name + second.level);
    EXPECT_NE(first.id, second.id);
}

TEST_F(LanguagesTest, TheFlowListsEditsAndClosesTheEditScreenOnItsOwnSaveOnly) {
    signInAs(testsupport::kDemoEmail);
    // The root screen makes the stack easy to read from here on: one controller is the root alone,
    // two the list, three the add or edit screen over it.
    showRoot();
    auto delegate = std::make_shared<LanguagesFlowDelegate>();
    auto flow = kestrova::LanguagesCoordinator::make(nav, kestrova::LanguagesCoordinator::FlowType::edition);
    // The closure holds the delegate weakly, so the flow does not keep it alive, and an ending
    // after the delegate is gone does nothing.
    kestrova::Coordinator::whenFlowEnds(*flow, [weak = std::weak_ptr<LanguagesFlowDelegate>(delegate)](kestrova::LanguagesCoordinator& ended) {
        if (auto d = weak.lock()) d->languagesCoordinatorDidFinish(ended);
    });
    flow->start();
    driver.settle();
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_FALSE(driver.exists("language_list_confirm_button_title"));
    EXPECT_TRUE(driver.findText("French"));
    EXPECT_TRUE(driver.findText("Spanish"));

    // An edit screen left by the back button: a later profile change pops nothing.
    driver.tap(driver.get("English"));
    ASSERT_EQ(nav->viewControllers().size(), 3u);
    driver.back();
    auto changed = sessionProfile();
    // Drops Spanish, the last of the three, leaving French and English. The edit screen is gone by
    // now, so a leftover reaction to the change would pop the list instead.
    changed.languages.pop_back();
    publish(changed);
    driver.settle();
    EXPECT_EQ(nav->viewControllers().size(), 2u) << "the list stays";
    EXPECT_EQ(delegate->finished, 0);

    // An add screen up when the profile changes elsewhere (another screen's save landing, the share
    // extension's hand-over) stays, half filled.
    driver.tap(driver.get("add_new_language_button_title"));
    ASSERT_EQ(nav->viewControllers().size(), 3u);
    driver.tap(driver.get("language_level_placeholder"));
    driver.tap(driver.get("Elementary proficiency"));
    // Drops English as well. The add screen is open with a level chosen and no language, which is
    // the state that must survive this change.
    changed.languages.pop_back();
    publish(changed);
    driver.settle();
    EXPECT_EQ(nav->viewControllers().size(), 3u) << "only its own save closes it";

    // Its own save closes it once, and the list shows the new language.
    driver.tap(driver.get("language_placeholder"));
    typeInLanguageSearch(driver, "germ");
    driver.tap(driver.get("German"));
    // The level is not chosen again: the button works here because the one picked before the
    // profile changed is still in the form.
    driver.tap(driver.get("next_step_button_title"));
    ASSERT_TRUE(waitUntil([&] { return nav->viewControllers().size() == 2u; }));
    EXPECT_TRUE(driver.findText("German"));
    // The two profile changes above were published to the session and must not have caused a save
    // of their own.
    EXPECT_EQ(bodies("SetLanguages").size(), 1u);

    driver.back();
    EXPECT_EQ(delegate->finished, 1);
}

TEST_F(LanguagesTest, WithoutLanguagesTheFlowOpensOnAnEmptyAddScreenAndOnboardingConfirms) {
    signInAs(criteriatest::kCriteriaEmail);
    showRoot();
    // Started as the profile's table of child flows starts it: with a closure.
    int finished = 0;
    // The counter is captured by reference and declared before the flow, so it outlives the flow
    // that calls back into it.
    auto flow = kestrova::makeLanguagesFlow(nav, kestrova::LanguagesCoordinator::FlowType::onboarding,
                                            [&](kestrova::Coordinator&) { ++finished; });
    flow->start();
    driver.settle();
    // Root, list and add screen. The list lies under the add screen even when it is empty, which
    // is why going back lands on it and does not end the flow.
    ASSERT_EQ(nav->viewControllers().size(), 3u);
    EXPECT_TRUE(driver.exists("languages_view_title")) << "the add screen's title";
    driver.back();
    EXPECT_EQ(finished, 0);
    ASSERT_TRUE(driver.exists("language_list_confirm_button_title"));
    // Onboarding can be confirmed with no language at all. Confirming takes the flow's screens off
    // the stack, leaving the root, and ends the flow once.
    driver.tap(driver.get("language_list_confirm_button_title"));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(finished, 1);
}

// Italian's save is on its way when the student goes back and adds German: German's save leaves
// once Italian's answer is in, built on it (Italian is listed, marked as being saved, and counts as
// added already meanwhile); a refused Italian is not sent again with German and leaves the list.
class LanguagesWhileSavingTest : public LanguagesTest {
protected:
    // Runs the whole story for both outcomes. "italianStatus" is the status Italian's held answer
    // gets, none meaning the server's normal one. "saved" is both what German's save must carry
    // and what the session must hold at the end.
    void germanWhileItalianIsOnItsWay(std::optional<int> italianStatus, const std::vector<SpeakLanguage>& saved) {
        signInAs(criteriatest::kCriteriaEmail);
        showRoot();
        // Set up before the save is sent, so that the answer is caught. It stays held until
        // release, which gives the steps in between a save that is certainly on its way.
        testsupport::HeldAnswer italian(platform.server(), {.path = criteriatest::rpcPath("SetLanguages"), .status = italianStatus});
        auto flow = kestrova::LanguagesCoordinator::make(nav, kestrova::LanguagesCoordinator::FlowType::edition);
        flow->start();
        driver.settle();
        ASSERT_EQ(nav->viewControllers().size(), 3u) << "no language yet: the add screen is up";
        choose("ital", "Italian", "Professional working proficiency");
        driver.tap(driver.get("next_step_button_title"));
        // Going back before the save has reached the server would test a different case, so the
        // test waits here first.
        ASSERT_TRUE(italian.waitUntilHeld());
        driver.back();
        EXPECT_TRUE(driver.findText("Italian")) << "the list shows what the add screen counts";
        EXPECT_TRUE(driver.findText("Being saved"));

        driver.tap(driver.get("add_new_language_button_title"));
        // A different level from the first time, to show that a duplicate is judged by language
        // code alone. Italian is not in the session yet, so the refusal must come from counting
        // the pending save.
        choose("ital", "Italian", "Elementary proficiency");
        driver.tap(driver.get("next_step_button_title"));
        EXPECT_TRUE(driver.findText("You have already added this language.")) << "Italian is on its way";
        // The refused form is used again: the language changes to German and the level stays
        // Elementary. That is where the elementary German in both tests' expected lists comes
        // from.
        driver.tap(driver.get("language_placeholder"));
        typeInLanguageSearch(driver, "germ");
        driver.tap(driver.get("German"));
        // Sent while Italian is still held. What goes out can therefore be settled only after the
        // release below.
        driver.tap(driver.get("next_step_button_title"));
        ASSERT_TRUE(italian.release());
        if (italianStatus) {
            // Italian's screen was left: its refusal is told over whatever is up.
            ASSERT_TRUE(waitUntil([&] { return driver.topLayer().message == "Your languages could not be saved. Please try again."; }));
            // The alert covers the screens, so it is answered before the lists beneath are looked
            // at.
            driver.answerAlert("OK");
        }
        // A refusal counts as answered too, as the count takes any status but 0. Two therefore
        // means Italian and German in both cases.
        ASSERT_TRUE(waitUntil([&] { return answered("SetLanguages") == 2 && nav->viewControllers().size() == 2u; }))
            << "German's screen closes on its own answer";
        const auto sent = bodies("SetLanguages");
        ASSERT_EQ(sent.size(), 2u);
        // The second body shows what German was built on: Italian and German after an accepted
        // Italian, German alone after a refused one.
        EXPECT_EQ(sent[1]["languages"], wire(saved));
        EXPECT_EQ(sessionProfile().languages, saved);
        for (const auto& language : saved) EXPECT_TRUE(driver.findText(language.code == "it" ? "Italian" : "German"));
        EXPECT_EQ(driver.findText("Italian").has_value(), !italianStatus.has_value()) << "a refused Italian leaves the list";
        EXPECT_FALSE(driver.findText("Being saved")) << "every save has its answer";
    }
    // Fills in the add screen on top, language first and then level. "search" is what gets typed,
    // while the other two are the exact texts tapped, so they must match the names on screen.
    void choose(const std::string& search, const std::string& language, const std::string& level) {
        driver.tap(driver.get("language_placeholder"));
        typeInLanguageSearch(driver, search);
        driver.tap(driver.get(language));
        driver.tap(driver.get("language_level_placeholder"));
        driver.tap(driver.get(level));
    }
};

TEST_F(LanguagesWhileSavingTest, ALanguageAddedWhileAnotherIsOnItsWayLeavesAfterItOnTopOfIt) {
    germanWhileItalianIsOnItsWay(std::nullopt, {{"it", Level::professionalWorking}, {"de", Level::elementary}});
}

TEST_F(LanguagesWhileSavingTest, ALanguageAddedWhileAnotherIsOnItsWayLeavesWithoutItOnceRefused) {
    // The refusal must not cost German anything: it still goes out, without Italian in its body.
    germanWhileItalianIsOnItsWay(500, {{"de", Level::elementary}});
}

// A save waiting behind another belongs to the session it was made in: once the session changed
// hands (a logout, then a new sign-in) it never leaves, and the new session's saves start from the
// list that session holds.
TEST_F(LanguagesTest, ASaveWaitingWhenTheSessionChangesHandsNeverLeaves) {
    signInAs(criteriatest::kCriteriaEmail);
    testsupport::HeldAnswer italian(platform.server(), {.path = criteriatest::rpcPath("SetLanguages")});
    // Does what the add screen does, without showing it. The existing languages are read afresh on
    // each call, so a later save sees the pending ones. The model is returned so that it stays
    // alive and its loading state can be checked.
    auto save = [&](const SpeakLanguage& language) {
        auto model = kestrova::AddLanguageViewModel::make(std::nullopt, kestrova::criteria_detail::latestLanguages());
        model->state.get()->selectedLanguage.set(kestrova::LocalizedLanguage{language.code, language.code});
        model->state.get()->selectedLanguageLevel.set(language.level);
        model->submit();
        return model;
    };
    auto first = save({"it", Level::professionalWorking});
    ASSERT_TRUE(italian.waitUntilHeld());
    // Queued behind Italian, whose answer is still held, so nothing of German has reached the
    // server yet.
    auto waiting = save({"de", Level::elementary});
    signOut();
    // The same student signs in again, so the account cannot tell the two sessions apart. A save
    // tied to the student instead of the session would still be sent.
    signInAs(criteriatest::kCriteriaEmail);
    ASSERT_TRUE(sessionProfile().languages.empty()) << "read while Italian was held";
    ASSERT_TRUE(italian.release());
    ASSERT_TRUE(waitUntil([&] { return answered("SetLanguages") == 1; }));

    // Portuguese is sent after Italian is answered. Had German been waiting still, it would show
    // up as a second or third body.
    auto next = save({"pt", Level::elementary});
    ASSERT_TRUE(waitUntil([&] { return answered("SetLanguages") == 2 && !next->isLoading.get(); }));
    const std::vector<SpeakLanguage> portuguese{{"pt", Level::elementary}};
    const auto sent = bodies("SetLanguages");
    ASSERT_EQ(sent.size(), 2u) << "German never left";
    // Portuguese alone, not Italian and Portuguese: the save starts from the empty list the new
    // session read at sign-in.
    EXPECT_EQ(sent[1]["languages"], wire(portuguese));
    EXPECT_EQ(sessionProfile().languages, portuguese) << "Italian's answer did not reach the new session";
    EXPECT_TRUE(waiting->isLoading.get()) << "its screen hears nothing from another session";
}

// Italian's answer is lost after the server stored it (the connection cut as at a time-out). The
// same save is sent again before anything is told: answered, the add screen closes as on its answer,
// the list and the session hold Italian, and the next save is built on it. When no send is answered
// and the read of the profile fails too, nothing is claimed either way, and she is told it may not
// have been saved.
class LanguagesLostAnswerTest : public LanguagesWhileSavingTest {
protected:
    // Each of the first `lostSends` sends is carried out by the server and its answer lost; the
    // read of the profile after them fails too when `readFails`.
    void addItalianWithItsAnswerLost(int lostSends, bool readFails) {
        signInAs(criteriatest::kCriteriaEmail);
        showRoot();
        flow = kestrova::LanguagesCoordinator::make(nav, kestrova::LanguagesCoordinator::FlowType::edition);
        flow->start();
        driver.settle();
        ASSERT_EQ(nav->viewControllers().size(), 3u) << "no language yet: the add screen is up";
        choose("ital", "Italian", "Professional working proficiency");
        // Armed after the form is filled and before the tap, so that it meets this save. The
        // server still acts on the request, and the app alone is left not knowing.
        platform.server().injectFault({.path = path, .count = lostSends, .actsAfterCut = true});
        if (readFails) platform.server().injectFault({.path = readPath, .status = 500});
        // Signing in may already have read the profile, so later checks compare with this count
        // instead of zero.
        readsBefore = platform.server().requests(readPath).size();
        driver.tap(driver.get("next_step_button_title"));
    }
    // The sends of the save as the server handled them, once `count` were: each body, and how many
    // were answered.
    std::pair<std::vector<json>, long> handledSends(std::size_t count) {
        EXPECT_TRUE(platform.server().waitForAnswers(path, count, std::chrono::seconds(30))) << count << " sends handled";
        const auto sent = platform.server().requests(path);
        std::vector<json> languages;
        for (const auto& request : sent) languages.push_back(json::parse(request.body)["languages"]);
        return {languages, std::count_if(sent.begin(), sent.end(), [](const auto& request) { return request.status == 200; })};
    }
    // Asks the server itself, going past the session and the pending saves. It is a profile read
    // like the app's own: it adds to the log and would use up a fault meant for the app, so call
    // it after those are checked. A failed read gives an empty list.
    std::vector<SpeakLanguage> heldByTheServer() {
        const auto held = testsupport::awaitOnMainQueue(env().services->userProfile.getProfile(), mainQueue);
        return held ? held->languages : std::vector<SpeakLanguage>{};
    }
    const std::string path = criteriatest::rpcPath("SetLanguages");
    const std::string readPath = criteriatest::rpcPath("GetProfile");
    std::size_t readsBefore = 0;
    // Kept in the fixture because the helper that starts the flow returns while its screens are
    // still in use.
    std::shared_ptr<kestrova::LanguagesCoordinator> flow;
    static constexpr const char* kMaybeNotSaved =
        "The connection was lost before your change to your languages was confirmed, and it could not be checked: it "
        "may not have been saved. Check your profile.";
};

TEST_F(LanguagesLostAnswerTest, ASaveStoredBeforeItsAnswerWasLostEndsAsSavedAndTheNextOneBuildsOnIt) {
    addItalianWithItsAnswerLost(1, false);
    // The app's clock stands still until the test moves it: the second try leaves after this.
    ASSERT_TRUE(platform.server().waitForAnswers(path, 1, std::chrono::seconds(30))) << "the server acted on the first";
    // The wait moves the app's clock along, which lets the second try go out.
    ASSERT_TRUE(waitThroughTries([&] { return nav->viewControllers().size() == 2u; })) << "the add screen closes as on its answer";
    const std::vector<SpeakLanguage> italian{{"it", Level::professionalWorking}};
    EXPECT_EQ(sessionProfile().languages, italian);
    EXPECT_TRUE(driver.findText("Italian"));
    EXPECT_FALSE(driver.findText("Being saved"));
    EXPECT_FALSE(driver.findText("Something went wrong. Please try again."));
    // Neither of the two bad endings may show: no error on the form, and no alert saying the
    // change may be lost.
    EXPECT_NE(driver.topLayer().message, kMaybeNotSaved);
    const auto [sent, answeredSends] = handledSends(2);
    EXPECT_EQ(sent, std::vector<json>(2, wire(italian))) << "the same save sent again";
    EXPECT_EQ(answeredSends, 1) << "the second send answered";
    EXPECT_EQ(platform.server().requests(readPath).size(), readsBefore) << "an answered save is not read back";
    EXPECT_EQ(heldByTheServer(), italian) << "held once";

    driver.tap(driver.get("add_new_language_button_title"));
    choose("germ", "German", "Elementary proficiency");
    driver.tap(driver.get("next_step_button_title"));
    // Three sends are in the log by now. The one whose answer was lost does not count as answered,
    // so two means Italian's second try and German.
    ASSERT_TRUE(waitUntil([&] { return answered("SetLanguages") == 2 && nav->viewControllers().size() == 2u; }));
    const std::vector<SpeakLanguage> both{{"it", Level::professionalWorking}, {"de", Level::elementary}};
    EXPECT_EQ(bodies("SetLanguages").back()["languages"], wire(both)) << "built from what the server holds";
    EXPECT_EQ(sessionProfile().languages, both);
}

TEST_F(LanguagesLostAnswerTest, ASaveWhoseAnswerAndReadBackAreBothLostIsToldAsPerhapsNotSaved) {
    // The number of times one save is sent before the app gives up on it. The faults must cover
    // all of them, or a later try would be answered.
    const int tries = 4;
    addItalianWithItsAnswerLost(tries, true);
    ASSERT_TRUE(waitThroughTries([&] { return driver.topLayer().message == kMaybeNotSaved; }));
    driver.answerAlert("OK");
    EXPECT_EQ(nav->viewControllers().size(), 3u) << "nothing confirmed: the add screen stays";
    EXPECT_FALSE(driver.findText("Something went wrong. Please try again.")) << "no refusal is claimed";
    EXPECT_NE(driver.topLayer().message, "Your languages could not be saved. Please try again.");
    // The form comes back usable with its choices in place, since sending the same list again does
    // no harm when the server already holds it.
    EXPECT_TRUE(driver.get("next_step_button_title").isEnabled()) << "she may send it again";
    const std::vector<SpeakLanguage> italian{{"it", Level::professionalWorking}};
    const auto [sent, answeredSends] = handledSends(tries);
    EXPECT_EQ(sent, std::vector<json>(tries, wire(italian))) << "every try the same save";
    EXPECT_EQ(answeredSends, 0);
    // Checked before the test reads the profile itself on the next line, which would add one more.
    EXPECT_EQ(platform.server().requests(readPath).size(), readsBefore + 1) << "read back once the tries ran out";
    EXPECT_EQ(heldByTheServer(), italian) << "what the server holds: the save it carried out";
}

// Italian's every try cut before the server acts: for the whole window her languages read as her
// last list, Italian in it, and German added meanwhile is built on it, never on the server's list
// the read found without Italian. Past the window the server holds both, and so does every list.
TEST_F(LanguagesLostAnswerTest, ALanguageWhoseEveryTryWasCutStaysInHerListAndTheNextIsBuiltOnIt) {
    signInAs(criteriatest::kCriteriaEmail);
    ASSERT_TRUE(heldByTheServer().empty());
    auto& writes = kestrova::WritesOnTheirWay::shared();
    const std::vector<SpeakLanguage> italian{{"it", Level::professionalWorking}};
    const std::vector<SpeakLanguage> both{{"it", Level::professionalWorking}, {"de", Level::elementary}};
    // The window is measured on the app's clock from the moment the save is sent, so the time is
    // noted before it.
    const double leftAt = mainQueue.now();
    // Unlike a lost answer, the cut comes before the server acts. It holds nothing afterwards, and
    // the app cannot tell the two cases apart.
    platform.server().injectFault({.path = path, .count = 4, .cutConnection = true});
    kestrova::criteria_detail::saveLanguages([&](auto& list) { list = italian; }, nullptr, nullptr);
    ASSERT_TRUE(waitThroughTries([&] { return !writes.onItsWay("languages"); }));
    // Two separate states: no send is under way any more, yet the outcome is still open. Code that
    // looks only at the first would take the save as over.
    ASSERT_TRUE(writes.view("languages").unsettled) << "a try of it may still land";
    EXPECT_EQ(kestrova::criteria_detail::latestLanguages(), italian) << "inside the window: her last list";
    EXPECT_TRUE(heldByTheServer().empty());

    // Adds to whatever list it is handed. Getting Italian and German in the body thus proves that
    // the list handed over was hers and not the server's empty one.
    kestrova::criteria_detail::saveLanguages([](auto& list) { list.push_back({"de", Level::elementary}); }, nullptr, nullptr);
    EXPECT_EQ(kestrova::criteria_detail::latestLanguages(), both);
    // One, not five: the four cut tries have no status and are not counted as answered.
    ASSERT_TRUE(waitUntil([&] { return answered("SetLanguages") == 1; }));
    EXPECT_EQ(bodies("SetLanguages").back()["languages"], wire(both)) << "German built on her last list";
    EXPECT_EQ(kestrova::criteria_detail::latestLanguages(), both);

    // Moves the clock to a fixed moment, not by a fixed amount, because the tries have already
    // moved it. If the save left at 100 and the clock reads 130, it advances by twice the time-out
    // less 20 and stops at 110 plus twice the time-out.
    mainQueue.advance(leftAt + 2 * http::kDefaultTimeoutInterval + 10 - mainQueue.now());
    ASSERT_TRUE(waitThroughTries([&] { return !writes.view("languages").unsettled; }));
    EXPECT_EQ(heldByTheServer(), both);
    EXPECT_EQ(kestrova::criteria_detail::latestLanguages(), both) << "settled: the server's list";
}

// The same cut, seen through her screens: inside the window the languages list and the list opened
// again show Italian, marked as being saved, and its edit form opens on it; past the window the
// server holds Italian and every screen shows the server's list.
TEST_F(LanguagesLostAnswerTest, ALanguageWhoseEveryTryWasCutShowsOnHerScreensUntilTheServerHoldsIt) {
    signInAs(criteriatest::kCriteriaEmail);
    showRoot();
    auto& writes = kestrova::WritesOnTheirWay::shared();
    flow = kestrova::LanguagesCoordinator::make(nav, kestrova::LanguagesCoordinator::FlowType::edition);
    flow->start();
    driver.settle();
    ASSERT_EQ(nav->viewControllers().size(), 3u) << "no language yet: the add screen is up";
    choose("ital", "Italian", "Professional working proficiency");
    platform.server().injectFault({.path = path, .count = 4, .cutConnection = true});
    const double leftAt = mainQueue.now();
    driver.tap(driver.get("next_step_button_title"));
    ASSERT_TRUE(waitThroughTries([&] { return !writes.onItsWay("languages"); }));
    driver.settle();
    // An alert may or may not be up at this point, and both are accepted. If there is one, it has
    // to go before the screens below can be used.
    if (!driver.topLayer().message.empty()) driver.answerAlert("OK");
    ASSERT_TRUE(writes.view("languages").unsettled) << "a try of it may still land";
    ASSERT_TRUE(heldByTheServer().empty());
    // Whether the add screen closed is left open as well. What counts is what the list shows once
    // it is on top.
    if (nav->viewControllers().size() == 3u) driver.back();
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_TRUE(driver.findText("Italian")) << "inside the window, the list shows her last list";
    EXPECT_TRUE(driver.findText("Being saved"));

    // The list left and opened again, then Italian's own form.
    const auto reopen = [&] {
        driver.back();
        driver.settle();
        ASSERT_EQ(nav->viewControllers().size(), 1u);
        flow = kestrova::LanguagesCoordinator::make(nav, kestrova::LanguagesCoordinator::FlowType::edition);
        flow->start();
        driver.settle();
        ASSERT_EQ(nav->viewControllers().size(), 2u) << "a language is listed: the list is up";
    };
    // A fatal assertion inside the lambda leaves only the lambda, so this wrapper is what stops
    // the test.
    ASSERT_NO_FATAL_FAILURE(reopen());
    EXPECT_TRUE(driver.findText("Italian")) << "the reopened list";
    EXPECT_TRUE(driver.findText("Being saved"));
    driver.tap(driver.get("Italian"));
    driver.settle();
    ASSERT_EQ(nav->viewControllers().size(), 3u);
    EXPECT_TRUE(driver.findText("Professional working proficiency")) << "the reopened form, on Italian";
    driver.back();

    mainQueue.advance(leftAt + 2 * http::kDefaultTimeoutInterval + 10 - mainQueue.now());
    // Past the window the save is made again, so the test waits for that send to finish too, not
    // just for the doubt to be lifted.
    ASSERT_TRUE(waitThroughTries([&] { return !writes.view("languages").unsettled && !writes.onItsWay("languages"); }));
    const std::vector<SpeakLanguage> italian{{"it", Level::professionalWorking}};
    EXPECT_EQ(heldByTheServer(), italian) << "made again past the window";
    driver.settle();
    EXPECT_TRUE(driver.findText("Italian"));
    EXPECT_FALSE(driver.findText("Being saved")) << "settled: the server's list";
    ASSERT_NO_FATAL_FAILURE(reopen());
    EXPECT_TRUE(driver.findText("Italian"));
    EXPECT_FALSE(driver.findText("Being saved"));
}

// One state of her languages, step by step: Italian whose every try was cut, German added while
// Italian is unsettled and held on its way, German refused, then the window's end on the app's
// clock. At each step the languages list, the profile's languages, the registry's state of the
// list and the body the next save sends agree on her last list; the list marks what the server
// does not hold yet.
TEST_F(LanguagesLostAnswerTest, HerScreensTheRegistryAndHerNextSaveAgreeOnHerLastListAtEveryStep) {
    using Languages = std::vector<SpeakLanguage>;
    signInAs(criteriatest::kCriteriaEmail);
    showRoot();
    auto& writes = kestrova::WritesOnTheirWay::shared();
    // Empty until a first profile arrives, so a publisher that sent nothing would fail the
    // comparison instead of passing as an empty list.
    std::optional<Languages> onTheProfile;
    auto profiles = kestrova::criteria_detail::profilesAsSaved().sink([&](const kestrova::UserProfile& profile) {
        onTheProfile = profile.languages;
    });
    const SpeakLanguage italian{"it", Level::professionalWorking};
    const SpeakLanguage german{"de", Level::elementary};
    const double leftAt = mainQueue.now();
    // Created in one step and released in the next, so it has to live outside both closures.
    std::optional<testsupport::HeldAnswer> germanHeld;

    // One step: what happens, the list every place must then show, whether something is still
    // marked as being saved, and the body expected from it.
    struct Step {
        const char* what;
        std::function<void()> act;
        Languages hers;
        bool beingSaved;
        // What the last save the server handled in this step carried; none: it handled none (a
        // held save is handled once it is let go).
        std::optional<Languages> sent;
    };
    // The order matters: each step starts from the state the one before left, and all share one
    // server, clock and stack of screens.
    const std::vector<Step> steps{
        {"Italian, every try cut",
         [&] {
             platform.server().injectFault({.path = path, .count = 4, .cutConnection = true});
             kestrova::criteria_detail::saveLanguages([&](Languages& list) { list.push_back(italian); }, nullptr, nullptr);
             ASSERT_TRUE(waitThroughTries([&] { return !writes.onItsWay("languages"); }));
             driver.settle();
             if (!driver.topLayer().message.empty()) driver.answerAlert("OK");
             ASSERT_TRUE(writes.view("languages").unsettled) << "a try of it may still land";
             flow = kestrova::LanguagesCoordinator::make(nav, kestrova::LanguagesCoordinator::FlowType::edition);
             flow->start();
             driver.settle();
             ASSERT_EQ(nav->viewControllers().size(), 2u) << "a language is listed: the list is up";
         },
         {italian}, true, Languages{italian}},
        {"German on its way while Italian is unsettled",
         [&] {
             // The held answer is a refusal from the outset, but the app does not learn that until
             // the release in the next step.
             germanHeld.emplace(platform.server(), platformserver::Fault{.path = path, .status = 500});
             kestrova::criteria_detail::saveLanguages([&](Languages& list) { list.push_back(german); }, nullptr, nullptr);
             ASSERT_TRUE(germanHeld->waitUntilHeld());
             driver.settle();
         },
         {italian, german}, true, std::nullopt},
        {"German refused",
         [&] {
             // Counted just before the release, so the wait is for German's answer whatever came
             // before it.
             const auto before = answered("SetLanguages");
             ASSERT_TRUE(germanHeld->release());
             ASSERT_TRUE(waitUntil([&] { return answered("SetLanguages") > before && !writes.onItsWay("languages"); }));
             driver.settle();
             if (!driver.topLayer().message.empty()) driver.answerAlert("OK");
         },
         {italian}, true, Languages{italian, german}},
        {"the window ends",
         [&] {
             // German's refusal does not restart the window. It is still measured from Italian's
             // first send, noted before the steps began.
             mainQueue.advance(leftAt + 2 * http::kDefaultTimeoutInterval + 10 - mainQueue.now());
             ASSERT_TRUE(waitThroughTries([&] { return !writes.view("languages").unsettled && !writes.onItsWay("languages"); }));
             driver.settle();
         },
         {italian}, false, Languages{italian}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const auto sentBefore = bodies("SetLanguages").size();
        // Stops the test if a step fails, as the later steps would otherwise run from a state they
        // were not written for.
        ASSERT_NO_FATAL_FAILURE(step.act());
        driver.settle();
        EXPECT_EQ(kestrova::criteria_detail::latestLanguages(), step.hers) << "her last list";
        // The registry's own state is read next to the list worked out from it and the published
        // profile, so a copy that falls behind shows up as the one that differs.
        EXPECT_EQ(writes.state<Languages>("languages"), step.hers) << "the registry's one state of it";
        EXPECT_EQ(onTheProfile, step.hers) << "the profile's languages";
        // Both names are checked at every step, so a language that should be gone, such as German
        // after its refusal, is caught as well as one that is absent.
        for (const auto& [language, name] : {std::pair{italian, "Italian"}, std::pair{german, "German"}}) {
            const bool listed = std::find(step.hers.begin(), step.hers.end(), language) != step.hers.end();
            EXPECT_EQ(driver.findText(name).has_value(), listed) << name << " on the languages list";
        }
        EXPECT_EQ(driver.findText("Being saved").has_value(), step.beingSaved);
        const auto sent = bodies("SetLanguages");
        if (step.sent) {
            // Growth is checked instead of an exact number, because one step can take several
            // sends: the first has four cut tries. The last body is the one compared.
            ASSERT_GT(sent.size(), sentBefore) << "the step's save was handled";
            EXPECT_EQ(sent.back()["languages"], wire(*step.sent)) << "the save built on her last list";
        } else {
            EXPECT_EQ(sent.size(), sentBefore) << "nothing handled";
        }
    }
    EXPECT_EQ(heldByTheServer(), Languages{italian}) << "past the window the server holds her last list";
}
