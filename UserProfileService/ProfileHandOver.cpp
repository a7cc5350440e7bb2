/*
 * Turns a profile and its hand-over moment into one flat JSON object and back. Writing adds the
 * moment beside the profile's own members. Reading decodes the same bytes twice, once as a profile
 * and once for the moment alone, so UserProfile need not know the extra key. The encoder and
 * decoder strategies below must be changed together.
 */
#include "UserProfileService/ProfileHandOver.h"

#include "platform/coding/JSONDecoder.h"
#include "platform/coding/JSONEncoder.h"

namespace kestrova {

namespace {

constexpr const char* kHandedOverAt = "handedOverAt";

// The profile's members and the moment, in one object.
struct HandOverRecord {
    // Borrowed, not owned: it must be set and must outlive the encode call.
    const UserProfile* profile = nullptr;
    double handedOverAt = 0;
    void encode(coding::Encoder& encoder) const {
        // The profile writes its members through this same encoder, and the next line adds the
        // moment to the same object instead of nesting the profile.
        profile->encode(encoder);
        encoder.container().encode(kHandedOverAt, handedOverAt);
    }
};

struct HandOverMoment {
    std::optional<double> handedOverAt;
    static HandOverMoment decode(const coding::Decoder& decoder) {
        return HandOverMoment{decoder.container().decodeIfPresent<double>(kHandedOverAt)};
    }
};

coding::JSONEncoder handOverEncoder() {
    coding::JSONEncoder encoder;
    encoder.keyEncodingStrategy = coding::KeyEncodingStrategy::convertToSnakeCase();
    encoder.dateEncodingStrategy = coding::DateEncodingStrategy::iso8601();
    return encoder;
}

coding::JSONDecoder handOverDecoder() {
    coding::JSONDecoder decoder;
    decoder.keyDecodingStrategy = coding::KeyDecodingStrategy::convertFromSnakeCase();
    decoder.dateDecodingStrategy = coding::DateDecodingStrategy::iso8601();
    return decoder;
}

}  // namespace

foundation::Data ProfileHandOver::encode(const UserProfile& profile, foundation::Date handedOverAt) {
    return handOverEncoder().encode(HandOverRecord{&profile, handedOverAt.timeIntervalSinceReferenceDate});
}

std::optional<ProfileHandOver> ProfileHandOver::decode(const foundation::Data& data) {
    // A failure in either pass gives none, so a malformed moment discards the profile as well,
    // while an absent one only leaves `at` empty.
    try {
        const auto decoder = handOverDecoder();
        auto profile = decoder.decode<UserProfile>(data);
        const auto moment = decoder.decode<HandOverMoment>(data).handedOverAt;
        std::optional<foundation::Date> at;
        if (moment) at = foundation::Date::fromTimeIntervalSinceReferenceDate(*moment);
        return ProfileHandOver{std::move(profile), at};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace kestrova
