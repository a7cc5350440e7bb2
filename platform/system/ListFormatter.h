#pragma once
// Lists of texts joined as a locale writes them ("A, B, and C", "A, B et C"), by ICU.
#include <string>
#include <vector>

#include "platform/foundation/Locale.h"

namespace sysui {

class ListFormatter {
public:
    ListFormatter() : locale_(foundation::Locale::current()) {}
    explicit ListFormatter(foundation::Locale locale) : locale_(std::move(locale)) {}

    // "" for no items; throws std::runtime_error when ICU cannot format for the locale.
    std::string string(const std::vector<std::string>& items) const;
    // With the current locale.
    static std::string localizedString(const std::vector<std::string>& items);

private:
    foundation::Locale locale_;
};

}  // namespace sysui
