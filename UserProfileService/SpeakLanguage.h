#pragma once
// One language the student speaks, with the level; the level travels as a one-digit text.
#include <array>
#include <string>
#include <string_view>

#include "platform/coding/Codable.h"
#include "platform/coding/RawValue.h"

namespace kestrova {

struct SpeakLanguage {
    enum class Level { elementary, limitedWorking, professionalWorking, fullProfessional, nativeOrBilingual };

    static constexpr std::array kLevelCases{
        coding::RawCase<Level, std::string_view>{"0", Level::elementary},
        coding::RawCase<Level, std::string_view>{"1", Level::limitedWorking},
        coding::RawCase<Level, std::string_view>{"2", Level::professionalWorking},
        coding::RawCase<Level, std::string_view>{"3", Level::fullProfessional},
        coding::RawCase<Level, std::string_view>{"4", Level::nativeOrBilingual},
    };

    std::string code;
    Level level = Level::elementary;

    static SpeakLanguage decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;

    bool operator==(const SpeakLanguage&) const = default;
};

}  // namespace kestrova

// A JSON number or any text outside the five fails (data corrupted).
template <>
struct coding::Codable<kestrova::SpeakLanguage::Level> : coding::RawValueCodable<kestrova::SpeakLanguage::kLevelCases> {};
