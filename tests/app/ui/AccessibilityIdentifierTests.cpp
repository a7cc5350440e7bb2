/*
 * Pins the raw strings behind the accessibility identifiers and shows that a view tagged with one
 * can be found by it on screen. Fixed cases compare single values with their strings and turn
 * strings back into elements. A census then walks the alternatives of the identifier's element
 * variant at compile time, adds their table rows into one count per string, and compares that
 * count with a list of the strings that are shared. The last test needs a screen and looks a
 * button up through its tag.
 */
#include "app/core/AccessibilityIdentifier.h"

#include <gtest/gtest.h>

#include <map>
#include <unordered_set>
#include <utility>

#include "platform/views/Primitives.h"
#include "tests/support/ScreenFixture.h"

namespace {
using kestrova::AccessibilityIdentifier;
using AI = AccessibilityIdentifier;

// The strings are compared letter for letter, and an element's name does not predict its string:
// privacySettings carries "third_party_consent_view_section_title". A changed spelling fails here
// even when the code still compiles.
TEST(AccessibilityIdentifierTest, IdentifierIsTheCarriedElementsRawStringUnchanged) {
    const std::pair<AI, const char*> cases[] = {
        {AI::landing(AI::LandingIdentifier::loginButton), "landing_log_in_button_title"},
        {AI::bottomSheet(AI::BottomSheet::trainlignHeaderButton), "trainling_header_button"},
        {AI::addLanguage(AI::AddLanguageIdentifier::updateButton), "update_lanaguge_button_title"},
        {AI::snackBarView(AI::SnackBarViewIdentifier::snackBar), "snack_bar"},
        {AI::titleView(AI::TitleViewIdentifier::title), "title"},
        {AI::settings(AI::SettingsIdentifier::privacySettings), "third_party_consent_view_section_title"},
        {AI::organizationSection(AI::OrganizationSectionIdentifier::button), "job_details_company_button"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(value.identifier(), expected);
}

// Both cases carry the same element type, so a lookup by string cannot tell the two cards apart.
// Only kind() separates them, which is why it must differ while identifier() agrees.
TEST(AccessibilityIdentifierTest, TwoCasesShareTheJobCriteriaCardStringsYetStayDistinct) {
    using Card = AI::ProfileJobCriteriaCardIdentifier;
    for (auto element : {Card::cardTitle, Card::editButton, Card::itemTitle, Card::itemSubTitle}) {
        const auto criteria = AI::jobcriteriaCard(element);
        const auto experiences = AI::experiencesCard(element);
        EXPECT_EQ(criteria.identifier(), experiences.identifier());
        EXPECT_NE(criteria.kind(), experiences.kind());
    }
    EXPECT_EQ(AI::experiencesCard(Card::cardTitle).identifier(), "update_jobcriteria_view_card_title");
}

// The match is on the raw string alone: a different capital letter gives an empty result, and so
// does the enumerator's own name, "cellItem".
TEST(AccessibilityIdentifierTest, ConstructionFromRawStringMatchesExactly) {
    using Contract = AI::ContractFilterAccessibilityIdentifier;
    EXPECT_EQ(kestrova::fromRawValue<Contract>("cell_item"), Contract::cellItem);
    EXPECT_EQ(kestrova::fromRawValue<Contract>("confirm_button_title"), Contract::confirmButton);
    EXPECT_FALSE(kestrova::fromRawValue<Contract>("Cell_item"));
    EXPECT_FALSE(kestrova::fromRawValue<Contract>("cellItem"));
    EXPECT_FALSE(kestrova::fromRawValue<Contract>(""));
    EXPECT_EQ(kestrova::rawValue(Contract::cellItem), "cell_item");
}

// Every element of every nested enumeration, counted per raw string.
template <class E>
void countElements(std::map<std::string, int>& counts, std::unordered_set<E>& seen) {
    // counts is shared by all enumerations and adds up across calls, while seen belongs to this
    // enumeration and must come in empty for the size check below to hold.
    for (const auto& row : kestrova::AccessibilityElementTable<E>::rows) {
        ++counts[std::string(row.rawValue)];
        seen.insert(row.element);
        // Round trip, and the hash is the raw string's.
        EXPECT_EQ(kestrova::fromRawValue<E>(row.rawValue), row.element);
        EXPECT_EQ(std::hash<E>{}(row.element), std::hash<std::string_view>{}(row.rawValue));
    }
    // An element listed in two rows would leave the set smaller than the table. Two elements under
    // one string fail earlier, in the round trip, because the lookup can return only one of them.
    EXPECT_EQ(seen.size(), std::size(kestrova::AccessibilityElementTable<E>::rows)) << "raw strings repeat";
}

// The fold over the comma operator calls the lambda once per index, in order. Each call names its
// own E, which a plain loop could not do since the type changes with the index.
template <size_t... I>
std::map<std::string, int> countAll(std::index_sequence<I...>) {
    std::map<std::string, int> counts;
    (
        [&] {
            using E = std::variant_alternative_t<I, AI::Element>;
            std::unordered_set<E> seen;
            countElements<E>(counts, seen);
        }(),
        ...);
    return counts;
}

TEST(AccessibilityIdentifierTest, SharedStringsNameSeveralElementsAcrossTheTable) {
    // A new alternative in the variant stops the build here, so whoever adds one is led to look at
    // the shared strings below.
    static_assert(std::variant_size_v<AI::Element> == 87);
    const auto counts = countAll(std::make_index_sequence<std::variant_size_v<AI::Element>>());
    const std::map<std::string, int> expected = {
        {"confirm_button_title", 10},
        {"cell_item", 7},
        {"button_cancel_title", 6},
        {"next_step_button_title", 6},
        {"location_item", 3},
        {"locations_error_alert_banner", 3},
        {"title", 2},
        {"sheet_cell_item", 2},
        {"skip_navigation_button_title", 2},
        {"signin_email_textfield_placeholder", 2},
        {"delete_location_button_title", 2},
        {"button_save_text", 2},
        {"add_new_location_button_title", 2},
    };
    // at() throws when a listed string is missing from the tables, so an entry that went out of
    // use fails the test instead of counting as zero.
    for (const auto& [text, count] : expected) EXPECT_EQ(counts.at(text), count) << text;
    // Any string not listed names a single element.
    for (const auto& [text, count] : counts) {
        // Together with the loop above this checks both directions: reusing a string for one more
        // element fails until its count is raised, or the string is added to the list with a count
        // of 2.
        if (!expected.contains(text)) {
            EXPECT_EQ(count, 1) << text;
        }
    }
}

class AccessibilityIdentifierViewTest : public ScreenTest {};

// The label reads "Log in" while the lookup uses the raw string, so the button can only be found
// through its tag and not through its text.
TEST_F(AccessibilityIdentifierViewTest, ViewExtensionTagsTheViewSoTheDriverFindsIt) {
    show(views::VStack({kestrova::accessibilityIdentifier(views::Button(views::Verbatim{"Log in"}, [] {}),
                                                          AI::landing(AI::LandingIdentifier::loginButton))}));
    auto element = driver.find("landing_log_in_button_title");
    ASSERT_TRUE(element);
    EXPECT_EQ(element->text(), "Log in");
}

}  // namespace
