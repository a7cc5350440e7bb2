/*
 * Turns a postal address into display lines in the order its country expects. The region picks a
 * Layout, the layout decides how city, state and postcode are grouped into lines, and the last
 * loop joins the lines that have content.
 */
#include "platform/system/CNPostalAddressFormatter.h"

#include <algorithm>
#include <set>
#include <vector>


namespace sysui {

namespace {

enum class Layout { postcodeFirst, cityStatePostcode, postcodeLine, other };

Layout layoutFor(std::string region) {
    // The sets hold capitals, so a lower-case code such as "fr" is raised first. An empty region
    // is in none of them and ends as other.
    std::transform(region.begin(), region.end(), region.begin(), [](unsigned char c) { return std::toupper(c); });
    static const std::set<std::string> postcodeFirst = {"FR", "DE", "AT", "BE", "CH", "ES", "IT", "NL", "LU",
                                                        "PT", "DK", "NO", "SE", "FI", "PL", "CZ", "SK", "MC"};
    static const std::set<std::string> cityStatePostcode = {"US", "CA", "AU"};
    static const std::set<std::string> postcodeLine = {"GB", "IE"};
    if (postcodeFirst.count(region)) return Layout::postcodeFirst;
    if (cityStatePostcode.count(region)) return Layout::cityStatePostcode;
    if (postcodeLine.count(region)) return Layout::postcodeLine;
    return Layout::other;
}

std::string joined(std::initializer_list<std::string> parts, const std::string& separator) {
    std::string out;
    for (const auto& p : parts) {
        if (p.empty()) continue;
        if (!out.empty()) out += separator;
        out += p;
    }
    return out;
}

}  // namespace

// The style has no effect here, and an address without a country code follows the current locale,
// since a default formatter is made for the call.
std::string CNPostalAddressFormatter::string(const CNPostalAddress& a, Style) {
    return CNPostalAddressFormatter().string(a);
}

std::string CNPostalAddressFormatter::string(const CNPostalAddress& a) const {
    const std::string region = !a.isoCountryCode.empty() ? a.isoCountryCode : locale_.regionCode().value_or("");
    std::vector<std::string> lines = {a.street, a.subLocality};
    const std::string state = joined({a.subAdministrativeArea, a.state}, ", ");
    switch (layoutFor(region)) {
        case Layout::postcodeFirst:
            lines.push_back(joined({a.postalCode, a.city}, " "));
            if (a.city.empty()) lines.push_back(state);  // no city: the region says where
            break;
        case Layout::cityStatePostcode:
            // The inner join runs first so that only a space separates state and postcode: Austin,
            // TX and 78701 give "Austin, TX 78701", and without a city just "TX 78701".
            lines.push_back(joined({a.city, joined({state, a.postalCode}, " ")}, ", "));
            break;
        case Layout::postcodeLine:
            lines.push_back(a.city);
            lines.push_back(state);
            lines.push_back(a.postalCode);
            break;
        case Layout::other:
            lines.push_back(joined({a.postalCode, a.city}, " "));
            lines.push_back(state);
            break;
    }
    lines.push_back(a.country);
    std::string out;
    for (const auto& line : lines) {
        if (line.empty()) continue;
        if (!out.empty()) out += "\n";
        out += line;
    }
    return out;
}

}  // namespace sysui
