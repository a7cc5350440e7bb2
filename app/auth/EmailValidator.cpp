/*
 * Checks typed e-mail addresses and names, and answers with a result that tells empty, malformed
 * and valid text apart. An address must match the pattern and then, if a list of domains was
 * given, belong to one of them. A name is decoded into code points and judged one by one. Text is
 * taken as it stands, with no trimming, and a valid result carries it unchanged.
 */
#include "app/auth/EmailValidator.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/normalizer2.h>

#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "clients/Localization/Localization.h"

namespace kestrova {

namespace {

// Matched against the whole text, ICU syntax.
constexpr std::string_view kAddressPattern =
    R"RE((?:[a-zA-Z0-9!#$%\&'*+/=?\^_`{|}~-]+(?:\.[a-zA-Z0-9!#$%\&'*+/=?\^_`{|}~-]+)*|"(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21\x23-\x5b\x5d-\x7f]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])*")@(?:(?:[a-zA-Z0-9](?:[a-zA-Z0-9-]*[a-zA-Z0-9])?\.)+[a-zA-Z0-9](?:[a-zA-Z0-9-]*[a-zA-Z0-9])?|\[(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?|[a-zA-Z0-9-]*[a-zA-Z0-9]:(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21-\x5a\x53-\x7f]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])+)\]))RE";

// Canonical equivalence: both texts in NFC, then compared.
std::string nfc(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    const auto* normalizer = icu::Normalizer2::getNFCInstance(status);
    // If ICU fails, the text is returned as it came, so the comparison falls back to the exact
    // bytes.
    if (U_FAILURE(status)) return text;
    icu::UnicodeString normalized = normalizer->normalize(icu::UnicodeString::fromUTF8(text), status);
    if (U_FAILURE(status)) return text;
    std::string out;
    normalized.toUTF8String(out);
    return out;
}

std::vector<char32_t> scalars(std::string_view text) {
    std::vector<char32_t> out;
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    for (int32_t i = 0; i < u.length();) {
        const UChar32 c = u.char32At(i);
        out.push_back(static_cast<char32_t>(c));
        // A code point takes one or two UTF-16 units: "a" followed by U+1D400 has length 3, i goes
        // 0, 1, 3, and two scalars come out.
        i += U16_LENGTH(c);
    }
    return out;
}

}  // namespace

EmailValidator::EmailValidator(std::vector<std::string> domains)
    : emailPredicate(sysui::NSPredicate::selfMatches(kAddressPattern)), validEmailDomains(std::move(domains)) {}

EmailValidator::EmailValidatorResult EmailValidator::validate(const std::string& text) const {
    if (text.empty()) return EmailValidatorResult::empty();
    if (!emailPredicate.evaluate(text)) return EmailValidatorResult::invalid();
    // An empty list means that every domain is accepted.
    if (!validEmailDomains.empty()) {
        // The last @ is used because a quoted local part may contain one: "a@b"@school.org gives
        // school.org. The whole domain must then equal a candidate, so mail.school.org does not
        // pass for school.org, and case counts.
        const auto at = text.rfind('@');
        const std::string domain = nfc(at == std::string::npos ? text : text.substr(at + 1));
        bool accepted = false;
        for (const auto& candidate : validEmailDomains) accepted = accepted || nfc(candidate) == domain;
        if (!accepted) return EmailValidatorResult::domainInvalid();
    }
    return EmailValidatorResult::valid(text);
}

bool isAcceptedNameScalar(char32_t scalar) {
    if (scalar == U'-' || scalar == U' ' || scalar == U'\'') return true;
    const auto mask = U_GET_GC_MASK(static_cast<UChar32>(scalar));
    // Marks are accepted beside letters so that a decomposed accent passes, such as e followed by
    // U+0301. Digits belong to neither group.
    return (mask & (U_GC_L_MASK | U_GC_M_MASK)) != 0;
}

bool containsOnlyCharacters(std::string_view text, bool (*inSet)(char32_t)) {
    for (char32_t c : scalars(text)) {
        if (!inSet(c)) return false;
    }
    return true;
}

NameValidator::NameValidationResult NameValidator::validate(const std::string& text) const {
    if (text.empty()) return NameValidationResult::empty();
    const auto all = scalars(text);
    // O'Neil passes, while -Anne fails here although each of its characters is accepted.
    const bool startsWithLetter = !all.empty() && u_hasBinaryProperty(static_cast<UChar32>(all.front()), UCHAR_ALPHABETIC);
    if (containsOnlyCharacters(text, isAcceptedNameScalar) && startsWithLetter) return NameValidationResult::valid(text);
    return NameValidationResult::invalid();
}

std::optional<std::string> NameValidator::errorMessage(const std::string& text) const {
    // Empty text is not valid either, so it gets the same message as a malformed name.
    if (validate(text).kind() == NameValidationResult::Kind::valid) return std::nullopt;
    return localized("text_input_format_error_message");
}

}  // namespace kestrova
