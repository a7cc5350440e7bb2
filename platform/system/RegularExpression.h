#pragma once
// Regular expressions in ICU's syntax, by ICU: a pattern compiled once and matched against whole
// texts (what "SELF MATCHES" means) or searched for within them. Safe to share between threads.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sysui {

class RegexError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

class RegularExpression {
public:
    enum class Options { none, caseInsensitive };
    // Throws RegexError naming ICU's complaint and where in the pattern it is.
    explicit RegularExpression(std::string_view pattern, Options options = Options::none);

    const std::string& pattern() const { return pattern_; }
    // The whole text matches.
    bool matches(std::string_view text) const;
    // Some part of the text matches.
    bool isFoundIn(std::string_view text) const;

private:
    std::string pattern_;
    struct Compiled;
    std::shared_ptr<const Compiled> compiled_;
};

// The predicate "SELF MATCHES <pattern>".
class NSPredicate {
public:
    static NSPredicate selfMatches(std::string_view pattern) { return NSPredicate(RegularExpression(pattern)); }
    bool evaluate(std::string_view text) const { return expression_.matches(text); }

private:
    explicit NSPredicate(RegularExpression expression) : expression_(std::move(expression)) {}
    RegularExpression expression_;
};

}  // namespace sysui
