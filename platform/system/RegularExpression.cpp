/*
 * Compiles a pattern once with ICU and keeps it behind a shared pointer, then runs each test
 * through a matcher made for that call. Bad patterns surface in the constructor as RegexError,
 * failures while matching as std::runtime_error.
 */
#include "platform/system/RegularExpression.h"

#include <unicode/regex.h>

#include "platform/system/IcuText.h"

namespace sysui {

// Defined here so that the header needs no ICU types.
struct RegularExpression::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
};

namespace {
bool run(const icu::RegexPattern& pattern, std::string_view text, bool whole) {
    UErrorCode status = U_ZERO_ERROR;
    // The matcher refers to this string rather than copying it, so it must be a named local that
    // outlives the matcher.
    const icu::UnicodeString input = icutext::toUnicode(text);
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(input, status));
    if (U_FAILURE(status)) throw std::runtime_error(std::string("Regular expression failed: ") + u_errorName(status));
    // With pattern "b+" and text "abbc", matches fails because "a" and "c" are left over, while
    // find succeeds on "bb".
    const bool found = whole ? matcher->matches(status) : matcher->find(0, status);
    if (U_FAILURE(status)) throw std::runtime_error(std::string("Regular expression failed: ") + u_errorName(status));
    return found;
}
}  // namespace

RegularExpression::RegularExpression(std::string_view pattern, Options options) : pattern_(pattern) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
        icutext::toUnicode(pattern), options == Options::caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0, where, status));
    if (U_FAILURE(status) || !compiled) {
        throw RegexError("Invalid regular expression (" + std::string(u_errorName(status)) + " at offset " +
                         std::to_string(where.offset) + "): " + pattern_);
    }
    // Copies of the expression share this one immutable compiled pattern.
    compiled_ = std::make_shared<const Compiled>(Compiled{std::move(compiled)});
}

bool RegularExpression::matches(std::string_view text) const { return run(*compiled_->pattern, text, true); }

bool RegularExpression::isFoundIn(std::string_view text) const { return run(*compiled_->pattern, text, false); }

}  // namespace sysui
