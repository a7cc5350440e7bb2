#pragma once
// The password policy of new accounts: four rules, the message under the password field while
// they are not all met, and the live checklist under it.
#include <string>
#include <vector>

#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

class PasswordValidator {
public:
    // In checklist order: length, upper case, lower case, number.
    enum class Rule { atLeast12Characters, uppercaseLetters, lowercaseLetters, numbers };
    static const std::vector<Rule>& allRules();

    // The rules of `rules` the password meets, in the order of `rules` (a rule listed twice is
    // returned twice). Characters are user-perceived characters (grapheme clusters).
    std::vector<Rule> validate(const std::string& password, const std::vector<Rule>& rules) const;
    // None for an empty password or one meeting all four rules; the localized format message otherwise.
    std::optional<std::string> errorMessage(const std::string& password) const;
};

// The localization key of a rule's checklist title.
const char* titleKey(PasswordValidator::Rule rule);

struct PasswordVisualValidationRuleViewModel {
    std::string title;
    bool isRespected = false;
    // Identity in lists: the title.
    const std::string& id() const { return title; }
    bool operator==(const PasswordVisualValidationRuleViewModel&) const = default;
};

class PasswordVisualValidationViewModel : public reactive::ObservableObject {
public:
    // One entry per rule, none met.
    PasswordVisualValidationViewModel();

    reactive::Published<std::vector<PasswordVisualValidationRuleViewModel>> rules{*this, {}};

    static std::vector<PasswordVisualValidationRuleViewModel> ruleViewModels(
        const std::vector<PasswordValidator::Rule>& rules, const std::vector<PasswordValidator::Rule>& respectedRules);
};

struct PasswordVisualValidationView {
    views::EnvironmentObject<PasswordVisualValidationViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
