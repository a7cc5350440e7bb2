#pragma once
// Writes a route's encodable value into its request: a JSON body, a URL query or a form body.
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/coding/Encoder.h"
#include "platform/foundation/AnyError.h"
#include "platform/http/Request.h"

namespace kestrova {

// Any encodable value behind one type, encoded at the same level as the value itself (no extra
// nesting), so an encoder sees exactly the value's own form.
class EncodableBox {
public:
    template <coding::Encodable T>
    explicit EncodableBox(T value)
        : value_(std::make_shared<const T>(std::move(value))),
          encode_([](const void* v, coding::Encoder& encoder) {
              coding::Codable<T>::encode(*static_cast<const T*>(v), encoder);
          }) {}

    void encode(coding::Encoder& encoder) const { encode_(value_.get(), encoder); }

private:
    std::shared_ptr<const void> value_;
    void (*encode_)(const void*, coding::Encoder&);
};

// The failure of a parameter encoder; `underlyingError()` is what the value's encoding threw.
class ParameterEncodingError : public std::runtime_error {
public:
    ParameterEncodingError(std::string message, foundation::AnyError underlying)
        : std::runtime_error(std::move(message)), underlying_(std::move(underlying)) {}
    const foundation::AnyError& underlyingError() const { return underlying_; }

private:
    foundation::AnyError underlying_;
};

class ParameterEncoder {
public:
    virtual ~ParameterEncoder() = default;
    // The request with the value written into it; throws ParameterEncodingError.
    virtual http::Request encode(const EncodableBox& value, http::Request request) const = 0;
};

}  // namespace kestrova
