#pragma once
// Text comparison by canonical equivalence: two texts are equal when their NFC forms are, and
// ordered by the Unicode scalar values of those forms (case-sensitive, locale-free).
#include <string>
#include <string_view>

namespace kestrova {

std::string canonicalForm(std::string_view text);
bool canonicallyLess(std::string_view lhs, std::string_view rhs);

}  // namespace kestrova
