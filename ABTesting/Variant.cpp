#include "ABTesting/Variant.h"

namespace kestrova {

Variant::Payload Variant::Payload::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    return Payload{.type = c.decode<std::string>("type"), .value = c.decode<std::string>("value")};
}

void Variant::Payload::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("type", type);
    c.encode("value", value);
}

Variant Variant::disabled() { return Variant{.name = "disabled", .enabled = true, .payload = std::nullopt}; }

// Only the payload may be absent, and it then becomes nullopt; a payload that is present needs
// both "type" and "value".
Variant Variant::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    return Variant{.name = c.decode<std::string>("name"),
                   .enabled = c.decode<bool>("enabled"),
                   .payload = c.decodeIfPresent<Payload>("payload")};
}

void Variant::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("name", name);
    c.encode("enabled", enabled);
    // Omitting an absent payload mirrors decodeIfPresent, so a variant without one reads back
    // equal.
    c.encodeIfPresent("payload", payload);
}

}  // namespace kestrova
