#pragma once
// ASCII case mapping for identifiers, schemes and keys; language-aware case rules belong to Locale.
#include <string>
#include <string_view>

namespace foundation {

std::string lowercased(std::string_view text);

}  // namespace foundation
