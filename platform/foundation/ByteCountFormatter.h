#pragma once
// A file's size as a locale writes it: "14 bytes", "14 Byte", "14 bajtów" below a kilobyte (the
// unit's name in the form the count takes), then in decimal units, "245 kB", "1,5 MB", "2.25 GB",
// with the locale's digits, separators and unit symbols (ICU's measure formats).
#include <cstdint>
#include <string>

#include "platform/foundation/Locale.h"

namespace foundation {

struct ByteCountFormatter {
    // A negative count reads as zero bytes.
    static std::string string(std::int64_t byteCount, const Locale& locale);
};

}  // namespace foundation
