#pragma once
// Postal addresses and their formatting for display. ICU has no postal formatter, so the layout
// is chosen by a plain rule per country, from the address's ISO country code, else the
// formatter's locale region:
//   postcode before the city (most of continental Europe: FR, DE, ES, IT, ...):
//       street / postcode city / country   (the state is written only when there is no city)
//   city, state and postcode on one line (US, CA, AU):   street / city, state postcode / country
//   postcode on its own line (GB, IE):                   street / city / postcode / country
//   anything else:                                       street / postcode city / state / country
// The sub-locality follows the street and the sub-administrative area precedes the state
// where given. Empty parts leave no stray separators, and a line with nothing on it is dropped.
#include <string>

#include "platform/foundation/Locale.h"

namespace sysui {

struct CNPostalAddress {
    std::string street = {};
    std::string subLocality = {};
    std::string city = {};
    std::string subAdministrativeArea = {};
    std::string state = {};
    std::string postalCode = {};
    std::string country = {};
    std::string isoCountryCode = {};
    bool operator==(const CNPostalAddress&) const = default;
};
// The platform's mutable form; ours is a plain record throughout.
using CNMutablePostalAddress = CNPostalAddress;

class CNPostalAddressFormatter {
public:
    enum class Style { mailingAddress };

    CNPostalAddressFormatter() : locale_(foundation::Locale::current()) {}
    explicit CNPostalAddressFormatter(foundation::Locale locale) : locale_(std::move(locale)) {}

    // Lines joined with "\n".
    std::string string(const CNPostalAddress& address) const;
    static std::string string(const CNPostalAddress& address, Style style);

private:
    foundation::Locale locale_;
};

}  // namespace sysui
