#pragma once
// The error that encoding throws: a value that JSON cannot carry (a non-finite number),
// or a top-level value that wrote nothing.
#include <exception>
#include <string>

#include "platform/coding/CodingKey.h"

namespace coding {

class EncodingError : public std::exception {
public:
    enum class Kind { invalidValue };
    using Context = ErrorContext;

    // `value` describes the offending value ("nan", "inf", or the type of an empty top level).
    static EncodingError invalidValue(std::string value, Context context);

    Kind kind() const { return Kind::invalidValue; }
    const std::string& value() const { return value_; }
    const Context& context() const { return context_; }
    const CodingPath& codingPath() const { return context_.codingPath; }
    const std::string& debugDescription() const { return context_.debugDescription; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    EncodingError(std::string value, Context context);

    std::string value_;
    Context context_;
    std::string what_;
};

}  // namespace coding
