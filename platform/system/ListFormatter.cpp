/*
 * Joins texts into one phrase through an ICU list formatter built afresh for each call, converting
 * to UTF-16 on the way in and back to UTF-8 on the way out.
 */
#include "platform/system/ListFormatter.h"

#include <unicode/listformatter.h>

#include <memory>
#include <stdexcept>

#include "platform/system/IcuText.h"

namespace sysui {

std::string ListFormatter::string(const std::vector<std::string>& items) const {
    // Returns before ICU is asked for anything, so an empty list cannot throw, whatever the
    // locale.
    if (items.empty()) return "";
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::ListFormatter> formatter(
        icu::ListFormatter::createInstance(icutext::toIcu(locale_), status));
    if (U_FAILURE(status) || !formatter) {
        throw std::runtime_error(std::string("No list formatting for ") + locale_.identifier() + ": " + u_errorName(status));
    }
    // ICU takes a plain array of its own strings, hence the converted copies in one contiguous
    // vector.
    std::vector<icu::UnicodeString> texts;
    texts.reserve(items.size());
    for (auto& item : items) texts.push_back(icutext::toUnicode(item));
    icu::UnicodeString out;
    formatter->format(texts.data(), static_cast<int32_t>(texts.size()), out, status);
    if (U_FAILURE(status)) throw std::runtime_error(std::string("List formatting failed: ") + u_errorName(status));
    return icutext::toUTF8(out);
}

std::string ListFormatter::localizedString(const std::vector<std::string>& items) { return ListFormatter().string(items); }

}  // namespace sysui
