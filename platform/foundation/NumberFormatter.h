#pragma once
// A whole number as a locale writes it, with its digits and its grouping: "16,670" in English,
// "16.670" in German, "16 670" in Polish, which leaves a four-digit number ungrouped ("1670")
// as its own rule says (ICU's number formats).
#include <cstdint>
#include <string>

#include "platform/foundation/Locale.h"

namespace foundation {

struct NumberFormatter {
    static std::string localizedString(std::int64_t number, const Locale& locale);
};

}  // namespace foundation
