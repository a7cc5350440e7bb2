/*
 * Turns places into one line of display text by two separate routes. A list is handled by its
 * size: empty logs an error, a single place goes through the postal formatter, and more give a
 * fixed localized text. A place from the search is joined by hand, without the formatter.
 */
#include "app/ui/LocationListText.h"

#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "clients/Localization/Localization.h"
#include "models/SharedModels/GooglePlaceLocation.h"
#include "models/SharedModels/Location.h"
#include "monitoring/Monitoring.h"
#include "platform/system/CNPostalAddressFormatter.h"

namespace kestrova {

namespace {
// Each break is replaced on its own: "Porto\nPortugal" becomes "Porto, Portugal", while a trailing
// break would leave a trailing ", ".
std::string replacingLineBreaks(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += ", ";
        } else {
            out += c;
        }
    }
    return out;
}
}  // namespace

std::string LocationListText::computeLocations(const std::vector<Location>& locations) {
    const auto& env = AppEnvironment::current();
    if (locations.empty()) {
        logging::Logger logger("CNPostalAddressFormatter extension", env.monitoring->logger.handler());
        logger.setLogLevel(env.monitoring->logger.logLevel());
        logger.error("location array is empty");
        return "";
    }
    if (locations.size() >= 2) return localized("job_location_multi");

    // The two returns above leave exactly one place here, so `front` is valid.
    const auto& place = locations.front();
    sysui::CNMutablePostalAddress address;
    address.country = place.country;
    if (place.city) address.city = *place.city;
    return replacingLineBreaks(
        sysui::CNPostalAddressFormatter::string(address, sysui::CNPostalAddressFormatter::Style::mailingAddress));
}

std::string LocationListText::computeLocation(const GooglePlaceLocation& location) {
    // A present but empty city still counts: it leaves the separator before the country.
    std::string text;
    if (location.city) {
        text = *location.city + ", ";
    } else if (location.state) {
        // The state is used only when the city is absent.
        text = *location.state + ", ";
    }
    return text + location.country;
}

}  // namespace kestrova
