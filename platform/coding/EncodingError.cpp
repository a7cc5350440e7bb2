/*
 * Composes the what() text once, during construction, from the members because the arguments are
 * already moved from; what() then only returns a pointer.
 */
#include "platform/coding/EncodingError.h"

namespace coding {

EncodingError::EncodingError(std::string value, Context context)
    : value_(std::move(value)), context_(std::move(context)) {
    what_ = "invalidValue " + value_ + ": " + context_.debugDescription;
}

EncodingError EncodingError::invalidValue(std::string value, Context context) {
    return EncodingError(std::move(value), std::move(context));
}

}  // namespace coding
