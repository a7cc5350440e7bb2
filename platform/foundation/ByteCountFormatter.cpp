#include "platform/foundation/ByteCountFormatter.h"

#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>

#include <cmath>
#include <memory>

#include "platform/foundation/IcuSupport.h"

namespace foundation {

namespace {

// ICU takes ownership of the unit it is given.
using UnitMaker = icu::MeasureUnit* (*)(UErrorCode&);

std::string formatted(double amount, UnitMaker unit, UMeasureFormatWidth width, const Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    icu::MeasureFormat format(icu_support::toIcu(locale), width, status);
    const icu::Measure measure(icu::Formattable(amount), unit(status), status);
    icu::UnicodeString out;
    icu::FieldPosition position(icu::FieldPosition::DONT_CARE);
    format.formatMeasures(&measure, 1, out, position, status);
    if (U_FAILURE(status)) return {};
    return icu_support::toUTF8(out);
}

// Rounded to `digits` decimals, so that ICU writes no more than those.
double rounded(double value, int digits) {
    const double scale = std::pow(10.0, digits);
    return std::round(value * scale) / scale;
}

}  // namespace

std::string ByteCountFormatter::string(std::int64_t byteCount, const Locale& locale) {
    const auto bytes = static_cast<double>(byteCount < 0 ? 0 : byteCount);
    std::string text;
    // Each unit takes over once the one below would need four digits; the larger the unit, the more
    // its decimals say.
    if (bytes < 1e3) text = formatted(bytes, &icu::MeasureUnit::createByte, UMEASFMT_WIDTH_WIDE, locale);
    else if (rounded(bytes / 1e3, 0) < 1e3)
        text = formatted(rounded(bytes / 1e3, 0), &icu::MeasureUnit::createKilobyte, UMEASFMT_WIDTH_SHORT, locale);
    else if (rounded(bytes / 1e6, 1) < 1e3)
        text = formatted(rounded(bytes / 1e6, 1), &icu::MeasureUnit::createMegabyte, UMEASFMT_WIDTH_SHORT, locale);
    else
        text = formatted(rounded(bytes / 1e9, 2), &icu::MeasureUnit::createGigabyte, UMEASFMT_WIDTH_SHORT, locale);
    // ICU without its data still leaves a size that reads.
    return text.empty() ? std::to_string(byteCount < 0 ? 0 : byteCount) + " bytes" : text;
}

}  // namespace foundation
