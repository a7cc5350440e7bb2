#pragma once
// One selectable country of study; never on the wire, only its code is sent.
#include <string>

namespace kestrova {

struct StudyCountry {
    std::string code;
    std::string localized;
    bool isSelected = false;

    const std::string& id() const { return code; }
    bool operator==(const StudyCountry&) const = default;
};

// By the localized name, accents ignored, case kept, no locale collation: whole strings compared
// after their diacritical marks are removed.
bool operator<(const StudyCountry& a, const StudyCountry& b);
inline bool operator>(const StudyCountry& a, const StudyCountry& b) { return b < a; }
inline bool operator<=(const StudyCountry& a, const StudyCountry& b) { return !(b < a); }
inline bool operator>=(const StudyCountry& a, const StudyCountry& b) { return !(a < b); }

}  // namespace kestrova
