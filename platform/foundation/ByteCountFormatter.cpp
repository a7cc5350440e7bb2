#include "platform/foundation/ByteCountFormatter.h"

#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/numberformatter.h>

#include "platform/foundation/IcuSupport.h"

namespace foundation {

namespace {

std::string bytesText(std::int64_t bytes, const Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    icu::MeasureFormat format(icu_support::toIcu(locale), UMEASFMT_WIDTH_WIDE, status);
    // ICU takes ownership of the unit it is given.
    const icu::Measure measure(icu::Formattable(static_cast<double>(bytes)), icu::MeasureUnit::createByte(status),
                               status);
    icu::UnicodeString out;
    icu::FieldPosition position(icu::FieldPosition::DONT_CARE);
    format.formatMeasures(&measure, 1, out, position, status);
    if (U_FAILURE(status)) return {};
    return icu_support::toUTF8(out);
}

// `hundredths` / 100 with the locale's digits and separators, no trailing zero decimals.
std::string amountText(std::int64_t hundredths, const Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const auto formatted = icu::number::NumberFormatter::withLocale(icu_support::toIcu(locale))
                               .formatDouble(static_cast<double>(hundredths) / 100.0, status);
    icu::UnicodeString text = formatted.toString(status);
    if (U_FAILURE(status)) return {};
    return icu_support::toUTF8(text);
}

// `bytes` / 2^shift in hundredths, cut.
std::int64_t hundredthsOf(std::int64_t bytes, int shift) {
    const std::int64_t unit = std::int64_t{1} << shift;
    return (bytes >> shift) * 100 + (bytes & (unit - 1)) * 100 / unit;
}

}  // namespace

std::string ByteCountFormatter::string(std::int64_t byteCount, const Locale& locale) {
    const std::int64_t bytes = byteCount < 0 ? 0 : byteCount;
    // French writes the byte as "o" (octet), as its texts state the limit.
    const char* const byte = locale.languageCode() == "fr" ? "o" : "B";
    // The cut figure in the unit `prefix` + byte; empty when ICU writes no number.
    const auto scaled = [&](std::int64_t hundredths, const char* prefix) {
        const std::string amount = amountText(hundredths, locale);
        return amount.empty() ? amount : amount + " " + prefix + byte;
    };
    std::string text;
    // Each unit takes over at 1024 of the one below; the larger the unit, the more its decimals say.
    if (bytes < (std::int64_t{1} << 10)) text = bytesText(bytes, locale);
    else if (bytes < (std::int64_t{1} << 20)) text = scaled(hundredthsOf(bytes, 10) / 100 * 100, "Ki");
    else if (bytes < (std::int64_t{1} << 30)) text = scaled(hundredthsOf(bytes, 20) / 10 * 10, "Mi");
    else text = scaled(hundredthsOf(bytes, 30), "Gi");
    // ICU without its data still leaves a size that reads.
    return text.empty() ? std::to_string(bytes) + " bytes" : text;
}

}  // namespace foundation
