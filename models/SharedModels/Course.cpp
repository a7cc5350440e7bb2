/*
 * Reads and writes a course as a keyed record of its id and title, neither of which has a fallback
 * when it is decoded.
 */
#include "models/SharedModels/Course.h"

#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"

namespace kestrova {

Course Course::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    auto id = c.decode<foundation::UUID>("id");
    auto title = c.decode<std::string>("title");
    return Course{id, std::move(title)};
}

void Course::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("id", id);
    c.encode("title", title);
}

}  // namespace kestrova
