#include "platform/foundation/NumberFormatter.h"

#include <unicode/numberformatter.h>

#include "platform/foundation/IcuSupport.h"

namespace foundation {

std::string NumberFormatter::localizedString(std::int64_t number, const Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const auto formatted =
        icu::number::NumberFormatter::withLocale(icu_support::toIcu(locale)).formatInt(number, status);
    icu::UnicodeString text = formatted.toString(status);
    // ICU without its data still leaves a number that reads.
    if (U_FAILURE(status)) return std::to_string(number);
    return icu_support::toUTF8(text);
}

}  // namespace foundation
