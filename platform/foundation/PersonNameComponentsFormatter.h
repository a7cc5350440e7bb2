#pragma once
// A person's name written out from its components, in the order the name's script and the locale use.
#include <optional>
#include <string>

#include "platform/foundation/Locale.h"
#include "platform/foundation/PersonNameComponents.h"

namespace foundation {

class PersonNameComponentsFormatter {
public:
    enum class Style {
        defaultStyle,  // given and family name: "Camille Durand"
        shortStyle,    // the nickname, else the given name, else the family name: "Camille"
        medium,        // the same as the default
        longStyle,     // every component: "Dr. Camille Anne Durand Jr."
        abbreviated,   // initials: "CD"
    };

    Style style = Style::defaultStyle;
    // The current locale when none is set.
    std::optional<Locale> locale;

    // Components that are absent or blank are left out with their spaces; a name without any is "".
    // Names written in Chinese, Japanese or Korean characters put the family name first without
    // a space ("山田太郎"); in a Hungarian or Vietnamese locale the family name comes first too.
    std::string string(const PersonNameComponents& components) const;

    static std::string localizedString(const PersonNameComponents& components, Style style = Style::defaultStyle);
};

}  // namespace foundation
