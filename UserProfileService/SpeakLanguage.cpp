/*
 * Reads and writes a spoken language as an object with "code" and "level", both required on
 * reading; Level::professionalWorking, for example, travels as "2".
 */
#include "UserProfileService/SpeakLanguage.h"

#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"

namespace kestrova {

SpeakLanguage SpeakLanguage::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    auto code = c.decode<std::string>("code");
    auto level = c.decode<Level>("level");
    return SpeakLanguage{std::move(code), level};
}

void SpeakLanguage::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("code", code);
    c.encode("level", level);
}

}  // namespace kestrova
