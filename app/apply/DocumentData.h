#pragma once
// A document the student picked: its name, its whole content in Base64 (standard alphabet, no line
// breaks) and where it was picked from.
#include <string>

#include "platform/foundation/URL.h"

namespace kestrova {

struct DocumentData {
    std::string filename;
    std::string data;
    foundation::URL fileURL;
    bool operator==(const DocumentData&) const = default;
};

}  // namespace kestrova
