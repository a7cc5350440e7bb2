/*
 * Small inline converters that let Date, Locale, TimeZone and UTF-8 text cross into ICU, with text
 * and dates also coming back.
 */
#pragma once
// Internal to the platform layers' sources: conversions between our types and ICU's.
// Never include from a public header.
#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/Date.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/TimeZone.h"

namespace foundation::icu_support {

inline icu::UnicodeString toUnicode(std::string_view text) {
    // The length goes along, so the view need not end in a zero byte.
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

inline std::string toUTF8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// ICU counts milliseconds since 1970 where Date counts seconds: 1.5 becomes 1500.
inline UDate toUDate(Date date) { return date.timeIntervalSince1970() * 1000.0; }
inline Date fromUDate(UDate udate) { return Date::fromTimeIntervalSince1970(udate / 1000.0); }

inline icu::Locale toIcu(const Locale& locale) {
    std::string id = locale.identifier();
    for (auto& c : id)
        if (c == '-') c = '_';
    return icu::Locale(id.c_str());
}

inline std::unique_ptr<icu::TimeZone> toIcu(const TimeZone& zone) {
    // createTimeZone hands over ownership, hence the unique_ptr. For an unknown identifier ICU
    // returns a zone that behaves as GMT, not null.
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(toUnicode(zone.identifier())));
}

}  // namespace foundation::icu_support
