#pragma once
// The variant of a feature toggle as the proxy answers it, and the one answered when no toggle applies.
#include <optional>
#include <string>

#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"

namespace kestrova {

struct Variant {
    struct Payload {
        std::string type;
        std::string value;

        static Payload decode(const coding::Decoder& decoder);
        void encode(coding::Encoder& encoder) const;
        bool operator==(const Payload&) const = default;
    };

    std::string name;
    bool enabled = false;
    std::optional<Payload> payload;

    // Name "disabled", enabled (sic: true), no payload.
    static Variant disabled();

    static Variant decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;
    bool operator==(const Variant&) const = default;
};

}  // namespace kestrova
