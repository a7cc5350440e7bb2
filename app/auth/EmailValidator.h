#pragma once
// Checks of typed text shared by sign-in, sign-up and the profile screens: the e-mail address
// (format, and the school's accepted domains) and first or last names.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/RegularExpression.h"

namespace kestrova {

class EmailValidator {
public:
    class EmailValidatorResult {
    public:
        enum class Kind { valid, invalid, domainInvalid, empty };
        static EmailValidatorResult valid(std::string address) { return {Kind::valid, std::move(address)}; }
        static EmailValidatorResult invalid() { return {Kind::invalid, {}}; }
        static EmailValidatorResult domainInvalid() { return {Kind::domainInvalid, {}}; }
        static EmailValidatorResult empty() { return {Kind::empty, {}}; }
        Kind kind() const { return kind_; }
        // The address of a valid result.
        const std::string& address() const { return address_; }
        bool operator==(const EmailValidatorResult&) const = default;

    private:
        EmailValidatorResult(Kind kind, std::string address) : kind_(kind), address_(std::move(address)) {}
        Kind kind_;
        std::string address_;
    };

    // No domains: any well-formed address is accepted.
    explicit EmailValidator(std::vector<std::string> validEmailDomains);

    EmailValidatorResult validate(const std::string& text) const;

    sysui::NSPredicate emailPredicate;
    std::vector<std::string> validEmailDomains;
};

class NameValidator {
public:
    class NameValidationResult {
    public:
        enum class Kind { valid, empty, invalid };
        static NameValidationResult valid(std::string name) { return {Kind::valid, std::move(name)}; }
        static NameValidationResult empty() { return {Kind::empty, {}}; }
        static NameValidationResult invalid() { return {Kind::invalid, {}}; }
        Kind kind() const { return kind_; }
        const std::string& name() const { return name_; }
        bool operator==(const NameValidationResult&) const = default;

    private:
        NameValidationResult(Kind kind, std::string name) : kind_(kind), name_(std::move(name)) {}
        Kind kind_;
        std::string name_;
    };

    NameValidationResult validate(const std::string& text) const;
    // None for a valid name; the localized format message otherwise (empty included).
    std::optional<std::string> errorMessage(const std::string& text) const;
};

// Unicode letters (general categories L and M) plus hyphen-minus, space and apostrophe.
bool isAcceptedNameScalar(char32_t scalar);
// True when every scalar of the UTF-8 text passes the test (true for the empty text).
bool containsOnlyCharacters(std::string_view text, bool (*inSet)(char32_t));

}  // namespace kestrova
