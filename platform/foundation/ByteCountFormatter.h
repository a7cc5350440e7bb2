#pragma once
// A file's size as a locale writes it: "14 bytes", "14 Byte", "14 bajtów" below a kibibyte (the
// unit's name in the form the count takes), then in binary units, "245 KiB", "1,4 MiB", "2.25 GiB",
// with the locale's digits and separators ("Mio" in French, as its texts write the unit).
//
// Binary units and figures cut, never rounded up: a résumé's limit is stated as 1.5 MiB, and a size
// read beside it must not contradict it. A file the limit accepts (1,572,863 bytes) reads "1.4 MiB",
// never "1.5 MiB" or more; one it refuses reads "1.5 MiB" or more.
#include <cstdint>
#include <string>

#include "platform/foundation/Locale.h"

namespace foundation {

struct ByteCountFormatter {
    // A negative count reads as zero bytes.
    static std::string string(std::int64_t byteCount, const Locale& locale);
};

}  // namespace foundation
