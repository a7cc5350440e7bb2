/*
 * Splits a password into user-perceived characters with ICU and tests each policy rule on that
 * list. Validation returns the rules that are met; the error message depends on whether that is
 * all of them, and the checklist marks each rule by looking it up among those met. The checklist
 * model starts with no rule met, and the view draws whatever rows the model holds at that moment.
 */
#include "app/auth/PasswordValidator.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <limits>
#include <memory>

#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "clients/Localization/Localization.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"

namespace kestrova {

namespace {

using Rule = PasswordValidator::Rule;

// The grapheme clusters of the text, in order.
std::vector<icu::UnicodeString> graphemes(const std::string& text) {
    // ICU puts a replacement character in place of malformed UTF-8, so bad input still yields
    // characters to test instead of failing.
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    std::vector<icu::UnicodeString> out;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) {
        // Without the break rules every scalar stands for one character.
        for (int32_t i = 0; i < unicode.length();) {
            // Steps over a whole code point, not one UTF-16 unit. For a letter followed by an
            // emoji stored as a surrogate pair, the index goes 0, 1, 3, and the pair stays
            // together.
            const int32_t next = unicode.moveIndex32(i, 1);
            out.emplace_back(unicode, i, next - i);
            i = next;
        }
        return out;
    }
    it->setText(unicode);
    // Each pair of neighboring boundaries encloses one character. An "e" followed by a combining
    // acute accent has boundaries 0 and 2, so it counts once. For empty text the first next()
    // already returns DONE and the list stays empty.
    for (int32_t start = it->first(), end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next()) {
        out.emplace_back(unicode, start, end - start);
    }
    return out;
}

bool isOneScalar(const icu::UnicodeString& c) { return c.countChar32() == 1; }

// Binary properties belong to single scalars, so a character made of several gives false here and
// the callers fall back on case mapping.
bool scalarHasProperty(const icu::UnicodeString& c, UProperty property) {
    return isOneScalar(c) && u_hasBinaryProperty(c.char32At(0), property);
}

// Works on a copy because toUpper changes the string in place. The root locale keeps the result
// independent of the device language; Turkish rules, for example, would map "i" to a dotted
// capital.
icu::UnicodeString upperCased(const icu::UnicodeString& c) {
    icu::UnicodeString copy(c);
    return copy.toUpper(icu::Locale::getRoot());
}

icu::UnicodeString lowerCased(const icu::UnicodeString& c) {
    icu::UnicodeString copy(c);
    return copy.toLower(icu::Locale::getRoot());
}

// A character without the property still counts when it is cased and upper-casing leaves it
// unchanged. "E" with a combining accent is two scalars, so the property test fails, but
// lower-casing changes it and upper-casing does not: true.
bool isUppercase(const icu::UnicodeString& c) {
    if (scalarHasProperty(c, UCHAR_UPPERCASE)) return true;
    // Without this test digits and symbols, which no case mapping changes, would pass as both
    // upper and lower case.
    const bool cased = scalarHasProperty(c, UCHAR_CASED) || lowerCased(c) != c;
    return upperCased(c) == c && cased;
}

// Mirror of the upper-case test. "e" with a combining accent is changed by upper-casing but not by
// lower-casing, so it counts as lower case.
bool isLowercase(const icu::UnicodeString& c) {
    if (scalarHasProperty(c, UCHAR_LOWERCASE)) return true;
    const bool cased = scalarHasProperty(c, UCHAR_CASED) || upperCased(c) != c;
    return lowerCased(c) == c && cased;
}

// Looks only at the first scalar, so a digit followed by combining marks still counts. Any numeric
// type is accepted: "7", an Arabic-Indic digit and "½" all meet the rule.
bool isNumber(const icu::UnicodeString& c) {
    return !c.isEmpty() && u_getIntPropertyValue(c.char32At(0), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool ruleIsMet(Rule rule, const std::vector<icu::UnicodeString>& chars) {
    switch (rule) {
        case Rule::atLeast12Characters:
            // Eleven characters fail and twelve pass. The count is of grapheme clusters, so an
            // emoji joined from several scalars adds one, not its number of bytes.
            return chars.size() > 11;
        case Rule::uppercaseLetters:
            return std::any_of(chars.begin(), chars.end(), isUppercase);
        case Rule::lowercaseLetters:
            return std::any_of(chars.begin(), chars.end(), isLowercase);
        case Rule::numbers:
            return std::any_of(chars.begin(), chars.end(), isNumber);
    }
    return false;
}

}  // namespace

const std::vector<Rule>& PasswordValidator::allRules() {
    // Built once, on the first call, and kept until the program ends, so callers may hold the
    // returned reference. The order here is also the order of the checklist rows.
    static const std::vector<Rule> rules{Rule::atLeast12Characters, Rule::uppercaseLetters, Rule::lowercaseLetters,
                                         Rule::numbers};
    return rules;
}

std::vector<Rule> PasswordValidator::validate(const std::string& password, const std::vector<Rule>& rules) const {
    // The text is split once and shared by all the rules, since the segmentation does not depend
    // on the rule.
    const auto chars = graphemes(password);
    std::vector<Rule> met;
    for (Rule rule : rules) {
        if (ruleIsMet(rule, chars)) met.push_back(rule);
    }
    return met;
}

std::optional<std::string> PasswordValidator::errorMessage(const std::string& password) const {
    // An empty password meets none of the rules, so without this exit an untouched field would
    // already show the error.
    if (password.empty()) return std::nullopt;
    // Comparing sizes is enough because the full list names each rule once. "Abc1" has upper case,
    // lower case and a number but not the length: three of four, so the message is returned.
    if (validate(password, allRules()).size() == allRules().size()) return std::nullopt;
    return localized("signup_password_format_error_message");
}

const char* titleKey(Rule rule) {
    switch (rule) {
        case Rule::atLeast12Characters:
            return "signup_password_rules_length_title";
        case Rule::uppercaseLetters:
            return "signup_password_rules_uppercase_title";
        case Rule::lowercaseLetters:
            return "signup_password_rules_lowercase_title";
        case Rule::numbers:
            // The key says special; the rule is a number.
            return "signup_password_rules_special_title";
    }
    return "";
}

PasswordVisualValidationViewModel::PasswordVisualValidationViewModel() {
    // The empty second list marks every rule as not met. Titles are localized right here, so the
    // environment must be set up before this model is created.
    rules.set(ruleViewModels(PasswordValidator::allRules(), {}));
}

std::vector<PasswordVisualValidationRuleViewModel> PasswordVisualValidationViewModel::ruleViewModels(
    const std::vector<Rule>& rules, const std::vector<Rule>& respectedRules) {
    const auto& localization = *AppEnvironment::current().localization;
    std::vector<PasswordVisualValidationRuleViewModel> out;
    for (Rule rule : rules) {
        // The met rules are only searched, so their order and repeats do not matter, and one that
        // is missing from the first list adds no row.
        const bool respected = std::find(respectedRules.begin(), respectedRules.end(), rule) != respectedRules.end();
        out.push_back({localization.localize(titleKey(rule)), respected});
    }
    return out;
}

views::Node PasswordVisualValidationView::body() const {
    using namespace views;
    auto model = viewModel.get();
    std::vector<Node> rows;
    for (const auto& rule : model->rules.get()) {
        // Icon, tint and accessibility label must all follow the same flag. A met rule gets image
        // 26 in color 0, an unmet one image 97 in color 9.
        const int image = rule.isRespected ? 26 : 97;
        const int tint = rule.isRespected ? 0 : 9;
        rows.push_back(
            Label(TextVerbatim(rule.title)
                      .apply(lumaform::typography(lumaform::Typography::bodySmall, lumaform::FontWeight(2))),
                  // The icon says whether the rule is met: so does its label, for whoever cannot see it.
                  lumaform::image(lumaform::LumaformImage(image), lumaform::size20)
                      .foregroundColor(lumaform::designColor(tint))
                      .accessibilityLabel(localized(rule.isRespected ? "signup_password_rule_met_accessibility"
                                                                     : "signup_password_rule_not_met_accessibility")))
                .id(rule.id()));
    }
    return VStack(Alignment::leading, 4, std::move(rows))
        .fixedSize(false, true)
        .frame(Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity(), .alignment = Alignment::leading});
}

}  // namespace kestrova
