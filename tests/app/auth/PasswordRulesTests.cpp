// The four password rules on user-perceived characters, the field's message, and the checklist
// as the student types.
#include <gtest/gtest.h>

#include "app/auth/PasswordValidator.h"
#include "app/auth/SignupCredentialsViewModel.h"
#include "clients/Localization/Localization.h"
#include "tests/support/AppEnvironmentFixture.h"

namespace {

using kestrova::PasswordValidator;
using Rule = PasswordValidator::Rule;

// Checks the password rules at three levels: the list of rules the validator reports as met, the
// single message for the field, and the checklist the sign-up view model exposes. The first two
// tests call a validator directly with fixed strings. The last one sets the model's password and
// reads the rules back after each change, so it covers the way from typed text to displayed marks.
// Expected texts come from the environment's localization, which the fixture supplies.
class PasswordRulesTest : public testsupport::AppEnvironmentTest {};

TEST_F(PasswordRulesTest, EachRuleFollowsTheUnicodePropertiesOfWholeCharacters) {
    struct Row {
        const char* what;
        std::string password;
        std::vector<Rule> met;
    };
    const std::string eAcuteCombined = "e\u0301";
    std::string elevenCombined;
    // Eleven pairs of a letter and a combining accent make 22 code points and 33 UTF-8 bytes but
    // only 11 characters, so a length counted in either of those units would pass the
    // twelve-character rule too early.
    for (int i = 0; i < 11; ++i) elevenCombined += eAcuteCombined;
    // Vectors compare by position, so each row lists its rules in the order length, uppercase,
    // lowercase, number.
    const std::vector<Row> rows{
        {"empty", "", {}},
        {"eleven characters", "Abcdefghij1", {Rule::uppercaseLetters, Rule::lowercaseLetters, Rule::numbers}},
        {"twelve characters", "Abcdefghijk1", PasswordValidator::allRules()},
        {"twelve spaces", std::string(12, ' '), {Rule::atLeast12Characters}},
        {"an Arabic-Indic digit", "\u0663", {Rule::numbers}},
        {"a vulgar fraction", "\u00BD", {Rule::numbers}},
        {"a Roman numeral", "\u2167", {Rule::uppercaseLetters, Rule::numbers}},
        {"a caseless letter", "\u4E2D", {}},
        {"an accented capital", "\u00C9", {Rule::uppercaseLetters}},
        {"letters with combining marks count once each", elevenCombined, {Rule::lowercaseLetters}},
        {"twelve of them reach the length", elevenCombined + eAcuteCombined, {Rule::atLeast12Characters, Rule::lowercaseLetters}},
    };
    const PasswordValidator validator;
    for (const auto& row : rows) {
        EXPECT_EQ(validator.validate(row.password, PasswordValidator::allRules()), row.met) << row.what;
    }
    // The answer follows the requested list entry by entry: a rule asked for twice comes back
    // twice, which collecting the met rules in a set would break.
    EXPECT_EQ(validator.validate("A", {Rule::uppercaseLetters, Rule::uppercaseLetters}),
              (std::vector<Rule>{Rule::uppercaseLetters, Rule::uppercaseLetters}));
}

TEST_F(PasswordRulesTest, TheFieldMessageShowsUntilAllFourRulesAreMet) {
    const PasswordValidator validator;
    const auto message = env().localization->localize("signup_password_format_error_message");
    // An empty password meets none of the rules, yet it gives no message, so an untouched field
    // shows no error.
    EXPECT_EQ(validator.errorMessage(""), std::nullopt);
    EXPECT_EQ(validator.errorMessage(std::string(12, ' ')), message);
    EXPECT_EQ(validator.errorMessage("Abcdefghij1"), message);
    EXPECT_EQ(validator.errorMessage("Abcdefghijk1"), std::nullopt);
}

TEST_F(PasswordRulesTest, TheChecklistKeepsItsOrderAndFollowsEveryKeystroke) {
    auto model = kestrova::SignupCredentialsViewModel::make(kestrova::SignupType::selfTaught());
    const auto& localization = *env().localization;
    const std::vector<std::string> titles{localization.localize("signup_password_rules_length_title"),
                                          localization.localize("signup_password_rules_uppercase_title"),
                                          localization.localize("signup_password_rules_lowercase_title"),
                                          localization.localize("signup_password_rules_special_title")};
    // Compares the titles on each call and returns only the marks, so every check below also
    // covers the order.
    auto shown = [&] {
        std::vector<std::string> titlesShown;
        std::vector<bool> respected;
        for (const auto& rule : model->passwordVisualValidationViewModel->rules.get()) {
            titlesShown.push_back(rule.title);
            respected.push_back(rule.isRespected);
        }
        EXPECT_EQ(titlesShown, titles);
        return respected;
    };
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false, false})) << "a fresh screen";
    // Length, upper, lower, number: the order never changes whatever is met first.
    struct Step {
        const char* typed;
        std::vector<bool> respected;
    };
    std::string password;
    // Each step is appended to what is there, giving lengths of 1, 2, 10, 11 and 12; only the
    // final letter meets the length rule.
    for (const Step& step : {Step{"7", {false, false, false, true}}, Step{"a", {false, false, true, true}},
                             Step{"bcdefghi", {false, false, true, true}}, Step{"K", {false, true, true, true}},
                             Step{"L", {true, true, true, true}}}) {
        password += step.typed;
        model->password.set(password);
        EXPECT_EQ(shown(), step.respected) << password;
    }
    // Removes the L and leaves eleven characters; the K still satisfies the uppercase rule, so
    // only the length mark changes.
    password.pop_back();
    model->password.set(password);
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, true, true})) << "deleting a character unmeets the length";
}

}  // namespace
