/*
 * Converts the error record to and from its keyed form, the nested problem record having its own
 * pair of functions for the list's elements. Decoder and encoder use the same keys, so a written
 * record can be read back.
 */
#include "NetworkKit/RichErrorResponse.h"

namespace kestrova {

RichErrorResponse::ChildError RichErrorResponse::ChildError::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    ChildError child;
    child.code_ = c.decode<std::string>("code");
    child.description_ = c.decode<std::string>("description");
    return child;
}

void RichErrorResponse::ChildError::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("code", code_);
    c.encode("description", description_);
}

// Fills a default-constructed object through its private fields; there is no setter or constructor
// taking values.
RichErrorResponse RichErrorResponse::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    RichErrorResponse response;
    response.error_ = c.decode<std::string>("error");
    response.details_ = c.decode<std::vector<ChildError>>("details");
    return response;
}

void RichErrorResponse::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("error", error_);
    c.encode("details", details_);
}

}  // namespace kestrova
