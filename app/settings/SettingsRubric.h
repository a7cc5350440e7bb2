#pragma once
// The rows of the settings screen: what each stands for, its title and identifier, and the view
// of one row, which sends its rubric when tapped.
#include <string>
#include <variant>

#include "app/core/AccessibilityIdentifier.h"
#include "platform/foundation/URL.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/views/Node.h"

namespace kestrova {

class SettingsRubric {
public:
    enum class Kind { termsOfUse, confidentialityPolicy, contactUs, deleteAccount, privacy };

    static SettingsRubric termsOfUse(foundation::URL url) { return {Kind::termsOfUse, std::move(url)}; }
    static SettingsRubric confidentialityPolicy(foundation::URL url) { return {Kind::confidentialityPolicy, std::move(url)}; }
    static SettingsRubric contactUs(std::string email) { return {Kind::contactUs, std::move(email)}; }
    static SettingsRubric deleteAccount() { return {Kind::deleteAccount, std::monostate{}}; }
    static SettingsRubric privacy() { return {Kind::privacy, std::monostate{}}; }

    Kind kind() const { return kind_; }
    // The page of `termsOfUse` and `confidentialityPolicy`.
    const foundation::URL* url() const { return std::get_if<foundation::URL>(&payload_); }
    // The address of `contactUs`.
    const std::string* email() const { return std::get_if<std::string>(&payload_); }

    bool operator==(const SettingsRubric&) const = default;

private:
    SettingsRubric(Kind kind, std::variant<std::monostate, foundation::URL, std::string> payload)
        : kind_(kind), payload_(std::move(payload)) {}
    Kind kind_;
    std::variant<std::monostate, foundation::URL, std::string> payload_;
};

struct SettingsCellViewModel {
    std::string id;  // the title
    std::string title;
    AccessibilityIdentifier accessibilityId;
    SettingsRubric rubric;
    reactive::PassthroughSubject<SettingsRubric> actionSubject;

    SettingsCellViewModel(SettingsRubric rubric, reactive::PassthroughSubject<SettingsRubric> actionSubject);

    void tap() const { actionSubject.send(rubric); }
};

struct SettingsCellView {
    SettingsCellViewModel viewModel;
    views::Node body() const;
};

}  // namespace kestrova
