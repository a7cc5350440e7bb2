#include "platform/foundation/TextCase.h"

#include <cctype>

namespace foundation {

std::string lowercased(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace foundation
