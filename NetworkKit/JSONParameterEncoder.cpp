/*
 * Writes a value as JSON into a request's body and offers two shared encoders, each built on first
 * use, that differ in how they write field names.
 */
#include "NetworkKit/JSONParameterEncoder.h"

namespace kestrova {

http::Request JSONParameterEncoder::encode(const EncodableBox& value, http::Request request) const {
    try {
        // The request is this function's own copy, so a failure here leaves the caller's request
        // as it was.
        request.body = encoder_.encode(value);
    } catch (const std::exception& error) {
        throw ParameterEncodingError(std::string("JSON encoding failed: ") + error.what(),
                                     foundation::AnyError::current());
    }
    // Only a missing type is filled in: a request that already carries kJsonpbMediaType keeps it,
    // although its body is JSON from this encoder.
    if (!request.headers.contains("Content-Type")) request.headers.set("Content-Type", "application/json");
    return request;
}

const std::shared_ptr<const ParameterEncoder>& JSONParameterEncoder::defaultSnakeCaseEncoder() {
    static const std::shared_ptr<const ParameterEncoder> encoder = [] {
        coding::JSONEncoder json;
        json.keyEncodingStrategy = coding::KeyEncodingStrategy::convertToSnakeCase();
        json.dateEncodingStrategy = coding::DateEncodingStrategy::iso8601();
        return std::make_shared<const JSONParameterEncoder>(std::move(json));
    }();
    return encoder;
}

const std::shared_ptr<const ParameterEncoder>& JSONParameterEncoder::RFC3339DateTime() {
    static const std::shared_ptr<const ParameterEncoder> encoder = [] {
        coding::JSONEncoder json;
        json.dateEncodingStrategy = coding::DateEncodingStrategy::iso8601();
        return std::make_shared<const JSONParameterEncoder>(std::move(json));
    }();
    return encoder;
}

}  // namespace kestrova
