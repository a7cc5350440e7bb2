#pragma once
// Sets the body to the value's JSON and, unless the request names one already, the content type
// "application/json".
#include <memory>

#include "NetworkKit/ParameterEncoder.h"
#include "platform/coding/JSONEncoder.h"

namespace kestrova {

class JSONParameterEncoder final : public ParameterEncoder {
public:
    explicit JSONParameterEncoder(coding::JSONEncoder encoder) : encoder_(std::move(encoder)) {}

    http::Request encode(const EncodableBox& value, http::Request request) const override;

    // camelCase fields written as snake_case, ISO 8601 dates: every RPC body.
    static const std::shared_ptr<const ParameterEncoder>& defaultSnakeCaseEncoder();
    // Field names unchanged, ISO 8601 dates.
    static const std::shared_ptr<const ParameterEncoder>& RFC3339DateTime();

    const coding::JSONEncoder& encoder() const { return encoder_; }

private:
    coding::JSONEncoder encoder_;
};

}  // namespace kestrova
