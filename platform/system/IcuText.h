#pragma once
// Internal to this layer's sources: texts and locales handed to ICU. Never include from a header.
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <string>
#include <string_view>

#include "platform/foundation/Locale.h"

namespace sysui::icutext {

inline icu::UnicodeString toUnicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

inline std::string toUTF8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

inline icu::Locale toIcu(const foundation::Locale& locale) {
    std::string id = locale.identifier();
    for (auto& c : id)
        if (c == '-') c = '_';
    return icu::Locale(id.c_str());
}

}  // namespace sysui::icutext
