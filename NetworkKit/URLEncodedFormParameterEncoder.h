#pragma once
// Writes the value's fields as "name=value" pairs, into the URL query or into a form body.
// The value must encode as an object. Nested objects are written as name[field], lists as
// name[] once per element, flags as true/false, and absent values are left out. Names and
// values are percent-encoded except for letters, digits and "-._~".
#include <memory>

#include "NetworkKit/ParameterEncoder.h"
#include "platform/coding/JSONEncoder.h"

namespace kestrova {

class URLEncodedFormParameterEncoder final : public ParameterEncoder {
public:
    enum class Destination {
        methodDependent,  // the query for GET, HEAD and DELETE, the body otherwise
        queryString,
        httpBody,
    };

    explicit URLEncodedFormParameterEncoder(coding::JSONEncoder encoder = {},
                                            Destination destination = Destination::methodDependent)
        : encoder_(std::move(encoder)), destination_(destination) {}

    http::Request encode(const EncodableBox& value, http::Request request) const override;

    // Field names unchanged, method-dependent destination.
    static const std::shared_ptr<const ParameterEncoder>& defaultEncoder();

private:
    coding::JSONEncoder encoder_;
    Destination destination_;
};

}  // namespace kestrova
